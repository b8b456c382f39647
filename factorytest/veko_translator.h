// Texts of the user interface by key ("Label_" and seven digits), read from
// one of the two language files of the resource bundle.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

class VekoTranslator {
 public:
  // The process-wide translator, created and loaded on first use.
  static VekoTranslator* GetTranslator();
  // The text of key, or key itself when there is none.
  static QString Translate(QString key);
  // Loads the language named by the settings again.
  static void Reload();
  static void ReleaseTranslator();

  // Loads ":/language/<Language>.ini", falling back to the Chinese file.
  // Result: 0, or -1 when no file opened (the map is then left as it was).
  int Init();

  // Parses the bytes of a language file into map (UTF-8, optional byte-order
  // mark, LF or CRLF line ends). Lines that are empty, start with "#" or hold
  // no "=" are skipped; key and text are split at the first "=" and neither
  // is trimmed; a later line replaces an earlier text of the same key.
  // Result: the number of lines taken.
  static int ParseLanguageText(const QByteArray& bytes, QMap<QString, QString>* map);

  const QMap<QString, QString>& Texts() const { return m_texts; }

 private:
  VekoTranslator() = default;
  QMap<QString, QString> m_texts;  // key -> text, ordered by key
};

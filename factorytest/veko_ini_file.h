// Editing other programs' INI files (the remote-desktop service's and the
// tunnel client's settings) without disturbing them: every line the tool
// does not change (other sections, other keys, comments, blank lines, order)
// is written back as it was. Saving replaces the file atomically and makes
// it durable before returning, so a "sync" or a power cut that follows never
// finds a half-written file.
#pragma once

#include <QString>
#include <QStringList>

class VekoIniFile {
 public:
  // Reads path (a full path, already under PANEL_ROOT). A missing file gives
  // an empty document. Result: false when the file exists but cannot be read.
  bool Load(const QString& path);
  bool Exists() const { return m_exists; }

  // The value of key in section; "" names the keys before the first section
  // header, which are also found in "[General]" (the Qt settings layer's name
  // for them). Surrounding blanks are dropped and a value in double quotes
  // is unquoted. Empty when absent.
  QString Value(const QString& section, const QString& key) const;
  bool Contains(const QString& section, const QString& key) const;
  // Replaces the value in its line, or adds "key=value" at the end of the
  // section (creating the section at the end of the file when missing; keys
  // of section "" go to "[General]" when the file has no leading keys).
  // Line breaks in value are dropped.
  void SetValue(const QString& section, const QString& key, const QString& value);

  // Writes the document to path: temporary file in the same folder, flushed
  // to disk, renamed over path, folder flushed. Result: all of that worked.
  bool Save(const QString& path) const;
  QString Text() const;

 private:
  // Index of the line holding key in section, or -1.
  int FindLine(const QString& section, const QString& key) const;

  QStringList m_lines;  // the file, line by line, without line ends
  bool m_exists = false;
};

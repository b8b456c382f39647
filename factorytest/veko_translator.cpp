// The translator singleton and the language-file reader. It owns the key/text
// map; it never writes the settings (the home page does that).
#include "veko_translator.h"

#include <QFile>
#include <QList>

#include "veko_settings.h"

namespace {
// The single translator instance. GetTranslator creates and loads it on first use.
// ReleaseTranslator deletes it and sets this back to null, so a later call builds and loads a
// fresh one.
VekoTranslator* g_translator = nullptr;  // created by GetTranslator()
}

VekoTranslator* VekoTranslator::GetTranslator() {
  if (!g_translator) {
    g_translator = new VekoTranslator();
    g_translator->Init();
  }
  return g_translator;
}

// The map is reached through GetTranslator, so the first Translate also loads the language file. A
// key with no entry comes back unchanged, and the screen then shows the key itself.
QString VekoTranslator::Translate(QString key) {
  const QMap<QString, QString>& texts = GetTranslator()->m_texts;
  auto it = texts.constFind(key);
  return it == texts.constEnd() ? key : it.value();
}

void VekoTranslator::Reload() { GetTranslator()->Init(); }

void VekoTranslator::ReleaseTranslator() {
  delete g_translator;
  g_translator = nullptr;
}

// If neither the configured file nor the Chinese fallback opens, this returns before the clear().
// A Reload that fails therefore keeps the texts already loaded.
int VekoTranslator::Init() {
  const QString language = VekoSettings::GetInstance()->GetValue(QStringLiteral("Language"));
  QFile file(QStringLiteral(":/language/%1.ini").arg(language));
  if (!file.open(QIODevice::ReadOnly)) {
    file.setFileName(QStringLiteral(":/language/chinese.ini"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
  }
  const QByteArray bytes = file.readAll();
  // The map is cleared only after a file has opened, so a reload replaces every text instead of
  // merging into the old ones.
  m_texts.clear();
  ParseLanguageText(bytes, &m_texts);
  return 0;
}

int VekoTranslator::ParseLanguageText(const QByteArray& bytes, QMap<QString, QString>* map) {
  static const char kBom[] = "\xEF\xBB\xBF";
  QByteArray body = bytes;
  if (body.startsWith(kBom)) body.remove(0, 3);
  int taken = 0;
  const QList<QByteArray> lines = body.split('\n');
  for (QByteArray line : lines) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith('#')) continue;
    // The split is at the first "=": "a=b=c" gives key "a" and text "b=c". A line that starts with
    // "=" gives an empty key, which is still taken.
    const int eq = line.indexOf('=');
    if (eq < 0) continue;
    map->insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    ++taken;
  }
  return taken;
}

// Translator and language files.
//   1. Line parser: byte-order mark, CRLF, comments, lines without "=",
//      two "=", spaces kept, later lines replace earlier ones.
//   2. The two language files: byte-order mark and CRLF, the same keys, every
//      "Label_" key the tool's sources use present in both, the tab titles.
//   3. Language choice: "english", "chinese", anything else and nothing
//      give the right file; a missing key shows as itself.
//   4. The rest of the bundle: compressed style sheet applied to the
//      application, the logo; the root prefix of fixed paths.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QImage>
#include <QResource>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "veko_platform.h"
#include "veko_settings.h"
#include "veko_translator.h"

namespace {

// EXPECT rather than ASSERT, so a missing file is reported and the caller goes on with an empty
// array.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// Returns the parsed map, and, when taken is given, also stores the count returned by the parser.
QMap<QString, QString> Parse(const QByteArray& bytes, int* taken = nullptr) {
  QMap<QString, QString> map;
  const int n = VekoTranslator::ParseLanguageText(bytes, &map);
  if (taken) *taken = n;
  return map;
}

// 1 ---------------------------------------------------------------------------
struct ParseCase {
  const char* name;
  QByteArray bytes;
  QMap<QString, QString> expected;
};

TEST(LanguageLineParser, takes_key_and_text_as_written) {
  const QString chinese = QString::fromUtf8("首页");
  // The byte-order mark is skipped only at the very start. "#" marks a comment only as the first
  // character, and the line is split at its first "=". Keys and texts are never trimmed.
  const ParseCase cases[] = {
      {"bom_and_crlf", QByteArray("\xEF\xBB\xBFLabel_1=Home\r\nLabel_2=Basic\r\n"),
       {{"Label_1", "Home"}, {"Label_2", "Basic"}}},
      {"bom_only_on_first_line_is_skipped", QByteArray("\xEF\xBB\xBF#comment\r\nA=1\r\n"), {{"A", "1"}}},
      {"lf_only_and_no_final_line_end", QByteArray("A=1\nB=2"), {{"A", "1"}, {"B", "2"}}},
      {"comments_and_empty_lines", QByteArray("# A=comment\r\n\r\n#\r\nB=2\r\n\r\n"), {{"B", "2"}}},
      {"line_without_equals_is_skipped", QByteArray("no separator here\r\nC=3\r\n"), {{"C", "3"}}},
      {"two_equals_keep_the_second_in_the_text", QByteArray("D=a=b\r\n"), {{"D", "a=b"}}},
      {"spaces_stay_in_key_and_text", QByteArray(" E = x \r\n"), {{" E ", " x "}}},
      {"empty_text", QByteArray("F=\r\n"), {{"F", ""}}},
      {"empty_key", QByteArray("=G\r\n"), {{"", "G"}}},
      {"later_line_replaces_earlier", QByteArray("H=1\r\nH=2\r\n"), {{"H", "2"}}},
      {"utf8_text", QByteArray("Label_1000100=") + chinese.toUtf8() + "\r\n", {{"Label_1000100", chinese}}},
      {"hash_later_in_line_is_text", QByteArray("I=#1\r\n"), {{"I", "#1"}}},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(Parse(c.bytes), c.expected) << c.name;
  }
}

TEST(LanguageLineParser, counts_taken_lines_and_keeps_a_lone_cr_inside_the_text) {
  int taken = 0;
  const auto map = Parse(QByteArray("A=1\r\r\nB=2\r\n"), &taken);
  // "A=1\r\r\n" is one line: only the final CR LF is removed, so its text keeps one CR. The count
  // is 2 because the A and B lines each produce an entry.
  EXPECT_EQ(taken, 2);
  EXPECT_EQ(map.value("A"), QString("1\r"));  // only the CR of the line end goes
}

// 2 ---------------------------------------------------------------------------
QMap<QString, QString> ResourceFile(const char* name) {
  // Reads the language file compiled into the resources, not a copy on disk.
  return Parse(ReadAll(QStringLiteral(":/language/%1.ini").arg(QLatin1String(name))));
}

TEST(LanguageFiles, start_with_a_byte_order_mark_and_end_lines_with_crlf) {
  for (const char* name : {"english", "chinese"}) {
    const QByteArray bytes = ReadAll(QStringLiteral(":/language/%1.ini").arg(QLatin1String(name)));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << name;
    // Equal counts of LF and CR LF mean that no line ends in a bare LF.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << name;
    EXPECT_TRUE(bytes.endsWith("\r\n")) << name;
  }
}

TEST(LanguageFiles, carry_the_same_keys_all_well_formed) {
  const auto english = ResourceFile("english");
  const auto chinese = ResourceFile("chinese");
  // QMap keys come out sorted, so comparing the two lists compares the key sets.
  EXPECT_EQ(english.keys(), chinese.keys());
  // Every key must be "Label_" followed by exactly seven digits, and no text may be empty in
  // either language.
  const QRegularExpression form(QStringLiteral("^Label_\\d{7}$"));
  for (const QString& key : english.keys()) {
    EXPECT_TRUE(form.match(key).hasMatch()) << key.toStdString();
    EXPECT_FALSE(english.value(key).isEmpty()) << key.toStdString();
    EXPECT_FALSE(chinese.value(key).isEmpty()) << key.toStdString();
  }
}

TEST(LanguageFiles, hold_every_key_the_sources_use) {
  const auto english = ResourceFile("english");
  const auto chinese = ResourceFile("chinese");
  const QRegularExpression used(QStringLiteral("Label_\\d{7}"));
  QSet<QString> keys;
  // Scans every .cpp and .h file under the source directory for keys in the same seven-digit form.
  QDirIterator it(QStringLiteral(VEKO_SOURCE_DIR), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  int files = 0;
  while (it.hasNext()) {
    const QString text = QString::fromUtf8(ReadAll(it.next()));
    ++files;
    for (auto m = used.globalMatch(text); m.hasNext();) keys.insert(m.next().captured());
  }
  // These lower bounds stop the test passing vacuously if the scan finds no files or no keys.
  EXPECT_GT(files, 10);
  EXPECT_GT(keys.size(), 40);
  for (const QString& key : keys) {
    EXPECT_TRUE(english.contains(key)) << "english lacks " << key.toStdString();
    EXPECT_TRUE(chinese.contains(key)) << "chinese lacks " << key.toStdString();
  }
}

TEST(LanguageFiles, have_the_tab_and_shared_texts_in_both_languages) {
  const auto english = ResourceFile("english");
  const auto chinese = ResourceFile("chinese");
  const struct {
    const char* key;
    const char* english;
    const char* chinese;
  } texts[] = {
      {"Label_1000100", "Home", "首页"},     {"Label_1000105", "Wifi", "WIFI"},
      {"Label_1000211", "中文", "中文"},     {"Label_1010003", "OK", "确认"},
      {"Label_1010004", "Cancel", "取消"},   {"Label_1000506", "Prompt for successful burning, but some results were not detected!",
                                              "提示烧录成功，但部分结果未检测到!"},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(english.value(t.key), QString::fromUtf8(t.english)) << t.key;
    EXPECT_EQ(chinese.value(t.key), QString::fromUtf8(t.chinese)) << t.key;
  }
}

// 3 ---------------------------------------------------------------------------
TEST(Translator, follows_the_language_setting) {
  const struct {
    const char* setting;
    const char* home;
  } cases[] = {
      {"english", "Home"}, {"chinese", "首页"}, {"English", "首页"}, {"french", "首页"}, {"", "首页"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(VekoSettings::GetInstance()->SetValue("Language", c.setting), 0);
    // The setting is read only on Reload, so each case reloads before translating.
    VekoTranslator::Reload();
    EXPECT_EQ(VekoTranslator::Translate("Label_1000100"), QString::fromUtf8(c.home)) << c.setting;
  }
}

TEST(Translator, shows_a_missing_key_as_itself) {
  EXPECT_EQ(VekoTranslator::Translate("Label_9999999"), QString("Label_9999999"));
  // An empty key comes back as an empty string, in the same way that an unknown key comes back as
  // itself.
  EXPECT_EQ(VekoTranslator::Translate(""), QString(""));
}

TEST(Translator, init_replaces_the_whole_map) {
  ASSERT_EQ(VekoSettings::GetInstance()->SetValue("Language", "english"), 0);
  VekoTranslator* translator = VekoTranslator::GetTranslator();
  EXPECT_EQ(translator->Init(), 0);
  // After Init, the map must equal the English file exactly, with no entries left over from an
  // earlier language.
  EXPECT_EQ(translator->Texts(), ResourceFile("english"));
}

// 4 ---------------------------------------------------------------------------
TEST(ResourceBundle, style_sheet_is_stored_compressed_and_applied) {
  QResource style(QStringLiteral(":/qss/style.qss"));
  ASSERT_TRUE(style.isValid());
  // Checks that the sheet is stored compressed in the resource bundle.
  EXPECT_NE(style.compressionAlgorithm(), QResource::NoCompression);
  // Reads the sheet that is already set on the running application, rather than the resource
  // itself.
  const QString applied = qApp->styleSheet();
  EXPECT_TRUE(applied.contains("QWidget#headerWidget"));
  EXPECT_TRUE(applied.contains("rgb(96, 168, 239)"));
  // A NUL character in the applied sheet would mean it holds raw bytes rather than the
  // decompressed text.
  EXPECT_FALSE(applied.contains(QChar(0)));
}

TEST(ResourceBundle, carries_the_logo) {
  const QImage logo(QStringLiteral(":/images/logo.png"));
  ASSERT_FALSE(logo.isNull());
  EXPECT_EQ(logo.width() * 50, logo.height() * 80);  // the logo widget is 80 by 50
}

TEST(RootPrefix, goes_in_front_of_every_fixed_path) {
  // Saves the environment variable so it can be put back once all the cases have run.
  const QByteArray saved = qgetenv("PANEL_ROOT");
  const struct {
    const char* root;
    const char* expected;
  } cases[] = {{"/tmp/r", "/tmp/r/etc/veko.ini"}, {"/tmp/r/", "/tmp/r/etc/veko.ini"}, {"/", "/etc/veko.ini"},
               {"", "/etc/veko.ini"}};
  for (const auto& c : cases) {
    qputenv("PANEL_ROOT", c.root);
    EXPECT_EQ(VekoRootedPath("/etc/veko.ini"), QString(c.expected)) << c.root;
  }
  qputenv("PANEL_ROOT", saved);
}

}  // namespace

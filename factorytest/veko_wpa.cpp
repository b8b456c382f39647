// Supplicant text. Network names travel as hex ("ssid 4c6162") so no quote,
// space or other byte in a name can change the command the supplicant sees.
#include "veko_wpa.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>

QMap<QString, QString> VekoParseWpaStatus(const QByteArray& output) {
  QMap<QString, QString> values;
  for (const QByteArray& raw : output.split('\n')) {
    QByteArray line = raw;
    if (line.endsWith('\r')) line.chop(1);
    const int eq = line.indexOf('=');
    // "eq <= 0" skips lines with no "=" and lines with an empty key. The value keeps any further
    // "=", so "ssid=a=b" stores "a=b". A repeated key keeps its last value.
    if (eq <= 0) continue;
    values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
  }
  return values;
}

QList<VekoWifiNetwork> VekoParseScanResults(const QByteArray& output) {
  QList<VekoWifiNetwork> networks;
  QSet<QByteArray> seen;
  const QList<QByteArray> lines = output.split('\n');
  for (int i = 1; i < lines.size(); ++i) {  // line 0 is the column header
    QByteArray line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    const QList<QByteArray> columns = line.split('\t');
    if (columns.size() < 5) continue;
    // Columns from index 4 onward are joined back with tabs, so a name containing a tab stays
    // whole: "…\t[WPA2]\tLab\tA" yields "Lab\tA".
    const QByteArray ssid = VekoWpaUnescape(QString::fromUtf8(columns.mid(4).join('\t')));
    // Duplicates are compared after unescaping. The first line for a name wins, and its signal is
    // the one kept.
    if (ssid.isEmpty() || seen.contains(ssid)) continue;
    seen.insert(ssid);
    networks.append({ssid, QString::fromUtf8(columns[2])});
  }
  return networks;
}

QByteArray VekoWpaUnescape(const QString& text) {
  const QByteArray in = text.toUtf8();
  QByteArray out;
  for (int i = 0; i < in.size(); ++i) {
    // A backslash as the very last byte is copied as it is.
    if (in[i] != '\\' || i + 1 >= in.size()) {
      out += in[i];
      continue;
    }
    const char c = in[++i];
    switch (c) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'e': out += '\033'; break;
      case 'x': {
        bool ok = false;
        // "\x4c" gives the byte 0x4C and skips both digits. With fewer than two characters left,
        // or non-hex ones, a literal "\x" is written and the following bytes are copied on later
        // rounds.
        const int value = in.mid(i + 1, 2).toInt(&ok, 16);
        if (ok && in.mid(i + 1, 2).size() == 2) {
          out += static_cast<char>(value);
          i += 2;
        } else {
          out += "\\x";
        }
        break;
      }
      default: out += c; break;  // \\ and \" and anything else: the character itself
    }
  }
  return out;
}

QString VekoSsidText(const QByteArray& ssid) {
  QTextCodec::ConverterState state;
  const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(ssid.constData(), ssid.size(), &state);
  // One invalid UTF-8 sequence switches the whole name to byte form. For example, bytes 41 FF show
  // as "A\xff".
  if (state.invalidChars == 0) return text;
  QString shown;
  for (char byte : ssid) {
    const auto u = static_cast<unsigned char>(byte);
    shown += u >= 0x20 && u < 0x7F ? QString(QLatin1Char(byte)) : QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
  }
  return shown;
}

bool VekoIsWpaPassphrase(const QString& text) {
  static const QRegularExpression rawKey(QStringLiteral("^[0-9A-Fa-f]{64}$"));
  if (rawKey.match(text).hasMatch()) return true;
  // The 64-hex case is checked first, so a 64-character string that is not all hex fails this
  // length test. Length is counted in UTF-16 units.
  if (text.size() < 8 || text.size() > 63) return false;
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
  return true;
}

QString VekoWpaPskValue(const QString& passphrase) {
  // This is the same test as rawKey: exactly 64 hex digits go to the supplicant unquoted, and
  // anything else is wrapped in double quotes as it is.
  if (passphrase.size() == 64 && !passphrase.contains(QRegularExpression(QStringLiteral("[^0-9A-Fa-f]"))))
    return passphrase;
  return QLatin1Char('"') + passphrase + QLatin1Char('"');
}

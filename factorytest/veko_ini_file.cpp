// Line-preserving INI editing. Sections are "[name]" lines; keys are
// "key=value" lines (blanks around both sides allowed); lines starting with
// ";" or "#" are comments. Nothing is reordered or re-escaped.
#include "veko_ini_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QLatin1String kGeneral("General");

// The section a header line opens, or a null string when it is no header.
QString HeaderName(const QString& line) {
  const QString trimmed = line.trimmed();
  if (trimmed.size() < 2 || !trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']'))) return QString();
  return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

bool IsComment(const QString& line) {
  const QString trimmed = line.trimmed();
  return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// Whether the keys of section live in sectionOfLine ("" and "General" are one).
bool SameSection(const QString& wanted, const QString& sectionOfLine) {
  if (wanted.isEmpty() || wanted == kGeneral) return sectionOfLine.isEmpty() || sectionOfLine == kGeneral;
  return wanted == sectionOfLine;
}

bool SyncFolder(const QString& folder) {
  const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

}  // namespace

bool VekoIniFile::Load(const QString& path) {
  m_lines.clear();
  m_exists = QFileInfo::exists(path);
  if (!m_exists) return true;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QString text = QString::fromUtf8(file.readAll());
  m_lines = text.split(QLatin1Char('\n'));
  if (!m_lines.isEmpty() && m_lines.last().isEmpty()) m_lines.removeLast();  // the final line end
  for (QString& line : m_lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  return true;
}

int VekoIniFile::FindLine(const QString& section, const QString& key) const {
  QString current;  // "" before the first header
  for (int i = 0; i < m_lines.size(); ++i) {
    const QString header = HeaderName(m_lines[i]);
    if (!header.isNull()) {
      current = header;
      continue;
    }
    if (IsComment(m_lines[i]) || !SameSection(section, current)) continue;
    const int eq = m_lines[i].indexOf(QLatin1Char('='));
    if (eq > 0 && m_lines[i].left(eq).trimmed() == key) return i;
  }
  return -1;
}

bool VekoIniFile::Contains(const QString& section, const QString& key) const { return FindLine(section, key) >= 0; }

QString VekoIniFile::Value(const QString& section, const QString& key) const {
  const int line = FindLine(section, key);
  if (line < 0) return QString();
  QString value = m_lines[line].mid(m_lines[line].indexOf(QLatin1Char('=')) + 1).trimmed();
  if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
    value = value.mid(1, value.size() - 2);
  return value;
}

void VekoIniFile::SetValue(const QString& section, const QString& key, const QString& value) {
  QString clean = value;
  clean.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  const int existing = FindLine(section, key);
  if (existing >= 0) {
    // Keep the line's own spacing around "=".
    const QString& line = m_lines[existing];
    int valueStart = line.indexOf(QLatin1Char('=')) + 1;
    while (valueStart < line.size() && line.at(valueStart).isSpace()) ++valueStart;
    m_lines[existing] = line.left(valueStart) + clean;
    return;
  }
  const QString entry = key + QLatin1Char('=') + clean;
  // After the section's last key (or its header), so trailing comments that
  // introduce the next section stay with it.
  int last = -1;
  QString current;
  for (int i = 0; i < m_lines.size(); ++i) {
    const QString header = HeaderName(m_lines[i]);
    if (!header.isNull()) current = header;
    const bool keyLine = header.isNull() && !IsComment(m_lines[i]);
    if (SameSection(section, current) && (keyLine || !header.isNull())) last = i;
  }
  if (last >= 0) {
    m_lines.insert(last + 1, entry);
    return;
  }
  if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty()) m_lines << QString();
  const bool general = section.isEmpty() || section == kGeneral;
  m_lines << QStringLiteral("[%1]").arg(general ? QString(kGeneral) : section) << entry;
}

QString VekoIniFile::Text() const {
  QString text;
  for (const QString& line : m_lines) text += line + QLatin1Char('\n');
  return text;
}

bool VekoIniFile::Save(const QString& path) const {
  QSaveFile file(path);
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = Text().toUtf8();
  if (file.write(bytes) != bytes.size()) return false;
  if (!file.flush() || fsync(file.handle()) != 0) return false;
  if (!file.commit()) return false;
  return SyncFolder(QFileInfo(path).absolutePath());
}

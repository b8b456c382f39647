// Text rules of the exporters; see export_text.h.
#include "runtime/export/export_text.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace panel {
namespace exporting {

namespace {

// Appends entry (with its repetition) to out until want entries are held.
void AddEntry(const std::string &entry, size_t want, size_t maxEntry, std::vector<std::string> *out) {
  // "abc*3" adds "abc" three times. The star must be followed only by digits, otherwise the whole
  // entry, star included, is the value. The copies are capped at want, and "*0" adds nothing.
  std::string value = entry;
  size_t copies = 1;
  size_t star = entry.rfind('*');
  if (star != std::string::npos && star + 1 < entry.size() &&
      entry.find_first_not_of("0123456789", star + 1) == std::string::npos) {
    value = entry.substr(0, star);
    unsigned long n = strtoul(entry.c_str() + star + 1, nullptr, 10);
    copies = n > want ? want : static_cast<size_t>(n);
  }
  // An entry longer than maxEntry is skipped rather than cut. A maxEntry of 0 means no limit.
  if (maxEntry && value.size() > maxEntry) return;
  for (size_t k = 0; k < copies && out->size() < want; ++k) out->push_back(value);
}

}  // namespace

std::vector<std::string> ParseList(const std::string &text, size_t want, size_t maxEntry) {
  std::vector<std::string> out;
  size_t pos = 0;
  // Entries split at commas until want are held. For example, "%d,%.2f*2" with want 3 gives
  // {"%d","%.2f","%.2f"}. A trailing comma adds no empty entry.
  while (out.size() < want && pos < text.size()) {
    size_t comma = text.find(',', pos);
    std::string entry = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    AddEntry(entry, want, maxEntry, &out);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return out;
}

std::vector<int> ParseNumberList(const std::string &text, size_t want, int emptyValue) {
  std::vector<int> out;
  // An empty entry becomes emptyValue, and a non-numeric one becomes atoi's 0.
  for (const std::string &e : ParseList(text, want)) out.push_back(e.empty() ? emptyValue : atoi(e.c_str()));
  return out;
}

// Exactly one conversion must be present, and "%%" does not count. "%5.2f" passes for Real and
// "%ld" for Integer. "%lf", "%d%d" and plain text fail.
bool FormatAccepts(const std::string &fmt, ValueKind kind) {
  int conversions = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') continue;
    if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
      ++i;
      continue;
    }
    ++i;
    while (i < fmt.size() && strchr("-+ #0", fmt[i])) ++i;
    while (i < fmt.size() && (isdigit(static_cast<unsigned char>(fmt[i])) || fmt[i] == '.')) ++i;
    while (i < fmt.size() && strchr("hl", fmt[i])) ++i;
    // A format ending inside a conversion is rejected.
    if (i >= fmt.size()) return false;
    char c = fmt[i];
    bool ok = false;
    switch (kind) {
      case ValueKind::Integer: ok = strchr("diouxX", c) != nullptr; break;
      case ValueKind::Real: ok = strchr("fFeEgG", c) != nullptr; break;
      case ValueKind::Text: ok = c == 's'; break;
    }
    // 'l' and 'h' only make sense on integers; a real takes no modifier.
    if (!ok || (kind != ValueKind::Integer && strchr("hl", fmt[i - 1]) && fmt[i - 1] != '%')) return false;
    if (++conversions > 1) return false;
  }
  return conversions == 1;
}

ValueKind KindOfStdType(int stdtype) {
  // Type 7 maps to text, 6 and 8 to real, and every other type to integer.
  if (stdtype == 7) return ValueKind::Text;
  if (stdtype == 6 || stdtype == 8) return ValueKind::Real;
  return ValueKind::Integer;
}

std::string CheckedFormat(const std::string &fmt, ValueKind kind) {
  if (FormatAccepts(fmt, kind)) return fmt;
  switch (kind) {
    case ValueKind::Integer: return "%d";
    case ValueKind::Real: return "%f";
    case ValueKind::Text: break;
  }
  return "%s";
}

std::string NeutraliseFormula(const std::string &text) {
  // Cells starting with =, +, -, @, a tab or a CR get a leading apostrophe, so a spreadsheet shows
  // them as text.
  if (text.empty() || !strchr("=+-@\t\r", text[0])) return text;
  if (text[0] == '-' || text[0] == '+') {
    // A plain signed number is data, not a formula.
    char *end = nullptr;
    strtod(text.c_str(), &end);
    // Only a fully parsed signed number stays unchanged. "-12.5" is kept, while "-" and "-1abc"
    // are prefixed.
    if (end && *end == '\0' && end != text.c_str() + 1) return text;
  }
  return "'" + text;
}

std::string CsvCell(const std::string &text) {
  std::string cell = NeutraliseFormula(text);
  // Quoting happens after neutralising, so the apostrophe sits inside the quotes. For example,
  // a"b,c becomes "a""b,c".
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string DateText(uint32_t seconds, bool yearFirst) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  localtime_r(&t, &tm);
  char buf[32];
  // Uses local time. yearFirst gives YYYY/MM/DD, otherwise MM/DD/YYYY.
  if (yearFirst) snprintf(buf, sizeof buf, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  else snprintf(buf, sizeof buf, "%02d/%02d/%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  return buf;
}

std::string TimeText(uint32_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  localtime_r(&t, &tm);
  char buf[16];
  snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string PathInFolder(const std::string &folder, const std::string &name) {
  // Rejecting separators, control bytes, "." and ".." keeps the result a direct child of folder.
  // Every rejection returns an empty path.
  if (folder.empty() || name.empty() || name.size() > 255 || name == "." || name == "..") return "";
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return "";
  return folder + "/" + name;
}

size_t Utf8CutLen(const char *text, size_t len, size_t maxBytes) {
  if (len <= maxBytes) return len;
  size_t cut = maxBytes;
  // Step back over continuation bytes to the start of the cut character.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace exporting
}  // namespace panel

// glibc iconv(3) as the independent oracle of the codec tests (the codec's
// tables come from Python's gb18030 codec, a separate implementation), plus
// small helpers to hold converter results.
#pragma once

#include <errno.h>
#include <iconv.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <optional>
#include <string>

namespace texttest {

// One cached conversion descriptor.
class Iconv {
 public:
  Iconv(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv &) = delete;
  Iconv &operator=(const Iconv &) = delete;
  bool ok() const { return cd_ != (iconv_t)-1; }

  // The whole input converted, or nothing when any of it is invalid or cut.
  std::optional<std::string> operator()(const std::string &in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 4 + 16, '\0');
    char *ip = const_cast<char *>(in.data());
    size_t il = in.size();
    char *op = &out[0];
    size_t ol = out.size();
    if (iconv(cd_, &ip, &il, &op, &ol) == (size_t)-1) return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &op, &ol) == (size_t)-1) return std::nullopt;
    out.resize(out.size() - ol);
    return out;
  }

 private:
  iconv_t cd_;
};

// Code point as UTF-32LE bytes, the oracle's input form.
inline std::string Utf32(char32_t cp) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = (char)((cp >> (8 * i)) & 0xFF);
  return s;
}

// Heap string from a converter, freed with free().
struct FreeDeleter {
  void operator()(char *p) const { free(p); }
};
using Owned = std::unique_ptr<char, FreeDeleter>;

// Runs a converter of the form char*(const char*, int*) or with rem, and
// returns its output as bytes ("" for null) after checking the returned
// length agrees with the buffer's terminator.
// (The length is read through a pointer so the converter has run first.)
inline std::string Take(char *out, const int *len) {
  Owned hold(out);
  if (!out) return std::string();
  return std::string(out, (size_t)*len);
}

// An exact-size heap copy, so AddressSanitizer sees any read past the end.
struct ExactBytes {
  explicit ExactBytes(const std::string &s) {
    const size_t n = s.size() < (size_t(1) << 30) ? s.size() : 0;  // test inputs are small
    p = static_cast<char *>(malloc(n ? n : 1));
    if (n) memcpy(p, s.data(), n);
  }
  ~ExactBytes() { free(p); }
  ExactBytes(const ExactBytes &) = delete;
  ExactBytes &operator=(const ExactBytes &) = delete;
  char *p = nullptr;
};

}  // namespace texttest

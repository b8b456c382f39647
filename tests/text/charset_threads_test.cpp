// The codecs keep no shared mutable state: several threads converting at
// once (including the very first conversion, which builds the decoding
// table) get the same results as one thread. Runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/text/iconv_oracle.h"
#include "windowing/text/charset.h"

using namespace texttest;

TEST(CharsetThreads, concurrent_conversions_agree) {
  std::string gb;
  for (int lead = 0xB0; lead <= 0xD7; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; trail += 3) gb += std::string{(char)lead, (char)trail, 'x'};
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < results.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        int len = (int)gb.size();
        std::string utf8 = Take(GB2312toUnicode8(nullptr, nullptr, gb.data(), &len), &len);
        len = (int)utf8.size();
        std::string back = Take(GB2312fromUnicode8(utf8.data(), &len), &len);
        HDECODER d = CreateCharsetDecoder(CHARSET_GBK, CHARSET_UTF8);
        len = (int)gb.size();
        std::string streamed = Take(toUnicode8(d, gb.data(), &len), &len);
        ReleaseCharsetDecoder(d);
        if (round == 0) results[t] = utf8 + "|" + back + "|" + streamed;
      }
    });
  for (std::thread &th : threads) th.join();
  const std::optional<std::string> oracle = Iconv("UTF-8", "GB18030")(gb);
  ASSERT_TRUE(oracle.has_value());
  for (const std::string &r : results) EXPECT_EQ(r, *oracle + "|" + gb + "|" + *oracle);
}

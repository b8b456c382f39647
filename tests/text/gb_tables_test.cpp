// The checked-in code tables are exactly what the generator script writes,
// so nobody edits them by hand and the script stays runnable.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

TEST(GbTables, checked_in_tables_match_the_generator) {
  const char *src = getenv("PANEL_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  const std::string dir = src;
  std::ifstream file(dir + "/windowing/text/gb_tables.cpp", std::ios::binary);
  ASSERT_TRUE(file.good());
  std::stringstream checkedIn;
  checkedIn << file.rdbuf();

  const std::string cmd = "/usr/bin/python3 '" + dir + "/windowing/text/tools/gen_gb_tables.py' 2>/dev/null";
  FILE *p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string generated;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) generated.append(buf, n);
  ASSERT_EQ(pclose(p), 0);
  EXPECT_EQ(generated.size(), checkedIn.str().size());
  EXPECT_TRUE(generated == checkedIn.str()) << "run windowing/text/tools/gen_gb_tables.py > windowing/text/gb_tables.cpp";
}

// The checked-in code tables are exactly what the generator script writes,
// so nobody edits them by hand and the script stays runnable.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_tool.h"

TEST(GbTables, checked_in_tables_match_the_generator) {
  const char *src = getenv("PANEL_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  const std::string dir = src;
  std::ifstream file(dir + "/windowing/text/gb_tables.cpp", std::ios::binary);
  ASSERT_TRUE(file.good());
  std::stringstream checkedIn;
  checkedIn << file.rdbuf();

  int status = -1;
  const std::string generated =
      paneltest::RunTool({"/usr/bin/python3", dir + "/windowing/text/tools/gen_gb_tables.py"}, &status, false);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(generated.size(), checkedIn.str().size());
  EXPECT_TRUE(generated == checkedIn.str()) << "run windowing/text/tools/gen_gb_tables.py > windowing/text/gb_tables.cpp";
}

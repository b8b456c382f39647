// Clock texts against strftime of the same time, and the date-time
// editor's calendar steps, under a fixed time zone (Europe/Berlin, with
// summer time) set by the test's environment.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "widgets/display/display_text.h"

using namespace display;

namespace {

struct tm Local(int y, int mo, int d, int h, int mi, int s) {
  struct tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  localtime_r(&t, &tm);
  return tm;
}

std::string Strf(const char *fmt, const struct tm &tm) {
  char buf[128];
  strftime(buf, sizeof buf, fmt, &tm);
  return buf;
}

TEST(ClockText, MatchesStrftimeForEachFormat) {
  const struct tm times[] = {Local(2024, 2, 29, 23, 59, 58), Local(2026, 7, 4, 0, 0, 1), Local(1999, 12, 31, 9, 5, 0)};
  for (const struct tm &tm : times) {
    SCOPED_TRACE(Strf("%F %T", tm));
    ClockFormat f;
    f.enable = kClockDate | kClockWeekday | kClockTime;
    const std::string wd = Strf("%A", tm);
    f.dateformat = 0;
    EXPECT_EQ(ClockText(tm, f, wd, "AM", "PM"), Strf("%Y/%-m/%-d %A %H:%M:%S", tm));
    f.dateformat = 1;
    f.timeformat = 1;
    EXPECT_EQ(ClockText(tm, f, wd, "AM", "PM"), Strf("%-m/%-d/%Y %A %H:%M", tm));
    f.dateformat = 2;
    f.enable = kClockDate | kClockTime;
    EXPECT_EQ(ClockText(tm, f, wd, "AM", "PM"), Strf("%-d/%-m/%Y %H:%M", tm));
  }
}

TEST(ClockText, TwelveHourClockMarksAndHours) {
  const struct {
    int h, m;
    int amalign, timeformat;
    const char *expected;
  } cases[] = {
      {12, 30, 0, 1, "AM  12:30"},         // up to 12 keeps the hour and the AM marker
      {0, 15, 0, 1, "AM  00:15"},          // midnight stays 00
      {13, 5, 0, 1, "PM  01:05"},          // afternoon hours count from 1
      {13, 5, 1, 1, "01:05  PM"},          // marker after the time
      {23, 59, 1, 0, "11:59:00  PM"},
  };
  for (const auto &c : cases) {
    ClockFormat f;
    f.amtype = 1;
    f.amalign = c.amalign;
    f.timeformat = c.timeformat;
    f.enable = kClockTime;
    const struct tm tm = Local(2025, 3, 10, c.h, c.m, 0);
    EXPECT_EQ(ClockText(tm, f, "", "AM", "PM"), c.expected);
  }
  // strftime's 12-hour hour agrees past noon.
  ClockFormat f;
  f.amtype = 1;
  f.amalign = 1;
  f.enable = kClockTime;
  const struct tm tm = Local(2025, 3, 10, 15, 7, 9);
  EXPECT_EQ(ClockText(tm, f, "", "AM", "PM"), Strf("%I:%M:%S  %p", tm));
}

TEST(DateFields, StepsWrapAndClampTheDay) {
  const struct {
    DateFields from;
    DateField field;
    int delta;
    DateFields to;
  } cases[] = {
      {{2025, 4, 30, 0, 0, 0}, kDay, +1, {2025, 4, 1, 0, 0, 0}},     // April has 30 days
      {{2024, 2, 1, 0, 0, 0}, kDay, -1, {2024, 2, 29, 0, 0, 0}},     // leap February
      {{2023, 2, 1, 0, 0, 0}, kDay, -1, {2023, 2, 28, 0, 0, 0}},
      {{2024, 1, 31, 0, 0, 0}, kMonth, +1, {2024, 2, 29, 0, 0, 0}},  // the day follows the shorter month
      {{2025, 3, 31, 0, 0, 0}, kMonth, -1, {2025, 2, 28, 0, 0, 0}},
      {{2024, 2, 29, 0, 0, 0}, kYear, +1, {2025, 2, 28, 0, 0, 0}},
      {{2025, 12, 5, 0, 0, 0}, kMonth, +1, {2025, 1, 5, 0, 0, 0}},
      {{1970, 5, 5, 0, 0, 0}, kYear, -1, {1970, 5, 5, 0, 0, 0}},     // never before 1970
      {{2025, 5, 5, 23, 59, 0}, kHour, +1, {2025, 5, 5, 0, 59, 0}},
      {{2025, 5, 5, 0, 0, 0}, kMinute, -1, {2025, 5, 5, 0, 59, 0}},
      {{2025, 5, 5, 0, 0, 59}, kSecond, +1, {2025, 5, 5, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    DateFields f = c.from;
    StepDateField(&f, c.field, c.delta);
    SCOPED_TRACE(std::to_string(c.from.year) + "-" + std::to_string(c.from.month) + "-" + std::to_string(c.from.day));
    EXPECT_EQ(f.year, c.to.year);
    EXPECT_EQ(f.month, c.to.month);
    EXPECT_EQ(f.day, c.to.day);
    EXPECT_EQ(f.hour, c.to.hour);
    EXPECT_EQ(f.minute, c.to.minute);
    EXPECT_EQ(f.second, c.to.second);
  }
}

TEST(DateFields, RoundTripThroughLocalTime) {
  // 2025-03-30 03:30 CEST (just after the spring change) and a winter time.
  for (time_t t : {time_t{1743298200}, time_t{1736000000}}) {
    const DateFields f = FieldsFromTime(t);
    EXPECT_EQ(TimeFromFields(f), static_cast<long long>(t));
  }
  DateFields early;  // 1970-01-01 00:00 local is no plausible date
  EXPECT_EQ(TimeFromFields(early), 0);
}

}  // namespace

// Clock texts and the date-time editor's calendar steps (see display_text.h).
#include "widgets/display/display_text.h"

#include <algorithm>
#include <cstdio>

#include "widgets/display/display.h"

namespace display {

std::string ClockText(const struct tm &tm, const ClockFormat &f, const std::string &weekday, const std::string &am,
                      const std::string &pm) {
  std::string out;
  // Parts are joined by single blanks in the order date, weekday, time. An empty part, such as a
  // blank weekday symbol, adds neither text nor blank.
  auto add = [&out](const std::string &part) {
    if (part.empty()) return;
    if (!out.empty()) out += ' ';
    out += part;
  };
  char buf[96];
  if (f.enable & kClockDate) {
    const int y = tm.tm_year + 1900, m = tm.tm_mon + 1, d = tm.tm_mday;
    // dateformat 1 is m/d/y, 2 is d/m/y and any other value is y/m/d. Numbers are not zero-padded:
    // tm_mon 2 with tm_mday 5 gives "3/5/..." under format 1.
    if (f.dateformat == 1)
      snprintf(buf, sizeof buf, "%d/%d/%d", m, d, y);
    else if (f.dateformat == 2)
      snprintf(buf, sizeof buf, "%d/%d/%d", d, m, y);
    else
      snprintf(buf, sizeof buf, "%d/%d/%d", y, m, d);
    add(buf);
  }
  if (f.enable & kClockWeekday) add(weekday);
  if (f.enable & kClockTime) {
    int hour = tm.tm_hour;
    const std::string *marker = nullptr;
    if (f.amtype) {
      // Hours up to 12 keep their value (00:15 stays 00); 13-23 become 1-11.
      marker = hour <= 12 ? &am : &pm;
      if (hour > 12) hour -= 12;
    }
    // Only timeformat 0 shows seconds. Any other value gives hh:mm.
    const bool seconds = f.timeformat == 0;
    if (seconds)
      snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, tm.tm_min, tm.tm_sec);
    else
      snprintf(buf, sizeof buf, "%02d:%02d", hour, tm.tm_min);
    std::string t = buf;
    // The marker is set apart from the time by two blanks, before it when amalign is 0 and after
    // it otherwise.
    if (marker) t = f.amalign == 0 ? *marker + "  " + t : t + "  " + *marker;
    add(t);
  }
  return out;
}

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // An out-of-range month yields 31 instead of failing.
  if (month < 1 || month > 12) return 31;
  // Gregorian rule: year 1900 is not a leap year, year 2000 is.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

namespace {
// Overflow jumps to the other end instead of taking a modulus, which matches only steps of ±1:
// 12+1 → 1 and 0-1 → 12.
int Wrap(int v, int lo, int hi) {
  if (v > hi) return lo;
  if (v < lo) return hi;
  return v;
}
}  // namespace

void StepDateField(DateFields *f, DateField which, int delta) {
  switch (which) {
    // The year has a floor of 1970 and no upper bound.
    case kYear: f->year = std::max(1970, f->year + delta); break;
    case kMonth: f->month = Wrap(f->month + delta, 1, 12); break;
    // The day wraps within the current month: 30 April +1 gives 1.
    case kDay: f->day = Wrap(f->day + delta, 1, DaysInMonth(f->year, f->month)); break;
    case kHour: f->hour = Wrap(f->hour + delta, 0, 23); break;
    case kMinute: f->minute = Wrap(f->minute + delta, 0, 59); break;
    case kSecond: f->second = Wrap(f->second + delta, 0, 59); break;
  }
  // 31 January + 1 month is no date: the day follows the month's length
  // (also after a year step away from 29 February).
  f->day = std::clamp(f->day, 1, DaysInMonth(f->year, f->month));
}

DateFields FieldsFromTime(time_t t) {
  struct tm tm{};
  localtime_r(&t, &tm);
  DateFields f;
  f.year = tm.tm_year + 1900;
  f.month = tm.tm_mon + 1;
  f.day = tm.tm_mday;
  f.hour = tm.tm_hour;
  f.minute = tm.tm_min;
  f.second = tm.tm_sec;
  return f;
}

long long TimeFromFields(const DateFields &f) {
  struct tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  // A value of -1 lets mktime decide whether daylight saving applies to the fields.
  tm.tm_isdst = -1;
  const long long t = static_cast<long long>(mktime(&tm));
  // A failed mktime returns -1, which is below the threshold, so failures also come back as 0.
  return t < DATETIME_MIN_PLAUSIBLE ? 0 : t;
}

}  // namespace display

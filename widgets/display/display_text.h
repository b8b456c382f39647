// Texts and calendar arithmetic of the clock and the date-time editor, kept
// apart from the windows so they can be checked on their own.
#pragma once

#include <time.h>

#include <string>

namespace display {

// "enable" bits of the clock.
constexpr int kClockTime = 1, kClockWeekday = 2, kClockDate = 4, kClockTransparent = 8;

struct ClockFormat {
  int dateformat = 0;  // 0 y/m/d, 1 m/d/y, 2 d/m/y
  int timeformat = 0;  // 0 with seconds
  int amtype = 0;      // non-zero: 12-hour clock
  int amalign = 0;     // 0 marker before the time
  int enable = kClockTime;
};

// The clock's line for tm: date, weekday and time, separated by a blank.
// weekday(n) and the markers are the symbol texts (n 0 = Sunday).
std::string ClockText(const struct tm &tm, const ClockFormat &f, const std::string &weekday, const std::string &am,
                      const std::string &pm);

// Calendar fields of the date-time editor.
struct DateFields {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
enum DateField { kYear, kMonth, kDay, kHour, kMinute, kSecond };

int DaysInMonth(int year, int month);
// One step of a field (delta +1 or -1): the year stays at least 1970, the
// others wrap in their range. A month change clamps the day into the new
// month, so the fields always name a real date.
void StepDateField(DateFields *f, DateField which, int delta);
DateFields FieldsFromTime(time_t t);
// Local time of the fields (mktime); 0 when below the plausible minimum.
long long TimeFromFields(const DateFields &f);

}  // namespace display

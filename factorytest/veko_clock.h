// The test tool's clock seam: what time it is and setting the system time.
// Tests switch to a fake clock that stands still until they move it and that
// records a time set instead of changing this machine's clock.
#pragma once

#include <QDateTime>

// The current local time (the fake one while a fake is in use).
QDateTime VekoNow();
// Sets the system clock to the local time `local` (seconds resolution).
// Result: false when the system refused (no permission, invalid time).
bool VekoSetSystemTime(const QDateTime& local);

// Uses a fake clock showing `now` from here on; a time set moves it.
void VekoClockUseFake(const QDateTime& now);
// Back to the system clock.
void VekoClockUseReal();
// The times set through VekoSetSystemTime on the fake clock, oldest first.
QList<QDateTime> VekoFakeClockSets();

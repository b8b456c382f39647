// Real and fake clock of the test tool. The fake is plain state owned here;
// only the GUI thread reads or sets the time.
#include "veko_clock.h"

#include <time.h>

#include <QList>

namespace {
bool g_fake = false;
QDateTime g_fakeNow;
QList<QDateTime> g_fakeSets;
}  // namespace

QDateTime VekoNow() { return g_fake ? g_fakeNow : QDateTime::currentDateTime(); }

bool VekoSetSystemTime(const QDateTime& local) {
  if (!local.isValid()) return false;
  if (g_fake) {
    g_fakeNow = local;
    g_fakeSets.append(local);
    return true;
  }
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(local.toSecsSinceEpoch());
  ts.tv_nsec = 0;
  return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

void VekoClockUseFake(const QDateTime& now) {
  g_fake = true;
  g_fakeNow = now;
  g_fakeSets.clear();
}

void VekoClockUseReal() {
  g_fake = false;
  g_fakeSets.clear();
}

QList<QDateTime> VekoFakeClockSets() { return g_fakeSets; }

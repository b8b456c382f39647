// Timers: the definitions, the six function-block modes and the per-cycle
// tick counting.
//
// Owns gHMITimerDef (guarded by g_timerMutex). Inputs are read and outputs
// written through the register store; an address with a bit number reads
// and writes only that bit, so a bit output never overwrites the rest of
// its word. Unbound or unreadable inputs count as off.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/services/project_path.h"
#include "runtime/services/timers.h"
#include "runtime/xml_util.h"

namespace {

// An address attribute split into element and bit: addr 0 means nothing is wired, and a bit of 0
// or more makes reads and writes touch only that bit of the element.
struct Reg {
  HmiAddress addr = 0;  // 0: not wired
  int bit = -1;
};

// One timer's configuration and running state; lastIn and lastReset keep the inputs seen at the
// previous tick so that each mode can tell rising from falling edges.
struct HmiTimer {
  bool defined = false;
  Reg in, timing, q, reset, presetReg, elapsedReg;
  int t1 = 0;           // ms between ticks
  int pt = 0;           // preset when no preset register is wired
  uint16_t caption = 0;
  int mode = 0;
  int preset = 0;       // PT of the running cycle
  int elapsed = 0;      // ET
  bool running = false;
  uint8_t lastIn = 0, lastReset = 0;
  int tickCounter = 1;  // ms counted towards the next tick
};

std::mutex g_timerMutex;
// Timer number n from the file is stored at index n - 1, so SwitchModeN and HMIGetTimerElapsed
// take that 0-based index.
std::vector<HmiTimer> gHMITimerDef;  // one per timer number; empty when not loaded
bool g_timersLoaded = false;

Reg AttrReg(const xmlNode *e, const char *name) {
  Reg r;
  std::string text = panel::XmlAttr(e, name);
  // An empty or missing attribute leaves the default, addr 0 and bit -1, which every reader and
  // writer treats as unwired.
  if (!text.empty()) r.bit = strtohmiaddr(text.c_str(), &r.addr);
  return r;
}

// On = a non-zero bit, or a non-zero element (up to 4 bytes).
uint8_t ReadOn(const Reg &r) {
  if (!r.addr) return 0;
  if (r.bit >= 0) return GetRegisterBitValue(r.addr, r.bit) ? 1 : 0;
  // A failed read counts as off; for elements narrower than 4 bytes only their own bytes are kept,
  // e.g. a 2-byte element is masked with 0xFFFF.
  unsigned char buf[8] = {0};
  int got = GetRegisterValue(r.addr, 1, buf, sizeof buf);
  if (got <= 0) return 0;
  uint32_t v = 0;
  memcpy(&v, buf, 4);
  int size = GetRegisterElementSize(r.addr);
  if (size > 0 && size < 4) v &= (1u << (8 * size)) - 1u;
  return v ? 1 : 0;
}

// 0/1 outputs into a bit or a whole element; counts into a whole element.
void Write(const Reg &r, uint32_t value) {
  if (!r.addr) return;
  // A bit target gets only 0 or 1, so writing a count to a bit address just sets it when the count
  // is non-zero.
  if (r.bit >= 0) SetRegisterIntValue(r.addr, r.bit, value != 0);
  else SetRegisterIntValue(r.addr, -1, value);
}

void Start(HmiTimer &t) {
  t.running = true;
  if (t.presetReg.addr) {
    double v = GetRegisterRealValue(t.presetReg.addr, t.presetReg.bit);
    // A wired preset is clamped into 0..2147483647 (-5 becomes 0, 3e9 becomes 2147483647); a
    // preset of 0 makes the first running tick finish.
    t.preset = v < 0 ? 0 : (v > 2147483647.0 ? 2147483647 : static_cast<int>(v));
  } else {
    t.preset = t.pt;
  }
}

// ET + 1 up to PT; true when PT is reached.
bool Count(HmiTimer &t) {
  // With preset 3 and ET starting at 0, ticks give 1, 2, 3 and report done on the third; ET never
  // passes the preset.
  if (t.elapsed < t.preset) ++t.elapsed;
  return t.elapsed >= t.preset;
}

// Reset input of the retentive modes: a rising edge clears ET.
void RetentiveReset(HmiTimer &t) {
  // With no reset input wired, ET of the retentive modes is cleared only by the mode itself.
  if (!t.reset.addr) return;
  uint8_t r = ReadOn(t.reset);
  if (r && !t.lastReset) {
    t.elapsed = 0;
    Write(t.elapsedReg, 0);
  }
  t.lastReset = r;
}

// A rising edge while idle turns q on for preset ticks; edges during the run are ignored, so the
// pulse cannot be retriggered or cut short.
void Pulse(HmiTimer &t, bool in, bool rising, bool falling) {
  if (rising && !t.running) {
    Write(t.timing, 1);
    Write(t.q, 1);
    Start(t);
    t.elapsed = 0;
  } else if (t.running) {
    if (Count(t)) {
      Write(t.timing, 0);
      Write(t.q, 0);
      t.running = false;
      // If the input is still on when the pulse ends, ET keeps showing the preset until the
      // falling edge clears it.
      if (!in) t.elapsed = 0;
    }
    Write(t.elapsedReg, static_cast<uint32_t>(t.elapsed));
  } else if (falling) {
    t.elapsed = 0;
    Write(t.elapsedReg, 0);
  }
}

// A falling edge always cancels and clears everything; q comes on only after the input has stayed
// on for preset ticks.
void OnDelay(HmiTimer &t, bool, bool rising, bool falling) {
  if (falling) {
    t.running = false;
    t.elapsed = 0;
    Write(t.elapsedReg, 0);
    Write(t.timing, 0);
    Write(t.q, 0);
  } else if (rising && !t.running) {
    Write(t.timing, 1);
    Write(t.q, 0);
    Start(t);
    t.elapsed = 0;
  } else if (t.running) {
    if (Count(t)) {
      Write(t.q, 1);
      Write(t.timing, 0);
      t.running = false;
    }
    Write(t.elapsedReg, static_cast<uint32_t>(t.elapsed));
  }
}

// A rising edge turns q on at once and cancels a running delay; q goes off only after the input
// has stayed off for preset ticks.
void OffDelay(HmiTimer &t, bool in, bool rising, bool falling) {
  if (rising) {
    Write(t.q, 1);
    Write(t.timing, 0);
    Write(t.elapsedReg, 0);
    t.running = false;
  } else if (falling && !t.running) {
    Write(t.timing, 1);
    Start(t);
    t.elapsed = 0;
  } else if (t.running) {
    if (Count(t)) {
      if (!in) Write(t.q, 0);
      Write(t.timing, 0);
      t.running = false;
      t.elapsed = 0;
    }
    Write(t.elapsedReg, static_cast<uint32_t>(t.elapsed));
  }
}

// ET is not cleared on start or on a falling edge, so on-time accumulates over several on-periods
// until the reset input's rising edge.
void RetentiveOn(HmiTimer &t, bool in, bool rising, bool falling) {
  RetentiveReset(t);
  if (rising && !t.running) {
    Write(t.timing, 1);
    Start(t);  // ET kept
  } else if (falling) {
    Write(t.timing, 0);
    Write(t.q, 0);
    t.running = false;  // ET kept
  } else if (t.running) {
    if (Count(t)) {
      if (in) Write(t.q, 1);
      Write(t.timing, 0);
      t.running = false;
    }
    Write(t.elapsedReg, static_cast<uint32_t>(t.elapsed));
  }
}

// Mirror of RetentiveOn: off-time accumulates across off-periods, and q drops once the total
// reaches the preset.
void RetentiveOff(HmiTimer &t, bool in, bool rising, bool falling) {
  RetentiveReset(t);
  if (falling && !t.running) {
    Write(t.timing, 1);  // timing is signalled as in the other modes
    Start(t);            // ET kept
  } else if (rising) {
    Write(t.timing, 0);
    Write(t.q, 1);
    t.running = false;
  } else if (t.running) {
    if (Count(t)) {
      if (!in) Write(t.q, 0);
      Write(t.timing, 0);
      t.running = false;
    }
    Write(t.elapsedReg, static_cast<uint32_t>(t.elapsed));
  }
}

// ET runs 0, 1, ..., 59, 0 while the input is on; q is never written in this mode.
void Cyclic(HmiTimer &t, bool, bool rising, bool falling) {
  if (rising && !t.running) {
    t.elapsed = 0;
    Write(t.elapsedReg, 0);
    Write(t.timing, 1);
    Start(t);
  } else if (falling) {
    t.running = false;
    Write(t.timing, 0);
  } else if (t.running) {
    t.elapsed = (t.elapsed + 1) % TIMER_CYCLIC_WRAP;
    Write(t.elapsedReg, static_cast<uint32_t>(t.elapsed));
  }
}

using ModeFn = void (*)(HmiTimer &, bool, bool, bool);
// Indexed by mode - 1, so the order must match HmiTimerMode 1 to 6.
const ModeFn kModes[] = {Pulse, OnDelay, OffDelay, RetentiveOn, RetentiveOff, Cyclic};

// One tick of timer t in mode (1-6).
void Tick(HmiTimer &t, int mode) {
  if (mode < TIMER_PULSE || mode > TIMER_CYCLIC) return;
  const uint8_t in = ReadOn(t.in);
  // Edges are measured against the last tick of this timer, whichever caller ran it, so the period
  // loop and SwitchModeN share one edge history.
  kModes[mode - 1](t, in != 0, in && !t.lastIn, !in && t.lastIn);
  t.lastIn = in;
}

int TickLocked(int timer, int mode) {
  // Caller holds g_timerMutex.
  if (timer < 0 || timer >= static_cast<int>(gHMITimerDef.size()) || !gHMITimerDef[timer].defined) return -1;
  Tick(gHMITimerDef[static_cast<size_t>(timer)], mode);
  return 0;
}

int NumberAfter(const xmlNode *n, size_t from) {
  const char *name = panel::XmlName(n);
  // Digits of the element name from position from on; a name without digits there gives 0, which
  // the loader rejects as below 1.
  return strlen(name) > from ? atoi(name + from) : -1;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int InitHMITimer(void) {
  std::lock_guard<std::mutex> lock(g_timerMutex);
  if (g_timersLoaded) return 0;
  std::string path = panel::ProjectFilePath(getTimerDefPath());
  if (path.empty()) return -1;
  panel::XmlDocPtr doc = panel::XmlLoadFile(path, true);
  const xmlNode *top = panel::XmlChild(panel::XmlRoot(doc), "timerdb");
  long num = panel::XmlAttrInt(top, "num", 0);
  if (!top || num < 1) return -1;
  // Anything above 65535 is capped; elements numbered outside 1..num are skipped, and a repeated
  // number replaces the earlier one.
  if (num > 65535) num = 65535;
  // Numbers with no element stay undefined and are skipped by every tick path.
  gHMITimerDef.assign(static_cast<size_t>(num), HmiTimer{});
  panel::XmlForEachElement(top, [&](const xmlNode *e) {
    int n = NumberAfter(e, 4);
    if (n < 1 || n > num) return;
    HmiTimer &t = gHMITimerDef[static_cast<size_t>(n - 1)];
    t = HmiTimer{};
    t.defined = true;
    t.in = AttrReg(e, "ioin");
    t.timing = AttrReg(e, "ioti");
    t.q = AttrReg(e, "ioq");
    t.reset = AttrReg(e, "ior");
    t.presetReg = AttrReg(e, "iopt");
    t.elapsedReg = AttrReg(e, "ioet");
    t.t1 = static_cast<int>(panel::XmlAttrInt(e, "t1", 0));
    t.pt = static_cast<int>(panel::XmlAttrInt(e, "pt", 0));
    t.caption = static_cast<uint16_t>(panel::XmlAttrHex(e, "caption", 0));
    t.mode = static_cast<int>(panel::XmlAttrInt(e, "type", 0));
  });
  g_timersLoaded = true;
  return 1;
}

PANEL_EXTERN_C PANEL_API int CleanTimerDefine(void) {
  std::lock_guard<std::mutex> lock(g_timerMutex);
  gHMITimerDef.clear();
  gHMITimerDef.shrink_to_fit();
  g_timersLoaded = false;
  return 0;
}

PANEL_EXTERN_C PANEL_API int HMITimerPeriodLoop(void) {
  std::lock_guard<std::mutex> lock(g_timerMutex);
  int ticks = 0;
  for (HmiTimer &t : gHMITimerDef) {
    if (!t.defined) continue;
    // Ticks come when the counted milliseconds reach t1: with a period of 50 and t1 = 100 the
    // counter goes 1, 51, 101, so every third cycle (150 ms); t1 of 0 or 1 ticks every cycle.
    if (t.tickCounter < t.t1) {
      t.tickCounter += HMI_WORK_PERIOD_MS;
      continue;
    }
    Tick(t, t.mode);
    t.tickCounter = 1;
    ++ticks;
  }
  return ticks;
}

// SwitchModeN runs one tick in mode n whatever mode the timer is configured with.
#define SWITCH_MODE(n)                                      \
  PANEL_EXTERN_C PANEL_API int SwitchMode##n(int timer) {   \
    std::lock_guard<std::mutex> lock(g_timerMutex);         \
    return TickLocked(timer, n);                            \
  }
SWITCH_MODE(1)
SWITCH_MODE(2)
SWITCH_MODE(3)
SWITCH_MODE(4)
SWITCH_MODE(5)
SWITCH_MODE(6)

PANEL_EXTERN_C PANEL_API int HMIGetTimerElapsed(int timer) {
  std::lock_guard<std::mutex> lock(g_timerMutex);
  if (timer < 0 || timer >= static_cast<int>(gHMITimerDef.size()) || !gHMITimerDef[timer].defined) return -1;
  // ET is read under the lock, so it is never taken in the middle of a tick.
  return gHMITimerDef[static_cast<size_t>(timer)].elapsed;
}

// The pointer meter's picture: the dial (face, limit bands, ticks, labels)
// and the pointer with its axis, drawn into any device context. The meter
// widget caches the dial; the pointer is drawn at every paint.
#pragma once

#include <stdint.h>

#include "widgets/gauges/gauge_math.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_font.h"

namespace gauge {

#define METER_COLOURS 10

struct MeterSpec {
  double min = 0, max = 100;          // value range
  double lower = 0, upper = 0;        // limit band edges
  int majors = 0, minors = 0;         // major divisions, minor ticks per division
  int tickLength = 0;                 // major tick length in pixels
  int innerPercent = 0;               // inner radius of the scale, percent of the radius
  int decimals = 0;                   // decimals of the labels
  int axisRadius = 0;                 // axis disc radius
  int headAngle = 30;                 // arrow head angle (plain pointer: pen width)
  int lengthPercent = 80;             // pointer length, percent of the radius
  int pointerStyle = 0;               // 0 arrow head, other plain line
  bool face = true, ticks = true, bands = false, labels = false;
  CircleAttr circle;
  uint32_t colors[METER_COLOURS] = {0};  // 0xRRGGBB, entries 1-based in the project
  uint32_t labelColor = 0;            // text colour of the labels
  int side = 0;                       // the dial square's side
};

// Dial geometry: radius and centre in the dial square.
inline int MeterRadius(const MeterSpec &m) { return m.side / 2 - 1; }
inline int MeterCentre(const MeterSpec &m) { return m.side / 2; }
// Radius at which the ticks start.
int MeterTickRadius(const MeterSpec &m);
// The pointer's angle for value (clamped; an empty range gives the start).
double MeterPointerAngle(const MeterSpec &m, double value);
// Label text of a scale value with the given decimals ("%f" cut, not rounded).
void MeterLabelText(double value, int decimals, char *out, int outSize);

// Draws the dial at (0, 0) of the DC; font may be 0 (no labels).
void DrawMeterDial(HSDLDC hdc, const MeterSpec &m, HSDLFONT font);
// Draws the pointer for value and the axis over it.
void DrawMeterPointer(HSDLDC hdc, const MeterSpec &m, double value);

}  // namespace gauge

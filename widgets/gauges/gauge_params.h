// Parameters the gauges, charts and graphs share: fixed-size integer and
// colour lists (missing items 0) and the circle attribute.
#pragma once

#include <stdint.h>

#include "hostif/host_page_engine.h"
#include "runtime/registers.h"
#include "widgets/gauges/gauge_math.h"

namespace gauge {

// count integers of the list `name`; items the list lacks are `fill`.
void ReadInts(HtmlElement *element, const char *name, int *out, int count, int fill = 0);
// count hexadecimal words (colours) of the list `name`; missing items are 0.
void ReadWords(HtmlElement *element, const char *name, uint32_t *out, int count);
CircleAttr ReadCircleAttr(HtmlElement *element);
// One element of the register as a number by its standard type (0 for address 0).
double ReadNumber(HmiAddress addr);
// count consecutive elements from addr as numbers by the register's
// standard type; the number read (0 when nothing could be read).
int ReadNumbers(HmiAddress addr, double *out, int count);

}  // namespace gauge

// Code tables of the GB codec (generated into gb_tables.cpp by
// tools/gen_gb_tables.py; see that script for their layout). Internal to the
// window system library.
#pragma once

#include <stdint.h>

namespace textcodec {

// One block of 256 code points in the Unicode -> two-byte GB direction.
struct indexTbl_t {
  uint8_t tblBegin;    // first low byte with an entry (begin > end: empty block)
  uint8_t tblEnd;      // last low byte with an entry
  uint16_t tblOffset;  // entry of tblBegin in kUnicodeToGbTwoByte
  uint16_t algOffset;  // user-area blocks: 1 + offset of the block's first
                       // code point from U+E000 (mapped by formula); else 0
};

// A run of four-byte codes whose linear index and code point both count up.
struct GbFourByteRun {
  uint16_t linear;  // linear four-byte index of the run's first code
  uint16_t ucs;     // its code point
};

constexpr int kGbTwoByteCount = 22046;
constexpr uint32_t kGbFourByteBmpEnd = 39420;        // first linear index past U+FFFF
constexpr uint32_t kGbFourByteSupplementary = 189000; // linear index of U+10000

extern const uint16_t kGbTwoByteToUnicode[kGbTwoByteCount];
extern const uint16_t kUnicodeToGbTwoByte[];
extern const indexTbl_t kUnicodeToGbIndex[256];
extern const GbFourByteRun kGbFourByteRuns[];  // ends with {kGbFourByteBmpEnd, 0}
extern const int kGbFourByteRunCount;          // runs, without the end marker

}  // namespace textcodec

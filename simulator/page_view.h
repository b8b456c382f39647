// Page views: the widget windows of one page inside a parent window, and
// the host's page-view control class "mmviewctrl" that a dialog creates with
// the page's path as its text. The main window shows the current page the
// same way.
#pragma once

#include <vector>

#include "simulator/page_model.h"
#include "windowing/sdl_types.h"

namespace panelsim {

struct PageView {
  SimPage *page = nullptr;
  HSDLWND parent = 0;
  std::vector<HSDLWND> widgets;  // one window per widget element
};

// Creates one widget window per element of page in parent (the element
// handle as its first additional-data word); returns the number created.
int FillPageView(PageView *view, SimPage *page, HSDLWND parent);
void ClearPageView(PageView *view);
// Paints the page's colour, boxes and labels into hdc.
void PaintPageDecor(HSDLDC hdc, const SimPage &page);

// Fonts by point size of the font family loaded by LoadFontFamilies.
// LoadFontFamilies: the main face (CJK) with the ASCII face paired to it;
// false when no face could be found.
bool LoadFontFamilies();
HSDLFONT FontOfSize(int points);
void ReleaseFonts();  // every font and family

// The page-view control class of dialogs (GUI thread).
int RegisterPageViewClass();
void UnregisterPageViewClass();

}  // namespace panelsim

// Widget visibility by safe address or user level: a widget bound to a safe
// register shows only while that register holds its expected value; a widget
// whose safe address carries the level marker (type byte 0xFF) shows only to
// users whose level (3X 8,200) is at least as privileged as the one required.
//
// One rule decides in both places (paint and change message): a non-zero
// required level below the user's level hides the widget. Never writes
// registers.
#include <cstdint>

#include "runtime/page_dialogs.h"
#include "runtime/widget_notify.h"
#include "runtime/window_link.h"

namespace {

bool IsLevelMarker(HmiAddress safe) { return HmiAddressType(safe) == HMI_SAFE_LEVEL_TYPE; }

// Lower numbers are more privileged; level 0 asks for nothing.
bool LevelAllows(HmiAddress marker) {
  const int required = static_cast<int>(marker & 0xFFFFu);
  const int user = GetLocal3X16Register(SYSREG_USER_LEVEL);
  return required == 0 || required >= user;
}

// The safe register holds the expected value (signed 16-bit). Registers of
// up to 16 bits are compared in 16 bits, so 0xFFFF matches -1.
bool SafeValueHolds(HmiAddress safe, int expected) {
  const uint32_t v = GetRegisterIntValue(safe, -1);
  if (static_cast<int32_t>(v) == expected) return true;
  const int size = GetRegisterElementSize(safe);
  return size > 0 && size <= 2 && static_cast<int16_t>(v) == static_cast<int16_t>(expected);
}

void Show(HSDLWND window) {
  SDL_ShowWindow(window, 1);
  SDL_InvalidateRect(window, nullptr, 1);
}

}  // namespace

PANEL_EXTERN_C PANEL_API int getWidgetSafeGroup(HtmlElement *widget, HSDLWND window) {
  const HmiAddress safe = HtmlElementSafeAddr(widget);
  if (safe == 0) return 1;
  const bool visible = IsLevelMarker(safe) ? LevelAllows(safe) : SafeValueHolds(safe, HtmlElementSafeValue(widget));
  if (visible) return 1;
  if (panel::WindowSystemPresent()) SDL_HideUnpaintWindow(window);
  return 0;
}

PANEL_EXTERN_C PANEL_API int showBySafeAddr(HSDLWND window, HmiAddress changedAddr) {
  if (!panel::WindowSystemPresent()) return -1;
  const HtmlElement *widget = static_cast<const HtmlElement *>(SDL_GetWindowAdditionalData(window));
  const HmiAddress safe = HtmlElementSafeAddr(widget);
  if (safe == 0) return 0;
  bool visible;
  if (IsLevelMarker(safe)) {
    // Re-evaluated on every call (the login refresh flags these widgets with
    // their marker as the changed address), by the same rule as the paint.
    visible = LevelAllows(safe);
  } else {
    if (safe != changedAddr) return 0;
    visible = SafeValueHolds(safe, HtmlElementSafeValue(widget));
  }
  if (visible)
    Show(window);
  else
    SDL_ShowWindow(window, 2);
  return visible ? 1 : 0;
}

// Swipe gestures: the settings and per-page action table read from the
// project's gesture file, and the choice of the action for one swipe.
//
// Owns gHmiGestureInfo (GUI thread only: loaded at start, read by the event
// loop's swipe handling, freed at stop). Never runs an action text itself:
// actions go to runGestureJavascriptFunction, which knows "sw:", "dialog:"
// and "closedlg:" and ignores everything else.
//
// Packed movement: the loop sends dx in the high half and dy in the low
// half of the message's first parameter, and that is the layout read here,
// so a swipe to the left runs the left action (not the up action).
#include "runtime/services/gestures.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/page_dialogs.h"
#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/services/project_path.h"
#include "runtime/services/service_hooks.h"
#include "runtime/xml_util.h"

namespace panel {
namespace {

constexpr int kMaxPageId = 9999;

struct GestureAction {
  int msgid = 0;       // direction code, 0 for an action number never given
  std::string action;  // "sw:N", "dialog:N", "closedlg:N" or other text
};

struct GestureInfo {
  bool loaded = false;  // a file with "maxid" was read
  int enable = 0;       // "enable": non-zero runs swipes
  long mintime = 0;     // "mintime", "maxtime": swipe duration bounds
  long maxtime = 0;
  int mindistance = 0;  // "mindistance": pixels of the larger movement
  int maxid = 0;        // "maxid": largest page number in the table
  std::vector<std::vector<GestureAction>> pages;  // by page number, 0 = fallback
};

GestureInfo gHmiGestureInfo;

// A child named <prefix><number> carries its number from character `from`.
int NumberFrom(const xmlNode *node, size_t from) {
  const std::string name = XmlName(node);
  if (name.size() <= from || name[from] < '0' || name[from] > '9') return -1;
  return atoi(name.c_str() + from);
}

void LoadPage(const xmlNode *page, GestureInfo *info) {
  const int id = NumberFrom(page, 4);
  const std::string count = XmlAttr(page, "actions");
  if (id < 0 || id > info->maxid || count.empty()) return;
  const int n = atoi(count.c_str());
  if (n <= 0 || n > 64) return;
  std::vector<GestureAction> actions(static_cast<size_t>(n));
  XmlForEachElement(page, [&actions, n](const xmlNode *a) {
    const int number = NumberFrom(a, 6);
    if (number < 1 || number > n) return;
    actions[static_cast<size_t>(number - 1)] =
        GestureAction{static_cast<int>(XmlAttrInt(a, "msgid")), XmlAttr(a, "action")};
  });
  info->pages[static_cast<size_t>(id)] = std::move(actions);
}

// The first action of the page for the direction; null when the page has
// none, or when that first one has no text (then the fallback decides).
const GestureAction *FirstAction(int page, int direction) {
  if (page < 0 || static_cast<size_t>(page) >= gHmiGestureInfo.pages.size()) return nullptr;
  for (const GestureAction &a : gHmiGestureInfo.pages[static_cast<size_t>(page)]) {
    if (a.msgid == direction) return a.action.empty() ? nullptr : &a;
  }
  return nullptr;
}

// The fallback entry: its first matching action that has a text.
const GestureAction *FallbackAction(int direction) {
  if (gHmiGestureInfo.pages.empty()) return nullptr;
  for (const GestureAction &a : gHmiGestureInfo.pages[0]) {
    if (a.msgid == direction && !a.action.empty()) return &a;
  }
  return nullptr;
}

}  // namespace
}  // namespace panel

using panel::gHmiGestureInfo;

PANEL_EXTERN_C PANEL_API int InitHMIGesture(void) {
  gHmiGestureInfo = panel::GestureInfo{};
  const std::string path = panel::ProjectFilePath(getGestureDefPath());
  if (path.empty()) return -1;
  panel::XmlDocPtr doc = panel::XmlLoadFile(path);
  const xmlNode *def = panel::XmlChild(panel::XmlRoot(doc), "gesturedef");
  if (!def || !panel::XmlHasAttr(def, "maxid")) return -1;
  const long maxid = panel::XmlAttrInt(def, "maxid");
  if (maxid < 0 || maxid > panel::kMaxPageId) return -1;
  gHmiGestureInfo.maxid = static_cast<int>(maxid);
  gHmiGestureInfo.enable = static_cast<int>(panel::XmlAttrInt(def, "enable"));
  gHmiGestureInfo.mintime = panel::XmlAttrInt(def, "mintime");
  gHmiGestureInfo.maxtime = panel::XmlAttrInt(def, "maxtime");
  gHmiGestureInfo.mindistance = static_cast<int>(panel::XmlAttrInt(def, "mindistance"));
  gHmiGestureInfo.pages.resize(static_cast<size_t>(maxid) + 1);
  panel::XmlForEachElement(def, [](const xmlNode *page) { panel::LoadPage(page, &gHmiGestureInfo); });
  gHmiGestureInfo.loaded = true;
  return 0;
}

PANEL_EXTERN_C PANEL_API int CleanHMIGesture(void) {
  gHmiGestureInfo = panel::GestureInfo{};
  return 0;
}

PANEL_EXTERN_C PANEL_API uintptr_t PackSwipeDelta(int dx, int dy) {
  return (static_cast<uintptr_t>(static_cast<uint16_t>(dx)) << 16) | static_cast<uint16_t>(dy);
}

PANEL_EXTERN_C PANEL_API int OnMouseSwipeMessage(uintptr_t delta, uintptr_t duration) {
  if (!gHmiGestureInfo.loaded || !gHmiGestureInfo.enable) return 0;
  const long ms = static_cast<long>(duration);
  if (ms < gHmiGestureInfo.mintime || ms > gHmiGestureInfo.maxtime) return -1;
  const int dx = static_cast<int16_t>((delta >> 16) & 0xFFFF);
  const int dy = static_cast<int16_t>(delta & 0xFFFF);
  const int adx = abs(dx), ady = abs(dy);
  int direction;
  if (ady > adx)
    direction = dy < 0 ? GESTURE_UP : GESTURE_DOWN;
  else
    direction = dx > 0 ? GESTURE_RIGHT : GESTURE_LEFT;
  if ((ady > adx ? ady : adx) < gHmiGestureInfo.mindistance) return -1;
  if (gCurrHMIPage < 1) return -1;
  const panel::GestureAction *a = panel::FirstAction(gCurrHMIPage, direction);
  if (!a) a = panel::FallbackAction(direction);
  if (a) runGestureJavascriptFunction(a->action.c_str());
  return 0;
}

PANEL_EXTERN_C PANEL_API int HandleGestureMessage(int message, uintptr_t delta, uintptr_t duration) {
  return message == GESTURE_SWIPE_MESSAGE ? OnMouseSwipeMessage(delta, duration) : -1;
}

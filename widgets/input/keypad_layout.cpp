// Keypad layouts: reading the keyboard XML file, hit tests, the key events a
// touch produces (latches, second codes, the input-method switch key) and
// the placement beside the owner widget.
//
// The layout file is project data: the key count is capped, rectangles are
// clamped to the 16-bit window coordinates, and keys with numbers outside
// 1..num are ignored, so a damaged file gives a smaller keypad, never an
// access outside the key array.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "runtime/panelcore.h"
#include "runtime/services/project_path.h"
#include "runtime/xml_util.h"
#include "widgets/input/soft_keypad.h"

namespace {

// Builds a keypad's layout from the XML element named for its id into a heap HmiKeypadLayout whose
// key array and background bitmap releaseKBData frees. HmiKeypadHitTest maps a point in the keypad
// window to a key index. HmiKeypadKeyEvent turns a press or release of that index into a code and
// modifier state, keeping the caps, shift and input-method mode in the layout itself. calcskbrect
// picks the keypad's rectangle from the owner widget's rectangle and the free margins around it.
Sint16 ClampPos(long v) { return static_cast<Sint16>(std::clamp<long>(v, -32768, 32767)); }
// Negative sizes become 0 and sizes over 65535 become 65535, so a key never gets a wrapped width.
Uint16 ClampLen(long v) { return static_cast<Uint16>(std::clamp<long>(v, 0, 65535)); }

// The pressed flag starts cleared; a repeated key node overwrites the earlier one.
void LoadKeyNode(const xmlNode *node, HmiKeypadKey *key) {
  key->rc.x = ClampPos(panel::XmlAttrInt(node, "x"));
  key->rc.y = ClampPos(panel::XmlAttrInt(node, "y"));
  key->rc.w = ClampLen(panel::XmlAttrInt(node, "width"));
  key->rc.h = ClampLen(panel::XmlAttrInt(node, "height"));
  key->code = static_cast<int>(panel::XmlAttrInt(node, "code"));
  key->code2 = static_cast<int>(panel::XmlAttrInt(node, "code2"));
  key->pressed = 0;
}

}  // namespace

// Id 0 gives "kbabc" and id 1 gives "kbnum". Other ids give "kb" plus id + 1 in two digits, so id
// 2 is "kb03" and id 9 is "kb10". The name is truncated to fit n bytes. Returns -1 for a null
// buffer, a non-positive size or a negative id.
PANEL_EXTERN_C PANEL_API int HmiKeypadElementName(int kbid, char *out, int n) {
  if (!out || n <= 0 || kbid < 0) return -1;
  if (kbid == 0)
    snprintf(out, static_cast<size_t>(n), "kbabc");
  else if (kbid == 1)
    snprintf(out, static_cast<size_t>(n), "kbnum");
  else
    snprintf(out, static_cast<size_t>(n), "kb%02d", kbid + 1);
  return 0;
}

// Returns nullptr when the element is missing, its num is not positive, or an allocation fails.
// Otherwise the caller owns the result and frees it with releaseKBData.
PANEL_EXTERN_C PANEL_API HmiKeypadLayout *HmiLoadKeypadLayoutFile(const char *path, int kbid) {
  char name[32];
  if (!path || HmiKeypadElementName(kbid, name, sizeof name) < 0) return nullptr;
  panel::XmlDocPtr doc = panel::XmlLoadFile(path);
  const xmlNode *el = panel::XmlChild(panel::XmlRoot(doc), name);
  if (!el) return nullptr;
  const long num = panel::XmlAttrInt(el, "num");
  if (num <= 0) return nullptr;
  auto *kb = new (std::nothrow) HmiKeypadLayout{};
  if (!kb) return nullptr;
  kb->num = static_cast<int>(std::min<long>(num, HMI_KEYPAD_MAX_KEYS));
  // The keys are value-initialised: a key with no node keeps a zero-sized rectangle, which no hit
  // test matches, and code 0.
  kb->keys = new (std::nothrow) HmiKeypadKey[static_cast<size_t>(kb->num)]();
  if (!kb->keys) {
    delete kb;
    return nullptr;
  }
  kb->width = static_cast<int>(std::clamp<long>(panel::XmlAttrInt(el, "width"), 0, 4096));
  kb->height = static_cast<int>(std::clamp<long>(panel::XmlAttrInt(el, "height"), 0, 4096));
  kb->capswitch = panel::XmlAttrInt(el, "capswitch") != 0;
  kb->hzinput = panel::XmlAttrInt(el, "hzinput") != 0;
  kb->hzswkey = static_cast<int>(panel::XmlAttrInt(el, "hzswkey"));
  const std::string rc = panel::XmlAttr(el, "hzrc");
  if (!rc.empty())
    sscanf(rc.c_str(), "%d,%d,%d,%d", &kb->hzrc[0], &kb->hzrc[1], &kb->hzrc[2], &kb->hzrc[3]);
  // Parsed as hex, so "FF00FF" is 0xFF00FF; a missing attribute gives 0.
  kb->colorkey = static_cast<uint32_t>(strtoul(panel::XmlAttr(el, "colorkey").c_str(), nullptr, 16));
  const std::string bk = panel::XmlAttr(el, "bkimg");
  if (!bk.empty()) {
    kb->bkimg = SDL_LoadBitmapFile(panel::ProjectFilePath(bk.c_str()).c_str());
    // The colour key is applied only when the attribute is present, so a missing attribute does
    // not make black transparent.
    if (kb->bkimg && panel::XmlHasAttr(el, "colorkey")) {
      SDL_Surface *s = SDL_GetBitmapSurface(kb->bkimg);
      if (s)
        SDL_SetColorKey(s, SDL_SRCCOLORKEY,
                        SDL_MapRGB(s->format, static_cast<Uint8>(kb->colorkey >> 16),
                                   static_cast<Uint8>(kb->colorkey >> 8), static_cast<Uint8>(kb->colorkey)));
    }
  }
  // -1 means the layout has no such key.
  kb->capsIndex = kb->shiftIndex = kb->enterIndex = -1;
  panel::XmlForEachElement(el, [&](const xmlNode *child) {
    const char *cn = panel::XmlName(child);
    // Only names of the form "key" followed by a digit other than 0 are considered.
    if (strncmp(cn, "key", 3) != 0 || cn[3] < '1' || cn[3] > '9') return;
    char *end = nullptr;
    const long n = strtol(cn + 3, &end, 10);
    // The number must use the rest of the name: "key12" is key 12, while "key1a" and numbers above
    // num are skipped.
    if (*end || n < 1 || n > kb->num) return;
    LoadKeyNode(child, &kb->keys[n - 1]);
  });
  // When several keys share a code, the last one is recorded.
  for (int i = 0; i < kb->num; ++i) {
    if (kb->keys[i].code == HMI_KEY_CAPS) kb->capsIndex = i;
    if (kb->keys[i].code == HMI_KEY_SHIFT) kb->shiftIndex = i;
    if (kb->keys[i].code == HMI_KEY_ENTER) kb->enterIndex = i;
  }
  return kb;
}

// The layout file comes from getKeyboardLayoutPath, resolved against the project directory.
PANEL_EXTERN_C PANEL_API HmiKeypadLayout *loadkeyboardResource(int kbid) {
  const char *name = getKeyboardLayoutPath();
  if (!name || !*name || kbid < 0) return nullptr;
  return HmiLoadKeypadLayoutFile(panel::ProjectFilePath(name).c_str(), kbid);
}

PANEL_EXTERN_C PANEL_API void releaseKBData(HmiKeypadLayout *kb) {
  if (!kb) return;
  if (kb->bkimg) SDL_UnLoadBitmap(kb->bkimg);
  delete[] kb->keys;
  delete kb;
}

// Rectangles are half-open, and overlapping keys resolve to the lowest index. Returns -1 for no
// key or no layout.
PANEL_EXTERN_C PANEL_API int HmiKeypadHitTest(const HmiKeypadLayout *kb, int x, int y) {
  if (!kb) return -1;
  for (int i = 0; i < kb->num; ++i) {
    const SDL_Rect &r = kb->keys[i].rc;
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return i;
  }
  return -1;
}

// Returns 1 when *code and *state hold a key to send, 0 otherwise. Caps and shift presses toggle
// their latch and send nothing, and releases of those keys do nothing. The input-method key cycles
// hzMode through 0, 1 and 2 on press and sends nothing on either edge.
PANEL_EXTERN_C PANEL_API int HmiKeypadKeyEvent(HmiKeypadLayout *kb, int index, int press, int *code,
                                               uint32_t *state) {
  if (!kb || index < 0 || index >= kb->num || !code || !state) return 0;
  HmiKeypadKey &k = kb->keys[index];
  const bool hzSwitch = kb->hzinput && k.code == kb->hzswkey;
  if (index == kb->capsIndex || index == kb->shiftIndex) {
    if (press) (index == kb->capsIndex ? kb->capsOn : kb->shiftOn) ^= 1;
    return 0;
  }
  if (press && hzSwitch) {
    kb->hzMode = (kb->hzMode + 1) % 3;
    return 0;
  }
  uint32_t mods = (kb->capsOn ? HMI_KEYMOD_CAPS : 0u) | (kb->shiftOn ? HMI_KEYMOD_SHIFT : 0u);
  int c = k.code;
  // With capswitch, caps selects the second code, which carries the change itself, so the caps bit
  // is dropped from the state.
  if (kb->capsOn && kb->capswitch) {
    c = k.code2;
    mods &= ~HMI_KEYMOD_CAPS;
  }
  if (press) {
    k.pressed = 1;
    *code = c;
    *state = mods | HMI_KEY_PRESS;
    return 1;
  }
  k.pressed = 0;
  if (hzSwitch) return 0;
  *code = c;
  *state = mods;
  // Example: Shift press sets shiftOn; "a" pressed sends SHIFT|PRESS; its release sends SHIFT and
  // clears shiftOn.
  kb->shiftOn = 0;  // a latched shift serves one key
  return 1;
}

// Without margins, the keypad's top-left is the widget's top-left. Otherwise side 0 is below, 1
// above, 2 left and 3 right of the widget. A side fits when the free margin there holds the
// keypad's height (0, 1) or width (2, 3).
PANEL_EXTERN_C PANEL_API SDL_Rect calcskbrect(const HmiKeypadLayout *kb, const SDL_Rect *widget,
                                              const SDL_RECT *margins, int align) {
  SDL_Rect out{0, 0, 0, 0};
  if (!kb || !widget) return out;
  const int W = kb->width, H = kb->height;
  const int x = widget->x, y = widget->y, w = widget->w, h = widget->h;
  out.w = static_cast<Uint16>(W);
  out.h = static_cast<Uint16>(H);
  if (!margins) {
    out.x = static_cast<Sint16>(x);
    out.y = static_cast<Sint16>(y);
    return out;
  }
  const int left = margins->left, top = margins->top, right = margins->right, bottom = margins->bottom;
  auto fits = [&](int side) {
    switch (side) {
      case 0: return H <= bottom;
      case 1: return H <= top;
      case 2: return W <= left;
      default: return W <= right;
    }
  };
  int side = -1;
  // The requested side is used when it fits; otherwise the first side that fits, in the order
  // below, above, left, right.
  if (align >= 0 && align <= 3 && fits(align)) side = align;
  for (int s = 0; s < 4 && side < 0; ++s)
    if (fits(s)) side = s;
  if (side < 0) side = 0;  // no room anywhere: below, shifted as far as it goes
  int px = x, py = y;
  switch (side) {
    case 0: py = y + h; break;
    case 1: py = y - H; break;
    case 2: px = x - W; break;
    default: px = x + w; break;
  }
  if (side <= 1 && right + w < W) px -= W - w - right;
  if (side >= 2 && bottom + h < H) py -= H - h - bottom;
  out.x = ClampPos(px);
  out.y = ClampPos(py);
  return out;
}

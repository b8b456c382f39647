// The "Hmiregs" script object: registers by (device, type, offset[, bit]),
// pages, sleeping, recipes, sample deletion and statistics.
//
// Arguments are converted by their script type (numbers, numeric strings,
// booleans); an argument that is missing or not a number fails the call
// (the function returns false) instead of being read as a raw value.
// Works in any Duktape context of the process: the runtime's engine and the
// host's page contexts alike.
#include <duktape.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "hostif/host_page_engine.h"
#include "runtime/registers.h"
#include "runtime/services/recipes.h"
#include "runtime/services/sampling.h"
#include "runtime/services/script_engine.h"

namespace {

// Argument i as a number; false when missing, undefined, null, an object or
// text that is not a number.
bool NumberArg(duk_context *ctx, duk_idx_t i, double *out) {
  if (duk_get_top(ctx) <= i) return false;
  if (!duk_is_number(ctx, i) && !duk_is_string(ctx, i) && !duk_is_boolean(ctx, i)) return false;
  double v = duk_to_number(ctx, i);
  if (std::isnan(v)) return false;
  *out = v;
  return true;
}

bool IntArg(duk_context *ctx, duk_idx_t i, int *out) {
  double v;
  if (!NumberArg(ctx, i, &v) || !std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0) return false;
  *out = static_cast<int>(v);
  return true;
}

// An offset: a whole number 0 to 0xFFFFFFFF.
bool OffsetArg(duk_context *ctx, duk_idx_t i, int *out) {
  double v;
  if (!NumberArg(ctx, i, &v) || !(v >= 0 && v <= 4294967295.0) || v != std::floor(v)) return false;
  *out = static_cast<int>(static_cast<uint32_t>(v));
  return true;
}

// Optional bit argument: -1 when absent, undefined or negative.
int BitArg(duk_context *ctx, duk_idx_t i) {
  int bit = -1;
  if (!IntArg(ctx, i, &bit) || bit < 0) return -1;
  return bit;
}

// The standard type of a register given by parts; the recipe device keeps
// its database and item in the offset.
int StdTypeOf(int dev, int type, int offset) {
  if (dev == HMI_DEVICE_RECIPE)
    return GetRegisterStandardType(HmiMakeAddress(HMI_DEVICE_RECIPE, 0, static_cast<unsigned>(offset)));
  return GetRegisterStandardTypeExt(dev, type);
}
int ElementSizeOf(int dev, int type, int offset) {
  int s = dev == HMI_DEVICE_RECIPE
              ? GetRegisterElementSize(HmiMakeAddress(HMI_DEVICE_RECIPE, 0, static_cast<unsigned>(offset)))
              : GetRegisterElementSizeExt(dev, type);
  return s < 1 ? 1 : s;
}

duk_ret_t PushBool(duk_context *ctx, bool v) {
  duk_push_boolean(ctx, v);
  return 1;
}

// SetReg(dev, type, offset, value[, bit]): true when the register took it.
duk_ret_t JsSetReg(duk_context *ctx) {
  int dev, type, offset;
  if (duk_get_top(ctx) < 4 || !IntArg(ctx, 0, &dev) || !IntArg(ctx, 1, &type) || !OffsetArg(ctx, 2, &offset))
    return PushBool(ctx, false);
  const int std = StdTypeOf(dev, type, offset);
  const int bit = BitArg(ctx, 4);
  if (std == STD_STRING) {
    duk_size_t len = 0;
    const char *text = duk_safe_to_lstring(ctx, 3, &len);
    const int esize = ElementSizeOf(dev, type, offset);
    const size_t bytes = len + 1;  // with its terminating NUL
    const size_t count = (bytes + static_cast<size_t>(esize) - 1) / static_cast<size_t>(esize);
    // Engine-owned (zeroed) buffer: nothing leaks if the engine throws.
    auto *buf = static_cast<char *>(duk_push_fixed_buffer(ctx, count * static_cast<size_t>(esize)));
    memcpy(buf, text, len);
    const bool ok = SetRegisterValueExt(dev, type, offset, static_cast<int>(count), buf, static_cast<int>(bytes)) > 0;
    return PushBool(ctx, ok);
  }
  double value;
  if (!NumberArg(ctx, 3, &value)) return PushBool(ctx, false);
  unsigned char buf[8] = {0};
  int size = 0;
  switch (std) {
    case STD_INT8:
    case STD_UINT8:
    case STD_INT16:
    case STD_UINT16:
    case STD_INT32:
    case STD_UINT32:
      if (bit >= 0) return PushBool(ctx, SetRegisterBitValueExt(dev, type, offset, bit, value != 0) > 0);
      // ECMAScript ToInt32 / ToUint32: the low bits of the whole number.
      PanelStdSetInt(std, buf, -1, duk_to_uint32(ctx, 3));
      size = std <= STD_UINT8 ? 1 : (std <= STD_UINT16 ? 2 : 4);
      break;
    case STD_BOOL:
      buf[0] = static_cast<unsigned char>(duk_to_uint32(ctx, 3) & 0xFF);
      size = 1;
      break;
    case STD_FLOAT: {
      float f = static_cast<float>(value);
      memcpy(buf, &f, 4);
      size = 4;
      break;
    }
    case STD_DOUBLE:
    case 9:
      memcpy(buf, &value, 8);
      size = 8;
      break;
    default: return PushBool(ctx, false);
  }
  return PushBool(ctx, SetRegisterValueExt(dev, type, offset, 1, buf, size) > 0);
}

// GetReg(dev, type, offset[, bit]) or, for a string register,
// GetReg(dev, type, offset, length).
duk_ret_t JsGetReg(duk_context *ctx) {
  int dev, type, offset;
  if (duk_get_top(ctx) < 3 || !IntArg(ctx, 0, &dev) || !IntArg(ctx, 1, &type) || !OffsetArg(ctx, 2, &offset))
    return PushBool(ctx, false);
  const int std = StdTypeOf(dev, type, offset);
  if (std == STD_STRING) {
    int length;
    if (!IntArg(ctx, 3, &length) || length < 0 || length > SCRIPT_STRING_MAX) return PushBool(ctx, false);
    auto *buf = static_cast<char *>(duk_push_fixed_buffer(ctx, static_cast<size_t>(length) + 1));  // zeroed
    if (length > 0) {
      const int esize = ElementSizeOf(dev, type, offset);
      GetRegisterValueExt(dev, type, offset, (length + esize - 1) / esize, buf, length);
    }
    duk_push_string(ctx, buf);
    return 1;
  }
  const int bit = BitArg(ctx, 3);
  unsigned char buf[8] = {0};
  switch (std) {
    case STD_INT8:
    case STD_UINT8:
    case STD_INT16:
    case STD_UINT16:
    case STD_INT32:
    case STD_UINT32:
    case STD_BOOL:
      if (bit >= 0 && std != STD_BOOL) {
        duk_push_int(ctx, GetRegisterBitValueExt(dev, type, offset, bit));
        return 1;
      }
      if (GetRegisterValueExt(dev, type, offset, 1, buf, sizeof buf) <= 0) return PushBool(ctx, false);
      duk_push_number(ctx, PanelStdGetReal(std == STD_BOOL ? STD_UINT8 : std, buf, 8, -1));
      return 1;
    case STD_FLOAT:
    case STD_DOUBLE:
    case 9:
      if (GetRegisterValueExt(dev, type, offset, 1, buf, sizeof buf) <= 0) return PushBool(ctx, false);
      duk_push_number(ctx, PanelStdGetReal(std == 9 ? STD_DOUBLE : std, buf, 8, -1));
      return 1;
    default: return 0;  // no conversion for this type: no value
  }
}

duk_ret_t JsGetType(duk_context *ctx) {
  int dev, type;
  if (!IntArg(ctx, 0, &dev) || !IntArg(ctx, 1, &type)) return PushBool(ctx, false);
  duk_push_int(ctx, GetRegisterStandardTypeExt(dev, type));
  return 1;
}

duk_ret_t JsOpenPage(duk_context *ctx) {
  int page, dialog = 0;
  if (!IntArg(ctx, 0, &page)) return PushBool(ctx, false);
  if (duk_get_top(ctx) > 1) dialog = duk_to_boolean(ctx, 1) ? 1 : 0;
  if (dialog) {
    HostShowDialog(page);
    duk_push_int(ctx, page);
  } else {
    duk_push_int(ctx, HostSwitchToPage(page));
  }
  return 1;
}

duk_ret_t JsMSleep(duk_context *ctx) {
  double ms;
  if (NumberArg(ctx, 0, &ms)) panel::script::ScriptSleep(ctx, ms);
  return 0;
}

// Functions of one or two integer arguments returning an int.
template <int (*Fn)(int, int)>
duk_ret_t JsIntInt(duk_context *ctx) {
  int a, b;
  if (!IntArg(ctx, 0, &a) || !IntArg(ctx, 1, &b)) return PushBool(ctx, false);
  duk_push_int(ctx, Fn(a, b));
  return 1;
}
template <int (*Fn)(int)>
duk_ret_t JsInt(duk_context *ctx) {
  int a;
  if (!IntArg(ctx, 0, &a)) return PushBool(ctx, false);
  duk_push_int(ctx, Fn(a));
  return 1;
}

duk_ret_t JsDeleteSample(duk_context *ctx) {
  int group, groupEnd;
  double value;
  if (!IntArg(ctx, 0, &group) || !IntArg(ctx, 1, &groupEnd) || !NumberArg(ctx, 2, &value))
    return PushBool(ctx, false);
  HMIDeleteSample(group, groupEnd, value);
  return PushBool(ctx, true);
}

duk_ret_t JsAnalysisData(duk_context *ctx) {
  int mode, group, channel;
  if (!IntArg(ctx, 0, &mode) || !IntArg(ctx, 1, &group) || !IntArg(ctx, 2, &channel)) return PushBool(ctx, false);
  double result = 0;
  bool ok;
  {
    std::vector<double> values;
    std::string error;
    ok = panel::script::ReadChannelValues(group, channel, 1000, &error, &values) &&
         panel::script::Statistics(mode, values.data(), values.size(), &result);
  }  // freed before the engine is touched again
  if (!ok) return PushBool(ctx, false);
  duk_push_number(ctx, result);
  return 1;
}

const duk_function_list_entry kRegisterMethods[] = {
    {"SetReg", JsSetReg, DUK_VARARGS},
    {"GetReg", JsGetReg, DUK_VARARGS},
    {"GetType", JsGetType, 2},
    {"OpenPage", JsOpenPage, DUK_VARARGS},
    {"MSleep", JsMSleep, 1},
    {"RecipeSetValueToBind", JsIntInt<RecipeSetValueToBind>, 2},
    {"RecipeUpdateFromBind", JsIntInt<RecipeUpdateFromBind>, 2},
    {"ImportRdbData", JsInt<ImportRdbData>, 1},
    {"ExportRdbData", JsInt<ExportRdbData>, 1},
    {"DeleteSample", JsDeleteSample, 3},
    {"analysisData", JsAnalysisData, 3},
    {nullptr, nullptr, 0}};

}  // namespace

PANEL_EXTERN_C PANEL_API void *js_InitRegisterClass(void *cx, void *obj) {
  auto *ctx = static_cast<duk_context *>(cx);
  if (!ctx) return nullptr;
  if (obj) duk_push_heapptr(ctx, obj);
  else duk_push_global_object(ctx);
  duk_push_object(ctx);
  duk_put_function_list(ctx, -1, kRegisterMethods);
  void *made = duk_get_heapptr(ctx, -1);
  duk_put_prop_string(ctx, -2, "Hmiregs");  // the property keeps it alive
  duk_pop(ctx);
  return made;
}

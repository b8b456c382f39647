// Argument readers of the export script objects: a missing or non-numeric
// argument is reported as such, never read as a raw value.
#pragma once

#include <duktape.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace panel {
namespace exporting {

inline bool NumArg(duk_context *ctx, duk_idx_t i, double *out) {
  if (duk_get_top(ctx) <= i) return false;
  if (!duk_is_number(ctx, i) && !duk_is_string(ctx, i) && !duk_is_boolean(ctx, i)) return false;
  double v = duk_to_number(ctx, i);
  if (std::isnan(v)) return false;
  *out = v;
  return true;
}
// A whole number clamped into int range; fallback when missing.
inline int IntArg(duk_context *ctx, duk_idx_t i, int fallback = 0) {
  double v;
  if (!NumArg(ctx, i, &v)) return fallback;
  if (v < -2147483648.0) return INT32_MIN;
  if (v > 2147483647.0) return INT32_MAX;
  return static_cast<int>(v);
}
// Seconds since the epoch; negative and missing give 0.
inline uint32_t TimeArg(duk_context *ctx, duk_idx_t i) {
  double v;
  if (!NumArg(ctx, i, &v) || v <= 0) return 0;
  return v > 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}
// A text argument (strings only); false for anything else.
inline bool TextArg(duk_context *ctx, duk_idx_t i, std::string *out) {
  if (duk_get_top(ctx) <= i || !duk_is_string(ctx, i)) return false;
  duk_size_t len = 0;
  const char *s = duk_get_lstring(ctx, i, &len);
  out->assign(s, len);
  return true;
}

// Private data of a script object: a C++ object owned through a hidden
// property and deleted by the object's finalizer.
// Null when the method was called on something else (a detached method).
template <typename T>
T *PrivateOf(duk_context *ctx) {
  duk_push_this(ctx);
  if (!duk_is_object(ctx, -1)) {
    duk_pop(ctx);
    return nullptr;
  }
  duk_get_prop_string(ctx, -1, DUK_HIDDEN_SYMBOL("priv"));
  T *p = static_cast<T *>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  return p;
}

template <typename T>
duk_ret_t FinalizePrivate(duk_context *ctx) {
  duk_get_prop_string(ctx, 0, DUK_HIDDEN_SYMBOL("priv"));
  delete static_cast<T *>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  duk_push_pointer(ctx, nullptr);
  duk_put_prop_string(ctx, 0, DUK_HIDDEN_SYMBOL("priv"));
  return 0;
}

// Defines a new object with methods as property `name` of obj (null: the
// global object), owning a new T. Returns its heap pointer.
template <typename T>
void *DefineObject(duk_context *ctx, void *obj, const char *name, const duk_function_list_entry *methods) {
  if (!ctx) return nullptr;
  if (obj) duk_push_heapptr(ctx, obj);
  else duk_push_global_object(ctx);
  duk_push_object(ctx);
  duk_put_function_list(ctx, -1, methods);
  duk_push_pointer(ctx, new T());
  duk_put_prop_string(ctx, -2, DUK_HIDDEN_SYMBOL("priv"));
  duk_push_c_function(ctx, FinalizePrivate<T>, 1);
  duk_set_finalizer(ctx, -2);
  void *made = duk_get_heapptr(ctx, -1);
  duk_put_prop_string(ctx, -2, name);
  duk_pop(ctx);
  return made;
}

inline duk_ret_t PushInt(duk_context *ctx, int v) {
  duk_push_int(ctx, v);
  return 1;
}

}  // namespace exporting
}  // namespace panel

// Page scripts: one thin layer over Duktape.
//
// Owns the script contexts. Scripts reach registers only through the
// register store (hmireg_get / hmireg_set) and pages only through
// switchToPage; they never see a window.
#define HOSTIF_IMPLEMENTATION
#include "simulator/page_script.h"

#include <duktape.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "hostif/host_page_engine.h"
#include "runtime/registers.h"
#include "runtime/services/script_engine.h"

namespace panelsim {

namespace {

// A number argument is used as the address itself and leaves bit at -1; any other value is turned
// into a string and parsed by strtohmiaddr, whose return value becomes the bit. The address stays
// 0 when nothing yields one, and both callers treat 0 as no address.
HmiAddress AddrArg(duk_context *ctx, int index, int *bit) {
  HmiAddress a = 0;
  *bit = -1;
  if (duk_is_number(ctx, index)) {
    a = static_cast<HmiAddress>(duk_get_uint(ctx, index));
  } else {
    *bit = strtohmiaddr(duk_safe_to_string(ctx, index), &a);
  }
  return a;
}

// hmireg_get(addr) pushes the register's value, or 0 when the argument gives address 0, so an
// address that cannot be parsed reads as zero instead of raising a script error.
duk_ret_t JsRegGet(duk_context *ctx) {
  int bit = -1;
  const HmiAddress a = AddrArg(ctx, 0, &bit);
  duk_push_number(ctx, a ? GetRegisterRealValue(a, bit) : 0.0);
  return 1;
}

// hmireg_set(addr, value) pushes SetRegisterRealValue's result, or -1 for address 0 without
// touching any register; duk_to_number turns a missing second argument into NaN.
duk_ret_t JsRegSet(duk_context *ctx) {
  int bit = -1;
  const HmiAddress a = AddrArg(ctx, 0, &bit);
  const double v = duk_to_number(ctx, 1);
  duk_push_int(ctx, a ? SetRegisterRealValue(a, bit, v) : -1);
  return 1;
}

// switchPage(n) hands the integer page number to the host's switchToPage and returns its result to
// the script; duk_to_int also coerces strings such as "3".
duk_ret_t JsSwitchPage(duk_context *ctx) {
  duk_push_int(ctx, switchToPage(duk_to_int(ctx, 0)));
  return 1;
}

// Writes every argument as a string on one stdout line, separated by spaces, and flushes so the
// line keeps its place among the simulator's own output.
duk_ret_t JsPrint(duk_context *ctx) {
  const int n = duk_get_top(ctx);
  for (int i = 0; i < n; ++i) printf("%s%s", i ? " " : "", duk_safe_to_string(ctx, i));
  printf("\n");
  fflush(stdout);
  return 0;
}

// Binds a C function as a global of the context; nargs fixes how many stack arguments Duktape
// hands it, and DUK_VARARGS passes all of them.
void Define(duk_context *ctx, const char *name, duk_c_function fn, int nargs) {
  duk_push_c_function(ctx, fn, nargs);
  duk_put_global_string(ctx, name);
}

}  // namespace

// The functions are defined before the script runs, so its top-level code can already call them.
// An empty file still gives a usable context for attribute scripts. Every failure destroys the
// heap before returning null, so the caller owns only a successful context, freed with
// DestroyPageScript.
void *CreatePageScript(const std::string &file, std::string *error) {
  duk_context *ctx = duk_create_heap_default();
  if (!ctx) {
    *error = file + ": no memory for a script context";
    return nullptr;
  }
  Define(ctx, "hmireg_get", JsRegGet, 1);
  Define(ctx, "hmireg_set", JsRegSet, 2);
  Define(ctx, "switchPage", JsSwitchPage, 1);
  Define(ctx, "print", JsPrint, DUK_VARARGS);
  js_InitRegisterClass(ctx, nullptr);  // the runtime's "Hmiregs" object as well
  if (!file.empty()) {
    std::ifstream in(file);
    if (!in) {
      *error = file + ": cannot open the page script";
      duk_destroy_heap(ctx);
      return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string src = ss.str();
    // duk_pcompile_lstring_filename takes the filename from the stack top, so errors and line
    // numbers name the script file.
    duk_push_string(ctx, file.c_str());
    // The whole file is compiled and run once so its globals persist for later attribute
    // evaluations; either failure leaves the error on the stack top.
    if (duk_pcompile_lstring_filename(ctx, 0, src.data(), src.size()) != 0 || duk_pcall(ctx, 0) != 0) {
      *error = file + ": " + duk_safe_to_string(ctx, -1);
      duk_destroy_heap(ctx);
      return nullptr;
    }
    // Drops the script's completion value, leaving the stack empty.
    duk_pop(ctx);
  }
  return ctx;
}

// Compiles only; top-level code never runs. When no heap can be created the check is skipped and
// counts as passed.
bool CheckPageScript(const std::string &file, Problems *problems) {
  std::ifstream in(file);
  if (!in) {
    problems->Add(file, 0, "cannot read the script");
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string src = ss.str();
  duk_context *ctx = duk_create_heap_default();
  if (!ctx) return true;
  duk_push_string(ctx, file.c_str());
  const bool ok = duk_pcompile_lstring_filename(ctx, 0, src.data(), src.size()) == 0;
  if (!ok) {
    int line = 0;
    // Reading lineNumber pushes a value, which is popped so the error is back at -1 for the
    // message.
    if (duk_is_error(ctx, -1)) {
      duk_get_prop_string(ctx, -1, "lineNumber");
      line = duk_to_int(ctx, -1);
      duk_pop(ctx);
    }
    problems->Add(file, line, duk_safe_to_string(ctx, -1));
  }
  duk_destroy_heap(ctx);
  return ok;
}

void DestroyPageScript(void *context) {
  if (context) duk_destroy_heap(static_cast<duk_context *>(context));
}

}  // namespace panelsim

/* ---- The two script operations of the host ------------------------------ */

PANEL_EXTERN_C int EvaluateJavaAttrScript(void *scriptContext, const char *text, int /*flags*/) {
  // Evaluates text in the page's context, so it sees the page script's globals. It returns 1 on
  // success and 0 for a null context, null text or an error, which is printed to stderr; each path
  // pops the one value peval leaves.
  auto *ctx = static_cast<duk_context *>(scriptContext);
  if (!ctx || !text) return 0;
  if (duk_peval_string(ctx, text) != 0) {
    fprintf(stderr, "\nError: page script \"%s\": %s\n", text, duk_safe_to_string(ctx, -1));
    duk_pop(ctx);
    return 0;
  }
  duk_pop(ctx);
  return 1;
}

PANEL_EXTERN_C int EvaluateJavaAttrResultScript(void *scriptContext, const char *text, int /*flags*/, void * /*out1*/,
                                                void * /*out2*/) {
  auto *ctx = static_cast<duk_context *>(scriptContext);
  if (!ctx || !text) return 0;
  if (duk_peval_string(ctx, text) != 0) {
    fprintf(stderr, "\nError: page script \"%s\": %s\n", text, duk_safe_to_string(ctx, -1));
    duk_pop(ctx);
    return 0;
  }
  // Only numbers and booleans give a result (true gives 1); strings, objects and undefined give 0,
  // the same as a failed evaluation.
  const int v = duk_is_number(ctx, -1) || duk_is_boolean(ctx, -1) ? duk_to_int(ctx, -1) : 0;
  duk_pop(ctx);
  return v;
}

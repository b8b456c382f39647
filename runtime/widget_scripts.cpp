// Widget scripts: the script text a widget names by a parameter, run through
// the host's script engine, or one of three page commands ("sw:" switch page,
// "dialog:" show a page as a dialog, "closedlg:" ask a dialog to close).
//
// A parameter pasted into a call text is always a literal: a plain decimal
// number as it is, anything else as a quoted and escaped string, so operator
// text never becomes script. Never keeps host text past the call.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/page_dialogs.h"

namespace {

enum class Command { None, Switch, Dialog, CloseDialog };

Command ParseCommand(const char *text, int *page) {
  static const struct {
    const char *prefix;
    Command cmd;
  } kPrefixes[] = {{"sw:", Command::Switch}, {"dialog:", Command::Dialog}, {"closedlg:", Command::CloseDialog}};
  for (const auto &p : kPrefixes) {
    const size_t n = strlen(p.prefix);
    if (strncmp(text, p.prefix, n) == 0) {
      *page = atoi(text + n);
      return p.cmd;
    }
  }
  return Command::None;
}

int SwitchPage(int page) {
  g_DialogPageIDStack[0] = page;  // the page a closed dialog stack falls back to
  return HostSwitchToPage(page);
}

int RequestDialogClose(int page) {
  const int reg = DIALOG_STATE_BASE + page;
  if (page >= 0 && reg < LOCAL_AREA_ELEMENTS) SetLocal3X16Register(reg, DIALOG_STATE_CLOSE);
  return 0;
}

// Runs a page command; closeResult/switchResult say what the caller reports.
int RunCommand(Command cmd, int page, bool zeroResult) {
  switch (cmd) {
    case Command::Switch: {
      const int r = SwitchPage(page);
      return zeroResult ? 0 : r;
    }
    case Command::Dialog: {
      const int r = displayDialog(page);
      return zeroResult ? 0 : r;
    }
    case Command::CloseDialog:
      return RequestDialogClose(page);
    case Command::None:
      break;
  }
  return 0;
}

bool IsDecimalNumber(const char *s) {
  const char *p = s;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  while (isdigit(static_cast<unsigned char>(*p))) ++p, digits = true;
  if (*p == '.') {
    ++p;
    while (isdigit(static_cast<unsigned char>(*p))) ++p, digits = true;
  }
  if (!digits) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!isdigit(static_cast<unsigned char>(*p))) return false;
    while (isdigit(static_cast<unsigned char>(*p))) ++p;
  }
  return *p == '\0';
}

// The parameter as a script literal.
std::string ScriptLiteral(const char *param) {
  if (!param) return std::string();
  if (IsDecimalNumber(param)) return param;
  std::string out = "\"";
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(param); *p; ++p) {
    const unsigned char c = *p;
    if (c == '"' || c == '\\' || c == '\'') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else if (c == 0xE2 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9)) {
      out += p[2] == 0xA8 ? "\\u2028" : "\\u2029";  // line terminators inside a literal
      p += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int getWidgetDrawMode(HtmlElement *node) {
  const char *v = HostGetParamValue(node, "draw");
  return v ? atoi(v) : 0;
}

PANEL_EXTERN_C PANEL_API const char *getWidgetJavacriptFunction(HtmlElement *node, const char *name) {
  return HostGetText(HostGetElementByName(node, name));
}

PANEL_EXTERN_C PANEL_API int runWidgetJavascriptFunction(HtmlElement *node, const char *name) {
  const char *text = getWidgetJavacriptFunction(node, name);
  if (!text) return -1;
  int page = 0;
  const Command cmd = ParseCommand(text, &page);
  if (cmd != Command::None) return RunCommand(cmd, page, false);
  return HostEvaluateScript(HtmlElementScriptContext(node), text) ? 0 : -1;
}

PANEL_EXTERN_C PANEL_API int runWidgetStrParamJavascript(HtmlElement *node, const char *name, const char *param) {
  const char *text = getWidgetJavacriptFunction(node, name);
  if (!text) return -1;
  const char *open = strchr(text, '(');
  if (!open) return -1;
  std::string call(text, static_cast<size_t>(open - text) + 1);
  call += ScriptLiteral(param);
  call += ')';
  if (call.size() >= WIDGET_SCRIPT_CALL_MAX) {
    fprintf(stderr, "\nError: runWidgetStrParamJavascript>>>call text of %s longer than %d bytes, not run\n",
            name ? name : "", WIDGET_SCRIPT_CALL_MAX - 1);
    return -1;
  }
  return HostEvaluateScript(HtmlElementScriptContext(node), call.c_str()) ? 0 : -1;
}

PANEL_EXTERN_C PANEL_API int runWidgetResultJavascript(HtmlElement *node, const char *name, void *out1, void *out2) {
  const char *text = getWidgetJavacriptFunction(node, name);
  if (!text) return -1;
  int page = 0;
  const Command cmd = ParseCommand(text, &page);
  if (cmd != Command::None) return RunCommand(cmd, page, true);
  return HostEvaluateResultScript(HtmlElementScriptContext(node), text, out1, out2);
}

PANEL_EXTERN_C PANEL_API int runGestureJavascriptFunction(const char *text) {
  if (!text) return -1;
  int page = 0;
  const Command cmd = ParseCommand(text, &page);
  return cmd == Command::None ? 0 : RunCommand(cmd, page, false);
}

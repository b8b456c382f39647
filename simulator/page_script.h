// Page scripts on Duktape: one script context per page, the two script
// operations of the host interface, and the few functions a page script
// sees (hmireg_get, hmireg_set, switchPage, print and the runtime's Hmiregs).
#pragma once

#include <string>

#include "simulator/problems.h"

namespace panelsim {

// A new context with our functions, the page's script file evaluated in it
// (file may be ""). Null and *error set ("<file>: <problem>") when the file
// cannot be read or does not compile/run.
void *CreatePageScript(const std::string &file, std::string *error);
void DestroyPageScript(void *context);
// Compiles a script file without running it; a syntax error is added to
// problems with its line. False when the file does not compile.
bool CheckPageScript(const std::string &file, Problems *problems);

}  // namespace panelsim

// Symbols and label strings: the numbered symbol table of the chosen
// language and the label groups of multi-state widgets. Loaded at start,
// read from any thread afterwards (no writer while the runtime runs).
//
// Returned texts are owned here and stay valid until the matching Close.
#pragma once

#include "runtime/platform/panel_api.h"

#define LABEL_DEF_FILE "/var/setting/hmi/labeldef.xml"

PANEL_BEGIN_DECLS

PANEL_API extern char **gHmiSymbol; /* index = symbol number; entry 0 unused */
/* Elements of gHmiSymbol: "num" + 1 while "num" is at most a few times the
 * entries present, else fewer (higher numbers are answered by
 * GetSymbolByID from a side table); 0 without a table. */
PANEL_API extern int nSymbolNum;

PANEL_API int InitSymbolTable(void);
/* " " outside 1.."num" or without a table; null for a number in range that
 * has no text (callers substitute their own default). */
PANEL_API const char *GetSymbolByID(int id);
PANEL_API int CloseSymbolTable(void);

/* Symbol references: exactly "I" followed by one or more decimal digits.
 * The symbol number, or -1 when text is no reference. */
PANEL_API int GetSymbolRefID(const char *text);
/* The text a caption shows: the symbol's text for a reference (fallback
 * when the symbol has none), else text itself. Never null unless text is. */
PANEL_API const char *GetSymbolTextOrSelf(const char *text, const char *fallback);

PANEL_API int InitGroupTagString(void);
PANEL_API const char *GetTagStringByID(int groupId, int value);
PANEL_API const char *GetTagStringByIndex(int groupId, int index, int *valueOut);
PANEL_API int GetGroupTagStringNum(int groupId);
PANEL_API int CloseGroupTagString(void);

PANEL_END_DECLS

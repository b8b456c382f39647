// Export and linkage macros shared by the three libraries.
//
// Every library is built with hidden visibility; only names marked PANEL_API
// leave the shared object, unmangled, so the libraries, the host program and
// bus-device plug-ins bind to each other by plain names.
#pragma once

#ifdef __cplusplus
#define PANEL_EXTERN_C extern "C"
#define PANEL_BEGIN_DECLS extern "C" {
#define PANEL_END_DECLS }
#else
#define PANEL_EXTERN_C
#define PANEL_BEGIN_DECLS
#define PANEL_END_DECLS
#endif

#define PANEL_API __attribute__((visibility("default")))

// The "pdf" script object: thin methods turning script arguments into
// drawing calls on the object's PdfDocument, plus the ready-made tables.
//
// Every method returns true to the engine (HPDF_Save returns its result);
// drawing methods do nothing without an open document. A new HPDF_Open
// frees the document it replaces.
#include <duktape.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "runtime/export/export_api.h"
#include "runtime/export/pdf_document.h"
#include "runtime/export/script_args.h"

namespace {

using namespace panel::exporting;

// Private data of the script object, holding at most one document. Replacing or resetting the
// pointer frees the previous document.
struct PdfObject {
  std::unique_ptr<PdfDocument> doc;
};

// Null when there is no object, no document, or the document has no page, so each method only
// checks for null.
PdfDocument *Doc(duk_context *ctx) {
  PdfObject *o = PrivateOf<PdfObject>(ctx);
  return o && o->doc && o->doc->ok() ? o->doc.get() : nullptr;
}

// NaN and infinities become 0, so libharu never receives a non-finite size or coordinate.
float F(duk_context *ctx, duk_idx_t i) {
  double v = 0;
  NumArg(ctx, i, &v);
  return std::isfinite(v) ? static_cast<float>(v) : 0.f;
}
// A colour component 0-255 as libharu's 0-1.
float C(duk_context *ctx, duk_idx_t i) { return std::clamp(F(ctx, i), 0.f, 255.f) / 255.f; }

// Pushes true as the single return value. It is also bound directly as the method of the tables
// that draw nothing.
duk_ret_t True(duk_context *ctx) {
  duk_push_true(ctx);
  return 1;
}

// Runs fn(doc, page) when a document is open, then settles the document.
template <typename Fn>
duk_ret_t Draw(duk_context *ctx, Fn fn) {
  // Settling after each call closes a path or text object the call left open and clears its error,
  // so the next method starts clean.
  if (PdfDocument *d = Doc(ctx)) {
    fn(d, d->page());
    d->Settle();
  }
  return True(ctx);
}

// make_unique frees any earlier document. A document that got no page is dropped at once, so Doc()
// keeps returning null.
duk_ret_t JsOpen(duk_context *ctx) {
  PdfObject *o = PrivateOf<PdfObject>(ctx);
  if (!o) return True(ctx);
  o->doc = std::make_unique<PdfDocument>(F(ctx, 0), F(ctx, 1));
  if (!o->doc->ok()) o->doc.reset();
  return True(ctx);
}

duk_ret_t JsSave(duk_context *ctx) {
  PdfDocument *d = Doc(ctx);
  std::string path;
  int rc = 0;
  // 0 without an open document, -1 when the path is not text, otherwise Save's -1, 0 or 1.
  if (d) rc = TextArg(ctx, 0, &path) ? d->Save(path) : -1;
  return PushInt(ctx, rc);
}

duk_ret_t JsClose(duk_context *ctx) {
  if (PdfObject *o = PrivateOf<PdfObject>(ctx)) o->doc.reset();
  return True(ctx);
}

duk_ret_t JsSwitchToPage(duk_context *ctx) {
  if (PdfDocument *d = Doc(ctx)) d->SwitchToPage(IntArg(ctx, 0, -1));
  return True(ctx);
}

duk_ret_t JsAddOnePage(duk_context *ctx) {
  if (PdfDocument *d = Doc(ctx)) d->AddPage(F(ctx, 0), F(ctx, 1));
  return True(ctx);
}

duk_ret_t JsMoveTo(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) { HPDF_Page_MoveTo(p, F(ctx, 0), F(ctx, 1)); });
}
// The line is stroked at once, so each call draws its own segment.
duk_ret_t JsLineTo(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) {
    HPDF_Page_LineTo(p, F(ctx, 0), F(ctx, 1));
    HPDF_Page_Stroke(p);
  });
}
duk_ret_t JsSetLineWidth(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) { HPDF_Page_SetLineWidth(p, F(ctx, 0)); });
}
duk_ret_t JsSetLineColor(duk_context *ctx) {
  // The method is bound with DUK_VARARGS, so the stack top is the number of arguments actually
  // passed. Fewer than three arguments change nothing.
  if (duk_get_top(ctx) < 3) return True(ctx);
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) { HPDF_Page_SetRGBStroke(p, C(ctx, 0), C(ctx, 1), C(ctx, 2)); });
}
duk_ret_t JsSetLineDashStyle(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) {
    static const HPDF_UINT16 kDash[] = {3};
    // 0 gives solid lines and 1 gives a dash pattern of 3 with phase 1. A missing argument reads
    // as -1, and it and any other value leave the style unchanged.
    int style = IntArg(ctx, 0, -1);
    if (style == 0) HPDF_Page_SetDash(p, nullptr, 0, 0);
    else if (style == 1) HPDF_Page_SetDash(p, kDash, 1, 1);
  });
}
duk_ret_t JsSetLineCapStyle(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) {
    int s = IntArg(ctx, 0, -1);
    // Values outside 0-2 are ignored rather than cast to an undefined cap.
    if (s >= 0 && s <= 2) HPDF_Page_SetLineCap(p, static_cast<HPDF_LineCap>(s));
  });
}
duk_ret_t JsSetLineJoinStyle(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) {
    int s = IntArg(ctx, 0, -1);
    if (s >= 0 && s <= 2) HPDF_Page_SetLineJoin(p, static_cast<HPDF_LineJoin>(s));
  });
}
duk_ret_t JsDrawLine(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) {
    HPDF_Page_MoveTo(p, F(ctx, 0), F(ctx, 1));
    HPDF_Page_LineTo(p, F(ctx, 2), F(ctx, 3));
    HPDF_Page_Stroke(p);
  });
}
duk_ret_t JsDrawCircle(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) {
    HPDF_Page_Circle(p, F(ctx, 0), F(ctx, 1), F(ctx, 2));
    HPDF_Page_Stroke(p);
  });
}
duk_ret_t JsDrawArc(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) {
    HPDF_Page_Arc(p, F(ctx, 0), F(ctx, 1), F(ctx, 2), F(ctx, 3), F(ctx, 4));
    HPDF_Page_Stroke(p);
  });
}
duk_ret_t JsDrawRect(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) {
    HPDF_Page_Rectangle(p, F(ctx, 0), F(ctx, 1), F(ctx, 2), F(ctx, 3));
    HPDF_Page_Stroke(p);
  });
}
duk_ret_t JsDrawEllipse(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) {
    HPDF_Page_Ellipse(p, F(ctx, 0), F(ctx, 1), F(ctx, 2), F(ctx, 3));
    HPDF_Page_Stroke(p);
  });
}
duk_ret_t JsSetFillColor(duk_context *ctx) {
  // DrawText sets the text colour again before drawing, so this colour stays with the shape fills.
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) { HPDF_Page_SetRGBFill(p, C(ctx, 0), C(ctx, 1), C(ctx, 2)); });
}
duk_ret_t JsFillCircle(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) {
    HPDF_Page_Circle(p, F(ctx, 0), F(ctx, 1), F(ctx, 2));
    HPDF_Page_Fill(p);
  });
}
duk_ret_t JsFillSector(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *d, HPDF_Page p) {
    float x = F(ctx, 0), y = F(ctx, 1), inner = F(ctx, 2), outer = F(ctx, 3), a1 = F(ctx, 4), a2 = F(ctx, 5);
    // The outer arc is filled first. If inner is above 0, the inner arc is filled white over it
    // with a black stroke, and the earlier fill colour is put back. The Settle calls close each
    // path before the next starts.
    HPDF_Page_Arc(p, x, y, outer, a1, a2);
    HPDF_Page_Fill(p);
    d->Settle();
    if (inner > 0) {
      HPDF_RGBColor fill = HPDF_Page_GetRGBFill(p);
      HPDF_Page_SetGrayStroke(p, 0);
      HPDF_Page_SetGrayFill(p, 1);
      HPDF_Page_Arc(p, x, y, inner, a1, a2);
      HPDF_Page_Fill(p);
      d->Settle();
      HPDF_Page_SetRGBFill(p, fill.r, fill.g, fill.b);
    }
  });
}
duk_ret_t JsFillRect(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) {
    HPDF_Page_Rectangle(p, F(ctx, 0), F(ctx, 1), F(ctx, 2), F(ctx, 3));
    HPDF_Page_Fill(p);
  });
}
duk_ret_t JsFillEllipse(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) {
    HPDF_Page_Ellipse(p, F(ctx, 0), F(ctx, 1), F(ctx, 2), F(ctx, 3));
    HPDF_Page_Fill(p);
  });
}
duk_ret_t JsDrawText(duk_context *ctx) {
  std::string text;
  if (PdfDocument *d = Doc(ctx))
    if (TextArg(ctx, 2, &text)) d->DrawText(F(ctx, 0), F(ctx, 1), text);
  return True(ctx);
}
duk_ret_t JsDrawMeasureText(duk_context *ctx) {
  std::string text;
  if (PdfDocument *d = Doc(ctx))
    if (TextArg(ctx, 3, &text)) d->DrawMeasureText(F(ctx, 0), F(ctx, 1), F(ctx, 2), text);
  return True(ctx);
}
duk_ret_t JsCreateTextAnnot(duk_context *ctx) {
  std::string text;
  // The text is checked before the document; without text nothing is added.
  if (!TextArg(ctx, 4, &text)) return True(ctx);
  return Draw(ctx, [&](PdfDocument *, HPDF_Page p) {
    float x = F(ctx, 0), y = F(ctx, 1), w = F(ctx, 2), h = F(ctx, 3);
    HPDF_Rect rect = {x, y + h, x + w, y};
    HPDF_Annotation a = HPDF_Page_CreateTextAnnot(p, rect, text.c_str(), nullptr);
    // A failed annotation is skipped; otherwise it shows the comment icon and starts opened.
    if (a) {
      HPDF_TextAnnot_SetIcon(a, HPDF_ANNOT_ICON_COMMENT);
      HPDF_TextAnnot_SetOpened(a, HPDF_TRUE);
    }
  });
}
duk_ret_t JsSetFontSize(duk_context *ctx) {
  if (PdfDocument *d = Doc(ctx)) d->SetFontSize(F(ctx, 0));
  return True(ctx);
}
duk_ret_t JsSetFontColor(duk_context *ctx) {
  // Exactly three components are required, since DUK_VARARGS passes any count.
  if (duk_get_top(ctx) != 3) return True(ctx);
  if (PdfDocument *d = Doc(ctx)) d->SetFontColor(C(ctx, 0), C(ctx, 1), C(ctx, 2));
  return True(ctx);
}
duk_ret_t JsLoadTtf(duk_context *ctx) {
  std::string path;
  if (PdfDocument *d = Doc(ctx))
    if (TextArg(ctx, 0, &path)) d->LoadTtf(path);
  return True(ctx);
}
// The "2" variants place the image at the given width and height. The others use the image's pixel
// size and ignore the size arguments.
template <bool Png, bool OwnSize>
duk_ret_t JsImage(duk_context *ctx) {
  std::string path;
  if (PdfDocument *d = Doc(ctx))
    if (TextArg(ctx, 0, &path)) d->DrawImage(path, Png, F(ctx, 1), F(ctx, 2), F(ctx, 3), F(ctx, 4), OwnSize);
  return True(ctx);
}
duk_ret_t JsSetPsd(duk_context *ctx) {
  std::string owner, user;
  // Both passwords must be text and must differ; otherwise no password is set.
  if (!TextArg(ctx, 0, &owner) || !TextArg(ctx, 1, &user) || owner == user) return True(ctx);
  return Draw(ctx, [&](PdfDocument *d, HPDF_Page) { HPDF_SetPassword(d->doc(), owner.c_str(), user.c_str()); });
}
duk_ret_t JsSetPermit(duk_context *ctx) {
  return Draw(ctx, [&](PdfDocument *d, HPDF_Page) {
    // 0 allows reading, 1 reading and printing, 2 reading and copying. Any other value sets no
    // permission.
    switch (IntArg(ctx, 0, -1)) {
      case 0: HPDF_SetPermission(d->doc(), HPDF_ENABLE_READ); break;
      case 1: HPDF_SetPermission(d->doc(), HPDF_ENABLE_READ | HPDF_ENABLE_PRINT); break;
      case 2: HPDF_SetPermission(d->doc(), HPDF_ENABLE_READ | HPDF_ENABLE_COPY); break;
      default: break;
    }
  });
}
duk_ret_t JsTimeFilter(duk_context *ctx) {
  // Stamps the current time into the slot. The alarm table reads slot 0 as its start time, and the
  // sample table stops early when slot 3 is later than its end time.
  PdfTimeSlotSet(IntArg(ctx, 0, -1));
  return True(ctx);
}
duk_ret_t JsAlarmTable(duk_context *ctx) {
  PdfDocument *d = Doc(ctx);
  if (!d) return True(ctx);
  PdfAlarmTableArgs a;
  a.low = IntArg(ctx, 0);
  a.high = IntArg(ctx, 1);
  a.order = IntArg(ctx, 2);
  a.mode = IntArg(ctx, 3);
  a.columns = IntArg(ctx, 4);
  // The widths are optional; without them each column falls back to 120.
  TextArg(ctx, 5, &a.widths);
  PdfAlarmTable(d, a);
  d->Settle();
  return True(ctx);
}
duk_ret_t JsSampleTable(duk_context *ctx) {
  PdfDocument *d = Doc(ctx);
  PdfSampleTableArgs a;
  // The formats text is required; without it no table is drawn.
  if (!d || !TextArg(ctx, 3, &a.formats)) return True(ctx);
  a.first = IntArg(ctx, 0);
  a.columns = IntArg(ctx, 1);
  a.groups = IntArg(ctx, 2);
  a.stop = IntArg(ctx, 4) != 0;
  a.from = TimeArg(ctx, 5);
  a.to = TimeArg(ctx, 6);
  a.keyChannel = IntArg(ctx, 7);
  double key = 0;
  NumArg(ctx, 8, &key);
  a.keyValue = key;
  PdfSampleTable(d, a);
  d->Settle();
  return True(ctx);
}

// The third field is the arity duktape passes. The event, recipe and graph tables are bound to
// True and only return true.
const duk_function_list_entry kPdfMethods[] = {
    {"HPDF_Open", JsOpen, 2},
    {"HPDF_Save", JsSave, 1},
    {"HPDF_Close", JsClose, 0},
    {"HPDF_SwitchToPage", JsSwitchToPage, 1},
    {"HPDF_AddOnePage", JsAddOnePage, 2},
    {"HPDF_MoveTo", JsMoveTo, 2},
    {"HPDF_LineTo", JsLineTo, 2},
    {"HPDF_SetLineWidth", JsSetLineWidth, 1},
    {"HPDF_SetLineColor", JsSetLineColor, DUK_VARARGS},
    {"HPDF_SetLineDashStyle", JsSetLineDashStyle, 1},
    {"HPDF_SetLineCapStyle", JsSetLineCapStyle, 1},
    {"HPDF_SetLineJoinStyle", JsSetLineJoinStyle, 1},
    {"HPDF_DrawLine", JsDrawLine, 4},
    {"HPDF_DrawCircle", JsDrawCircle, 3},
    {"HPDF_DrawArc", JsDrawArc, 5},
    {"HPDF_DrawRect", JsDrawRect, 4},
    {"HPDF_DrawEllipse", JsDrawEllipse, 4},
    {"HPDF_SetFillColor", JsSetFillColor, 3},
    {"HPDF_FillCircle", JsFillCircle, 3},
    {"HPDF_FillSector", JsFillSector, 6},
    {"HPDF_FillRect", JsFillRect, 4},
    {"HPDF_FillEllipse", JsFillEllipse, 4},
    {"HPDF_DrawText", JsDrawText, 3},
    {"HPDF_DrawMeasureText", JsDrawMeasureText, 4},
    {"HPDF_CreateTextAnnot", JsCreateTextAnnot, 5},
    {"HPDF_SetFontSize", JsSetFontSize, 1},
    {"HPDF_SetFontColor", JsSetFontColor, DUK_VARARGS},
    {"HPDF_LoadTTFfont", JsLoadTtf, 1},
    {"HPDF_LoadPngImage", JsImage<true, true>, 3},
    {"HPDF_LoadPngImage2", JsImage<true, false>, 5},
    {"HPDF_LoadJpegImage", JsImage<false, true>, 3},
    {"HPDF_LoadJpegImage2", JsImage<false, false>, 5},
    {"HPDF_SetPsd", JsSetPsd, 2},
    {"HPDF_SetPermit", JsSetPermit, 1},
    {"HPDF_DataTableTimeFilter", JsTimeFilter, 1},
    {"HPDF_AlarmTable", JsAlarmTable, 6},
    {"HPDF_SampleTable", JsSampleTable, 9},
    {"HPDF_EventTable", True, 0},
    {"HPDF_RecipeTable", True, 2},
    {"HPDF_SampleGraph", True, 1},
    {nullptr, nullptr, 0}};

}  // namespace

// Defines the script object "pdf" with a PdfObject as its private data and the methods above.
PANEL_EXTERN_C PANEL_API void *js_InitHarupdfClass(void *cx, void *obj) {
  return DefineObject<PdfObject>(static_cast<duk_context *>(cx), obj, "pdf", kPdfMethods);
}

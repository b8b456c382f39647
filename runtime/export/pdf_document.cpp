// PDF document state, drawing helpers and the save rules; see
// pdf_document.h.
#include "runtime/export/pdf_document.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "runtime/export/export_text.h"
#include "runtime/platform/seams.h"

namespace panel {
namespace exporting {

namespace {

// libharu reports every error here; the document keeps the error number
// until Settle() clears it, so nothing is lost by ignoring it now.
void IgnoreError(HPDF_STATUS, HPDF_STATUS, void *) {}

std::string Canonical(const std::string &path) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return "";
  return buf;
}

// True only when path lies strictly inside folder, with the next character a '/'. For example
// "/mnt/SDCARD/a.pdf" is inside "/mnt/SDCARD", but "/mnt/SDCARD2/a.pdf" and "/mnt/SDCARD" itself
// are not. An empty folder, which is what a failed Canonical gives, never matches.
bool Under(const std::string &path, const std::string &folder) {
  return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// The card counts as present when its block device node under the panel root can be opened.
// O_NONBLOCK keeps the open from waiting on the device, and only device index 0 is tried.
bool SdCardPresent() {
  char dev[32];
  snprintf(dev, sizeof dev, "/dev/mmcblk%d", 0);
  int fd = open(panel::RootedPath(dev).c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Both the usb-storage proc entry and a "Vendor" line in the SCSI listing are needed. An
// unreadable listing reads as empty and gives false.
bool UsbStickPresent() {
  struct stat st;
  if (stat(panel::RootedPath("/proc/scsi/usb-storage").c_str(), &st) != 0) return false;
  std::ifstream in(panel::RootedPath("/proc/scsi/scsi"));
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str().find("Vendor") != std::string::npos;
}

// Wall-clock seconds for the five table slots, with 0 meaning unset. They are atomic, so a slot
// can be set and read concurrently without a torn value.
std::atomic<uint32_t> g_timeSlots[5];

}  // namespace

// Each failure returns early and leaves ok() false. pages_ becomes 1 only once a page exists, and
// the closing Settle drops any error from the font and page setup calls.
PdfDocument::PdfDocument(float width, float height) {
  doc_ = HPDF_New(IgnoreError, nullptr);
  if (!doc_) return;
  HPDF_SetCompressionMode(doc_, HPDF_COMP_ALL);
  font_ = HPDF_GetFont(doc_, "Helvetica", nullptr);
  page_ = HPDF_AddPage(doc_);
  if (!page_) return;
  pages_ = 1;
  HPDF_Page_SetFontAndSize(page_, font_, 12);
  HPDF_Page_SetWidth(page_, width);
  HPDF_Page_SetHeight(page_, height);
  HPDF_Page_SetLineWidth(page_, 1);
  HPDF_Page_SetRGBStroke(page_, 0, 0, 0);
  Settle();
}

PdfDocument::~PdfDocument() {
  if (doc_) HPDF_Free(doc_);
}

// The error is cleared both before and after closing the open text or path object. The second
// reset drops any error that EndText or EndPath raise themselves.
void PdfDocument::Settle() {
  if (!doc_) return;
  HPDF_ResetError(doc_);
  if (page_) {
    HPDF_UINT16 mode = HPDF_Page_GetGMode(page_);
    if (mode == HPDF_GMODE_TEXT_OBJECT) HPDF_Page_EndText(page_);
    else if (mode == HPDF_GMODE_PATH_OBJECT || mode == HPDF_GMODE_CLIPPING_PATH) HPDF_Page_EndPath(page_);
  }
  HPDF_ResetError(doc_);
}

// Stroke colour and line width are read from the old page and set again on the new one. The font
// goes back to 12, and fontSize_ follows so that cell baselines match. If libharu cannot add a
// page, the old page stays current.
void PdfDocument::AddPage(float width, float height) {
  if (!ok()) return;
  HPDF_RGBColor stroke = HPDF_Page_GetRGBStroke(page_);
  HPDF_REAL lineWidth = HPDF_Page_GetLineWidth(page_);
  HPDF_Page next = HPDF_AddPage(doc_);
  if (!next) {
    Settle();
    return;
  }
  page_ = next;
  ++pages_;
  HPDF_Page_SetFontAndSize(page_, font_, 12);
  fontSize_ = 12;
  HPDF_Page_SetHeight(page_, height);
  HPDF_Page_SetWidth(page_, width);
  HPDF_Page_SetLineWidth(page_, lineWidth);
  HPDF_Page_SetRGBStroke(page_, stroke.r, stroke.g, stroke.b);
  Settle();
}

// The index is checked against pages_ as counted here, so a missing argument (-1) or a page past
// the end is refused before libharu is asked.
bool PdfDocument::SwitchToPage(int index) {
  if (!ok() || index < 0 || index >= pages_) return false;
  HPDF_Page p = HPDF_GetPageByIndex(doc_, static_cast<HPDF_UINT>(index));
  if (p) page_ = p;
  Settle();
  return p != nullptr;
}

// fontSize_ changes only when libharu accepts the size, so ShowCellText centres with the size
// actually in effect.
void PdfDocument::SetFontSize(float size) {
  if (!ok()) return;
  if (HPDF_Page_SetFontAndSize(page_, font_, size) == HPDF_OK) fontSize_ = size;
  Settle();
}

// The colour is also kept in color_ because DrawText sets it again before each text. Shape fill
// calls share libharu's fill colour and would otherwise change the text colour.
void PdfDocument::SetFontColor(float r, float g, float b) {
  if (!ok()) return;
  HPDF_Page_SetRGBFill(page_, r, g, b);
  color_[0] = r;
  color_[1] = g;
  color_[2] = b;
  Settle();
}

// UTF encodings are enabled so the loaded font can be fetched with the "UTF-8" encoder. A
// collection loads its first face, and the font is embedded. On failure font_ is left unchanged
// and false is returned.
bool PdfDocument::LoadTtf(const std::string &path) {
  if (!ok()) return false;
  HPDF_SetCompressionMode(doc_, HPDF_COMP_ALL);
  HPDF_UseUTFEncodings(doc_);
  std::string file = panel::RootedPath(path);
  // Only the exact ".ttc" and ".TTC" endings are read as collections; any other spelling loads as
  // a single font.
  bool collection = file.size() > 4 && (file.compare(file.size() - 4, 4, ".ttc") == 0 ||
                                        file.compare(file.size() - 4, 4, ".TTC") == 0);
  const char *name = collection ? HPDF_LoadTTFontFromFile2(doc_, file.c_str(), 0, HPDF_TRUE)
                                : HPDF_LoadTTFontFromFile(doc_, file.c_str(), HPDF_TRUE);
  HPDF_Font f = name ? HPDF_GetFont(doc_, name, "UTF-8") : nullptr;
  if (f) font_ = f;
  Settle();
  return f != nullptr;
}

void PdfDocument::DrawText(float x, float y, const std::string &text) {
  if (!ok()) return;
  HPDF_Page_SetRGBFill(page_, color_[0], color_[1], color_[2]);
  HPDF_Page_BeginText(page_);
  HPDF_Page_MoveTextPos(page_, x, y);
  HPDF_Page_ShowText(page_, text.c_str());
  HPDF_Page_EndText(page_);
  Settle();
}

void PdfDocument::DrawMeasureText(float x, float y, float width, const std::string &text) {
  if (!ok()) return;
  HPDF_Page_BeginText(page_);
  HPDF_Page_MoveTextPos(page_, x, y);
  HPDF_Page_ShowText(page_, text.substr(0, PdfFitBytes(page_, text, width)).c_str());
  HPDF_Page_EndText(page_);
  Settle();
}

// ends[k] is the byte length of the first k+1 characters, because a byte starts a character unless
// it is 10xxxxxx. For "aé" (61 C3 A9), ends is {1, 3}. The result is 0 for empty text or when even
// the first character is too wide.
size_t PdfFitBytes(HPDF_Page page, const std::string &text, float width) {
  // Character boundaries, then the longest prefix that fits (binary search:
  // the width grows with the prefix).
  std::vector<size_t> ends;
  for (size_t i = 1; i <= text.size(); ++i)
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
  size_t lo = 0, hi = ends.size();  // answer: number of characters
  while (lo < hi) {
    // Rounding mid up makes lo = mid always advance. For example lo 0 and hi 1 give mid 1, so the
    // search ends after about log2(n) width measurements.
    size_t mid = (lo + hi + 1) / 2;
    if (HPDF_Page_TextWidth(page, text.substr(0, ends[mid - 1]).c_str()) <= width) lo = mid;
    else hi = mid - 1;
  }
  return lo == 0 ? 0 : ends[lo - 1];
}

void PdfDocument::ShowCellText(const std::string &text, float x, float y, float width, float height) {
  // No BeginText, EndText or Settle happens here; the caller wraps the cells. For example, a
  // 60-wide text in a 120-wide cell starts at x + 30. With font 12 and height 20, the baseline is
  // y - 12 - 4 = y - 16.
  std::string t = text.substr(0, Utf8CutLen(text.data(), text.size(), 255));
  float tw = HPDF_Page_TextWidth(page_, t.c_str());
  float tx = x;
  if (tw <= width) tx = x + (width - tw) / 2;
  else t.resize(PdfFitBytes(page_, t, width));
  float baseline = y - fontSize_ - (height - fontSize_) / 2;
  HPDF_Page_TextOut(page_, tx, baseline, t.c_str());
}

// Inner verticals stop before the last width because the outer rectangle draws the right edge. For
// example, widths {100, 50} from x 10 give one vertical at 110 and a total of 150. Three rows of
// 20 give horizontals at y - 20 and y - 40.
void PdfDocument::DrawGrid(float x, float y, const std::vector<float> &widths, int rows, float rowHeight) {
  if (!ok() || widths.empty() || rows < 1) return;
  float total = 0;
  for (float w : widths) total += w;
  float height = rowHeight * static_cast<float>(rows);
  float cx = x;
  for (size_t k = 0; k + 1 < widths.size(); ++k) {
    cx += widths[k];
    HPDF_Page_MoveTo(page_, cx, y);
    HPDF_Page_LineTo(page_, cx, y - height);
    HPDF_Page_Stroke(page_);
  }
  for (int r = 1; r < rows; ++r) {
    float ry = y - rowHeight * static_cast<float>(r);
    HPDF_Page_MoveTo(page_, x, ry);
    HPDF_Page_LineTo(page_, x + total, ry);
    HPDF_Page_Stroke(page_);
  }
  HPDF_Page_Rectangle(page_, x, y - height, total, height);
  HPDF_Page_Stroke(page_);
  Settle();
}

bool PdfDocument::DrawImage(const std::string &path, bool png, float x, float y, float w, float h, bool ownSize) {
  if (!ok()) return false;
  std::string file = panel::RootedPath(path);
  struct stat st;
  // Only a regular file is handed to the image loaders, so directories and device nodes are
  // refused.
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  HPDF_Image img = png ? HPDF_LoadPngImageFromFile(doc_, file.c_str()) : HPDF_LoadJpegImageFromFile(doc_, file.c_str());
  if (img) {
    // The image's pixel size is used as its size in points.
    if (ownSize) {
      w = static_cast<float>(HPDF_Image_GetWidth(img));
      h = static_cast<float>(HPDF_Image_GetHeight(img));
    }
    HPDF_Page_DrawImage(page_, img, x, y, w, h);
  }
  Settle();
  return img != nullptr;
}

// Only absolute paths are accepted. The folder part must exist and is canonicalised, so a folder
// part such as "/mnt/SDCARD/.." ends up outside the card folder and is refused.
std::string PdfSavePath(const std::string &path) {
  if (path.empty() || path[0] != '/') return "";
  std::string rooted = panel::RootedPath(path);
  size_t slash = rooted.rfind('/');
  std::string base = rooted.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return "";
  // A name directly under "/" needs "/" as its folder, because the text before the slash is empty.
  std::string folder = Canonical(slash == 0 ? "/" : rooted.substr(0, slash));
  if (folder.empty()) return "";
  std::string full = folder + "/" + base;
  struct stat st;
  // lstat looks at the entry itself, not at what it points to. A name that does not exist yet
  // passes, since its folder is already canonical.
  if (lstat(full.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return "";
    full = Canonical(full);  // a link is judged by where it leads
    if (full.empty()) return "";
  }
  struct Root {
    const char *folder;
    bool (*present)();
  } roots[] = {{"/mnt/SDCARD", SdCardPresent}, {"/mnt/exUDISK", UsbStickPresent}};
  for (const Root &r : roots) {
    std::string root = Canonical(panel::RootedPath(r.folder));
    if (Under(full, root)) return r.present() ? full : "";
  }
  return "";
}

// Settling first keeps a leftover error or open object from failing the save. After writing, the
// file is reopened and fsync'd, and 1 is reported only when the sync succeeds; a failed open or
// sync gives 0 even though the file was written.
int PdfDocument::Save(const std::string &path) {
  if (!doc_) return 0;
  std::string target = PdfSavePath(path);
  if (target.empty()) return -1;
  Settle();
  if (HPDF_SaveToFile(doc_, target.c_str()) != HPDF_OK) {
    Settle();
    return 0;
  }
  int fd = open(target.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  bool synced = fsync(fd) == 0;
  close(fd);
  return synced ? 1 : 0;
}

int PdfDocument::RowsPerPage() const {
  if (!ok()) return 1;
  // For example, an 842-point page gives (842 - 60) / 20 = 39.1, which becomes 39 rows.
  int rows = static_cast<int>((HPDF_Page_GetHeight(page_) - kTableTop) / kTableRowHeight);
  return std::max(1, std::min(rows, kTableMaxRowsPerPage));  // a short page still makes progress
}

void PdfDocument::AddTablePage() {
  if (!ok()) return;
  AddPage(HPDF_Page_GetWidth(page_), HPDF_Page_GetHeight(page_));
}

// Slots outside 0-4 are ignored when set or cleared and read as 0.
void PdfTimeSlotSet(int slot) {
  if (slot >= 0 && slot < 5) g_timeSlots[slot] = static_cast<uint32_t>(PanelWallClockMs() / 1000);
}
uint32_t PdfTimeSlot(int slot) { return slot >= 0 && slot < 5 ? g_timeSlots[slot].load() : 0; }
void PdfTimeSlotClear(int slot) {
  if (slot >= 0 && slot < 5) g_timeSlots[slot] = 0;
}

}  // namespace exporting
}  // namespace panel

// The "pdf" object, checked with qpdf, pdfinfo, pdftotext and pdftoppm.
//
// 1. Save: only canonical paths inside a present storage folder.
// 2. A failed drawing call leaves the document drawable and saveable.
// 3. Colours by pixels; pages; passwords.
// 4. Tables: paging ends on any page size, batches lose and repeat
//    nothing, cuts keep whole UTF-8 characters.
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <map>

#include "runtime/export/pdf_document.h"
#include "tests/export/export_fixture.h"
#include "tests/support/font_root.h"
#include "tests/support/run_tool.h"

using namespace paneltest;

namespace {

constexpr uint32_t kT0 = 1767225600;  // 2026-01-01 00:00:00 UTC

struct ToolResult {
  int rc;
  std::string out;
};
// A poppler or qpdf tool from /usr/bin with its arguments.
ToolResult Tool(std::vector<std::string> argv) {
  // The tool name becomes an absolute path under /usr/bin, so PATH is never searched.
  argv[0] = "/usr/bin/" + argv[0];
  // rc starts at -1 so a tool that never ran reads as failed.
  ToolResult r{-1, ""};
  r.out = RunTool(argv, &r.rc);
  return r;
}
bool HaveTools() {
  for (const char *t : {"/usr/bin/qpdf", "/usr/bin/pdfinfo", "/usr/bin/pdftotext", "/usr/bin/pdftoppm"})
    if (access(t, X_OK) != 0) return false;
  return true;
}
int Pages(const std::string &file) {
  std::string info = Tool({"pdfinfo", file}).out;
  size_t at = info.find("Pages:");
  // atoi skips the spaces after "Pages:". -1 means pdfinfo printed no page count, for example
  // because it could not open the file.
  return at == std::string::npos ? -1 : atoi(info.c_str() + at + 6);
}
size_t Count(const std::string &text, const std::string &what) {
  size_t n = 0;
  // The search restarts one byte after each match, so overlapping matches count: "aa" occurs twice
  // in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class PdfTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    // Skipping happens before Start, so ctx_ stays null and started_ false, and TearDown does
    // nothing extra.
    if (!HaveTools()) GTEST_SKIP() << "poppler-utils or qpdf missing";
    root_.WriteFile("/mnt/SDCARD/.keep", "");
    root_.WriteFile("/mnt/exUDISK/.keep", "");
    // This device file marks the SD card as present; one test removes it to make saves to the card
    // fail.
    root_.WriteFile("/dev/mmcblk0", "");
    Start();
  }
  // Without these proc entries, saves to /mnt/exUDISK are refused even though the folder exists.
  void PlugUsb() {
    root_.WriteFile("/proc/scsi/usb-storage/1", "");
    root_.WriteFile("/proc/scsi/scsi", "Attached devices:\nHost: scsi0 Channel: 00 Id: 00 Lun: 00\n  Vendor: Stick\n");
  }
  // Installs the global "pdf" object that every Js call here uses.
  void Install() { ASSERT_NE(js_InitHarupdfClass(ctx_, nullptr), nullptr); }
  std::string Sd(const std::string &name) const { return root_.At("/mnt/SDCARD/" + name); }
  // A file that fails qpdf --check fails the test; the returned text keeps the page layout for
  // searching.
  std::string Checked(const std::string &file) {
    ToolResult r = Tool({"qpdf", "--check", file});
    EXPECT_EQ(r.rc, 0) << r.out;
    return Tool({"pdftotext", "-layout", file, "-"}).out;
  }
};

}  // namespace

// ---- 1. Save --------------------------------------------------------------------

TEST_F(PdfTest, save_accepts_only_canonical_paths_in_present_storage) {
  Install();
  root_.WriteFile("/mnt/SDCARD/sub/.keep", "");
  root_.WriteFile("/outside/.keep", "");
  // A link inside the card folder points outside it; saving through it must be refused.
  ASSERT_EQ(symlink(root_.At("/outside").c_str(), Sd("escape").c_str()), 0);
  // 0 means there is no open document, unlike -1 for a refused path and 1 for a written file.
  EXPECT_EQ(Js("pdf.HPDF_Save('/mnt/SDCARD/none.pdf')"), "0") << "no document";
  Js("pdf.HPDF_Open(300, 200); pdf.HPDF_DrawText(10, 100, 'stored');");
  struct Case {
    const char *path;
    int result;
    const char *lands;  // file expected under the root, or null
  } cases[] = {
      {"/tmp/a.pdf", -1, nullptr},
      {"/mnt/SDCARD/a.pdf", 1, "/mnt/SDCARD/a.pdf"},
      {"/mnt/SDCARD/sub/../b.pdf", 1, "/mnt/SDCARD/b.pdf"},
      {"/mnt/SDCARD/../outside/c.pdf", -1, nullptr},
      {"/mnt/SDCARD/escape/d.pdf", -1, nullptr},
      {"/mnt/SDCARDx/e.pdf", -1, nullptr},
      {"/mnt/SDCARD/missing/f.pdf", -1, nullptr},
      {"/mnt/exUDISK/g.pdf", -1, nullptr},  // no stick plugged
      {"mnt/SDCARD/h.pdf", -1, nullptr},
  };
  // Only canonical results inside a present storage folder save. "sub/../b.pdf" resolves to b.pdf,
  // while "SDCARDx", a relative path, a missing folder and an unplugged stick are refused.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Js(std::string("pdf.HPDF_Save('") + c.path + "')"), std::to_string(c.result));
    if (c.lands) {
      EXPECT_NE(Checked(root_.At(c.lands)).find("stored"), std::string::npos);
    }
  }
  // Neither the ".." path nor the symlink wrote anything outside the card.
  EXPECT_FALSE(root_.Exists("/outside/c.pdf"));
  EXPECT_FALSE(root_.Exists("/outside/d.pdf"));
  PlugUsb();
  EXPECT_EQ(Js("pdf.HPDF_Save('/mnt/exUDISK/g.pdf')"), "1");
  // With the card's device file gone, the folder still exists but saves there return -1.
  unlink(root_.At("/dev/mmcblk0").c_str());
  EXPECT_EQ(Js("pdf.HPDF_Save('/mnt/SDCARD/i.pdf')"), "-1") << "no card";
  // After HPDF_Close, Save again returns 0 as if nothing had been opened.
  EXPECT_EQ(Js("pdf.HPDF_Close(); pdf.HPDF_Save('/mnt/exUDISK/j.pdf')"), "0");
}

// ---- 2. Failed calls ------------------------------------------------------------

TEST_F(PdfTest, failed_drawing_calls_leave_the_document_saveable) {
  Install();
  // Each call fails in its own way; the text and line drawn afterwards must still reach the saved
  // file.
  Js("pdf.HPDF_Open(300, 200);"
     "pdf.HPDF_LineTo(50, 50);"                 // no current point: libharu refuses
     "pdf.HPDF_SetFontSize(-4);"                // out of range
     "pdf.HPDF_DrawArc(50, 50, -1, 0, 400);"   // bad radius and angles
     "pdf.HPDF_LoadTTFfont('/no/such.ttf');"
     "pdf.HPDF_LoadPngImage('/no/such.png', 0, 0);"
     "pdf.HPDF_SwitchToPage(5);"
     "pdf.HPDF_DrawText(10, 100, 'after the failures');"
     "pdf.HPDF_DrawLine(10, 10, 100, 10);");
  EXPECT_EQ(Js("pdf.HPDF_Save('/mnt/SDCARD/f.pdf')"), "1");
  EXPECT_NE(Checked(Sd("f.pdf")).find("after the failures"), std::string::npos);
}

// ---- 3. Colours, pages, passwords ---------------------------------------------------

TEST_F(PdfTest, fills_strokes_and_pages_land_where_drawn) {
  Install();
  // PDF y grows upward. The red square covers 10-50 and the 6-point blue line sits at y 80 on a
  // 100-point page. SwitchToPage counts from 0, and index 5 lands on the last of three pages.
  Js("pdf.HPDF_Open(200, 100);"
     "pdf.HPDF_SetFillColor(255, 0, 0); pdf.HPDF_FillRect(10, 10, 40, 40);"     // red, lower left
     "pdf.HPDF_SetLineColor(0, 0, 255); pdf.HPDF_SetLineColor(0, 255);"         // second call ignored
     "pdf.HPDF_SetLineWidth(6); pdf.HPDF_DrawLine(100, 80, 190, 80);"           // blue
     "pdf.HPDF_AddOnePage(200, 100); pdf.HPDF_AddOnePage(200, 100);"
     "pdf.HPDF_SwitchToPage(5); pdf.HPDF_DrawText(10, 50, 'third');"
     "pdf.HPDF_SwitchToPage(1); pdf.HPDF_DrawText(10, 50, 'second');");
  ASSERT_EQ(Js("pdf.HPDF_Save('/mnt/SDCARD/p.pdf')"), "1");
  std::string file = Sd("p.pdf");
  Checked(file);
  EXPECT_EQ(Pages(file), 3);
  EXPECT_NE(Tool({"pdftotext", "-f", "2", "-l", "2", file, "-"}).out.find("second"), std::string::npos);
  EXPECT_NE(Tool({"pdftotext", "-f", "3", "-l", "3", file, "-"}).out.find("third"), std::string::npos);
  // Page 1 at 72 dpi: one pixel per point, y from the top.
  ToolResult ppmRun = Tool({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-singlefile", file, root_.At("/page")});
  ASSERT_EQ(ppmRun.rc, 0) << ppmRun.out;
  std::string ppm = root_.ReadFile("/page.ppm");
  ASSERT_EQ(ppm.substr(0, 2), "P6");
  size_t header = 0;
  // Skips pdftoppm's three header lines; pixels follow at 3 bytes each, 200 per row.
  for (int nl = 0; nl < 3; ++nl) header = ppm.find('\n', header) + 1;  // "P6", "w h", "255"
  auto pixel = [&](int x, int y) {
    size_t at = header + (static_cast<size_t>(y) * 200 + static_cast<size_t>(x)) * 3;
    return std::array<int, 3>{static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
                              static_cast<unsigned char>(ppm[at + 2])};
  };
  // Image y 70 is PDF y 30, inside the red square. Image y 20 is PDF y 80, on the blue line. Image
  // y 60 is PDF y 40, away from the line, so it stays white.
  EXPECT_EQ(pixel(30, 70), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(pixel(150, 20), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(pixel(150, 60), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(PdfTest, passwords_encrypt_only_when_the_two_differ) {
  Install();
  // Equal owner and user passwords leave the file unencrypted.
  Js("pdf.HPDF_Open(200, 100); pdf.HPDF_DrawText(10, 50, 'secret'); pdf.HPDF_SetPsd('same', 'same');");
  ASSERT_EQ(Js("pdf.HPDF_Save('/mnt/SDCARD/open.pdf')"), "1");
  std::string info = Tool({"pdfinfo", Sd("open.pdf")}).out;
  EXPECT_NE(info.find("Encrypted:       no"), std::string::npos) << info;
  Js("pdf.HPDF_SetPsd('owner', 'user'); pdf.HPDF_SetPermit(1);");
  ASSERT_EQ(Js("pdf.HPDF_Save('/mnt/SDCARD/locked.pdf')"), "1");
  // Once the passwords differ, text extraction needs the user password.
  EXPECT_NE(Tool({"pdftotext", Sd("locked.pdf"), "-"}).rc, 0) << "needs the password";
  ToolResult r = Tool({"pdftotext", "-upw", "user", Sd("locked.pdf"), "-"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_NE(r.out.find("secret"), std::string::npos);
  EXPECT_EQ(Tool({"qpdf", "--check", "--password=user", Sd("locked.pdf")}).rc, 0);
}

// ---- 4. Tables ------------------------------------------------------------------

TEST_F(PdfTest, alarm_tables_page_every_row_once_on_any_page_height) {
  std::vector<std::array<uint32_t, 4>> rows;
  // Row k occurs kT0 + 60·(k + 1) seconds, one a minute from kT0, with alarm ids cycling 1 to 8
  // and none confirmed or reset.
  for (uint32_t k = 0; k < 1100; ++k) rows.push_back({kT0 + 60 * (k + 1), 1 + k % 8, 0, 0});
  AddAlarmRows(rows);
  // The fake clock jumps two days ahead so every stored row is in the past.
  clock_.Advance(2ull * 86400 * 1000);  // the rows lie in the past
  Install();
  struct Case {
    int height, columns, pages;
  } cases[] = {
      {842, 3, 29},  // 39 rows a page: header + 1100 rows
      {842, 2, 29},  // no time column: batches still move on
      {50, 3, 1101}, // shorter than the table top: one row a page
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + "/" + std::to_string(c.columns));
    Js("pdf.HPDF_Open(595, " + std::to_string(c.height) + "); pdf.HPDF_AlarmTable(1, 8, 0, 11, " +
       std::to_string(c.columns) + ", '60,,80');");
    ASSERT_EQ(Js("pdf.HPDF_Save('/mnt/SDCARD/t.pdf')"), "1");
    std::string text = Checked(Sd("t.pdf"));
    EXPECT_EQ(Pages(Sd("t.pdf")), c.pages);
    if (c.columns == 3 && c.height == 842) {
      // Every 37th row is checked. Time k lies k minutes after midnight UTC, so k = 75 shows
      // 01:15:00, and within 1100 minutes no time repeats. A count of exactly 1 proves batches
      // neither drop nor duplicate rows, and the "AlarmTable" title appears once in the whole
      // document.
      for (uint32_t k = 1; k <= 1100; k += 37) {
        char t[16];
        snprintf(t, sizeof t, "%02u:%02u:00", (k / 60) % 24, k % 60);
        EXPECT_EQ(Count(text, t), 1u) << t;
      }
      EXPECT_EQ(Count(text, "AlarmTable"), 1u);
    }
    // Closing between cases makes each Open start a fresh document.
    Js("pdf.HPDF_Close();");
  }
}

TEST_F(PdfTest, sample_tables_show_headers_and_values) {
  // Twelve samples: group 1 gets 100-111 and group 2 gets 0.0-5.5. Each sample runs the sampling
  // loop in 50 ms steps, at most ten times and stopping once it returns nonzero, then advances 50
  // ms more.
  for (int i = 0; i < 12; ++i) {
    SetLocal4X16Register(20, static_cast<uint16_t>(100 + i));
    float f = static_cast<float>(i) / 2;
    SetRegisterValue(HmiMakeAddress(0, LOCAL_4X_FLOAT, 30), 1, &f, 4);
    for (int c = 0; c < 10 && HMISamplePeriodLoop() == 0; ++c) clock_.Advance(50);
    clock_.Advance(50);
  }
  Install();
  uint32_t now = static_cast<uint32_t>(PanelWallClockMs() / 1000);
  // '%d,%.1f' gives one format per group: integers for group 1, one decimal for group 2's floats,
  // so "5.5" appears.
  Js("pdf.HPDF_Open(595, 842); pdf.HPDF_SampleTable(1, 5, 2, '%d,%.1f', 0, 0, " + std::to_string(now) + ", 0, 0);");
  ASSERT_EQ(Js("pdf.HPDF_Save('/mnt/SDCARD/s.pdf')"), "1");
  std::string text = Checked(Sd("s.pdf"));
  EXPECT_NE(text.find("SampleTable"), std::string::npos);
  for (const char *h : {"Nr", "Day", "Clock", "Flow", "Level", "000000", "000011", "111", "100", "5.5", "01/01/2026"})
    EXPECT_NE(text.find(h), std::string::npos) << h;
  // Only twelve records exist, numbered 000000 to 000011.
  EXPECT_EQ(text.find("000012"), std::string::npos);
  // One group fills the further columns with its channels, "..." beyond them.
  Js("pdf.HPDF_Close(); pdf.HPDF_Open(595, 842); pdf.HPDF_SampleTable(1, 6, 1, '%d*3', 0, 0, " +
     std::to_string(now) + ", 0, 0);");
  ASSERT_EQ(Js("pdf.HPDF_Save('/mnt/SDCARD/s1.pdf')"), "1");
  text = Checked(Sd("s1.pdf"));
  for (const char *h : {"Flow01", "Flow02", "Flow03", "111", "..."}) EXPECT_NE(text.find(h), std::string::npos) << h;
  EXPECT_EQ(text.find("Level"), std::string::npos);
  // A stop request through slot 3 ends the table before its rows.
  Js("pdf.HPDF_Close(); pdf.HPDF_Open(595, 842); pdf.HPDF_DataTableTimeFilter(3);"
     "pdf.HPDF_SampleTable(1, 5, 2, '%d,%.1f', 1, 0, " + std::to_string(now - 100) + ", 0, 0);");
  ASSERT_EQ(Js("pdf.HPDF_Save('/mnt/SDCARD/s2.pdf')"), "1");
  EXPECT_EQ(Checked(Sd("s2.pdf")).find("000000"), std::string::npos);
}

TEST_F(PdfTest, cell_cuts_keep_whole_utf8_characters) {
  std::string error;
  // Without the CJK font installed the test is skipped, not failed.
  if (!InstallFonts(root_, &error)) GTEST_SKIP() << error;
  panel::exporting::PdfDocument d(300, 200);
  ASSERT_TRUE(d.LoadTtf(kCjkFontPath));
  d.SetFontSize(12);
  // 14 bytes: a, four 3-byte characters, z. Valid cuts are 0, 1, 4, 7, 10, 13 and 14.
  const std::string text = "a\xE6\xB8\xA9\xE5\xBA\xA6\xE8\xBF\x87\xE9\xAB\x98z";  // a温度过高z
  size_t last = 0;
  for (float w = 0; w < 80; w += 1.5f) {
    // The fitted byte count never shrinks as the width grows, and by the last width the whole text
    // fits.
    size_t n = panel::exporting::PdfFitBytes(d.page(), text, w);
    EXPECT_TRUE(n == 0 || n == 1 || (n - 1) % 3 == 0 || n == text.size()) << w << ": " << n;
    EXPECT_GE(n, last);
    last = n;
  }
  EXPECT_EQ(last, text.size());
  // Drawn cut into a narrow cell, the text extracts as whole characters.
  HPDF_Page_BeginText(d.page());
  d.ShowCellText(text, 10, 150, 30, 20);
  HPDF_Page_EndText(d.page());
  d.DrawMeasureText(10, 100, 30, text);
  ASSERT_EQ(d.Save("/mnt/SDCARD/u.pdf"), 1);
  std::string out = Checked(Sd("u.pdf"));
  EXPECT_NE(out.find("a\xE6\xB8\xA9"), std::string::npos) << out;
  // EF BF BD is U+FFFD in UTF-8; its absence shows no cut split a character.
  EXPECT_EQ(out.find("\xEF\xBF\xBD"), std::string::npos) << "no replacement characters";
}

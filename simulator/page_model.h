// The simulator's page model: pages read from our page files, the element
// records the libraries read through the host interface, and the host's
// answers to the nine host operations.
//
// The records are laid out as the libraries expect (hostif/host_page_engine.h):
// every element starts with an HtmlElement, extended by our own fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostif/host_page_engine.h"
#include "simulator/problems.h"

namespace panelsim {

// A parameter child or a widget: the host record first, then ours.
struct SimElement {
  HtmlElement record{};                       // what the libraries read
  HostStyle style{};                          // element style
  HostFontRecord fontRecord{};                // style font and text colour
  HostBackground background{};                // style background
  std::string name;                           // parameter name, or the widget class
  std::string value;                          // attribute 123 of a parameter
  std::string text;                           // text content
  bool hasValue = false, hasText = false;     // which of the two the file gave
  std::string customImage;                    // attribute 110 of a widget
  int fontPoints = 0;                         // widget font size, 0 = window font
  int x = 0, y = 0, w = 0, h = 0;             // widget rectangle on the page
  int ctrlId = 0;                             // control id of the widget window
  int line = 0;                               // line of the page file
  std::vector<std::unique_ptr<SimElement>> params;  // parameter children
};

// A box or a label the page draws under its widgets.
struct PageDecor {
  bool label = false;    // label (text) or box (filled rectangle)
  int x = 0, y = 0, w = 0, h = 0;
  uint32_t color = 0;    // 0xRRGGBB
  int points = 16;       // label size
  std::string text;      // label text
};

struct SimPage {
  HostPage record{};                            // what the libraries read (script context)
  int number = 0;                               // page number (1 = first page of the index)
  std::string title;                            // title
  std::string file;                             // page file path
  int width = 800, height = 480;                // page size
  uint32_t background = 0x202830;               // page colour 0xRRGGBB
  std::string scriptFile;                       // page script, "" none
  int scriptLine = 0;                           // line of the "script" statement
  std::string indexPath;                        // path as the project index names it
  bool hasRect = false;                         // the index gives its rectangle (needed to show it as a dialog)
  std::vector<PageDecor> decor;                 // boxes and labels
  std::vector<std::unique_ptr<SimElement>> widgets;  // widget elements
};

// Reads one page file, adding every problem found to problems. Null only
// when the file cannot be opened (the caller reports that where the file is
// named).
std::unique_ptr<SimPage> LoadPageFile(const std::string &path, int number, Problems *problems);

// A whole number (decimal, or 0x hexadecimal).
bool ParseNumber(const std::string &s, long *out);
// A register address text ("x30005", "x10000.3", "12"); false when the text
// is no address or names a local register outside the local image.
bool ParseAddress(const std::string &s, uint32_t *addr, int *bit);
// A list of address texts as a per-channel parameter holds them ("|" between
// them when there is one, else ","); empty items are skipped. False when an
// item is no address.
bool ParseAddressList(const std::string &s, std::vector<uint32_t> *addrs);

// The element record of a widget handed to the window system.
inline HtmlElement *Handle(SimElement *e) { return &e->record; }

// Pages the host operations answer from, and the page made current by switchToPage.
void SetHostPages(std::vector<SimPage *> pages);
SimPage *HostPageByNumber(int number);
SimPage *HostPageByPath(const std::string &indexPath);  // as the project index names the page
SimPage *HostPageOfRecord(const HostPage *record);
int HostCurrentPage();
// Called by switchToPage / showDlgByMainWindow on the GUI thread; set by main.
extern void (*gOnSwitchPage)(int page);
extern void (*gOnShowDialog)(int page);

}  // namespace panelsim

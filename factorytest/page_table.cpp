// Binds page ids to page classes and tab titles. Knows nothing about layout;
// the header takes its tabs from here in table order, the body its pages.
#include "page_table.h"

#include <iterator>

#include "pages/basic_tester.h"
#include "pages/camera_tester.h"
#include "pages/can_tester.h"
#include "pages/serial_port_tester.h"
#include "pages/sql_tester.h"
#include "pages/start_page.h"
#include "pages/tool_production_test.h"
#include "pages/tool_vnc_test.h"
#include "pages/tool_wifi_test.h"
#include "pages/voice_tester.h"

namespace {

// One instantiation per page class gives a plain function pointer of the type
// VekoPageEntry::create expects, so the table below can stay a constant array.
template <class Page>
QWidget* Create(QWidget* parent) {
  return new Page(parent);
}

// Entries are found by their pageId field, not by position; VekoFindPage returns the first match,
// so each id must appear only once.
const VekoPageEntry kPages[] = {
    {1, "StartPage", "Label_1000100", &Create<StartPage>},
    {2, "BasicTester", "Label_1000101", &Create<BasicTester>},
    {3, "SerialPortTester", "Label_1000102", &Create<SerialPortTester>},
    {4, "SqlTester", "Label_1000103", &Create<SqlTester>},
    {5, "ToolProductionTest", "Label_1000104", &Create<ToolProductionTest>},
    {6, "ToolWifiTest", "Label_1000105", &Create<ToolWifiTest>},
    {7, "VoiceTester", "Label_1000106", &Create<VoiceTester>},
    {8, "CanTester", "Label_1000107", &Create<CanTester>},
    {9, "ToolVncTest", "Label_1000108", &Create<ToolVncTest>},
    {10, "CameraTester", "Label_1000109", &Create<CameraTester>},
};

// Every id here must exist in kPages, because HeadWidget::InitTabWidget uses the VekoFindPage
// result without a null check.
const int kTabOrder[] = {1, 2, 3, 6, 7, 8, 4, 5, 9, 10};

}  // namespace

const VekoPageEntry* VekoPageTable(int* count) {
  *count = static_cast<int>(std::size(kPages));
  return kPages;
}

// Scans the entries in order; id 0 matches none and yields nullptr, which BodyWidget::OpenPage
// turns into an empty body.
const VekoPageEntry* VekoFindPage(int pageId) {
  for (const VekoPageEntry& entry : kPages)
    if (entry.pageId == pageId) return &entry;
  return nullptr;
}

const int* VekoTabOrder(int* count) {
  *count = static_cast<int>(std::size(kTabOrder));
  return kTabOrder;
}

// Placeholder until the WiFi tests land.
#include "pages/tool_wifi_test.h"

ToolWifiTest::ToolWifiTest(QWidget* parent) : PlaceholderPage(parent, "Label_1000105") {}

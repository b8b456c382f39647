// Placeholder until the remote-desktop settings land.
#include "pages/tool_vnc_test.h"

ToolVncTest::ToolVncTest(QWidget* parent) : PlaceholderPage(parent, "Label_1000108") {}

// Placeholder until the WiFi tests land: the page only names its test.
#pragma once

#include "pages/placeholder_page.h"

class ToolWifiTest : public PlaceholderPage {
  Q_OBJECT
 public:
  explicit ToolWifiTest(QWidget* parent);
};

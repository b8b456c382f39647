// Placeholder until the remote-desktop settings land: the page only names its test.
#pragma once

#include "pages/placeholder_page.h"

class ToolVncTest : public PlaceholderPage {
  Q_OBJECT
 public:
  explicit ToolVncTest(QWidget* parent);
};

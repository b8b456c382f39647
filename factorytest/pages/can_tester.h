// Placeholder until the CAN tests land: the page only names its test.
#pragma once

#include "pages/placeholder_page.h"

class CanTester : public PlaceholderPage {
  Q_OBJECT
 public:
  explicit CanTester(QWidget* parent);
};

// Placeholder until the basic hardware tests land: the page only names its test.
#pragma once

#include "pages/placeholder_page.h"

class BasicTester : public PlaceholderPage {
  Q_OBJECT
 public:
  explicit BasicTester(QWidget* parent);
};

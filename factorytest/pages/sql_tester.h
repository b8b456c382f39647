// Placeholder until the database tests land: the page only names its test.
#pragma once

#include "pages/placeholder_page.h"

class SqlTester : public PlaceholderPage {
  Q_OBJECT
 public:
  explicit SqlTester(QWidget* parent);
};

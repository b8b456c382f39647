// Placeholder until the camera tests land: the page only names its test.
#pragma once

#include "pages/placeholder_page.h"

class CameraTester : public PlaceholderPage {
  Q_OBJECT
 public:
  explicit CameraTester(QWidget* parent);
};

// Placeholder until the serial port tests land: the page only names its test.
#pragma once

#include "pages/placeholder_page.h"

class SerialPortTester : public PlaceholderPage {
  Q_OBJECT
 public:
  explicit SerialPortTester(QWidget* parent);
};

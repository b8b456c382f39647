// Placeholder until the serial port tests land.
#include "pages/serial_port_tester.h"

SerialPortTester::SerialPortTester(QWidget* parent) : PlaceholderPage(parent, "Label_1000102") {}

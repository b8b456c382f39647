// Placeholder until the CAN tests land.
#include "pages/can_tester.h"

CanTester::CanTester(QWidget* parent) : PlaceholderPage(parent, "Label_1000107") {}

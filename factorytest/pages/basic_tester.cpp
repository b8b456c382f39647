// Placeholder until the basic hardware tests land.
#include "pages/basic_tester.h"

BasicTester::BasicTester(QWidget* parent) : PlaceholderPage(parent, "Label_1000101") {}

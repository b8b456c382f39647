// Placeholder until the database tests land.
#include "pages/sql_tester.h"

SqlTester::SqlTester(QWidget* parent) : PlaceholderPage(parent, "Label_1000103") {}

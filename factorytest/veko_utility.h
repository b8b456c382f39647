// Small helpers shared by the pages.
#pragma once

#include <QSize>
#include <QStringList>

class QWidget;

namespace VekoUtility {
// The size of the primary screen's available geometry.
QSize GetMainWindowSize();
// Sets the style-sheet property "status" ("ok", "error", "on", "off") and
// re-polishes the widget so the matching rule applies at once.
void SetStatus(QWidget* widget, const char* status);
// Applies ":/qss/style.qss" (Latin-1, up to the first NUL byte) to the whole
// application. Result: false when the style sheet did not open (the tool
// then runs unstyled).
bool LoadStyleSheet();
// The page to open at start instead of the home page, from "--page <id>" or
// "--page=<id>" on the command line (how a station reaches a page without a
// tab, e.g. the production test, id 5). Result: the id, or 0 for none.
int StartPageFromArguments(const QStringList& arguments);
}  // namespace VekoUtility

// Small helpers shared by the pages.
#pragma once

#include <QSize>

class QWidget;

namespace VekoUtility {
// The size of the primary screen's available geometry.
QSize GetMainWindowSize();
// Sets the style-sheet property "status" ("ok", "error", "on", "off") and
// re-polishes the widget so the matching rule applies at once.
void SetStatus(QWidget* widget, const char* status);
}  // namespace VekoUtility

// Small helpers shared by the pages.
#pragma once

#include <QSize>
#include <QStringList>

class QLabel;
class QMessageBox;
class QString;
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
// "--page=<id>" on the command line (a production station starts on the
// production test, id 5). Result: the id, or 0 for none.
int StartPageFromArguments(const QStringList& arguments);
// The text "--help" prints: the options and the page ids.
const char* Usage();

// A form label: 30 high, at least minWidth wide, and wider when its text
// needs it (in the style sheet's font), so no language gets it clipped.
QLabel* FormLabel(const QString& text, int minWidth, QWidget* parent);

// Message boxes with text and buttons big enough for a finger.
// The style every box of the tool gets.
void StyleMessageBox(QMessageBox* box);
// An information box with one OK button, run modally. It is owned by parent
// (may be null): should parent go while the box is up, exec() returns.
void ShowInformation(QWidget* parent, const QString& title, const QString& text);
// A question with OK and Cancel. Result: OK was chosen.
bool AskConfirmation(const QString& text);
}  // namespace VekoUtility

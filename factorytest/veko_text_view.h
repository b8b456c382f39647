// Report views (read-only QTextEdits fed with received text and result
// lines): appending at the end, a bounded history, and keeping the newest
// line in sight while the operator has not scrolled away from it.
#pragma once

#include <QColor>
#include <QString>

class QTextEdit;

// History kept by default: enough for a board's whole console report.
constexpr int kVekoViewMaxLines = 2000;
constexpr int kVekoViewMaxChars = 256 * 1024;

// Makes view a report view: read-only, at most maxLines lines and about
// maxChars characters (older text is dropped from the top), following the
// end as long as the operator has not scrolled up.
void VekoSetUpReportView(QTextEdit* view, int maxLines = kVekoViewMaxLines, int maxChars = kVekoViewMaxChars);
// Appends text at the end of a report view in colour, whatever the view's
// own cursor or selection is.
void VekoAppendToView(QTextEdit* view, const QString& text, const QColor& colour = QColor(0, 0, 0));

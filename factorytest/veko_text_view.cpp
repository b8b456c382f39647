// Report views. The view follows its end through the scroll bar: a range
// change (the document grew, possibly laid out later) moves the bar to the
// bottom while the view is following; the operator scrolling up stops that,
// scrolling back to the bottom starts it again. The character limit is kept
// here (the document itself only bounds lines), so a console that never
// sends a line end still cannot fill the memory.
#include "veko_text_view.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariant>

namespace {
const char kMaxCharsProperty[] = "vekoMaxChars";
const char kFollowProperty[] = "vekoFollowEnd";
constexpr int kNearEnd = 2;  // pixels from the end that still count as the end
}  // namespace

void VekoSetUpReportView(QTextEdit* view, int maxLines, int maxChars) {
  view->setReadOnly(true);
  view->document()->setMaximumBlockCount(maxLines);
  view->setProperty(kMaxCharsProperty, maxChars);
  view->setProperty(kFollowProperty, true);
  QScrollBar* bar = view->verticalScrollBar();
  QObject::connect(bar, &QScrollBar::rangeChanged, view, [view, bar](int, int max) {
    if (view->property(kFollowProperty).toBool()) bar->setValue(max);
  });
  QObject::connect(bar, &QScrollBar::valueChanged, view, [view, bar](int value) {
    view->setProperty(kFollowProperty, value >= bar->maximum() - kNearEnd);
  });
}

void VekoAppendToView(QTextEdit* view, const QString& text, const QColor& colour) {
  QTextCursor cursor(view->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(colour);
  cursor.insertText(text, format);

  bool ok = false;
  const int maxChars = view->property(kMaxCharsProperty).toInt(&ok);
  const int excess = view->document()->characterCount() - maxChars;
  if (ok && maxChars > 0 && excess > 0) {
    // Drop whole lines where the cut allows, so the view never starts mid-line.
    QTextCursor cut(view->document());
    cut.setPosition(excess);
    if (cut.movePosition(QTextCursor::NextBlock)) cut.movePosition(QTextCursor::StartOfBlock);
    else cut.setPosition(excess);
    QTextCursor top(view->document());
    top.setPosition(cut.position(), QTextCursor::KeepAnchor);
    top.removeSelectedText();
  }
  QScrollBar* bar = view->verticalScrollBar();
  if (view->property(kFollowProperty).toBool()) bar->setValue(bar->maximum());
}

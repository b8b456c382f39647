// The full-screen touch grid: 9 by 9 buttons that turn red under the finger;
// the middle one closes the grid.
#pragma once

#include <QDialog>

class ToolTouchTest : public QDialog {
  Q_OBJECT
 public:
  explicit ToolTouchTest(QWidget* parent);

 public slots:
  void OnBtnClosed(bool checked);
};

// The touch grid. Only the middle button does anything; the others exist to
// be touched (the style sheet colours the one under the finger).
#include "pages/tool_touch_test.h"

#include <QGridLayout>
#include <QPushButton>

#include "veko_translator.h"
#include "veko_utility.h"

ToolTouchTest::ToolTouchTest(QWidget* parent) : QDialog(parent) {
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setObjectName(QStringLiteral("toolTouchTest"));
  resize(VekoUtility::GetMainWindowSize());
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  constexpr int kSide = 9;
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      const bool middle = row == kSide / 2 && column == kSide / 2;
      auto* button = new QPushButton(this);
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      button->setText(middle ? VekoTranslator::Translate(QStringLiteral("Label_1000600"))
                             : QString::number(row * kSide + column + 1));
      grid->addWidget(button, row, column);
      if (middle) connect(button, &QPushButton::clicked, this, &ToolTouchTest::OnBtnClosed);
    }
  }
}

void ToolTouchTest::OnBtnClosed(bool) { accept(); }

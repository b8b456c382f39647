// The header: logo and tab bar. It owns the tabs and asks the body to open a
// page when a tab is chosen; it never builds pages itself. Pages are only
// opened through the tabs (also from the command line), so the marked tab is
// always the page shown and tapping any other tab, Home included, works.
#include "head_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOption>
#include <QTabWidget>

#include "body_widget.h"
#include "page_table.h"
#include "veko_tester.h"
#include "veko_translator.h"

HeadTabWidget::HeadTabWidget(int pageId, const QString& textKey, QWidget* parent)
    : QWidget(parent), m_pageId(pageId), m_textKey(textKey) {}

HeadWidget::HeadWidget(VekoTester* mainWindow)
    : QWidget(mainWindow), m_mainWindow(mainWindow), m_tabs(new QTabWidget(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 6, 0);
  layout->setSpacing(0);
  auto* logo = new QWidget(this);
  logo->setObjectName(QStringLiteral("logoWidget"));
  logo->setFixedSize(80, 50);
  layout->addWidget(logo);
  layout->addSpacing(10);
  m_tabs->setObjectName(QStringLiteral("menuTab"));
  m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  layout->addWidget(m_tabs);
  InitTabWidget(m_tabs);
  TranslateUI();
  connect(m_tabs, &QTabWidget::currentChanged, this, &HeadWidget::OnCurrentIndexChanged);
}

void HeadWidget::InitTabWidget(QTabWidget* tabs) {
  int count = 0;
  const int* order = VekoTabOrder(&count);
  for (int i = 0; i < count; ++i) {
    const VekoPageEntry* page = VekoFindPage(order[i]);
    tabs->addTab(new HeadTabWidget(page->pageId, QString::fromLatin1(page->titleKey), tabs), QString());
  }
}

bool HeadWidget::SelectPage(int pageId) {
  for (int i = 0; i < m_tabs->count(); ++i) {
    auto* tab = qobject_cast<HeadTabWidget*>(m_tabs->widget(i));
    if (!tab || tab->GetPageId() != pageId) continue;
    if (m_tabs->currentIndex() == i)
      OnCurrentIndexChanged(i);  // no signal for the current tab; make sure its page shows
    else
      m_tabs->setCurrentIndex(i);
    return true;
  }
  return false;
}

void HeadWidget::TranslateUI() {
  for (int i = 0; i < m_tabs->count(); ++i) {
    if (auto* tab = qobject_cast<HeadTabWidget*>(m_tabs->widget(i)))
      m_tabs->setTabText(i, VekoTranslator::Translate(tab->GetText()));
  }
}

void HeadWidget::Init() {
  m_tabs->setCurrentIndex(0);
  OnCurrentIndexChanged(0);
}

void HeadWidget::OnCurrentIndexChanged(int) {
  if (auto* tab = qobject_cast<HeadTabWidget*>(m_tabs->currentWidget()))
    m_mainWindow->GetBody()->OpenPage(tab->GetPageId());
}

void HeadWidget::paintEvent(QPaintEvent*) {
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

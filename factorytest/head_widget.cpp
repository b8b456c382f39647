// The header: logo and tab bar. It owns the tabs and asks the body to open a
// page when a tab is chosen; it never builds pages itself.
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
  const VekoPageEntry* pages = VekoPageTable(&count);
  for (int i = 0; i < count; ++i) {
    if (!pages[i].hasTab) continue;
    tabs->addTab(new HeadTabWidget(pages[i].pageId, QString::fromLatin1(pages[i].titleKey), tabs), QString());
  }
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

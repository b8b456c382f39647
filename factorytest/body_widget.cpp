// The body: owns the one page shown and replaces it on request. A page is
// never deleted synchronously: the request may come from one of the page's
// own slots (the home page's language combo box, a button), so the old page
// is hidden, taken out of the layout and handed to deleteLater(); it is
// destroyed once control is back in the event loop.
#include "body_widget.h"

#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

#include "page_table.h"

BodyWidget::BodyWidget(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BodyWidget::DropPage() {
  if (m_page) {
    m_layout->removeWidget(m_page);
    m_page->hide();
    m_page->deleteLater();
  }
  m_page = nullptr;
  m_pageId = 0;
}

void BodyWidget::OpenPage(int pageId) {
  if (pageId == m_pageId && m_page) return;
  DropPage();
  const VekoPageEntry* entry = VekoFindPage(pageId);
  if (!entry) return;
  QWidget* page = entry->create(this);
  m_layout->addWidget(page);
  page->show();
  m_page = page;
  m_pageId = pageId;
}

void BodyWidget::TranslateUI() {
  const int shown = m_pageId;
  DropPage();
  OpenPage(shown);
}

void BodyWidget::paintEvent(QPaintEvent*) {
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

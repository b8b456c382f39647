// The main window. It owns the header, the body and the retranslation timer;
// it never builds a page itself (the body does, from the page table).
#include "veko_tester.h"

#include <QTimer>
#include <QVBoxLayout>

#include "body_widget.h"
#include "head_widget.h"
#include "veko_utility.h"

VekoTester* g_mainwnd = nullptr;

// The header is fixed at 50 pixels high, and the body takes the rest of the layout's height with
// no spacing or margins.
VekoTester::VekoTester(QWidget* parent) : QMainWindow(parent) {
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("centralWidget"));
  auto* layout = new QVBoxLayout(central);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  setCentralWidget(central);
  resize(VekoUtility::GetMainWindowSize());

  m_head = new HeadWidget(this);
  m_head->setObjectName(QStringLiteral("headerWidget"));
  m_head->setFixedHeight(50);
  m_head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  layout->addWidget(m_head);
  m_body = new BodyWidget(central);
  m_body->setObjectName(QStringLiteral("bodyWidget"));
  layout->addWidget(m_body);

  m_head->Init();

  m_retranslate = new QTimer(this);
  m_retranslate->setSingleShot(true);
  connect(m_retranslate, &QTimer::timeout, this, &VekoTester::OnTimer);
}

// Delegates to the header, which marks the tab and reports whether the id is known.
bool VekoTester::OpenPage(int pageId) { return m_head->SelectPage(pageId); }

// Restarting the single-shot timer merges several requests made before the event loop runs into
// one rebuild.
void VekoTester::TranslateUI() { m_retranslate->start(1); }

void VekoTester::OnTimer() {
  m_retranslate->stop();
  // The header is rebuilt before the body.
  m_head->TranslateUI();
  m_body->TranslateUI();
}

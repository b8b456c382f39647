// The production page. Owns the serial port, the line assembler, the two
// programming flags and the views. It only listens: nothing is ever written
// to the fixture.
//
// Board report, as far as the page follows it:
//
//   "begin to erase flash" ---> flags cleared (a new board starts clean)
//        |
//   "successed in downloading uboot"     -> uboot flag
//   "successed in download part rootfs"  -> rootfs flag
//        |
//   "sprite success" -> pass only when both flags are set
//   "mmc 2 exit", "VEKO_HARD_*: <verdict>" lines -> one result each
#include "pages/tool_production_test.h"

#include <QDebug>
#include <QGridLayout>
#include <QPushButton>
#include <QSerialPort>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include "veko_platform.h"
#include "veko_text_view.h"
#include "veko_translator.h"
#include "veko_utility.h"

namespace {

const char kDevice[] = "/dev/ttyS2";
const QColor kPassColour(12, 202, 66);
const QColor kFailColour(255, 0, 0);

// What a phrase does besides adding its result line.
enum class Effect {
  None,
  ClearFlags,      // a new board: forget the previous one's programming steps
  SetRootfsFlag,
  SetUbootFlag,
  NeedsBothFlags,  // pass only when both programming steps were seen
  VerdictFollows,  // pass only when "ok" follows the phrase
};

struct Phrase {
  const char* text;     // looked for in each complete line, case-sensitive
  Effect effect;        // flag change or how the verdict is found
  const char* passKey;  // result text for a pass
  const char* failKey;  // result text for a failure; nullptr: always a pass
};

// Tried in order; the first phrase found decides.
const Phrase kPhrases[] = {
    {"begin to erase flash", Effect::ClearFlags, "Label_1000515", nullptr},
    {"successed in erasing flash", Effect::None, "Label_1000516", nullptr},
    {"successed in download part rootfs", Effect::SetRootfsFlag, "Label_1000505", nullptr},
    {"successed in downloading uboot", Effect::SetUbootFlag, "Label_1000504", nullptr},
    {"sprite success", Effect::NeedsBothFlags, "Label_1000502", "Label_1000506"},
    {"mmc 2 exit", Effect::None, "Label_1000503", nullptr},
    {"VEKO_HARD_NET:", Effect::VerdictFollows, "Label_1000507", "Label_1000508"},
    {"VEKO_HARD_EMMC:", Effect::VerdictFollows, "Label_1000509", "Label_1000510"},
    {"VEKO_HARD_DDR:", Effect::VerdictFollows, "Label_1000511", "Label_1000512"},
};

// "ok" (lower case) as a word of its own somewhere after position from, so
// "broken" or "token" in a failure text never read as a pass.
bool HasOkVerdict(const QString& line, int from) {
  const QLatin1String ok("ok");
  for (int at = line.indexOf(ok, from); at >= 0; at = line.indexOf(ok, at + 1)) {
    const bool startsWord = at == 0 || !line.at(at - 1).isLetterOrNumber();
    const bool endsWord = at + 2 >= line.size() || !line.at(at + 2).isLetterOrNumber();
    if (startsWord && endsWord) return true;
  }
  return false;
}

QString Tr(const char* key) { return VekoTranslator::Translate(QString::fromLatin1(key)); }

QPushButton* SideButton(const char* name, const char* key, QWidget* parent) {
  auto* button = new QPushButton(Tr(key), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFixedSize(100, 50);
  button->setProperty("status", QStringLiteral("off"));
  return button;
}

QTextEdit* ReportView(QWidget* parent) {
  auto* view = new QTextEdit(parent);
  VekoSetUpReportView(view);
  QFont font = view->font();
  font.setPixelSize(22);
  view->setFont(font);
  return view;
}

}  // namespace

ToolProductionTest::ToolProductionTest(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(40, 20, 40, 20);
  grid->setSpacing(20);
  m_btnSummary = SideButton("btnSummary", "Label_1000597", this);
  m_btnDetail = SideButton("btnDetail", "Label_1000598", this);
  m_btnReset = SideButton("btnReset", "Label_1000599", this);
  auto* gap = new QWidget(this);
  gap->setFixedSize(100, 20);
  grid->addWidget(m_btnSummary, 0, 0);
  grid->addWidget(m_btnDetail, 1, 0);
  grid->addWidget(gap, 2, 0);
  grid->addWidget(m_btnReset, 3, 0);

  m_views = new QTabWidget(this);
  m_views->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  m_views->tabBar()->hide();
  m_views->setStyleSheet(QStringLiteral("QTabWidget::pane{border:none;}"));
  m_summary = ReportView(m_views);
  m_summary->setObjectName(QStringLiteral("tab0"));
  m_detail = ReportView(m_views);
  m_detail->setObjectName(QStringLiteral("tab1"));
  m_views->addTab(m_summary, QString());
  m_views->addTab(m_detail, QString());
  grid->addWidget(m_views, 0, 1, 5, 1);

  connect(m_btnSummary, &QPushButton::clicked, this, &ToolProductionTest::OnBtnSummaryClicked);
  connect(m_btnDetail, &QPushButton::clicked, this, &ToolProductionTest::OnBtnDetailClicked);
  connect(m_btnReset, &QPushButton::clicked, this, &ToolProductionTest::OnBtnResetClicked);
  OnBtnSummaryClicked();

  m_startTimer = new QTimer(this);
  m_startTimer->setSingleShot(true);
  connect(m_startTimer, &QTimer::timeout, this, &ToolProductionTest::OnTimer);
  m_startTimer->start(100);
}

ToolProductionTest::~ToolProductionTest() { CloseComPort(); }

void ToolProductionTest::OnTimer() {
  m_startTimer->stop();
  OpenComPort();
}

void ToolProductionTest::OpenComPort() {
  if (m_port) return;
  const QString device = QString::fromLatin1(kDevice);
  const QString path = VekoRootedPath(device);
  m_port = new QSerialPort(this);
  m_port->setPortName(path);
  qDebug() << QStringLiteral("Open device:%1").arg(path);
  const QString result = QStringLiteral("%1 [%2]");
  if (!m_port->open(QIODevice::ReadWrite)) {
    AddTestResult(result.arg(Tr("Label_1000500"), device), false);
    delete m_port;
    m_port = nullptr;
    return;
  }
  m_port->setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
  m_port->setDataBits(QSerialPort::Data8);
  m_port->setParity(QSerialPort::NoParity);
  m_port->setStopBits(QSerialPort::OneStop);
  m_port->setFlowControl(QSerialPort::NoFlowControl);
  m_port->clear(QSerialPort::AllDirections);
  connect(m_port, &QSerialPort::readyRead, this, &ToolProductionTest::OnSerialportRead);
  connect(m_port, &QSerialPort::bytesWritten, this, &ToolProductionTest::OnSerialportWritten);
  AddTestResult(result.arg(Tr("Label_1000501"), device), true);
}

void ToolProductionTest::CloseComPort() {
  if (!m_port) return;
  disconnect(m_port, nullptr, this, nullptr);
  m_port->close();
  delete m_port;
  m_port = nullptr;
}

void ToolProductionTest::OnSerialportRead() {
  if (m_port) ProcessData(m_port->readAll());
}

void ToolProductionTest::OnSerialportWritten(qint64) {}

void ToolProductionTest::AppendDetail(const QString& text) { VekoAppendToView(m_detail, text); }

void ToolProductionTest::ProcessData(const QByteArray& data) {
  if (data.isEmpty()) return;
  for (const FixtureLineAssembler::Piece& piece : m_lines.Feed(data)) {
    AppendDetail(piece.detail);
    if (piece.lineEnded) ParseLine(piece.line);
  }
}

void ToolProductionTest::ParseLine(const QString& line) {
  for (const Phrase& phrase : kPhrases) {
    const QLatin1String text(phrase.text);
    const int at = line.indexOf(text);
    if (at < 0) continue;
    bool pass = true;
    switch (phrase.effect) {
      case Effect::None: break;
      case Effect::ClearFlags: m_ubootBurned = m_rootfsBurned = false; break;
      case Effect::SetRootfsFlag: m_rootfsBurned = true; break;
      case Effect::SetUbootFlag: m_ubootBurned = true; break;
      case Effect::NeedsBothFlags: pass = m_ubootBurned && m_rootfsBurned; break;
      case Effect::VerdictFollows: pass = HasOkVerdict(line, at + text.size()); break;
    }
    AddTestResult(Tr(pass ? phrase.passKey : phrase.failKey), pass);
    return;
  }
}

void ToolProductionTest::AddTestResult(const QString& text, bool pass) {
  const QString line = QStringLiteral("******** %1").arg(text);
  ShowResult(m_summary, line, pass);
  ShowResult(m_detail, line, pass);
}

void ToolProductionTest::ShowResult(QTextEdit* view, const QString& text, bool pass) {
  VekoAppendToView(view, text, pass ? kPassColour : kFailColour);
  VekoAppendToView(view, QStringLiteral("\n"));
}

void ToolProductionTest::OnBtnSummaryClicked() {
  VekoUtility::SetStatus(m_btnSummary, "on");
  VekoUtility::SetStatus(m_btnDetail, "off");
  m_views->setCurrentIndex(0);
}

void ToolProductionTest::OnBtnDetailClicked() {
  VekoUtility::SetStatus(m_btnSummary, "off");
  VekoUtility::SetStatus(m_btnDetail, "on");
  m_views->setCurrentIndex(1);
}

void ToolProductionTest::OnBtnResetClicked() {
  m_ubootBurned = false;
  m_rootfsBurned = false;
  m_lines.Reset();
  m_summary->clear();
  m_detail->clear();
  CloseComPort();
  OpenComPort();
}

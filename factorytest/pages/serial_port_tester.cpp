// The serial page. Owns the open port; closes it when the page goes.
#include "pages/serial_port_tester.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTextEdit>
#include <QVBoxLayout>

#include "veko_platform.h"
#include "veko_text_view.h"
#include "veko_translator.h"
#include "veko_utility.h"

namespace {
QString Tr(const char* key) { return VekoTranslator::Translate(QString::fromLatin1(key)); }
}  // namespace

SerialPortTester::SerialPortTester(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 20, 40, 20);
  layout->setSpacing(20);
  // Fixed rows are 30 px high with stretch 0; the one free row takes stretch 1 and holds the
  // receive view.
  auto row = [&](bool fixedHeight) {
    auto* holder = new QWidget(this);
    auto* box = new QHBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(10);
    if (fixedHeight) holder->setFixedHeight(30);
    layout->addWidget(holder, fixedHeight ? 0 : 1);
    return box;
  };
  QHBoxLayout* first = row(true);
  first->addWidget(VekoUtility::FormLabel(Tr("Label_1000300"), 80, this));
  m_ports = new QComboBox(this);
  // The item index is used directly as the ttyS number, so these ten items cover /dev/ttyS0 to
  // /dev/ttyS9.
  for (int i = 0; i <= 9; ++i) m_ports->addItem(QStringLiteral("COM%1").arg(i));
  // The page starts on COM2, that is "/dev/ttyS2".
  m_ports->setCurrentIndex(2);
  m_ports->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  first->addWidget(m_ports);
  m_open = new QPushButton(Tr("Label_1000301"), this);
  m_open->setObjectName(QStringLiteral("btnOpenCom"));
  m_open->setFixedWidth(100);
  first->addWidget(m_open);

  QHBoxLayout* second = row(true);
  second->addWidget(VekoUtility::FormLabel(Tr("Label_1000302"), 80, this));
  m_send = new QLineEdit(QStringLiteral("Hello VEKO!"), this);
  second->addWidget(m_send);
  auto* send = new QPushButton(Tr("Label_1000303"), this);
  send->setObjectName(QStringLiteral("btnSendCom"));
  send->setFixedWidth(100);
  second->addWidget(send);

  QHBoxLayout* third = row(false);
  third->addWidget(VekoUtility::FormLabel(Tr("Label_1000304"), 80, this), 0, Qt::AlignTop);
  m_receive = new QTextEdit(this);
  VekoSetUpReportView(m_receive);
  QFont font = m_receive->font();
  font.setPixelSize(22);
  m_receive->setFont(font);
  third->addWidget(m_receive);

  connect(m_open, &QPushButton::clicked, this, &SerialPortTester::OnOpenCloseComPort);
  connect(send, &QPushButton::clicked, this, &SerialPortTester::OnBtnSendClicked);
}

SerialPortTester::~SerialPortTester() { ClosePort(); }

void SerialPortTester::ClosePort() {
  if (!m_port) return;
  // Disconnecting first means no further readyRead or bytesWritten from this port reaches the
  // page's slots while it closes.
  disconnect(m_port, nullptr, this, nullptr);
  m_port->close();
  delete m_port;
  m_port = nullptr;
}

void SerialPortTester::OnOpenCloseComPort(bool) {
  // The same button toggles: with a port open, a click closes it and restores the open label.
  if (m_port) {
    ClosePort();
    m_open->setText(Tr("Label_1000301"));
    return;
  }
  // The unrooted device name is what gets logged and shown to the operator; only the port name
  // passes through VekoRootedPath.
  const QString device = QStringLiteral("/dev/ttyS%1").arg(m_ports->currentIndex());
  m_port = new QSerialPort(this);
  m_port->setPortName(VekoRootedPath(device));
  qDebug() << QStringLiteral("Open device:%1").arg(device);
  // On failure the port is deleted at once and m_port stays null, so IsOpen() is false and the
  // next click tries again.
  if (!m_port->open(QIODevice::ReadWrite)) {
    delete m_port;
    m_port = nullptr;
    VekoUtility::ShowInformation(this, Tr("Label_1010000"), QStringLiteral("[%1] %2").arg(device, Tr("Label_1000306")));
    return;
  }
  // Line settings are applied only after a successful open; the clear then drops bytes already
  // buffered in both directions before the signals are connected.
  m_port->setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
  m_port->setDataBits(QSerialPort::Data8);
  m_port->setParity(QSerialPort::NoParity);
  m_port->setStopBits(QSerialPort::OneStop);
  m_port->setFlowControl(QSerialPort::NoFlowControl);
  m_port->clear(QSerialPort::AllDirections);
  connect(m_port, &QSerialPort::readyRead, this, &SerialPortTester::OnSerialportRead);
  connect(m_port, &QSerialPort::bytesWritten, this, &SerialPortTester::OnSerialportWritten);
  m_open->setText(Tr("Label_1000305"));
}

void SerialPortTester::OnBtnSendClicked(bool) {
  if (!m_port || !m_port->isOpen()) return;
  // The text is sent as UTF-8 plus one LF; "Hello VEKO!" goes out as 12 bytes.
  m_port->write(m_send->text().toUtf8() + '\n');
}

void SerialPortTester::OnSerialportRead() {
  if (!m_port) return;
  QByteArray bytes = m_port->readAll();
  bytes.replace('\0', QByteArray());  // a NUL must not hide the bytes after it
  // fromLatin1 turns each byte into one character, so any byte shows, but a multi-byte UTF-8
  // sequence shows as several characters.
  if (!bytes.isEmpty()) VekoAppendToView(m_receive, QString::fromLatin1(bytes));
}

// Connected on open, but it does nothing with the count.
void SerialPortTester::OnSerialportWritten(qint64) {}

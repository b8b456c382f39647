// The CAN page. The page owns the socket and the reader thread; the thread
// only reads. Order on close: the thread is stopped and joined first, then
// the socket is closed, so the reader never sees a closed (or reused)
// descriptor.
#include "pages/can_tester.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "veko_text_view.h"
#include "veko_translator.h"
#include "veko_utility.h"

namespace {

QString Tr(const char* key) { return VekoTranslator::Translate(QString::fromLatin1(key)); }

constexpr uint32_t kSendIdentifier = kVekoCanExtendedFlag | 1u;  // extended frame, identifier 1

}  // namespace

CanThread::CanThread(int socket, QObject* parent) : QThread(parent), m_socket(socket) {
  // If pipe2 fails, both ends stay -1: stop() then writes nothing and run() falls back to a 100 ms
  // poll timeout. The write end is non-blocking, so stop() never blocks on a full pipe.
  if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) m_wake[0] = m_wake[1] = -1;
}

CanThread::~CanThread() {
  // stop() joins the thread before the pipe ends are closed, so run() never polls a closed
  // descriptor. A second stop() only waits on a thread that has already finished.
  stop();
  for (int fd : m_wake)
    if (fd >= 0) close(fd);
}

void CanThread::stop() {
  // The flag is cleared before the wake byte is written, so run() sees false at its check right
  // after poll returns.
  m_running = false;
  if (m_wake[1] >= 0) {
    const char wake = 1;
    (void)!write(m_wake[1], &wake, 1);
  }
  // Without a wake pipe this can block for up to one 100 ms poll timeout.
  wait();
}

QString CanThread::FormatFrame(const VekoCanFrame& frame) {
  QString data;
  // Every byte of frame.data becomes two lowercase hex digits, whatever length says; the mask
  // drops bit 31 of the identifier. Example: identifier 1 with the flag, length 8 and data 11..88
  // gives "id:1,len:8,data:1122334455667788".
  for (uint8_t byte : frame.data) data += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
  return QStringLiteral("id:%1,len:%2,data:%3").arg(frame.id & 0x7FFFFFFFu).arg(frame.length).arg(data);
}

void CanThread::run() {
  while (m_running) {
    pollfd ready[2] = {{m_socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    // Without a wake pipe, look at the flag every 100 ms.
    const int n = poll(ready, m_wake[0] >= 0 ? 2 : 1, m_wake[0] >= 0 ? -1 : 100);
    // EINTR only restarts the loop; any other poll error ends the thread.
    if (n < 0 && errno != EINTR) break;
    if (!m_running) break;
    // A return of 0 only happens on the 100 ms timeout used without a wake pipe.
    if (n <= 0) continue;
    if (ready[0].revents & (POLLERR | POLLHUP | POLLNVAL)) break;  // the interface went away
    if (!(ready[0].revents & POLLIN)) continue;
    char bytes[kVekoCanFrameSize];
    const ssize_t got = read(m_socket, bytes, sizeof(bytes));
    if (got != kVekoCanFrameSize) continue;  // nothing after all, or not a classic frame
    VekoCanFrame frame;
    // The signal is emitted on the reader thread, so each text reaches the page as a queued call
    // on the GUI thread.
    if (VekoDecodeCanFrame(QByteArray(bytes, kVekoCanFrameSize), &frame)) emit message(FormatFrame(frame));
  }
}

CanTester::CanTester(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(30, 20, 30, 20);
  layout->setSpacing(20);
  // Each row is a holder widget: fixed rows are 30 px high with stretch 0, and the one free row
  // takes stretch 1 so the receive view gets the spare height.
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
  first->addWidget(VekoUtility::FormLabel(Tr("Label_1000900"), 80, this));
  m_interfaces = new QComboBox(this);
  // Only one entry is listed, so StartCan is normally called with index 0; any other index would
  // mean "can1".
  m_interfaces->addItem(QStringLiteral("can0"));
  m_interfaces->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  first->addWidget(m_interfaces);
  m_open = new QPushButton(Tr("Label_1000901"), this);
  m_open->setObjectName(QStringLiteral("btnOpenCom"));
  m_open->setFixedWidth(100);
  first->addWidget(m_open);

  QHBoxLayout* second = row(true);
  second->addWidget(VekoUtility::FormLabel(Tr("Label_1000902"), 80, this));
  m_send = new QLineEdit(QStringLiteral("1122334455667788"), this);
  m_send->setMaxLength(16);
  second->addWidget(m_send);
  auto* send = new QPushButton(Tr("Label_1000903"), this);
  send->setObjectName(QStringLiteral("btnSendCom"));
  send->setFixedWidth(100);
  second->addWidget(send);

  QHBoxLayout* third = row(false);
  third->addWidget(VekoUtility::FormLabel(Tr("Label_1000904"), 80, this), 0, Qt::AlignTop);
  m_receive = new QTextEdit(this);
  VekoSetUpReportView(m_receive);
  QFont font = m_receive->font();
  font.setPixelSize(22);
  m_receive->setFont(font);
  third->addWidget(m_receive);

  connect(m_open, &QPushButton::clicked, this, &CanTester::OnOpenCloseCanPort);
  connect(send, &QPushButton::clicked, this, &CanTester::OnBtnSendClicked);
}

CanTester::~CanTester() { StopCan(); }

bool CanTester::StartCan(int index) {
  // An open socket counts as success, and no second socket or thread is made.
  if (m_socket >= 0) return true;
  const QString ifname = index == 0 ? QStringLiteral("can0") : QStringLiteral("can1");
  QString error;
  const int fd = VekoOpenCanSocket(ifname, &error);
  if (fd < 0) {
    VekoUtility::ShowInformation(this, Tr("Label_1010000"),
                                 QStringLiteral("[%1] %2\n%3").arg(ifname, Tr("Label_1000306"), error));
    return false;
  }
  m_socket = fd;
  // The thread receives the descriptor but not ownership; StopCan closes it only after the thread
  // has ended.
  m_thread = new CanThread(m_socket, this);
  connect(m_thread, &CanThread::message, this, &CanTester::OnMessage);  // queued: the thread emits
  m_thread->start();
  return true;
}

void CanTester::StopCan() {
  if (m_socket < 0) return;
  if (m_thread) {
    m_thread->stop();
    delete m_thread;
    m_thread = nullptr;
  }
  ::close(m_socket);
  m_socket = -1;
}

void CanTester::OnOpenCloseCanPort(bool) {
  if (m_socket < 0) {
    // The button text changes only on success; after a failure it stays as the open label.
    if (StartCan(m_interfaces->currentIndex())) m_open->setText(Tr("Label_1000905"));
  } else {
    StopCan();
    m_open->setText(Tr("Label_1000901"));
  }
}

void CanTester::OnBtnSendClicked(bool) {
  if (m_socket < 0) return;
  bool ok = false;
  // Example: "1122334455667788" gives data[0]=0x11 through data[7]=0x88. A shorter "1122" lands
  // right-aligned as data[6]=0x11 and data[7]=0x22, with the rest zero. Empty or non-hex text sets
  // ok to false, and all eight bytes are sent as zero.
  const quint64 value = m_send->text().toULongLong(&ok, 16);
  VekoCanFrame frame;
  frame.id = kSendIdentifier;
  frame.length = 8;
  for (int i = 0; i < 8; ++i) frame.data[i] = static_cast<uint8_t>(ok ? value >> (56 - 8 * i) : 0);
  const QByteArray bytes = VekoEncodeCanFrame(frame);
  // The send counts only when write() takes the whole encoded frame; the status is cleared on
  // success and set to "error" otherwise.
  const bool sent = ::write(m_socket, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
  VekoUtility::SetStatus(m_send, sent ? "" : "error");
}

void CanTester::OnMessage(QString text) {
  // Empty texts are not appended.
  if (!text.isEmpty()) VekoAppendToView(m_receive, text);
}

// The basic hardware page. Owns its fields and the two ping commands. Counts
// devices by reading "/proc" and "/dev" directly; writes the buzzer, clock
// and modem frames straight to their devices; pings run asynchronously, so
// the page stays usable (and can be left) while one runs, and a ping that
// ends after the page is gone reports to nobody.
#include "pages/basic_tester.h"

#include <utility>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>

#include "pages/tool_touch_test.h"
#include "veko_clock.h"
#include "veko_command.h"
#include "veko_device.h"
#include "veko_ping.h"
#include "veko_platform.h"
#include "veko_tester.h"
#include "veko_translator.h"
#include "veko_utility.h"

namespace {

// The same serial device receives both the buzzer frames and the clock frames.
const char kControllerDevice[] = "/dev/ttyS5";
const char kModemDevice[] = "/dev/ttyUSB1";
const char kModemStart[] = "AT+QNETDEVCTL=3,1,1\r\n";
// These are the first texts of the Ethernet and 4G fields; the Ethernet target must pass
// VekoIsIpv4Address, the 4G one VekoIsPingTarget, before a ping starts.
const char kDefaultNetTarget[] = "192.168.10.1";
const char kDefaultModemTarget[] = "www.baidu.com";
// Used both to show the time read and to parse the time to set, so the set field's default text
// follows this format.
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// Set once the modem has taken its start-up command in this run.
bool g_modemStarted = false;

QString Tr(const char* key) { return VekoTranslator::Translate(QString::fromLatin1(key)); }

// The text is set before the status; an empty status is passed while a ping still waits for its
// verdict.
void SetResult(QLineEdit* field, const QString& text, const char* status) {
  field->setText(text);
  VekoUtility::SetStatus(field, status);
}

}  // namespace

BasicTester::BasicTester(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(30, 20, 30, 20);
  grid->setSpacing(16);
  int row = 0;
  // Adds one label, field and button row at the current row, which it captures by reference and
  // advances, and returns the button so the caller can keep it.
  auto addRow = [&](const char* labelKey, QWidget* field, const char* buttonName, const char* buttonKey,
                    void (BasicTester::*slot)(bool)) {
    grid->addWidget(VekoUtility::FormLabel(Tr(labelKey), 100, this), row, 0);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(field, row, 1);
    auto* button = new QPushButton(Tr(buttonKey), this);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setMinimumSize(100, 30);
    button->setMaximumHeight(30);
    grid->addWidget(button, row, 2);
    connect(button, &QPushButton::clicked, this, slot);
    ++row;
    return button;
  };
  auto field = [this](const QString& text) { return new QLineEdit(text, this); };

  m_usb = field(Tr("Label_1000002"));
  addRow("Label_1000001", m_usb, "btnUsbTest", "Label_1000003", &BasicTester::OnBtnUSBTestClicked);
  m_sd = field(Tr("Label_1000002"));
  addRow("Label_1000004", m_sd, "btnSdCardTest", "Label_1000003", &BasicTester::OnBtnSDCardTestClicked);
  m_rotation = new QComboBox(this);
  m_rotation->addItems({"Rotation 0", "Rotation 1", "Rotation 2", "Rotation 3"});
  m_rotation->setEnabled(false);
  m_touchCalc = addRow("Label_1000005", m_rotation, "btnTouchCalc", "Label_1000006", &BasicTester::OnBtnTouchCalcClicked);
  m_touchCalc->setEnabled(false);
  m_buzzer = field(Tr("Label_1000002"));
  addRow("Label_1000007", m_buzzer, "btnBeepTest", "Label_1000003", &BasicTester::OnBtnBeepTestClicked);
  m_touch = field(Tr("Label_1000009"));
  addRow("Label_1000008", m_touch, "btnTouchTest", "Label_1000003", &BasicTester::OnBtnTouchTestClicked);
  m_net = field(QString::fromLatin1(kDefaultNetTarget));
  addRow("Label_1000012", m_net, "btnEmmcTest", "Label_1000003", &BasicTester::OnBtnNetTestClicked);
  m_getTime = field(Tr("Label_1000002"));
  addRow("Label_1000021", m_getTime, "btnrRTCTest", "Label_1000023", &BasicTester::OnBtnGetRTCTestClicked);
  m_setTime = field(QStringLiteral("2022-01-01 00:00:00"));
  addRow("Label_1000022", m_setTime, "btnwRTCTest", "Label_1000024", &BasicTester::OnBtnSetRTCTestClicked);
  m_modem = field(QString::fromLatin1(kDefaultModemTarget));
  addRow("Label_1000025", m_modem, "btn4gTest", "Label_1000003", &BasicTester::OnBtn4gTestClicked);
  auto* filler = new QWidget(this);
  filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The expanding filler in the last row spans all three columns and takes the spare height, so
  // the rows stay packed at the top.
  grid->addWidget(filler, row, 0, 1, 3);

  m_netPing = new VekoCommand(this);
  m_modemPing = new VekoCommand(this);
  // Each ping's verdict replaces the target in its own field.
  for (auto [command, field] : {std::pair{m_netPing, m_net}, std::pair{m_modemPing, m_modem}}) {
    // The init-capture copies the structured binding, which a lambda cannot capture directly
    // before C++20; with this as the context, the connection ends when the page is destroyed.
    connect(command, &VekoCommand::finished, this, [field = field](const VekoCommandResult& result) {
      const bool reached = VekoPingSucceeded(result);
      SetResult(field, Tr(reached ? "Label_1000014" : "Label_1000015"), reached ? "ok" : "error");
    });
  }
  // Runs after m_rotation has been built, since it selects an item of that combo box.
  InitCurrentRotate();
}

QByteArray BasicTester::ClockFrame(const QDateTime& dateTime) {
  const QDate date = dateTime.date();
  const QTime time = dateTime.time();
  QByteArray frame("\x5A\xA5\x08\x02", 4);
  // Example: 2022 + 48 = 2070, and 2070 & 0xFF = 22; the mapping holds for years 2000 to 2255.
  frame.append(static_cast<char>((date.year() + 48) & 0xFF));  // year - 2000, as one byte
  // Months go out zero-based: 0 for January up to 11 for December.
  frame.append(static_cast<char>(date.month() - 1));
  frame.append(static_cast<char>(date.day()));
  frame.append(static_cast<char>(time.hour()));
  frame.append(static_cast<char>(time.minute()));
  frame.append(static_cast<char>(time.second()));
  unsigned sum = 0;
  // The checksum adds every byte after the first two, up to the seconds byte, and only its low 8
  // bits are appended, making 11 bytes in all.
  for (int i = 2; i < frame.size(); ++i) sum += static_cast<unsigned char>(frame[i]);
  frame.append(static_cast<char>(sum & 0xFF));
  return frame;
}

QByteArray BasicTester::BuzzerFrame(bool on) {
  return on ? QByteArray("\x5A\xA5\x03\x03\xFF\x05", 6) : QByteArray("\x5A\xA5\x03\x03\x00\x06", 6);
}

void BasicTester::InitCurrentRotate() {
  m_rotation->setCurrentIndex(0);
  QFile file(VekoRootedPath(QStringLiteral("/var/setting/system/pointercal")));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  // Empty parts are kept, so a doubled space adds a field and the line then fails the check for
  // exactly 10 fields; the tenth field, index 9, is the rotation.
  const QStringList parts = QTextStream(&file).readLine().split(QLatin1Char(' '), Qt::KeepEmptyParts);
  if (parts.size() != 10) return;
  bool ok = false;
  const int rotation = parts[9].toInt(&ok);
  if (ok && rotation >= 0 && rotation <= 3) m_rotation->setCurrentIndex(rotation);
}

void BasicTester::OnBtnUSBTestClicked(bool) {
  // Each attached SCSI device has one "Vendor:" line in "/proc/scsi/scsi";
  // they count only while the USB storage driver is there.
  int count = 0;
  if (QFileInfo(VekoRootedPath(QStringLiteral("/proc/scsi/usb-storage"))).isDir()) {
    QFile scsi(VekoRootedPath(QStringLiteral("/proc/scsi/scsi")));
    if (scsi.open(QIODevice::ReadOnly)) {
      for (const QByteArray& line : scsi.readAll().split('\n'))
        if (line.contains("Vendor")) ++count;
    }
  }
  m_usb->setText(QStringLiteral("%1 %2 %3").arg(Tr("Label_1000018")).arg(count).arg(Tr("Label_1000019")));
}

void BasicTester::OnBtnSDCardTestClicked(bool) {
  // mmcblk devices that open; the first is the panel's own eMMC.
  int count = 0;
  for (int i = 0; i <= 9; ++i)
    if (VekoDeviceOpensForReading(QStringLiteral("/dev/mmcblk%1").arg(i))) ++count;
  // Counts the mmcblk devices that open, minus the first; three that open give 2 cards, and none
  // gives 0 rather than -1.
  const int cards = count >= 1 ? count - 1 : 0;
  m_sd->setText(QStringLiteral("%1 %2 %3").arg(Tr("Label_1000018")).arg(cards).arg(Tr("Label_1000020")));
}

void BasicTester::OnBtnTouchCalcClicked(bool) {
  // Returns while the button is disabled, as the constructor leaves it; when it is enabled,
  // calibration runs with the selected rotation index, then the reboot command.
  if (!m_touchCalc->isEnabled()) return;
  VekoRunCommand({QStringLiteral("ts_calibrate"), QStringLiteral("-r"), QString::number(m_rotation->currentIndex())});
  VekoRunCommand({QStringLiteral("reboot")});
  if (g_mainwnd) g_mainwnd->update();
}

void BasicTester::OnBtnBeepTestClicked(bool) {
  // m_buzzerOn changes only after the frame is written, so after a failed write the next press
  // sends the same frame again.
  const bool on = !m_buzzerOn;
  if (!VekoWriteToDevice(QString::fromLatin1(kControllerDevice), BuzzerFrame(on))) {
    SetResult(m_buzzer, Tr("Label_1010002"), "error");
    return;
  }
  m_buzzerOn = on;
  SetResult(m_buzzer, Tr(on ? "Label_1000016" : "Label_1000017"), "ok");
}

void BasicTester::OnBtnTouchTestClicked(bool) {
  // The dialog lives on the stack, and exec() blocks in its own event loop until the dialog is
  // closed.
  ToolTouchTest dialog(nullptr);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.exec();
}

void BasicTester::OnBtnEmmcTestClicked(bool) {}

void BasicTester::OnBtnDdrTestClicked(bool) {}

void BasicTester::StartPing(VekoCommand* command, QLineEdit* field, const QString& iface, const QString& target) {
  // A press while this command is still running is ignored, so a field never has two pings
  // reporting into it.
  if (command->IsRunning()) return;
  SetResult(field, Tr("Label_1000013"), "");
  command->Start(VekoPingArgv(iface, target));
}

void BasicTester::OnBtnNetTestClicked(bool) {
  const QString target = m_net->text();
  if (!VekoIsIpv4Address(target)) return;  // also after a verdict replaced the address
  StartPing(m_netPing, m_net, QStringLiteral("eth0"), target);
}

void BasicTester::OnBtn4gTestClicked(bool) {
  // This check comes before the target check, so a press during a running ping leaves the field's
  // waiting text and status untouched.
  if (m_modemPing->IsRunning()) return;
  const QString target = m_modem->text().trimmed();
  if (!VekoIsPingTarget(target)) {
    VekoUtility::SetStatus(m_modem, "error");  // refused: the text stays for correcting
    return;
  }
  // The start-up command is sent again on each press until one write succeeds; the ping starts
  // whether or not the write worked.
  if (!g_modemStarted)
    g_modemStarted = VekoWriteToDevice(QString::fromLatin1(kModemDevice), QByteArray(kModemStart));
  StartPing(m_modemPing, m_modem, QStringLiteral("usb0"), target);
}

void BasicTester::OnBtnGetRTCTestClicked(bool) {
  SetResult(m_getTime, VekoNow().toString(QString::fromLatin1(kTimeFormat)), "ok");
}

void BasicTester::OnBtnSetRTCTestClicked(bool) {
  const QDateTime dateTime = QDateTime::fromString(m_setTime->text(), QString::fromLatin1(kTimeFormat));
  // Text that does not match kTimeFormat leaves the field and its status unchanged.
  if (!dateTime.isValid()) return;
  VekoUtility::SetStatus(m_setTime, SetTimeTyUart(dateTime) ? "ok" : "error");
}

bool BasicTester::SetTimeTyUart(const QDateTime& dateTime) {
  // The system time is set only after the controller has taken its frame; a failed write skips it
  // and returns false.
  if (!VekoWriteToDevice(QString::fromLatin1(kControllerDevice), ClockFrame(dateTime))) return false;
  return VekoSetSystemTime(dateTime);
}

// The Wi-Fi page. Every supplicant request is one wpa_cli call with its own
// argument list; its output is parsed here. Nothing is written to /tmp. The
// long steps (address request, ping) run asynchronously and report to the
// page only while it exists.
#include "pages/tool_wifi_test.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "veko_command.h"
#include "veko_ping.h"
#include "veko_translator.h"
#include "veko_utility.h"
#include "veko_wpa.h"

namespace {

// Only the initial text of the ping field; the operator can replace it.
const char kDefaultPingTarget[] = "www.baidu.com";
// Every wpa_cli and ifconfig call on this page is given this limit.
constexpr int kWpaTimeoutMs = 5000;

QString Tr(const char* key) { return VekoTranslator::Translate(QString::fromLatin1(key)); }

// wpa_cli on wlan0 with arguments.
VekoCommandResult WpaCli(const QStringList& arguments) {
  // The fixed words come first and each argument stays one entry, e.g. {"scan"} runs wpa_cli -i
  // wlan0 scan.
  return VekoRun(QStringList({QStringLiteral("wpa_cli"), QStringLiteral("-i"), QStringLiteral("wlan0")}) + arguments,
                 kWpaTimeoutMs);
}

// wpa_cli prints "OK" (or a number for add_network) when a request worked.
bool WpaOk(const VekoCommandResult& result) { return result.Ok() && !result.output.contains("FAIL"); }

}  // namespace

// Set before the body because the first row's button text is chosen from it.
ToolWifiTest::ToolWifiTest(QWidget* parent) : QWidget(parent), m_wifiEnabled(IsWifiEnable()) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(40, 20, 40, 20);
  grid->setSpacing(20);
  // Places an optional label in column 0, an optional field in column 1 and a named button in
  // column 2, connects the button to the slot and returns it.
  auto addRow = [&](int row, const QString& label, QWidget* field, const char* name, const char* key,
                    void (ToolWifiTest::*slot)(bool)) {
    // The refresh row passes a null QString, which leaves column 0 of that row empty.
    if (!label.isNull()) grid->addWidget(VekoUtility::FormLabel(label, 100, this), row, 0);
    if (field) {
      field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      grid->addWidget(field, row, 1);
    }
    auto* button = new QPushButton(Tr(key), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(100, 30);
    button->setMaximumHeight(30);
    grid->addWidget(button, row, 2);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
  };
  m_status = new QLineEdit(this);
  m_status->setReadOnly(true);
  // The button text reflects the state found at construction and is switched in OnBtnOpenClicked.
  m_onOff = addRow(0, Tr("Label_1000700"), m_status, "m_btnOpenWifi", m_wifiEnabled ? "Label_1000713" : "Label_1000712",
                   &ToolWifiTest::OnBtnOpenClicked);
  m_networks = new QComboBox(this);
  m_networks->setFixedHeight(30);
  addRow(1, Tr("Label_1000701"), m_networks, "btnScan", "Label_1000702", &ToolWifiTest::OnBtnScanClicked);
  m_password = new QLineEdit(this);
  addRow(2, Tr("Label_1000703"), m_password, "btnConnect", "Label_1000704", &ToolWifiTest::OnBtnConnectClicked);
  m_pingTarget = new QLineEdit(QString::fromLatin1(kDefaultPingTarget), this);
  addRow(3, QStringLiteral("Ping:"), m_pingTarget, "btnPing", "Label_1000705", &ToolWifiTest::OnBtnPingClicked);
  m_result = new QLineEdit(this);
  m_result->setReadOnly(true);
  addRow(4, Tr("Label_1000707"), m_result, "btnSave", "Label_1000706", &ToolWifiTest::OnBtnSaveClicked);
  addRow(5, QString(), nullptr, "btnRef", "Label_1000714", &ToolWifiTest::OnBtnRefreshClicked);
  auto* filler = new QWidget(this);
  filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Row 8 takes the spare height so the rows above stay at the top.
  grid->addWidget(filler, 8, 0, 1, 3);

  m_ping = new VekoCommand(this);
  m_dhcp = new VekoCommand(this);
  // The ping outcome is judged by VekoPingSucceeded and shown through SetResult.
  connect(m_ping, &VekoCommand::finished, this, [this](const VekoCommandResult& result) {
    SetResult(VekoPingSucceeded(result));
  });
  // When udhcpc ends the status is read again, so a newly obtained address shows up.
  connect(m_dhcp, &VekoCommand::finished, this, [this] { OnLabelStatusRefreshed(); });
  OnLabelStatusRefreshed();
}

bool ToolWifiTest::IsWifiEnable() {
  // False when ifconfig fails or times out, or when its output lacks "RUNNING" in any letter case.
  const VekoCommandResult result = VekoRun({QStringLiteral("ifconfig"), QStringLiteral("wlan0")}, kWpaTimeoutMs);
  return result.Ok() && QString::fromUtf8(result.output).contains(QLatin1String("RUNNING"), Qt::CaseInsensitive);
}

void ToolWifiTest::SetResult(bool ok) {
  m_result->setText(Tr(ok ? "Label_1010001" : "Label_1010002"));
  // The "ok" or "error" status goes on the result field alongside the text.
  VekoUtility::SetStatus(m_result, ok ? "ok" : "error");
}

void ToolWifiTest::OnLabelStatusRefreshed() {
  if (!m_wifiEnabled) {
    m_status->setText(Tr("Label_1000709"));
    return;
  }
  const VekoCommandResult result = WpaCli({QStringLiteral("status")});
  // If wpa_cli could not be started, the field keeps its previous text.
  if (!result.started) return;
  const QMap<QString, QString> status = VekoParseWpaStatus(result.output);
  // Connected only with state COMPLETED and both an address and a name present; e.g. COMPLETED
  // without ip_address still shows Label_1000709.
  if (status.value(QStringLiteral("wpa_state")) == QLatin1String("COMPLETED") &&
      status.contains(QStringLiteral("ip_address")) && status.contains(QStringLiteral("ssid"))) {
    const QString name = VekoSsidText(VekoWpaUnescape(status.value(QStringLiteral("ssid"))));
    m_status->setText(QStringLiteral("%1 %2").arg(Tr("Label_1000710"), name));
  } else {
    m_status->setText(Tr("Label_1000709"));
  }
}

void ToolWifiTest::OnBtnOpenClicked(bool) {
  // Asks for the opposite of the state the page believes in.
  const bool turnOn = !m_wifiEnabled;
  const VekoCommandResult result =
      VekoRun({QStringLiteral("ifconfig"), QStringLiteral("wlan0"), turnOn ? QStringLiteral("up") : QStringLiteral("down")},
              kWpaTimeoutMs);
  // On failure m_wifiEnabled and the button text stay unchanged.
  if (!result.Ok()) {
    m_status->setText(Tr("Label_1010002"));  // the interface stays as it was
    return;
  }
  m_wifiEnabled = turnOn;
  m_onOff->setText(Tr(turnOn ? "Label_1000713" : "Label_1000712"));
  OnLabelStatusRefreshed();
}

void ToolWifiTest::OnBtnScanClicked(bool) {
  // With Wi-Fi off the list is left as it was, not even cleared.
  if (!m_wifiEnabled) return;
  // Cleared before scanning, so a failed scan leaves the list empty.
  m_networks->clear();
  if (!WpaOk(WpaCli({QStringLiteral("scan")}))) return;
  const VekoCommandResult results = WpaCli({QStringLiteral("scan_results")});
  if (!results.Ok()) return;
  // The text is "name signal"; the raw name bytes are kept as item data for OnBtnConnectClicked.
  for (const VekoWifiNetwork& network : VekoParseScanResults(results.output))
    m_networks->addItem(QStringLiteral("%1 %2").arg(VekoSsidText(network.ssid), network.signal), network.ssid);
}

void ToolWifiTest::OnBtnConnectClicked(bool) {
  // Ignored while udhcpc from an earlier connect is still running.
  if (!m_wifiEnabled || m_dhcp->IsRunning()) return;
  const QByteArray ssid = m_networks->currentData().toByteArray();
  const QString password = m_password->text();
  // No selected network or an empty password does nothing, without any status change.
  if (ssid.isEmpty() || password.isEmpty()) return;
  // The passphrase is checked before any supplicant request, so a rejected one leaves the
  // configured networks alone.
  if (!VekoIsWpaPassphrase(password)) {
    m_status->setText(Tr("Label_1010002"));
    return;
  }
  m_status->setText(Tr("Label_1000711"));

  // Every existing network is removed first, so the new one is the only entry.
  bool ok = WpaOk(WpaCli({QStringLiteral("remove_network"), QStringLiteral("all")}));
  // add_network prints the new network's number; use it, not a guess.
  const VekoCommandResult added = ok ? WpaCli({QStringLiteral("add_network")}) : VekoCommandResult();
  bool numbered = false;
  // The id is the last line of the trimmed output, e.g. "x\n3\n" yields "3"; it must parse as an
  // unsigned number for the steps below to run.
  const QString id = QString::fromUtf8(added.output).trimmed().split(QLatin1Char('\n')).last().trimmed();
  id.toUInt(&numbered);
  ok = ok && added.Ok() && numbered;
  // The name is passed as hex digits of its raw bytes, e.g. bytes "ab" become "6162", so any byte
  // survives.
  ok = ok && WpaOk(WpaCli({QStringLiteral("set_network"), id, QStringLiteral("ssid"), QString::fromLatin1(ssid.toHex())}));
  ok = ok && WpaOk(WpaCli({QStringLiteral("set_network"), id, QStringLiteral("psk"), VekoWpaPskValue(password)}));
  ok = ok && WpaOk(WpaCli({QStringLiteral("enable_network"), id}));
  // Any failed step stops here before udhcpc; networks already removed stay removed.
  if (!ok) {
    m_status->setText(Tr("Label_1010002"));
    return;
  }
  // The address request goes to the background once it has waited a while.
  m_dhcp->Start({QStringLiteral("udhcpc"), QStringLiteral("-i"), QStringLiteral("wlan0"), QStringLiteral("-b")});
}

void ToolWifiTest::OnBtnPingClicked(bool) {
  // Only one ping runs at a time; further clicks are ignored.
  if (m_ping->IsRunning()) return;
  const QString target = m_pingTarget->text().trimmed();
  // An unusable target or Wi-Fi off shows failure without running anything.
  if (!m_wifiEnabled || !VekoIsPingTarget(target)) {
    SetResult(false);
    return;
  }
  // Shows the pending text with an empty status until the finished handler calls SetResult.
  m_result->setText(Tr("Label_1000013"));
  VekoUtility::SetStatus(m_result, "");
  m_ping->Start(VekoPingArgv(QStringLiteral("wlan0"), target));
}

void ToolWifiTest::OnBtnSaveClicked(bool) {
  if (!m_wifiEnabled) return;
  // The result field reports whether save_config succeeded.
  SetResult(WpaOk(WpaCli({QStringLiteral("save_config")})));
}

void ToolWifiTest::OnBtnRefreshClicked(bool) {
  // With Wi-Fi off the status field keeps its text.
  if (m_wifiEnabled) OnLabelStatusRefreshed();
}

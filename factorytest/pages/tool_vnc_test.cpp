// The remote-desktop page. Changes only its six keys: everything else in the
// two files (other sections, keys, comments) is kept as it was. The files are
// durable before "sync" runs, and the operator is told when anything failed.
#include "pages/tool_vnc_test.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "veko_command.h"
#include "veko_ini_file.h"
#include "veko_platform.h"
#include "veko_translator.h"
#include "veko_utility.h"

namespace {

// Both paths are panel paths and go through Rooted before any load or save in this file.
const char kVncFile[] = "/etc/vnclinuxfb.conf";
const char kFrpFile[] = "/etc/frpc.ini";

QString Tr(const char* key) { return VekoTranslator::Translate(QString::fromLatin1(key)); }
// Every load and save below uses this mapping, so both files are always read and written at the
// same mapped path.
QString Rooted(const char* path) { return VekoRootedPath(QString::fromLatin1(path)); }

}  // namespace

ToolVncTest::ToolVncTest(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(40, 20, 40, 20);
  grid->setSpacing(20);
  // Every text field on the page gets the same fixed 240 by 30 size.
  auto field = [this] {
    auto* edit = new QLineEdit(this);
    edit->setFixedSize(240, 30);
    return edit;
  };
  // Each check box gets a translated label and a height capped at 30.
  auto checkBox = [this](const char* key) {
    auto* box = new QCheckBox(Tr(key), this);
    box->setMinimumSize(180, 30);
    box->setMaximumHeight(30);
    return box;
  };
  m_enable = checkBox("Label_1010007");
  grid->addWidget(m_enable, 0, 0);
  auto* spacer = new QWidget(this);
  // Columns 1 and 2 of row 0 are filled so the enable box stands alone on its row.
  grid->addWidget(spacer, 0, 1, 1, 2);
  m_serverAddress = field();
  m_serverPort = field();
  // Values outside 0..65535 leave the field without acceptable input, which OnBtnSetClicked checks
  // before saving; the validator is parented to the field and goes with it.
  m_serverPort->setValidator(new QIntValidator(0, 65535, m_serverPort));
  m_remotePort = field();
  m_remotePort->setValidator(new QIntValidator(0, 65535, m_remotePort));
  m_password = field();
  grid->addWidget(VekoUtility::FormLabel(Tr("Label_1001000"), 180, this), 1, 0);
  grid->addWidget(m_serverAddress, 1, 1);
  grid->addWidget(VekoUtility::FormLabel(Tr("Label_1001001"), 180, this), 2, 0);
  grid->addWidget(m_serverPort, 2, 1);
  grid->addWidget(VekoUtility::FormLabel(Tr("Label_1001002"), 180, this), 3, 0);
  grid->addWidget(m_remotePort, 3, 1);
  m_security = checkBox("Label_1001004");
  grid->addWidget(m_security, 4, 0);
  grid->addWidget(VekoUtility::FormLabel(Tr("Label_1001003"), 180, this), 5, 0);
  grid->addWidget(m_password, 5, 1);
  auto* set = new QPushButton(Tr("Label_1010005"), this);
  set->setObjectName(QStringLiteral("btnSet"));
  set->setFixedSize(100, 30);
  grid->addWidget(set, 6, 0);
  auto* filler = new QWidget(this);
  filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  grid->addWidget(filler, 7, 0, 1, 3);
  connect(set, &QPushButton::clicked, this, &ToolVncTest::OnBtnSetClicked);
  // The fields show the files' current settings as soon as the page is built.
  LoadConfig();
}

void ToolVncTest::LoadConfig() {
  VekoIniFile vnc;
  // The three VNC settings are read only when the file both loads and reports that it exists;
  // otherwise both boxes are unchecked and the password emptied.
  if (vnc.Load(Rooted(kVncFile)) && vnc.Exists()) {
    // Checked only for exactly 1; a missing or non-numeric value converts to 0 and leaves the box
    // unchecked.
    m_enable->setChecked(vnc.Value(QString(), QStringLiteral("enable")).toInt() == 1);
    // Checked for any value of 2 or more, e.g. "1" leaves it unchecked and "2" or "3" checks it;
    // SaveConfig writes 2 or 1 back.
    m_security->setChecked(vnc.Value(QString(), QStringLiteral("security")).toInt() >= 2);
    m_password->setText(vnc.Value(QString(), QStringLiteral("password")));
  } else {
    m_enable->setChecked(false);
    m_security->setChecked(false);
    m_password->clear();
  }
  VekoIniFile frp;
  // The tunnel file's Load result is not checked here, so the three fields take whatever Value
  // returns.
  frp.Load(Rooted(kFrpFile));
  m_serverAddress->setText(frp.Value(QStringLiteral("common"), QStringLiteral("server_addr")));
  m_serverPort->setText(frp.Value(QStringLiteral("common"), QStringLiteral("server_port")));
  // The remote port lives in the "vnc" section, the server settings in "common".
  m_remotePort->setText(frp.Value(QStringLiteral("vnc"), QStringLiteral("remote_port")));
}

bool ToolVncTest::SaveConfig() {
  VekoIniFile vnc;
  // Each file is loaded before its keys are set, and the first failed load or save returns false
  // at once, so a failure on the VNC file leaves the tunnel file unwritten.
  if (!vnc.Load(Rooted(kVncFile))) return false;
  vnc.SetValue(QString(), QStringLiteral("enable"), m_enable->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  vnc.SetValue(QString(), QStringLiteral("security"), m_security->isChecked() ? QStringLiteral("2") : QStringLiteral("1"));
  vnc.SetValue(QString(), QStringLiteral("password"), m_password->text());
  if (!vnc.Save(Rooted(kVncFile))) return false;

  VekoIniFile frp;
  if (!frp.Load(Rooted(kFrpFile))) return false;
  // Only the address is trimmed; both ports are written as typed, having passed the checks in
  // OnBtnSetClicked.
  frp.SetValue(QStringLiteral("common"), QStringLiteral("server_addr"), m_serverAddress->text().trimmed());
  frp.SetValue(QStringLiteral("common"), QStringLiteral("server_port"), m_serverPort->text());
  frp.SetValue(QStringLiteral("vnc"), QStringLiteral("remote_port"), m_remotePort->text());
  return frp.Save(Rooted(kFrpFile));
}

void ToolVncTest::OnBtnSetClicked() {
  // An empty field has no acceptable input under a QIntValidator, so emptiness is allowed
  // explicitly.
  bool ok = m_serverPort->hasAcceptableInput() || m_serverPort->text().isEmpty();
  ok = ok && (m_remotePort->hasAcceptableInput() || m_remotePort->text().isEmpty());
  // SaveConfig runs only when both port checks passed.
  ok = ok && SaveConfig();
  // The command comes before the "&& ok", so "sync" runs even after an earlier failure, and it
  // counts as success only when it returns 0.
  ok = VekoRunCommand({QStringLiteral("sync")}) == 0 && ok;
  // One message for the whole attempt: Label_1010006 only when every step succeeded, Label_1010002
  // otherwise.
  VekoUtility::ShowInformation(nullptr, QString(), Tr(ok ? "Label_1010006" : "Label_1010002"));
}

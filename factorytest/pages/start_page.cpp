// The home page. Owns its widgets and the per-page test-ended flag; writes
// only the "Language" setting and the two marker files, and runs "sync" and
// "reboot" through the command runner. A marker (and its flag) counts only
// when the command that makes it succeeded and the file is really there.
#include "pages/start_page.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextStream>

#include "veko_platform.h"
#include "veko_settings.h"
#include "veko_tester.h"
#include "veko_translator.h"
#include "veko_utility.h"

// Shared by every StartPage in the process and false at each start; unlike m_testEnded, it is not
// read from the marker file.
bool StartPage::s_switchHmi = false;

namespace {

// Shown whenever "/proc/version" cannot be opened or has six or fewer space-separated fields.
const char kFixedVersion[] = "V1.1 Build 2022-10-18";
const char kSwitchMarker[] = "/etc/sw2hmi";
const char kTestEndMarker[] = "/etc/qttestend";

QString Tr(const char* key) { return VekoTranslator::Translate(QString::fromLatin1(key)); }

QLabel* FixedLabel(const char* key, QWidget* parent) { return VekoUtility::FormLabel(Tr(key), 80, parent); }

QPushButton* FixedButton(const char* name, const char* key, QWidget* parent) {
  auto* button = new QPushButton(Tr(key), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFixedSize(100, 40);
  return button;
}

}  // namespace

StartPage::StartPage(QWidget* parent)
    : QWidget(parent),
      m_language(new QComboBox(this)),
      m_testEnded(QFileInfo(VekoRootedPath(QString::fromLatin1(kTestEndMarker))).isFile()) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(40, 40, 40, 40);
  grid->setSpacing(10);

  grid->addWidget(FixedLabel("Label_1000210", this), 0, 0);
  m_language->setFixedSize(180, 30);
  m_language->addItem(Tr("Label_1000211"));
  m_language->addItem(QStringLiteral("English"));
  grid->addWidget(m_language, 0, 1);

  grid->addWidget(FixedLabel("Label_1000200", this), 1, 0);
  auto* version = new QLabel(GetOsVersion(), this);
  version->setObjectName(QStringLiteral("versionLabel"));
  version->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  grid->addWidget(version, 1, 1, 1, 2);

  grid->addWidget(FixedLabel("Label_1000201", this), 2, 0);
  auto* website = new QLabel(Tr("Label_1000202"), this);
  website->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  grid->addWidget(website, 2, 1, 1, 2);

  auto* reboot = FixedButton("btnReboot", "Label_1000203", this);
  grid->addWidget(reboot, 3, 0);
  connect(reboot, &QPushButton::clicked, this, &StartPage::OnBtRebootClicked);
  int fillerRow = 4;
  // When the test has already ended, the switch and test-end buttons are never created, and the
  // filler moves up to row 4.
  if (!m_testEnded) {
    auto* switchHmi = FixedButton("btnSwitchHMI", "Label_1000204", this);
    grid->addWidget(switchHmi, 3, 1);
    connect(switchHmi, &QPushButton::clicked, this, &StartPage::OnBtSwitchHMIClicked);
    auto* testEnd = FixedButton("btnTestEnd", "Label_1000207", this);
    grid->addWidget(testEnd, 4, 0);
    connect(testEnd, &QPushButton::clicked, this, &StartPage::OnBtTestEndClicked);
    fillerRow = 5;
  }
  auto* filler = new QWidget(this);
  filler->setObjectName(QStringLiteral("fillerWidget"));
  filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  grid->addWidget(filler, fillerRow, 0, 1, 3);

  // Select the current language before connecting, so building the page
  // never triggers a language change.
  const bool english = VekoSettings::GetInstance()->GetValue(QStringLiteral("Language")) == QLatin1String("english");
  // Item 1 is chosen only for exactly "english"; any other stored value, or none, selects item 0.
  m_language->setCurrentIndex(english ? 1 : 0);
  connect(m_language, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &StartPage::OnLanguageChanged);
}

QString StartPage::GetOsVersion() {
  const QString fixed = QString::fromLatin1(kFixedVersion);
  QFile file(VekoRootedPath(QStringLiteral("/proc/version")));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return fixed;
  QTextStream stream(&file);
  // Single spaces split the line and empty fields are kept, so double spaces count as fields.
  // Example: "a b c d e f g" has seven fields and gives "b c d e f g".
  const QStringList parts = stream.readLine().split(QLatin1Char(' '), Qt::KeepEmptyParts);
  if (parts.size() <= 6) return fixed;
  return parts.mid(parts.size() - 6).join(QLatin1Char(' '));
}

void StartPage::OnLanguageChanged(int index) {
  VekoSettings::GetInstance()->SetValue(QStringLiteral("Language"),
                                        index == 1 ? QStringLiteral("english") : QStringLiteral("chinese"));
  VekoTranslator::Reload();
  // Without a main window, only the setting and the translator change; the shown texts stay as
  // they are.
  if (g_mainwnd) g_mainwnd->TranslateUI();
}

void StartPage::OnBtRebootClicked(bool) {
  // The exit statuses of both commands are ignored.
  VekoRunCommand({QStringLiteral("sync")});
  VekoRunCommand({QStringLiteral("reboot")});
}

void StartPage::ShowInformation(const QString& text) {
  VekoUtility::ShowInformation(this, Tr("Label_1010000"), text);
}

bool StartPage::ConfirmAndMark(const char* questionKey, const QString& markerPath) {
  // The QPointer turns null if the page is destroyed while the question is open; then nothing more
  // is touched.
  QPointer<StartPage> self(this);
  const bool yes = VekoUtility::AskConfirmation(Tr(questionKey));
  if (!self || !yes) return false;

  const QString rooted = VekoRootedPath(markerPath);
  // Only the status of touch is kept; the sync result is ignored.
  const int status = VekoRunCommand({QStringLiteral("touch"), rooted});
  VekoRunCommand({QStringLiteral("sync")});
  // Success needs both a zero status and the file really being there; either failure shows the
  // failure text and returns false.
  if (status == 0 && QFileInfo(rooted).isFile()) return true;
  ShowInformation(Tr("Label_1010002"));
  return false;
}

void StartPage::OnBtSwitchHMIClicked(bool) {
  // Once set, a click on any StartPage in this run only shows the message, even though the marker
  // is not reread.
  if (s_switchHmi) {
    ShowInformation(Tr("Label_1000205"));
    return;
  }
  if (ConfirmAndMark("Label_1000206", QString::fromLatin1(kSwitchMarker))) s_switchHmi = true;
}

void StartPage::OnBtTestEndClicked(bool) {
  if (m_testEnded) {
    ShowInformation(Tr("Label_1000209"));
    return;
  }
  // The buttons stay until the page is rebuilt; after success, later clicks only show the
  // already-ended message.
  if (ConfirmAndMark("Label_1000208", QString::fromLatin1(kTestEndMarker))) m_testEnded = true;
}

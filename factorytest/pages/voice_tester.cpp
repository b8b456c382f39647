// The voice page. Finds files by walking the folder itself (file names from a
// removable medium never pass through a shell or a command line parser) and
// hands the chosen one to the player as a single argument.
#include "pages/voice_tester.h"

#include <QComboBox>
#include <QDirIterator>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "veko_command.h"
#include "veko_platform.h"
#include "veko_translator.h"
#include "veko_utility.h"

// Shared by every VoiceTester instance, so one page's playback blocks Play on any other.
bool VoiceTester::m_isPlaying = false;

namespace {
QString Tr(const char* key) { return VekoTranslator::Translate(QString::fromLatin1(key)); }
// Limit for the killall call in the destructor.
constexpr int kStopTimeoutMs = 5000;
}  // namespace

VoiceTester::VoiceTester(QWidget* parent) : QWidget(parent), m_files(new QComboBox(this)) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(30, 20, 30, 20);
  grid->setSpacing(20);
  grid->addWidget(VekoUtility::FormLabel(Tr("Label_1000800"), 100, this), 0, 0);
  m_files->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  grid->addWidget(m_files, 0, 1);
  auto* scan = new QPushButton(Tr("Label_1000801"), this);
  scan->setObjectName(QStringLiteral("btnScan"));
  scan->setFixedSize(100, 30);
  grid->addWidget(scan, 0, 2);
  grid->addWidget(VekoUtility::FormLabel(Tr("Label_1000802"), 100, this), 1, 0);
  auto* play = new QPushButton(Tr("Label_1000803"), this);
  play->setObjectName(QStringLiteral("btnPlay"));
  play->setFixedSize(100, 30);
  grid->addWidget(play, 1, 2);
  auto* filler = new QWidget(this);
  filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  grid->addWidget(filler, 2, 0, 1, 3);
  connect(scan, &QPushButton::clicked, this, &VoiceTester::OnBtnScanClicked);
  connect(play, &QPushButton::clicked, this, &VoiceTester::OnBtnPlayClicked);
}

VoiceTester::~VoiceTester() {
  // Stops every process named tinyplay, not only one started here, then clears the flag so a later
  // page can play.
  VekoRun({QStringLiteral("killall"), QStringLiteral("tinyplay")}, kStopTimeoutMs);
  m_isPlaying = false;
}

void VoiceTester::OnBtnScanClicked(bool) {
  m_files->clear();
  const QString root = VekoRoot();
  QStringList found;
  // Recursive, regular files only and case-sensitive, so "A.WAV" is not listed.
  QDirIterator it(VekoRootedPath(QStringLiteral("/mnt")), {QStringLiteral("*.wav")}, QDir::Files | QDir::CaseSensitive,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next().mid(root.size());
  found.sort();
  m_files->addItems(found);
}

void VoiceTester::OnBtnPlayClicked(bool) {
  const QString file = m_files->currentText();
  // Refused while the flag is set or when no file is listed.
  if (m_isPlaying || file.isEmpty()) return;
  // The panel path is mapped back for the player; the flag is set only when the detached start
  // succeeded.
  m_isPlaying = VekoStartDetached({QStringLiteral("tinyplay"), VekoRootedPath(file)});
}

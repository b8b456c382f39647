// The camera page. Owns the open camera. With no camera listed (or a list
// entry that vanished) Open does nothing rather than using an index that
// does not exist.
#include "pages/camera_tester.h"

#include <QCamera>
#include <QCameraViewfinder>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

#include "veko_translator.h"

namespace {
QString Tr(const char* key) { return VekoTranslator::Translate(QString::fromLatin1(key)); }
}  // namespace

CameraTester::CameraTester(QWidget* parent)
    : QWidget(parent),
      m_viewfinder(new QCameraViewfinder(this)),
      m_cameraBox(new QComboBox(this)),
      m_cameraInfos(QCameraInfo::availableCameras()) {
  auto* grid = new QGridLayout(this);
  grid->addWidget(m_viewfinder, 0, 0, 1, 3);
  m_cameraBox->setFixedHeight(40);
  m_cameraBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  for (const QCameraInfo& info : m_cameraInfos) m_cameraBox->addItem(info.description());
  grid->addWidget(m_cameraBox, 1, 0);
  auto* open = new QPushButton(Tr("Label_1001100"), this);
  open->setObjectName(QStringLiteral("btnopen"));
  open->setFixedSize(100, 30);
  grid->addWidget(open, 1, 1);
  auto* close = new QPushButton(Tr("Label_1001101"), this);
  close->setObjectName(QStringLiteral("btnclose"));
  close->setFixedSize(100, 30);
  grid->addWidget(close, 1, 2);
  connect(open, &QPushButton::clicked, this, &CameraTester::OnBtnOpenClicked);
  connect(close, &QPushButton::clicked, this, &CameraTester::OnBtnCloseClicked);
}

// Closing through the slot stops the camera before it is deleted; with no camera open the call
// does nothing.
CameraTester::~CameraTester() { OnBtnCloseClicked(false); }

void CameraTester::OnBtnOpenClicked(bool) {
  const int index = m_cameraBox->currentIndex();
  // With an empty list currentIndex() is -1; returning here, before the close, leaves any camera
  // already open running.
  if (index < 0 || index >= m_cameraInfos.size()) return;
  // Closing first keeps at most one camera open, so a second Open replaces the camera instead of
  // leaking it.
  OnBtnCloseClicked(false);
  m_camera = new QCamera(m_cameraInfos.at(index), this);
  m_camera->setViewfinder(m_viewfinder);
  m_camera->start();
}

void CameraTester::OnBtnCloseClicked(bool) {
  if (!m_camera) return;
  m_camera->stop();
  delete m_camera;
  // Resetting to nullptr keeps IsOpen() correct and makes a second close a no-op.
  m_camera = nullptr;
}

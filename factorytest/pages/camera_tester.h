// The camera page: lists the cameras present when the page is built and
// shows the chosen one's live picture.
#pragma once

#include <QCameraInfo>
#include <QList>
#include <QWidget>

class QCamera;
class QCameraViewfinder;
class QComboBox;

class CameraTester : public QWidget {
  Q_OBJECT
 public:
  explicit CameraTester(QWidget* parent);
  ~CameraTester() override;

  QComboBox* Cameras() const { return m_cameraBox; }
  bool IsOpen() const { return m_camera != nullptr; }

 public slots:
  void OnBtnOpenClicked(bool checked);
  void OnBtnCloseClicked(bool checked);

 private:
  QCameraViewfinder* m_viewfinder;
  QComboBox* m_cameraBox;
  QList<QCameraInfo> m_cameraInfos;  // as listed when the page was built
  QCamera* m_camera = nullptr;       // the open camera, owned
};

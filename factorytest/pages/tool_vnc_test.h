// The remote-desktop page: edits the settings of the panel's VNC server
// ("/etc/vnclinuxfb.conf") and of its tunnel client ("/etc/frpc.ini").
#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;

class ToolVncTest : public QWidget {
  Q_OBJECT
 public:
  explicit ToolVncTest(QWidget* parent);

  // Fills the fields from both files.
  void LoadConfig();

  QCheckBox* EnableBox() const { return m_enable; }
  QCheckBox* SecurityBox() const { return m_security; }
  QLineEdit* ServerAddress() const { return m_serverAddress; }
  QLineEdit* ServerPort() const { return m_serverPort; }
  QLineEdit* RemotePort() const { return m_remotePort; }
  QLineEdit* Password() const { return m_password; }

 public slots:
  void OnBtnSetClicked();

 private:
  // Writes both files. Result: both were written and made durable.
  bool SaveConfig();

  QCheckBox* m_enable;
  QCheckBox* m_security;
  QLineEdit* m_serverAddress;
  QLineEdit* m_serverPort;  // 0..65535
  QLineEdit* m_remotePort;  // 0..65535
  QLineEdit* m_password;
};

// The serial page: opens one of the panel's UARTs at 115200 8N1, sends a
// line and shows what arrives.
#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSerialPort;
class QTextEdit;

class SerialPortTester : public QWidget {
  Q_OBJECT
 public:
  explicit SerialPortTester(QWidget* parent);
  ~SerialPortTester() override;

  QComboBox* Ports() const { return m_ports; }
  QPushButton* OpenButton() const { return m_open; }
  QLineEdit* SendField() const { return m_send; }
  QTextEdit* ReceiveView() const { return m_receive; }
  bool IsOpen() const { return m_port != nullptr; }

 public slots:
  void OnOpenCloseComPort(bool checked);
  void OnBtnSendClicked(bool checked);
  void OnSerialportRead();
  void OnSerialportWritten(qint64 bytes);

 private:
  void ClosePort();

  QComboBox* m_ports;             // COM0..COM9 = "/dev/ttyS0".."/dev/ttyS9"
  QPushButton* m_open;            // "btnOpenCom"
  QLineEdit* m_send;
  QTextEdit* m_receive;           // bounded report view
  QSerialPort* m_port = nullptr;  // open port, owned; nullptr while closed
};

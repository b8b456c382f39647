// The basic hardware page: USB storage, SD card, touch calibration, buzzer,
// touch screen, Ethernet, real-time clock and 4G modem, one row each.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class VekoCommand;

class BasicTester : public QWidget {
  Q_OBJECT
 public:
  explicit BasicTester(QWidget* parent);

  // Selects the rotation of "/var/setting/system/pointercal" (item 0 when the
  // file or its rotation cannot be read).
  void InitCurrentRotate();
  // Sends the clock frame of dateTime to the controller, then sets the system
  // time. Result: both worked.
  bool SetTimeTyUart(const QDateTime& dateTime);

  // The 11-byte frame that sets the controller's real-time clock.
  static QByteArray ClockFrame(const QDateTime& dateTime);
  // The 6-byte frame that switches the buzzer on or off.
  static QByteArray BuzzerFrame(bool on);

  QLineEdit* UsbField() const { return m_usb; }
  QLineEdit* SdField() const { return m_sd; }
  QLineEdit* BuzzerField() const { return m_buzzer; }
  QLineEdit* NetField() const { return m_net; }
  QLineEdit* GetTimeField() const { return m_getTime; }
  QLineEdit* SetTimeField() const { return m_setTime; }
  QLineEdit* ModemField() const { return m_modem; }
  QComboBox* RotationBox() const { return m_rotation; }
  bool BuzzerOn() const { return m_buzzerOn; }

 public slots:
  void OnBtnUSBTestClicked(bool checked);
  void OnBtnSDCardTestClicked(bool checked);
  void OnBtnTouchCalcClicked(bool checked);
  void OnBtnBeepTestClicked(bool checked);
  void OnBtnTouchTestClicked(bool checked);
  void OnBtnEmmcTestClicked(bool checked);
  void OnBtnDdrTestClicked(bool checked);
  void OnBtnNetTestClicked(bool checked);
  void OnBtnGetRTCTestClicked(bool checked);
  void OnBtnSetRTCTestClicked(bool checked);
  void OnBtn4gTestClicked(bool checked);

 private:
  // Pings target through iface; the verdict replaces the text of field.
  void StartPing(VekoCommand* command, QLineEdit* field, const QString& iface, const QString& target);

  bool m_buzzerOn = false;          // this page's idea of the buzzer (off at start)
  QComboBox* m_rotation;            // touch rotation 0..3 (disabled)
  QPushButton* m_touchCalc;         // "btnTouchCalc" (disabled)
  QLineEdit* m_usb;
  QLineEdit* m_sd;
  QLineEdit* m_buzzer;
  QLineEdit* m_touch;
  QLineEdit* m_net;                 // Ethernet target, then its verdict
  QLineEdit* m_getTime;
  QLineEdit* m_setTime;
  QLineEdit* m_modem;               // 4G target, then its verdict
  VekoCommand* m_netPing;           // the Ethernet ping, owned
  VekoCommand* m_modemPing;         // the 4G ping, owned
};

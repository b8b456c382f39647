// The Wi-Fi page: switches "wlan0" on and off, scans, joins a network
// through the WPA supplicant, and pings a host through the interface.
#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class VekoCommand;

class ToolWifiTest : public QWidget {
  Q_OBJECT
 public:
  explicit ToolWifiTest(QWidget* parent);

  // Whether "wlan0" is up and running.
  static bool IsWifiEnable();
  // Shows the supplicant's state in the status field.
  void OnLabelStatusRefreshed();

  bool WifiEnabled() const { return m_wifiEnabled; }
  QLineEdit* StatusField() const { return m_status; }
  QComboBox* Networks() const { return m_networks; }
  QLineEdit* PasswordField() const { return m_password; }
  QLineEdit* PingField() const { return m_pingTarget; }
  QLineEdit* ResultField() const { return m_result; }

 public slots:
  void OnBtnOpenClicked(bool checked);
  void OnBtnScanClicked(bool checked);
  void OnBtnConnectClicked(bool checked);
  void OnBtnPingClicked(bool checked);
  void OnBtnSaveClicked(bool checked);
  void OnBtnRefreshClicked(bool checked);

 private:
  void SetResult(bool ok);

  bool m_wifiEnabled;
  QLineEdit* m_status;
  QComboBox* m_networks;    // shown "name signal"; the raw name is the item data
  QLineEdit* m_password;
  QLineEdit* m_pingTarget;
  QLineEdit* m_result;
  QPushButton* m_onOff;     // "m_btnOpenWifi"
  VekoCommand* m_ping;      // owned
  VekoCommand* m_dhcp;      // owned
};

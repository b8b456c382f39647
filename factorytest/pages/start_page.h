// The home page: language, version, maker's address, and the three actions
// that end a panel's time in the factory (reboot, hand-over to the HMI
// system, test finished).
#pragma once

#include <QString>
#include <QWidget>

class QComboBox;

class StartPage : public QWidget {
  Q_OBJECT
 public:
  explicit StartPage(QWidget* parent);

  // The kernel build date from "/proc/version", or the tool's fixed version.
  static QString GetOsVersion();

  // Set once the hand-over to the HMI system was recorded in this run.
  static bool s_switchHmi;

  bool TestEnded() const { return m_testEnded; }

 public slots:
  void OnLanguageChanged(int index);
  void OnBtRebootClicked(bool checked);
  void OnBtSwitchHMIClicked(bool checked);
  void OnBtTestEndClicked(bool checked);

 private:
  // Asks question; on Yes creates the marker file and syncs. Result: true
  // when the marker now exists. A failure is shown to the operator.
  bool ConfirmAndMark(const char* questionKey, const QString& markerPath);
  void ShowInformation(const QString& text);

  QComboBox* m_language;  // item 0 Chinese, item 1 English
  bool m_testEnded;       // "/etc/qttestend" exists or was made on this page
};

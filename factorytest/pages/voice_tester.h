// The voice page: finds WAV files under "/mnt/" (USB sticks and SD cards
// are mounted there) and plays one through the panel's speaker.
#pragma once

#include <QWidget>

class QComboBox;

class VoiceTester : public QWidget {
  Q_OBJECT
 public:
  explicit VoiceTester(QWidget* parent);
  // Stops the player started from this tool.
  ~VoiceTester() override;

  // Set while a playback started from this tool may still run; cleared when
  // the voice page goes (the player is stopped then).
  static bool m_isPlaying;

  QComboBox* Files() const { return m_files; }

 public slots:
  void OnBtnScanClicked(bool checked);
  void OnBtnPlayClicked(bool checked);

 private:
  QComboBox* m_files;  // panel paths of the WAV files found
};

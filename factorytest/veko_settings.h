// The tool's settings: one INI file, "/etc/veko.ini", every key in group "sys".
#pragma once

#include <QString>

class QSettings;

class VekoSettings {
 public:
  // The process-wide instance, bound to the file on first use.
  static VekoSettings* GetInstance();

  // The value of key in group "sys"; empty when absent.
  QString GetValue(const QString& key) const;
  // Stores value under key in group "sys" and writes the file at once (the
  // panel may lose power any time). Result: 0, or -1 when the write failed.
  int SetValue(const QString& key, const QString& value);

  // The file the settings live in (under PANEL_ROOT).
  QString FileName() const;

 private:
  VekoSettings();
  ~VekoSettings();
  QSettings* m_settings;  // owned; bound to "/etc/veko.ini"
};

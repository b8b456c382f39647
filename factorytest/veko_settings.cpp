// The settings singleton. Owns the QSettings object of "/etc/veko.ini"; it
// never keeps values of its own, every read goes to QSettings.
#include "veko_settings.h"

#include <QSettings>

#include "veko_platform.h"

namespace {
const char kGroup[] = "sys";
}

VekoSettings* VekoSettings::GetInstance() {
  // Lives until the process ends, like the application's other singletons.
  static VekoSettings* instance = new VekoSettings();
  return instance;
}

VekoSettings::VekoSettings()
    : m_settings(new QSettings(VekoRootedPath(QStringLiteral("/etc/veko.ini")), QSettings::IniFormat)) {}

VekoSettings::~VekoSettings() { delete m_settings; }

QString VekoSettings::GetValue(const QString& key) const {
  m_settings->beginGroup(QLatin1String(kGroup));
  const QString value = m_settings->value(key).toString();
  m_settings->endGroup();
  return value;
}

int VekoSettings::SetValue(const QString& key, const QString& value) {
  m_settings->beginGroup(QLatin1String(kGroup));
  m_settings->setValue(key, value);
  m_settings->endGroup();
  m_settings->sync();
  return m_settings->status() == QSettings::NoError ? 0 : -1;
}

QString VekoSettings::FileName() const { return m_settings->fileName(); }

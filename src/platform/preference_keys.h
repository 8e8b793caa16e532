#pragma once

#include "platform/preferences.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Every key of the preferences store. Stored files carry these names: never rename one.
namespace PreferenceKeys {
inline const PreferenceKey<QString> themeMode{"theme_mode"}; // "system", "light" or "dark"
inline const PreferenceKey<bool> devMode{"dev_mode", false};
inline const PreferenceKey<bool> openByItself{"open_by_itself", true};
// The version that ran last, to tell a run just after an update.
inline const PreferenceKey<std::optional<QString>> lastAppVersion{"last_app_version"};
// When the last update was installed, in ms since the epoch.
inline const PreferenceKey<std::optional<qint64>> updatedAtMs{"updated_at_ms"};
// When an automatic update relaunched the program, ISO 8601 in UTC: the relaunch starts quietly.
inline const PreferenceKey<QString> quietRelaunchAt{"update_quiet_relaunch_at"};
inline const PreferenceKey<QByteArray> windowGeometry{"window_geometry"};
} // namespace PreferenceKeys

#include "platform/preferences.h"

#include "net/errors.h"

SettingsPreferences::SettingsPreferences()
    : settings_(QStringLiteral("Velquor"), QStringLiteral("Tessil")) {}

void SettingsPreferences::check() const {
    if (settings_.status() != QSettings::NoError)
        throw TextError(
            QStringLiteral("preferences store unavailable: %1").arg(settings_.fileName()));
}

QVariant SettingsPreferences::value(const QString& key) const {
    check();
    return settings_.value(key);
}

void SettingsPreferences::setValue(const QString& key, const QVariant& value) {
    settings_.setValue(key, value);
    settings_.sync();
    check();
}

void SettingsPreferences::remove(const QString& key) {
    settings_.remove(key);
    settings_.sync();
    check();
}

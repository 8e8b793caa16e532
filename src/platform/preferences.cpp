/*
 * Holds the preferences in a QSettings over a private copy in a temporary folder, and moves whole
 * files between that copy and the real path. The constructor brings the real file in; each change
 * then goes to QSettings, into the copy and out to the real path before the call returns. A failed
 * read sets refused_, after which each save throws before it touches the real file.
 */
#include "platform/preferences.h"

#include "base/errors.h"
#include "platform/app_log.h"
#include "platform/user_files.h"

#include <QFile>

SettingsPreferences::SettingsPreferences()
    : SettingsPreferences(defaultPath(QProcessEnvironment::systemEnvironment()), appLog) {}

SettingsPreferences::SettingsPreferences(QString path, Log log)
    : path_(std::move(path)), log_(std::move(log)) {
    const QString copy = scratch_.filePath(QStringLiteral("preferences.conf"));
    try {
        if (!scratch_.isValid())
            throw TextError(QStringLiteral("no private folder: %1").arg(scratch_.errorString()));
        if (path_.isEmpty())
            throw TextError(QStringLiteral("no configuration folder"));
        const std::optional<QByteArray> content = readOwnFile(path_, sizeLimit);
        QFile file(copy);
        // Without content no copy is made and QSettings starts empty. The QFile closes with this
        // block, so its buffer is flushed before QSettings opens the same path.
        if (content &&
            (!file.open(QIODevice::WriteOnly) || file.write(*content) != content->size()))
            throw TextError(QStringLiteral("cannot copy it: %1").arg(file.errorString()));
    } catch (const TextError& error) {
        refused_ = error.text();
        log_(QStringLiteral("preferences: not read, defaults for this run (%1)").arg(error.text()));
        // A partly written copy must not be parsed as if it were the user's settings.
        QFile::remove(copy);
    }
    settings_ = std::make_unique<QSettings>(copy, QSettings::IniFormat);
}

QString SettingsPreferences::defaultPath(const QProcessEnvironment& environment) {
    try {
        return userConfigFolder(environment) + QStringLiteral("/Velquor/Tessil.conf");
    } catch (const TextError&) {
        return {}; // nowhere to keep them: refused when read
    }
}

QVariant SettingsPreferences::value(const QString& key) const {
    return settings_->value(key);
}

void SettingsPreferences::setValue(const QString& key, const QVariant& value) {
    // The change is made before the save, so it still reads back during this run when _save
    // throws.
    settings_->setValue(key, value);
    _save();
}

void SettingsPreferences::remove(const QString& key) {
    settings_->remove(key);
    _save();
}

void SettingsPreferences::_save() {
    try {
        if (refused_)
            throw TextError(*refused_);
        // QSettings holds changes in memory; without this the copy read below would lack them.
        settings_->sync();
        if (settings_->status() != QSettings::NoError)
            throw TextError(QStringLiteral("cannot format the preferences"));
        QFile copy(settings_->fileName());
        if (!copy.open(QIODevice::ReadOnly))
            throw TextError(
                QStringLiteral("cannot read the private copy: %1").arg(copy.errorString()));
        writeWholeFile(path_, copy.readAll());
        lastFailure_.reset();
    } catch (const TextError& error) {
        // The same text is logged once in a row, and again after a successful save has cleared it.
        // A refused store was already logged by the constructor.
        if (lastFailure_ != error.text() && !refused_)
            log_(QStringLiteral("preferences: not saved (%1)").arg(error.text()));
        lastFailure_ = error.text();
        throw;
    }
}

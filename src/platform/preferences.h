#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// The key-value preferences store. Reads and writes raise TextError when the store fails;
// callers decide what a failure means.
class Preferences {
public:
    virtual ~Preferences() = default;
    // An invalid QVariant when the key is absent.
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// The platform's store (QSettings under the user's configuration folder).
class SettingsPreferences : public Preferences {
public:
    SettingsPreferences();
    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

private:
    void check() const;
    mutable QSettings settings_;
};

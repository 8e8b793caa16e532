#pragma once

#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// A key of the preferences store, with the type it holds and what it reads as while absent;
// the keys themselves are in preference_keys.h. A key of an optional type reads as none while
// absent and is written as its value.
template <class T> struct PreferenceKey {
    const char* name;
    T fallback{};
};

template <class T> struct PreferenceStored { using type = T; };
template <class T> struct PreferenceStored<std::optional<T>> { using type = T; };
template <class T> using PreferenceValue = typename PreferenceStored<T>::type;

// The key-value preferences store. Reads and writes raise TextError when the store fails;
// callers decide what a failure means.
class Preferences {
public:
    virtual ~Preferences() = default;
    // An invalid QVariant when the key is absent.
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;

    template <class T> T get(const PreferenceKey<T>& key) const {
        const QVariant stored = value(QString::fromLatin1(key.name));
        if (!stored.isValid())
            return key.fallback;
        return stored.value<PreferenceValue<T>>();
    }
    template <class T> void set(const PreferenceKey<T>& key, const PreferenceValue<T>& value) {
        setValue(QString::fromLatin1(key.name), QVariant::fromValue(value));
    }
    template <class T> void clear(const PreferenceKey<T>& key) {
        remove(QString::fromLatin1(key.name));
    }
};

// The platform's store: an INI file in the user's configuration folder. It is read as the
// user's own regular file of a sane size and written back whole (see readOwnFile and
// writeWholeFile); QSettings only ever parses and formats a private copy. A file that may not be
// read is logged and left as it is: the run goes on with defaults and saves nothing.
class SettingsPreferences : public Preferences {
public:
    using Log = std::function<void(const QString&)>;
    static constexpr qint64 sizeLimit = 1024 * 1024;

    SettingsPreferences(); // the default path, logged to the app log
    SettingsPreferences(QString path, Log log);
    static QString defaultPath(const QProcessEnvironment& environment);

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

private:
    void _save();

    QString path_;
    Log log_;
    QTemporaryDir scratch_;
    std::unique_ptr<QSettings> settings_;
    std::optional<QString> refused_;     // why the file is not saved to this run
    std::optional<QString> lastFailure_; // logged once until another comes
};

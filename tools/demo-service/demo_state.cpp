/*
 * Keeps one JSON object in memory and mirrors it to a file when a file name was given. The
 * constructor fills the object from the file, and each set changes it and then writes the whole of
 * it out again. Failures to read or write are logged, not thrown, so the service carries on with
 * what it has in memory.
 */
#include "demo_state.h"

#include "service_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

DemoState::DemoState(QString file, ServiceLog& log) : file_(std::move(file)), log_(log) {
    if (file_.isEmpty() || !QFileInfo::exists(file_))
        return;
    QFile in(file_);
    QJsonParseError error;
    const QJsonDocument document = in.open(QIODevice::ReadOnly)
                                       ? QJsonDocument::fromJson(in.readAll(), &error)
                                       : QJsonDocument();
    if (!document.isObject()) {
        log_.write(QStringLiteral("demo state %1 is unreadable; starting afresh").arg(file_));
        return;
    }
    data_ = document.object();
    log_.write(QStringLiteral("demo state loaded from %1").arg(file_));
}

void DemoState::set(const QString& key, const QJsonValue& value) {
    data_.insert(key, value);
    save();
}

void DemoState::save() {
    if (file_.isEmpty())
        return;
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QSaveFile out(file_);
    // The steps stop at the first failure, and without commit QSaveFile leaves the earlier file as
    // it was. Permissions are narrowed before any content is written.
    const bool saved = out.open(QIODevice::WriteOnly) &&
                       out.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                       out.write(QJsonDocument(data_).toJson()) >= 0 && out.commit();
    if (!saved)
        log_.write(
            QStringLiteral("couldn't save the demo state to %1: %2").arg(file_, out.errorString()));
}

/*
 * Publishes the service's address and token in two ways: a JSON file in the user's home directory,
 * and lines on stdout. The file is written once the address is known and removed on destruction if
 * it still holds this service's token.
 */
#include "control_file.h"

#include "service_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdio>

namespace {
// Flushes each line because stdout is fully buffered when it is a pipe, and the reading program
// would otherwise wait for it.
void printLine(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString homeDirectory() {
    for (const char* name : {"HOME", "USERPROFILE"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral(".");
}
} // namespace

ControlFile::ControlFile(QByteArray token, ServiceLog& log) : token_(std::move(token)), log_(log) {}

ControlFile::~ControlFile() {
    // A service that wrote no file leaves whatever is there alone.
    if (!written_)
        return;
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A file that doesn't parse becomes an empty object with an empty token, which doesn't match a
    // real one, so it stays.
    const QJsonObject held = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    if (held.value("token").toString().toUtf8() == token_ && file.remove())
        log_.write(QStringLiteral("removed the control file"));
}

QString ControlFile::path() {
    return homeDirectory() + QStringLiteral("/.config/velquor-tessil/control.json");
}

void ControlFile::write(const QString& url) {
    const QString target = path();
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        // Narrows only a folder made just now; the permissions of an existing one are left as they
        // are.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QSaveFile file(target);
    const QJsonObject content{{"url", url}, {"token", QString::fromLatin1(token_)}};
    // The order matters: access is narrowed before the token goes in, and commit then puts the
    // finished file in place in one step. If an earlier step fails, commit is skipped and an
    // existing control file keeps its content.
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                       file.write(QJsonDocument(content).toJson()) >= 0 && file.commit();
    if (!saved) {
        log_.write(QStringLiteral("couldn't write the control file %1: %2")
                       .arg(target, file.errorString()));
        return;
    }
    written_ = true;
    log_.write(QStringLiteral("wrote the control file %1").arg(target));
}

void announce(const QString& url, const QByteArray& token, bool malformed) {
    QJsonObject event{{"event", "control"}, {"url", url}};
    // The malformed form carries the token's length as a JSON number, so the event parses but has
    // no usable token.
    event.insert("token", malformed ? QJsonValue(token.size()) : QString::fromLatin1(token));
    printLine(QJsonDocument(event).toJson(QJsonDocument::Compact));
}

void printToken(const QByteArray& token) {
    const QByteArray line = "control token is " + token;
    printLine(line);
    writeStderrLine(QString::fromLatin1(line));
}

// Gives a reader plain text, valid JSON for another event, and a line that opens with a brace but
// doesn't parse.
void printChatter() {
    printLine("tessil-demo-service: loading the demo board");
    printLine(R"({"event":"progress","step":"console"})");
    printLine("{this line only looks like JSON");
    printLine("tessil-demo-service: opening the control interface");
}

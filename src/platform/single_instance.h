#pragma once

#include "base/clock.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <memory>
#include <optional>
#include <unordered_map>

class QLocalServer;
class QLockFile;
class QLocalSocket;

// One running copy per user session and configuration. A later launch hands its arguments to the
// running copy over a local socket only this user can reach, and then ends without starting
// anything.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // A peer gets this long, and this many bytes, to send its one line.
    static constexpr milliseconds peerLimit{1000};
    static constexpr qsizetype maxMessageBytes = 64 * 1024;
    // Later launches served in one second; more are taken and let go.
    static constexpr int maxLaunchesPerSecond = 4;

    explicit SingleInstance(QString socketPath, Clock& clock = SystemClock::instance(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // <runtime folder>/tessil-<uid>-<mark of the configuration folder>.socket: one copy per user
    // and configuration ($XDG_CONFIG_HOME when absolute, else ~/.config). The runtime folder is
    // $XDG_RUNTIME_DIR when it is absolute, else the platform's runtime location, else the
    // temporary folder.
    static QString defaultSocketPath(const QProcessEnvironment& env);

    // A launch's message is one line: its arguments as a compact JSON array of strings. None
    // for a line that is not one.
    static QByteArray encode(const QStringList& arguments);
    static std::optional<QStringList> decode(const QByteArray& line);

    // True when a running copy took `arguments` and this one should end: the copy hung up after
    // reading them, within peerLimit. Needs no application object, so a later launch ends
    // before it opens any display. When it yields false (nobody there, or a copy that did not
    // take the launch: stopped, frozen, or not Tessil), this copy is the first: it holds the
    // right to listen until listen().
    bool handOver(const QStringList& arguments);
    // After handOver() yielded false, once the application object exists.
    void listen();
    // Both steps at once: true when this copy is the first and now listens.
    bool claim(const QStringList& arguments);

signals:
    // A later launch handed over its arguments (argv[0] first).
    void launched(const QStringList& arguments);

private:
    // Whether a running copy is there, and so took the arguments or could not be reached.
    bool _handOver(const QStringList& arguments) const;
    void _accept();
    void _read(QLocalSocket* peer);
    void _drop(QLocalSocket* peer);

    QString socketPath_;
    Clock& clock_;
    // Held from the hand-over to listening: two launches at once must not both become first.
    std::unique_ptr<QLockFile> deciding_;
    QLocalServer* server_ = nullptr;
    std::unordered_map<QLocalSocket*, Timer> deadlines_;
    qint64 windowStart_ = 0; // the second launches are counted in, ms since the epoch
    int servedInWindow_ = 0;
    int ignored_ = 0;
};

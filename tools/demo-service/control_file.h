#pragma once

#include <QByteArray>
#include <QString>

class ServiceLog;

// The control file through which a later copy of the app finds this running service. It holds
// the token, so only its owner may read it; it goes away with the service unless a newer
// service has written its own since.
class ControlFile {
public:
    ControlFile(QByteArray token, ServiceLog& log);
    ~ControlFile();
    ControlFile(const ControlFile&) = delete;
    ControlFile& operator=(const ControlFile&) = delete;

    void write(const QString& url);

    // HOME (else USERPROFILE, else the current directory) + "/.config/velquor-tessil/control.json"
    static QString path();

private:
    QByteArray token_;
    ServiceLog& log_;
    bool written_ = false;
};

// The announcement line on stdout from which the app that started this service learns its
// address and token; `malformed` gives a control event without a text token instead.
void announce(const QString& url, const QByteArray& token, bool malformed);

// "control token is TOKEN" on stdout and on stderr, as a careless service might print it.
void printToken(const QByteArray& token);

// Output a real service may print before announcing: log lines and "{" lines of other events.
void printChatter();

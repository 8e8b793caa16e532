#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The transitions told to the operator, named once for every listener (the message line, the
// tray, the desktop's notices): Control Mode ending without being asked to, and why, and the
// service going out of reach and coming back. It is shown the state after every change and
// tells what differs from the state it was shown before.
class StateNews : public QObject {
    Q_OBJECT
public:
    // Why Control Mode ended without the operator asking.
    enum class ModeEnd { byItself, serviceRestarted };
    // What of the state the news is about.
    struct Picture {
        bool armed = false;            // the last status is in Control Mode
        bool safeAsked = false;        // Safe Mode was asked for: its arrival is no news
        bool restarted = false;        // the last status is the first of a restarted service
        std::optional<QString> outage; // what the fatal screen says, while it shows
    };
    struct Event {
        enum class Kind { controlModeEnded, outageBegan, outageEnded };
        Kind kind;
        ModeEnd why = ModeEnd::byItself; // for controlModeEnded
        QString outage;                  // for outageBegan
        bool operator==(const Event&) const = default;
    };

    // In the order listeners hear them.
    static QList<Event> between(const Picture& before, const Picture& after);
    // "Back to Safe Mode — …": what the operator is told.
    static QString modeEndText(ModeEnd why);
    void see(const Picture& now);

signals:
    void controlModeEnded(StateNews::ModeEnd why);
    // An outage that goes on under another text is no new one.
    void outageBegan(const QString& text);
    void outageEnded();

private:
    Picture seen_;
};

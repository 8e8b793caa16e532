#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QSet>
#include <sys/types.h>

// The processes that came from one program this app started: those below it in the process
// tree, those that were below it when last looked, and those that left its tree and session
// (setsid and an exit in between) yet still carry the mark put in its environment. What clears
// its environment and leaves the tree before it is first looked at cannot be told apart from
// anyone else's processes; nor can what another user's rights or a container keeps out of
// /proc.
class ProcessFamily {
public:
    static constexpr const char* markName = "TESSIL_SERVICE_RUN";

    // A mark of its own, unique to this start.
    ProcessFamily();

    // The environment to start the program with: `environment` and the mark.
    QProcessEnvironment marked(QProcessEnvironment environment) const;
    // The program, once started; its family is looked for below it.
    void setRoot(pid_t root);

    // Sends `signal` to every member outside the process group `group` (which the caller
    // signals as a whole). The root is not a member.
    void signal(int signal, pid_t group);
    // The members as /proc shows them now, remembered for the next look.
    QList<pid_t> members();

private:
    struct Seen {
        pid_t pid;
        quint64 startedAt; // clock ticks after boot; tells a reused pid from the member
        bool operator==(const Seen&) const = default;
    };
    friend size_t qHash(const Seen& seen, size_t seed) {
        return qHashMulti(seed, seen.pid, seen.startedAt);
    }

    QByteArray mark_; // "NAME=value"
    pid_t root_ = 0;
    quint64 rootStartedAt_ = 0; // once its pid is another's, nothing is looked for below it
    QSet<Seen> seen_;
};

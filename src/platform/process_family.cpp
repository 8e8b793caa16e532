/*
 * Finds the processes that stem from one started program by scanning /proc, and signals them. The
 * environment from marked() has to be used for the start, and setRoot() called after it. Each look
 * then gathers processes remembered from earlier looks, those that carry the mark and the root's
 * children, and follows parent links down from all of them. What it finds is remembered in seen_,
 * so a later look can recognise a process whose parents have gone.
 */
#include "platform/process_family.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <csignal>
#include <unistd.h>

namespace {
struct ProcessInfo {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    quint64 startedAt = 0;
};

// A process that has ended and a file that may not be read both give an empty array, which the
// callers take as no match.
QByteArray readProcFile(pid_t pid, const char* name, qint64 limit) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.read(limit) : QByteArray();
}

// The fields of /proc/{pid}/stat that matter here; none for a process that is gone. The name,
// in brackets, may hold anything, so the fields are counted from its last bracket.
std::optional<ProcessInfo> infoOf(pid_t pid) {
    const QByteArray stat = readProcFile(pid, "stat", 4096);
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime
    // cutime cstime priority nice num_threads itrealvalue starttime
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    // Counted from the state as 0, ppid is 1, pgrp is 2 and starttime is 19, hence at least 20
    // fields. In "42 (a) b) S 1 42 ..." the last bracket ends the name, and the + 2 above skips it
    // and the space.
    if (fields.size() < 20)
        return std::nullopt;
    return ProcessInfo{pid, pid_t(fields.at(1).toInt()), pid_t(fields.at(2).toInt()),
                       fields.at(19).toULongLong()};
}

bool carries(pid_t pid, const QByteArray& mark) {
    const QByteArray environment = readProcFile(pid, "environ", 1 << 20);
    // Entries are separated by NUL and compared whole, so a longer value that merely begins with
    // the mark does not match.
    return environment.split('\0').contains(mark);
}

QList<ProcessInfo> allProcesses() {
    QList<ProcessInfo> processes;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& name : names) {
        bool number = false;
        const pid_t pid = pid_t(name.toInt(&number));
        // A process may end between the listing and this read; it is then left out.
        if (number && pid > 0)
            if (const std::optional<ProcessInfo> info = infoOf(pid))
                processes << *info;
    }
    return processes;
}
} // namespace

ProcessFamily::ProcessFamily() {
    const quint64 value = QRandomGenerator::system()->generate64();
    mark_ = QByteArray(markName) + '=' + QByteArray::number(value, 16);
}

QProcessEnvironment ProcessFamily::marked(QProcessEnvironment environment) const {
    const qsizetype equals = mark_.indexOf('=');
    environment.insert(QString::fromLatin1(mark_.left(equals)),
                       QString::fromLatin1(mark_.mid(equals + 1)));
    return environment;
}

void ProcessFamily::setRoot(pid_t root) {
    const std::optional<ProcessInfo> info = infoOf(root);
    // A root that is already gone is stored as 0, and members are then found by mark or memory
    // alone.
    root_ = info ? root : 0;
    rootStartedAt_ = info ? info->startedAt : 0;
}

QList<pid_t> ProcessFamily::members() {
    const QList<ProcessInfo> processes = allProcesses();
    const pid_t self = ::getpid();
    // The map and the work list point into `processes`, which therefore must stay unchanged until
    // the walk is done.
    QMultiHash<pid_t, const ProcessInfo*> children;
    for (const ProcessInfo& info : processes)
        children.insert(info.parent, &info);
    QSet<pid_t> found;
    QList<const ProcessInfo*> open;
    const auto add = [&](const ProcessInfo& info) {
        // Each process enters the work list at most once, so the walk ends even if parent links
        // read at different moments form a loop.
        if (info.pid != root_ && info.pid != self && !found.contains(info.pid)) {
            found.insert(info.pid);
            open << &info;
        }
    };
    // Memory is asked first, which spares reading the environment of a known member. A member seen
    // as pid 500 started at 1000 does not match a pid 500 started at 9000.
    for (const ProcessInfo& info : processes)
        if (seen_.contains({info.pid, info.startedAt}) ||
            (info.pid != self && info.pid != root_ && carries(info.pid, mark_)))
            add(info);
    const auto root = std::find_if(processes.cbegin(), processes.cend(),
                                   [this](const ProcessInfo& info) { return info.pid == root_; });
    if (root_ > 0 && root != processes.cend() && root->startedAt == rootStartedAt_)
        for (const ProcessInfo* child : children.values(root_))
            add(*child);
    while (!open.isEmpty()) { // a member's children are members too
        const ProcessInfo* member = open.takeLast();
        for (const ProcessInfo* child : children.values(member->pid))
            add(*child);
    }
    QList<pid_t> members;
    for (const ProcessInfo& info : processes)
        if (found.contains(info.pid)) {
            seen_.insert({info.pid, info.startedAt});
            members << info.pid;
        }
    return members;
}

void ProcessFamily::signal(int signal, pid_t group) {
    for (const pid_t pid : members())
        if (group <= 0 || ::getpgid(pid) != group)
            ::kill(pid, signal);
}

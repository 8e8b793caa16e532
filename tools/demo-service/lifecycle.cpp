/*
 * Two ways to learn that the process should end: a termination signal, or a change of parent
 * process. The signal handler only writes the signal number as one byte into a socket pair; the
 * notifier at the other end reads it on the event loop and calls stop_ there. The pair is global
 * to the file, so only one TerminationSignals can be in use at a time.
 */
#include "lifecycle.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int signal) {
    const char byte = char(signal);
    if (::write(signalPipe[0], &byte, 1) < 0) {
        // Nothing can be done inside a signal handler; the signal is lost.
    }
}

void handleSignal(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}
} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> stop) : stop_(std::move(stop)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(signalPipe[1], &byte, 1) == 1)
            stop_(int(byte));
    });
    // Installed last, so the pair and its notifier exist before a handler can write.
    handleSignal(SIGTERM, onSignal);
    handleSignal(SIGINT, onSignal);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_)
        return;
    // Default handling comes back first, so that no handler writes to a closed descriptor.
    handleSignal(SIGTERM, SIG_DFL);
    handleSignal(SIGINT, SIG_DFL);
    notifier_.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
}

ParentWatch::ParentWatch(Clock& clock, std::function<void()> gone) {
    const pid_t parent = ::getppid();
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    check_ = clock.startPeriodic(milliseconds(1000), [parent, gone = std::move(gone)] {
        if (::getppid() != parent)
            gone();
    });
}

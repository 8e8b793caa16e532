#include "platform/quit_signals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t lastSignal = 0;

void onSignal(int signal) {
    lastSignal = signal;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
    // The UI thread takes the request up at once unless something holds it; then, a second
    // on, the program ends here rather than hang on to the session.
    ::alarm(1);
}

void onUnanswered(int) {
    static const char said[] = "tessil: a quit signal was not taken up within a second; "
                               "ending at once\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, said, sizeof said - 1);
    ::_exit(128 + lastSignal);
}
} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        ::alarm(0); // taken up: the quit path runs on its own limits
        char byte;
        [[maybe_unused]] const auto read = ::read(signalPipe[1], &byte, 1);
        emit requested();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &action, nullptr);
    struct sigaction unanswered = {};
    unanswered.sa_handler = onUnanswered;
    sigemptyset(&unanswered.sa_mask);
    sigaction(SIGALRM, &unanswered, nullptr);
}

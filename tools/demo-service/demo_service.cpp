/*
 * Puts the demo service together, starts it and ends it. The constructor wires the parts to one
 * shared state, clock and log and registers their routes; start then opens the server, launches
 * the optional helpers and timers, and announces the address. Requests pass from the server
 * through faults_ to the router. Signals, /quit and the optional exit triggers all end in stop,
 * which leaves the event loop with an exit code.
 */
#include "demo_service.h"

#include "random_hex.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Gives the reply to /quit time to go out before the event loop ends.
constexpr milliseconds quitDelay(100);

// A child of the service's own that sleeps, as a helper would run beside a real service; it goes
// when its process group is ended.
void startHelper(ServiceLog& log) {
    // The argument list takes pointers to non-const char, so these are arrays rather than string
    // literals.
    char name[] = "sleep";
    char length[] = "300";
    char* arguments[] = {name, length, nullptr};
    pid_t helper = 0;
    // With no spawn attributes given, the helper inherits the service's process group, which is
    // why ending the group reaches it.
    if (::posix_spawnp(&helper, name, nullptr, nullptr, arguments, environ) != 0) {
        log.write(QStringLiteral("couldn't start the helper process"));
        return;
    }
    log.write(QStringLiteral("pid %1 started helper pid %2")
                  .arg(QCoreApplication::applicationPid())
                  .arg(helper));
}

// A helper that leaves: a child that starts a session of its own, starts the sleeper in it and
// exits, so the sleeper is in neither the service's group nor its tree of processes.
void startDetachedHelper(ServiceLog& log) {
    int pipe[2];
    // O_CLOEXEC closes the sleeper's copies of the pipe when it becomes sleep, so it doesn't hold
    // the pipe open for its 300 seconds.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        log.write(QStringLiteral("couldn't start the detached helper process"));
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) { // only calls that are safe after fork from here on
        ::setsid();
        const pid_t sleeper = ::fork();
        if (sleeper == 0) {
            char name[] = "sleep";
            char length[] = "300";
            char* arguments[] = {name, length, nullptr};
            ::execvp(name, arguments);
            ::_exit(127);
        }
        // The service isn't the sleeper's parent and learns its pid only through this pipe. If the
        // second fork failed, -1 is sent and the check on the other side catches it. A failed
        // write shows there as a short read.
        [[maybe_unused]] const ssize_t written = ::write(pipe[1], &sleeper, sizeof sleeper);
        ::_exit(0);
    }
    ::close(pipe[1]);
    pid_t sleeper = -1;
    // The parent's own write end is closed by now, so if the child dies without writing, read
    // meets end of file instead of blocking. The test on child skips the read when the first fork
    // failed.
    const bool read = child > 0 && ::read(pipe[0], &sleeper, sizeof sleeper) == sizeof sleeper;
    ::close(pipe[0]);
    // Collects the short-lived child so that it doesn't remain a zombie; it exits right after
    // writing, so the wait is brief.
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    if (!read || sleeper <= 0) {
        log.write(QStringLiteral("couldn't start the detached helper process"));
        return;
    }
    log.write(QStringLiteral("pid %1 started detached helper pid %2")
                  .arg(QCoreApplication::applicationPid())
                  .arg(sleeper));
}

// Puts the state beside the configuration: "/tmp/a/config.json" gives "/tmp/a/demo-state.json".
// Without a configuration path the result is empty.
QString stateFile(const QString& configPath) {
    return configPath.isEmpty()
               ? QString()
               : QFileInfo(configPath).absolutePath() + QStringLiteral("/demo-state.json");
}
} // namespace

// Members are built in the order the class declares them, not the order written here. The parts
// hold references to one another, and server_ and controlFile_ copy token_, so a change to the
// declarations must keep each member after those its construction uses.
DemoService::DemoService(const ServiceOptions& options, Clock& clock)
    : options_(options), clock_(clock), state_(stateFile(options.configPath), log_),
      catalog_(log_, options.scanTime), console_(state_, catalog_, clock, log_),
      schedule_(state_, clock, log_), connections_(state_, clock, log_),
      setup_(state_, console_, schedule_, connections_, log_, options.termsBump),
      audio_(state_, console_, setup_, log_, options.levelsTime), settings_(state_, log_),
      people_(state_, setup_, clock, log_),
      controlMode_(console_, setup_, clock, log_, options.applyTtlS),
      readiness_(state_, {console_, catalog_, setup_, audio_, schedule_}, clock, log_),
      status_(state_,
              {console_, controlMode_, setup_, schedule_, readiness_, audio_, settings_, people_},
              clock, log_),
      faults_(options), token_(randomHex(16)),
      server_(
          token_,
          [this](const HttpRequest& request) {
              // The router is passed as a callable, so faults_ can decide whether and when a
              // request is dispatched.
              return faults_.answer(request, [&] { return router_.dispatch(request); });
          },
          clock, log_),
      controlFile_(token_, log_), signals_([this](int signal) {
          // SIGINT stops the service even with ignoreTerm set; that option holds off only SIGTERM
          // and /quit.
          if (signal == SIGINT)
              stop(QStringLiteral("stopping on SIGINT"), 0);
          else if (options_.ignoreTerm)
              log_.write(QStringLiteral("ignoring SIGTERM (--ignore-term)"));
          else
              stop(QStringLiteral("stopping on SIGTERM"), 0);
      }) {
    // Sets up the demo church only where setup is still needed, so one already set up is kept.
    if (options.setUp && setup_.needsSetup())
        setup_.setUpDemoChurch();
    catalog_.addRoutes(router_);
    console_.addRoutes(router_);
    schedule_.addRoutes(router_);
    connections_.addRoutes(router_);
    setup_.addRoutes(router_);
    audio_.addRoutes(router_);
    settings_.addRoutes(router_);
    people_.addRoutes(router_);
    controlMode_.addRoutes(router_);
    readiness_.addRoutes(router_);
    status_.addRoutes(router_);
    router_.post("/quit", [this](const QJsonObject&) {
        if (options_.ignoreTerm)
            log_.write(QStringLiteral("ignoring POST /quit (--ignore-term)"));
        else
            quitTimer_ =
                clock_.start(quitDelay, [this] { stop(QStringLiteral("asked to quit"), 0); });
        return QJsonObject{{"ok", true}};
    });
}

// Opens the port before anything else, because the announcement needs the real address and a
// failure should leave no helper or control file behind. Returns false only for that failure. True
// doesn't mean the announcement is out, as it may still be waiting on its timer.
bool DemoService::start() {
    log_.write(QStringLiteral("tessil-demo-service %1 starting").arg(serviceVersion));
    if (!options_.ignored.isEmpty())
        log_.write(
            QStringLiteral("ignoring unknown option(s): %1").arg(options_.ignored.join(", ")));
    if (!server_.listen(options_.controlPort)) {
        log_.write(
            QStringLiteral("couldn't open the control interface: %1").arg(server_.errorString()));
        return false;
    }
    if (options_.spawnHelper)
        startHelper(log_);
    if (options_.spawnDetached)
        startDetachedHelper(log_);
    // The watch is created only on request; without it the service keeps running when its parent
    // goes away.
    if (options_.exitWithParent)
        parentWatch_.emplace(clock_, [this] {
            stop(QStringLiteral("the program that started this service went away"), 0);
        });
    // exitAfter is optional and runs from here, not from the announcement, so a short value can
    // end the service before it has announced itself.
    if (options_.exitAfter)
        exitTimer_ = clock_.start(*options_.exitAfter, [this] {
            stop(options_.exitLine.isEmpty()
                     ? QStringLiteral("tessil-demo-service: exiting as asked (--exit-after)")
                     : options_.exitLine,
                 options_.exitCode);
        });
    // Zero announces within this call; a positive delay leaves the server already answering but
    // not yet made known.
    if (options_.announceAfter > milliseconds(0))
        announceTimer_ = clock_.start(options_.announceAfter, [this] { announceNow(); });
    else
        announceNow();
    return true;
}

void DemoService::announceNow() {
    log_.write(QStringLiteral("control interface at %1").arg(server_.url()));
    // The file first, so that whoever reads the announcement also finds the file.
    if (!options_.badAnnounce)
        controlFile_.write(server_.url());
    if (options_.chatter)
        printChatter();
    // Comes before the announcement, so a reader of stdout meets the plain token line first.
    if (options_.printToken)
        printToken(token_);
    announce(server_.url(), token_, options_.badAnnounce);
}

// exit only asks the event loop to return, so the service can still be destroyed in the normal
// way, and with it ControlFile, which removes its file.
void DemoService::stop(const QString& why, int exitCode) {
    log_.write(why);
    QCoreApplication::exit(exitCode);
}

/*
 * Parses the options, then runs the service on Qt's event loop. The exit code tells how it ended:
 * 2 for bad options, the requested code for an early exit, 1 when the service can't start, and
 * otherwise the event loop's own.
 */
#include "demo_service.h"

#include <QCoreApplication>
#include <stdexcept>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("tessil-demo-service");
    QCoreApplication::setApplicationVersion(serviceVersion);

    ServiceOptions options;
    try {
        options = parseOptions(QCoreApplication::arguments());
    } catch (const std::invalid_argument& error) {
        writeStderrLine(QStringLiteral("tessil-demo-service: %1").arg(error.what()));
        return 2;
    }
    if (options.longLine)
        writeLongStderrLine(*options.longLine);
    if (options.exitBeforeAnnounce) {
        writeStderrLine(options.exitLine.isEmpty()
                            ? QStringLiteral("tessil-demo-service: stopping before announcing "
                                             "(--exit-before-announce)")
                            : options.exitLine);
        return *options.exitBeforeAnnounce;
    }

    // The service keeps a reference to options, so options is declared before it and outlives it.
    DemoService service(options, SystemClock::instance());
    if (!service.start())
        return 1;
    return app.exec();
}

/*
 * Reads the service's address and token from the environment and the poll interval from the
 * command line, then opens a window with one label. StatusPoll does the asking and its described
 * signal sets the label's text, so the event loop drives everything after start.
 */
#include "status_poll.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QProcessEnvironment>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

// A bare window of Tessil's size that shows the service's status in one line, found as Tessil
// finds a running service.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption interval("interval-ms", "Time between polls (default 2000).", "MS",
                                      "2000");
    parser.addOption(interval);
    parser.process(application);
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString url = environment.value(QStringLiteral("VQTESSIL_CONTROL_URL"));
    const QString token = environment.value(QStringLiteral("VQTESSIL_CONTROL_TOKEN"));
    bool numeric = false;
    const int intervalMs = parser.value(interval).toInt(&numeric);
    // toInt clears numeric for text such as "2s"; 0 and negative numbers parse, so they need the
    // range check.
    if (url.isEmpty() || token.isEmpty() || !numeric || intervalMs <= 0) {
        std::fputs("tessil-floor: needs VQTESSIL_CONTROL_URL, VQTESSIL_CONTROL_TOKEN and a "
                   "positive --interval-ms\n",
                   stderr);
        return 2;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tessil floor"));
    window.resize(860, 720);
    auto* line = new QLabel(QStringLiteral("Connecting…"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(line);
    // Declared after the window, so it is destroyed first and can't signal a label that is already
    // gone.
    StatusPoll poll(url, token, std::chrono::milliseconds(intervalMs));
    QObject::connect(&poll, &StatusPoll::described, line, &QLabel::setText);
    window.show();
    poll.start();
    return application.exec();
}

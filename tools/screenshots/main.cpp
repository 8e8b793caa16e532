// tessil-screenshots OUTPUT_DIR: the main screen, splash and fatal screen in both themes,
// rendered offscreen from fixed documents.
#include "app_state.h"
#include "main_screens.h"
#include "screens/main_screen.h"
#include "suite_theme.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QScrollArea>
#include <QTimer>

namespace {
// A service that answers every call from fixed documents.
class FixedService : public WorkerClient {
public:
    QHash<QString, QJsonObject> documents; // "GET /status" → document
    QCoro::Task<QJsonObject> call(QByteArray method, QString path, std::optional<JsonBody>,
                                  std::optional<milliseconds>, Shape) override {
        co_return documents.value(QString::fromLatin1(method) + ' ' + path);
    }
};

class FixedLink : public WorkerLink {
public:
    explicit FixedLink(std::shared_ptr<WorkerClient> client) : client_(std::move(client)) {}
    QCoro::Task<std::shared_ptr<WorkerClient>> connect() override {
        co_return std::shared_ptr<WorkerClient>(client_);
    }
    QCoro::Task<> dispose(std::shared_ptr<WorkerClient>) override { co_return; }
    QStringList stderrTail() const override { return {}; }

private:
    std::shared_ptr<WorkerClient> client_;
};

class NoPreferences : public Preferences {
public:
    QVariant value(const QString&) const override { return {}; }
    void setValue(const QString&, const QVariant&) override {}
    void remove(const QString&) override {}
};

QJsonObject schedule() {
    const QJsonArray blocks{
        QJsonObject{{"day", "sun"}, {"start", "09:00"}, {"end", "10:30"}, {"label", "Service"}},
        QJsonObject{{"day", "sun"}, {"start", "11:00"}, {"end", "12:30"}, {"label", "Service"}},
        QJsonObject{{"day", "thu"}, {"start", "19:00"}, {"end", "20:30"}, {"label", "Rehearsal"}}};
    return {{"blocks", blocks},
            {"pre_roll_min", 60},
            {"post_roll_min", 30},
            {"tz", "America/New_York"},
            {"next_block", QJsonObject{{"day", "sun"}, {"start", "09:00"}, {"label", "Service"}}}};
}

QJsonObject status(bool armed) {
    const QJsonObject readiness{
        {"state", "not_armed"},
        {"headline", "Not ready for Sunday's service"},
        {"reasons",
         QJsonArray{
             QJsonObject{
                 {"code", "audio_input"},
                 {"text", "Tessil isn't listening to the board yet."},
                 {"fix", QJsonObject{{"action", "audio_input"}, {"label", "Choose input"}}}},
             QJsonObject{
                 {"code", "hardware_wake"},
                 {"text", "This computer won't wake up by itself before the service."},
                 {"fix", QJsonObject{{"action", "hardware_wake"}, {"label", "Set wake time"}}}}}},
        {"notices",
         QJsonArray{QJsonObject{
             {"code", "firmware"},
             {"text", "Console firmware 5.10 is available. Update after the service, not before."},
             {"fix", QJsonObject{{"action", "open_settings"},
                                 {"label", "Release notes"},
                                 {"url", "https://example.org/firmware"}}}}}},
        {"listening", "Listening to QL5 Dante, channels 1–2"}};
    return {{"state", "ready"},
            {"version", "1.4.0"},
            {"console",
             QJsonObject{{"console", "ip:192.0.2.40"}, {"model", "QL5"}, {"ip", "192.0.2.40"}}},
            {"config", QJsonObject{{"apply_ttl_s", 900},
                                   {"max_step_db", 3},
                                   {"cloud", true},
                                   {"alert_email", "av@grace.example"}}},
            {"cloud", QJsonObject{{"alive", true}, {"online_since", 1.7e9}}},
            {"arming", QJsonObject{{"mode", armed ? "APPLY" : "ADVISORY"},
                                   {"can_apply", true},
                                   {"apply_remaining_s", 754}}},
            {"schedule", schedule()},
            {"readiness", armed ? QJsonObject{{"state", "armed"}} : readiness}};
}

void save(QWidget& widget, const QString& path) {
    widget.resize(860, widget.sizeHint().height() > 720 ? 1500 : 720);
    widget.show();
    QCoreApplication::processEvents();
    widget.grab().save(path);
}

void renderMain(QApplication& app, const QString& dir, bool dark, bool armed) {
    applySuiteTheme(app, dark);
    auto service = std::make_shared<FixedService>();
    service->documents["GET /status"] = status(armed);
    service->documents["GET /schedule"] = schedule();
    AppStateSetup setup;
    setup.preferences = std::make_shared<NoPreferences>();
    setup.log = [](const QString&) {};
    setup.makeWorker = [service](WorkerProcess::ExitCallback, const QProcessEnvironment&) {
        return std::unique_ptr<WorkerLink>(std::make_unique<FixedLink>(service));
    };
    AppState state(setup);
    state.init();
    QCoreApplication::processEvents();
    if (!armed)
        state.say("Couldn't save the schedule. See details.", QString("worker error 500"));
    MainScreen screen(state);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    auto* scroll = screen.findChild<QScrollArea*>("main-scroll");
    screen.resize(860, 720);
    screen.show();
    QCoreApplication::processEvents();
    const int full = scroll->widget()->sizeHint().height() + 80;
    screen.resize(860, std::max(720, full));
    QCoreApplication::processEvents();
    screen.grab().save(QStringLiteral("%1/main-%2-%3.png")
                           .arg(dir, dark ? "dark" : "light", armed ? "control" : "safe"));
    state.dispose();
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dir = app.arguments().value(1, QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    for (bool dark : {false, true}) {
        renderMain(app, dir, dark, false);
        renderMain(app, dir, dark, true);
        Splash splash(true);
        save(splash, QStringLiteral("%1/splash-%2.png").arg(dir, dark ? "dark" : "light"));
        FatalScreen fatal(SystemClock::instance(), [] {});
        fatal.present({QString("Couldn't reach Tessil — it may have stopped. %1 Try again.")
                           .arg(capitalized(tapWord())),
                       AppState::triedText(4, std::chrono::seconds(30)),
                       QString("Connection refused"), QString("1.4.0")});
        save(fatal, QStringLiteral("%1/fatal-%2.png").arg(dir, dark ? "dark" : "light"));
    }
    return 0;
}

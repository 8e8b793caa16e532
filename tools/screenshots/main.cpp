// tessil-screenshots OUTPUT_DIR: the main screen in Safe Mode and in Control Mode, with a
// message, re-checking its readiness and with a schedule time that does not read; the dialogs
// it opens; each kind of control at rest and focused; the splash; the fatal screen with its
// details open and trying again. Both themes, rendered offscreen from fixed documents.
#include "app_state/app_state.h"
#include "main_screens.h"
#include "screens/main_screen.h"
#include "theme/suite_theme.h"
#include "views/readiness_banner.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A service that answers every call from fixed documents.
class FixedService : public WorkerClient {
public:
    // Keyed by method, one space and path, exactly as call() joins them. A key that differs by a
    // character is not found.
    QHash<QString, QJsonObject> documents; // "GET /status" → document
    QCoro::Task<QJsonObject> call(QByteArray method, QString path, std::optional<JsonBody>,
                                  std::optional<milliseconds>, Shape) override {
        // A path with no entry answers with an empty object, since QHash::value falls back to a
        // default one. Calls that a scene has not prepared therefore still complete and raise no
        // error.
        co_return documents.value(QString::fromLatin1(method) + ' ' + path);
    }
};

// Hands the same shared client to each connect(), so a document changed later in FixedService is
// seen at the next call. Nothing is started here, so dispose() has nothing to stop and
// stderrTail() stays empty.
class FixedLink : public WorkerLink {
public:
    explicit FixedLink(std::shared_ptr<WorkerClient> client) : client_(std::move(client)) {}
    QCoro::Task<std::shared_ptr<WorkerClient>> connect() override {
        co_return std::shared_ptr<WorkerClient>(client_);
    }
    QCoro::Task<> dispose(std::shared_ptr<WorkerClient>) override { co_return; }
    QStringList stderrTail() const override { return {}; }
    bool startedService() const override { return false; }

private:
    std::shared_ptr<WorkerClient> client_;
};

// Reads give an invalid QVariant and writes are dropped, so the pictures neither depend on
// settings kept on this computer nor change them.
class NoPreferences : public Preferences {
public:
    QVariant value(const QString&) const override { return {}; }
    void setValue(const QString&, const QVariant&) override {}
    void remove(const QString&) override {}
};

// Serves both as the answer to GET /schedule and as the "schedule" part of status(), which keeps
// the two answers in agreement.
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

// `armed` changes two things: the arming mode and the readiness. The console, the schedule and the
// remaining time of 754 s, out of a lifetime of 900 s, are the same either way.
QJsonObject status(bool armed) {
    // Used when not armed. Each reason carries its own fix, and the board's also brings choices.
    // renderSafeMode presses "fix-board", which follows the reason's code "board" and not its
    // action "choose_board", so renaming a code here also means changing the button looked up
    // there.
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
                 {"fix", QJsonObject{{"action", "hardware_wake"}, {"label", "Set wake time"}}}},
             QJsonObject{
                 {"code", "board"},
                 {"text", "Tessil sees two boards on the network."},
                 {"fix", QJsonObject{{"action", "choose_board"},
                                     {"label", "Choose a board"},
                                     {"choices",
                                      QJsonArray{QJsonObject{{"console", "ip:192.0.2.40"},
                                                             {"label", "QL5 in the hall"}},
                                                 QJsonObject{{"console", "ip:192.0.2.41"},
                                                             {"label", "TF1 in the chapel"}}}}}}}}},
        {"notices",
         QJsonArray{QJsonObject{
             {"code", "firmware"},
             {"text", "Console firmware 5.10 is available. Update after the service, not before."},
             {"fix", QJsonObject{{"action", "open_settings"},
                                 {"label", "Release notes"},
                                 {"url", "https://example.org/firmware"}}}}}},
        {"listening", "Listening to QL5 Dante, channels 1–2"}};
    // When armed, the readiness holds its state alone, so the headline, reasons and notices above
    // are left out of the document.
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
    // There are just two heights: a hint of 720 or less gives 720, and a taller one, say 900,
    // gives 1500.
    widget.resize(860, widget.sizeHint().height() > 720 ? 1500 : 720);
    widget.show();
    // Lets the show and resize events be handled, so that the grab sees the final layout.
    QCoreApplication::processEvents();
    widget.grab().save(path);
}

QString themeName(bool dark) {
    return dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// Handling one event can queue others, such as a layout request followed by a repaint, hence
// several rounds. The count is fixed, so this ends even if events keep coming, but it does not
// wait for a timer that is not yet due.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The shown dialog with this identifier, or none.
QDialog* openDialog(const QString& id) {
    // Top-level widgets include hidden ones, so a dialog that was closed but not yet deleted has
    // to be ruled out by its visibility.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window);
            dialog && dialog->isVisible() && dialog->objectName() == id)
            return dialog;
    return nullptr;
}

// Replaces a field's text key by key, as the operator does.
void retype(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::MouseFocusReason);
    // With the old text selected, the first key replaces it and the later ones append. An empty
    // `text` sends no key and so leaves the old text in place.
    field->selectAll();
    for (const QChar c : text) {
        // The key code is 0 because a line edit inserts the text the event carries. sendEvent
        // delivers at once, so the event can live on the stack.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &release);
    }
    settle();
}

// The main screen on a service answering from fixed documents, in one theme.
class Scene {
public:
    // The order matters: the theme comes before any widget, the documents before init() can ask
    // for them, and the screen after the state has had a chance to take in the first answers.
    Scene(QApplication& app, const QString& dir, bool dark, bool armed)
        : dir_(dir), theme_(themeName(dark)), service_(std::make_shared<FixedService>()) {
        applySuiteTheme(app, dark);
        service_->documents["GET /status"] = status(armed);
        service_->documents["GET /schedule"] = schedule();
        AppStateSetup setup;
        setup.preferences = std::make_shared<NoPreferences>();
        setup.log = [](const QString&) {};
        // Takes the place of starting a worker: the exit callback and the environment are ignored.
        // The lambda holds its own share of the service, so the client stays alive for as long as
        // the state keeps this factory.
        setup.makeWorker = [service = service_](WorkerProcess::ExitCallback,
                                                const QProcessEnvironment&) {
            return std::unique_ptr<WorkerLink>(std::make_unique<FixedLink>(service));
        };
        state_ = std::make_unique<AppState>(setup);
        state_->init();
        settle();
        screen_ = std::make_unique<MainScreen>(*state_);
        screen_->resize(860, 720);
        screen_->show();
        settle();
    }
    ~Scene() {
        // The screen was built on a reference to the state, so it goes before the state is
        // disposed. Left to the members' own destruction, it would still exist while dispose()
        // runs.
        screen_.reset();
        state_->dispose();
    }

    AppState& state() { return *state_; }
    // Gives null when no child of type T has this object name. The callers here use the result
    // directly, so the names they pass must exist on the page at that moment.
    template <class T = QWidget> T* find(const QString& id) { return screen_->findChild<T*>(id); }

    // The next status the service answers, shown as a poll shows it.
    void answer(const QJsonObject& document) {
        service_->documents["GET /status"] = document;
        state_->refresh();
        settle();
    }

    // The whole page, as tall as it needs.
    void shoot(const QString& name) {
        auto* scroll = find<QScrollArea>("main-scroll");
        // The content's preferred height plus 80 for what surrounds the scroll area, and at least
        // 720. Content of 1000 gives a window of 1080, while content of 600 would give 680 and so
        // gets 720.
        screen_->resize(860, std::max(720, scroll->widget()->sizeHint().height() + 80));
        settle();
        screen_->grab().save(path(QStringLiteral("main-%1").arg(name)));
    }

    // One part of the page with a margin of the window around it.
    void shootPart(const QString& id, const QString& name) {
        QWidget* part = find(id);
        // grab() takes a rectangle in the screen's own coordinates, so the part's corner is mapped
        // there first. A part of 400 by 50 at (20, 100) is saved as 424 by 74 from (8, 88). The
        // window keeps the size the last shoot() gave it.
        const QRect place(part->mapTo(screen_.get(), QPoint(0, 0)), part->size());
        screen_->grab(place.adjusted(-12, -12, 12, 12)).save(path(name));
    }

    // Presses a button on the page and saves the dialog it opens.
    void shootDialog(const QString& button, const QString& id, const QString& name) {
        // The click has to return while the dialog is still open, so this works for dialogs that
        // are shown without blocking, not for one that runs its own event loop.
        find<QPushButton>(button)->click();
        settle();
        // If no visible dialog has this identifier, no picture is written and the run goes on.
        if (QDialog* dialog = openDialog(id)) {
            dialog->adjustSize();
            settle();
            dialog->grab().save(path(name));
            // Rejecting leaves the offered action undone, so the next picture starts from the same
            // state, and openDialog() no longer finds this dialog.
            dialog->reject();
        }
        settle();
    }

private:
    QString path(const QString& name) const {
        // All three values go in with one arg() call, so a "%2" inside the folder's name is not
        // taken for a placeholder. Example: out/main-safe-dark.png.
        return QStringLiteral("%1/%2-%3.png").arg(dir_, name, theme_);
    }

    QString dir_;
    QString theme_;
    std::shared_ptr<FixedService> service_;
    std::unique_ptr<AppState> state_;
    // Declared after the state it refers to, because members are destroyed in reverse order.
    std::unique_ptr<MainScreen> screen_;
};

void renderSafeMode(QApplication& app, const QString& dir, bool dark) {
    // The plain page and the dialogs come first, because the message put up by say() would
    // otherwise appear in their pictures.
    Scene scene(app, dir, dark, false);
    scene.shoot("safe");
    scene.shootDialog("arm", "arm-dialog", "confirm");
    scene.shootDialog("fix-board", "choose-board", "choose-board");
    scene.state().say("Couldn't save the schedule.", QString("worker error 500"));
    settle();
    scene.shoot("message");
    scene.find<QPushButton>("banner-more")->click();
    settle();
    scene.shootPart("banner-strip", "message-details");
}

// After a fix: the banner re-checks in the room it had. Then an end time that is no time: the
// field keeps it and says why, and Save says why not.
void renderChecking(QApplication& app, const QString& dir, bool dark) {
    // Starts from the full list of reasons on purpose: the banner must have had its larger size
    // before the "checking" answer arrives, or there would be no earlier room to keep.
    Scene scene(app, dir, dark, false);
    QJsonObject checking = status(false);
    // Replaces the whole readiness object, so the earlier reasons and notices go with it.
    checking["readiness"] = QJsonObject{{"state", "checking"}};
    scene.answer(checking);
    scene.shoot("checking");
    // Typed key by key, not set with setText(), so that the field goes through the same editing
    // signals as under an operator's hands. Hour 25 lies beyond the day, so it cannot be read as a
    // time.
    retype(scene.find<QLineEdit>("sched-row-0-end"), QStringLiteral("25:00"));
    scene.shootPart("schedule-card", "schedule-invalid");
}

void renderControlMode(QApplication& app, const QString& dir, bool dark) {
    Scene scene(app, dir, dark, true);
    scene.shoot("control");
}

// "See details" open, then "Try again" trying.
void renderFatal(const QString& dir, bool dark) {
    // Applies no theme of its own, so it depends on an earlier step of the same pass in main()
    // having set it. The callback is empty, and the trying state is switched on by hand below.
    FatalScreen fatal(SystemClock::instance(), [] {});
    fatal.present({QString("Couldn't reach Tessil — it may have stopped. %1 Try again.")
                       .arg(capitalized(tapWord())),
                   AppState::triedText(4, std::chrono::seconds(30)), QString("Connection refused"),
                   QString("1.4.0")});
    fatal.resize(860, 720);
    fatal.show();
    settle();
    // Opened before the first picture and not closed again here, so the second picture follows
    // from the opened state.
    fatal.findChild<QPushButton*>("fatal-details")->click();
    settle();
    fatal.grab().save(QStringLiteral("%1/fatal-%2.png").arg(dir, themeName(dark)));
    fatal.setTrying(true);
    settle();
    fatal.grab().save(QStringLiteral("%1/fatal-trying-%2.png").arg(dir, themeName(dark)));
}

// Each kind of control on a card, and a fix on the error panel: at rest, then focused.
void renderFocus(QApplication& app, const QString& dir, bool dark) {
    applySuiteTheme(app, dark);
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* card = new QFrame(&page);
    card->setProperty("card", true);
    auto* cardRows = new QVBoxLayout(card);
    column->addWidget(card);
    QList<QWidget*> samples;
    // The order of these calls is also the order of the rows in the finished sheet. Left alignment
    // keeps each control at its own width instead of stretching it across the card.
    const auto add = [&](QWidget* control) {
        cardRows->addWidget(control, 0, Qt::AlignLeft);
        samples << control;
    };
    const auto button = [&](const QString& text, const char* property, const QVariant& value) {
        auto* made = new QPushButton(text, card);
        // A null `property` means a plain button. The button is returned so that callers can set
        // more on it, as the "inset" and the checked chip below do.
        if (property)
            made->setProperty(property, value);
        add(made);
        return made;
    };
    button("Switch to Control Mode…", nullptr, {});
    button("Save", "kind", "tonal");
    button("Copy details", "kind", "outlined");
    button("Add a time", "kind", "text");
    button("Start 60 min early · keep going 30 min after", "kind", "text")
        ->setProperty("inset", "none");
    button("Change", "kind", "link");
    button("Mon", "chip", true)->setCheckable(true);
    QPushButton* chosen = button("Sun", "chip", true);
    chosen->setCheckable(true);
    chosen->setChecked(true);
    auto* tool = new QToolButton(card);
    tool->setText(QStringLiteral("✕"));
    tool->setAutoRaise(true);
    add(tool);
    add(new QLineEdit(QStringLiteral("9:00 AM"), card));
    auto* panel = new QFrame(&page);
    panel->setProperty("panel", "error");
    (new QVBoxLayout(panel))->addWidget(new ReadinessReasonRow(panel));
    column->addWidget(panel);
    auto* row = panel->findChild<ReadinessReasonRow*>();
    row->setReason(ReadinessReason(
        QJsonObject{{"code", "audio_input"},
                    {"text", "Tessil isn't listening to the board yet."},
                    {"fix", QJsonObject{{"action", "audio_input"}, {"label", "Choose input"}}}}));
    // Looked up after setReason(), since the button's name is tied to the reason it was given.
    samples << row->findChild<QPushButton*>("fix-audio_input");
    // Shown only once the dynamic properties are set: Qt matches property selectors in a style
    // sheet when it polishes a widget, and a later change would not restyle it by itself.
    page.show();
    // A widget gets keyboard focus only in the active window. Without this the focused pictures
    // could look like the resting ones.
    page.activateWindow();
    QCoreApplication::processEvents();

    // Includes 6 pixels of the page on each side, so that anything drawn just outside the
    // control's edge is caught. A control of 100 by 30 gives a picture of 112 by 42.
    const auto shot = [&page](QWidget* control) {
        const QRect place(control->mapTo(&page, QPoint(0, 0)), control->size());
        return page.grab(place.adjusted(-6, -6, 6, 6));
    };
    QList<std::pair<QPixmap, QPixmap>> shots;
    QSize size;
    for (QWidget* sample : samples) {
        // The previous round left its sample focused, and showing the page may have focused one
        // too, so focus is taken away before the resting picture.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        QCoreApplication::processEvents();
        const QPixmap resting = shot(sample);
        // The Tab reason imitates arriving by keyboard, which a widget can treat differently from
        // a click: a line edit, for one, selects its text.
        sample->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        shots.append({resting, shot(sample)});
        // Collects the widest picture and the sum of the heights: pictures of 112 by 42 and 200 by
        // 50 give 200 by 92.
        size = {std::max(size.width(), resting.width()), size.height() + resting.height()};
    }
    // Two columns with 8 pixels at the left, between and at the right, and 8 above and below. A
    // size of 200 by 92 gives a sheet of 424 by 108, with the focused column starting at 216.
    QImage sheet(2 * size.width() + 24, size.height() + 16, QImage::Format_RGB32);
    sheet.fill(suiteColors(dark).window);
    QPainter painter(&sheet);
    int y = 8;
    for (const auto& [resting, focused] : shots) {
        painter.drawPixmap(8, y, resting);
        painter.drawPixmap(16 + size.width(), y, focused);
        y += resting.height();
    }
    // Painting has to be finished before the image is saved.
    painter.end();
    sheet.save(QStringLiteral("%1/focus-%2.png").arg(dir, themeName(dark)));
}
} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is built, because that is when Qt picks its platform plugin.
    // It lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dir = app.arguments().value(1, QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    // Each pass begins with a Scene, which applies the theme to the whole application. The splash
    // and the fatal screen rely on that, so they must not move ahead of it.
    for (bool dark : {false, true}) {
        renderSafeMode(app, dir, dark);
        renderChecking(app, dir, dark);
        renderControlMode(app, dir, dark);
        renderFocus(app, dir, dark);
        Splash splash(true);
        save(splash, QStringLiteral("%1/splash-%2.png").arg(dir, themeName(dark)));
        renderFatal(dir, dark);
    }
    return 0;
}

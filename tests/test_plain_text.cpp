/*
 * Fills the service and the cloud account with texts that contain markup, opens the main screen,
 * its dialogs, the full-window screens and the tray, and searches for places that would interpret
 * the text instead of showing it. The documents are written plainly and get the markup added in
 * one pass, except for values the app has to understand. The search collects its finds as
 * sentences, so a failing test lists the offending widgets together. Time comes from the rig's
 * clock, which the tests move forward by hand, and pending work has to be settled before the
 * widgets are inspected.
 */
#include "main_app.h"
#include "screens/main_screen.h"
#include "support/app_rig.h"
#include "support/fake_cloud.h"
#include "support/find.h"
#include "support/wait.h"
#include "tray.h"
#include "views/plain_tool_tips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QStackedLayout>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace {
// Markup that Qt reads when it may: an "&" a caption would take for a shortcut, bold, and an
// image that would be loaded from a file.
const QString markup = QStringLiteral(" R&D <b>x</b><img src=\"file:///nonexistent/tessil.png\">");

// Members the app reads as words of its own or as times, not as text to show.
bool structural(const QString& key) {
    // With the markup added, a state such as "ready" would no longer match and the app would show
    // a different screen from the one meant to be checked.
    static const QStringList keys{"state",
                                  "mode",
                                  "day",
                                  "start",
                                  "id",
                                  "end",
                                  "role",
                                  "action",
                                  "status",
                                  "created_at",
                                  "first_connected_at",
                                  "last_used_at",
                                  "last_seen_at",
                                  "last_initialize_at",
                                  "online_since",
                                  "revoked_at",
                                  "family"};
    return keys.contains(key);
}

// Every text member of a document with the markup after its text.
QJsonValue marked(const QJsonValue& value, const QString& key = {}) {
    // Strings are extended at the end, so their beginning stays readable. Entries of an array are
    // passed on without a key and are therefore marked even under a structural name, while objects
    // inside an array are judged by their own keys.
    if (value.isString())
        return structural(key) ? value : QJsonValue(value.toString() + markup);
    if (value.isArray()) {
        QJsonArray each;
        for (const QJsonValue& item : value.toArray())
            each << marked(item);
        return each;
    }
    if (value.isObject()) {
        QJsonObject each;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            each[it.key()] = marked(it.value(), it.key());
        return each;
    }
    // Numbers, flags and null pass through unchanged.
    return value;
}
QJsonObject marked(const QJsonObject& document) {
    // The explicit QJsonValue selects the other overload. Passing the object itself would call
    // this function again without end.
    return marked(QJsonValue(document)).toObject();
}

// Addresses in the documents below are written "https:\/\/": moc reads a "//" in a raw string
// of several lines as a comment and loses the test class.
QJsonObject json(const char* text) {
    // Errors are not reported: a broken text gives an empty object, and the screens would then be
    // checked without its content.
    return QJsonDocument::fromJson(text).object();
}

// A status with as many visible texts as possible: a changed console, reasons with different kinds
// of fixes, a notice and a rating offer. The escaped slashes read back as plain ones.
const char* const statusText = R"({
    "state": "ready", "version": "1.4.0", "update_channel": "stable", "terms_current": true,
    "console": {"console": "ip:10.0.0.5", "model": "QL5", "ip": "10.0.0.5", "family": "yamaha",
                "room": "Sanctuary"},
    "config": {"apply_ttl_s": 90, "max_step_db": 3,
               "cloud": {"alive": true, "online_since": "2026-12-30T10:00:00Z",
                         "alert_email": "ops@grace.example", "operator": "Pat",
                         "campus_slug": "grace", "campus_is_production": false,
                         "terms_url": "https:\/\/grace.example/terms", "room_name": "Sanctuary",
                         "covered": false}},
    "arming": {"mode": "ADVISORY", "can_apply": true},
    "capture": {"active": true},
    "console_changed": {"seen": "X32", "known": "QL5"},
    "schedule": {"tz": "Europe/Oslo",
                 "next_block": {"day": "sun", "start": "09:00", "label": "Service"}},
    "readiness": {"state": "not_armed", "headline": "Not ready for Sunday",
                  "next_block": {"when": "Sunday 9:00", "label": "Service"},
                  "reasons": [{"code": "mic_denied", "text": "The microphone is blocked",
                               "fix": {"action": "steps", "label": "How to fix",
                                       "steps": ["Open the settings", "Allow the microphone"]}},
                              {"code": "console_offline", "text": "The console is away",
                               "fix": {"action": "open_url", "label": "Open",
                                       "url": "https:\/\/grace.example/help"}}],
                  "notices": [{"code": "late", "text": "Started late",
                               "fix": {"action": "audio_input", "label": "Choose input"}}]},
    "rating_offer": {"label": "Last Sunday"}
})";

// A service and a cloud account whose every text holds markup, signed in.
struct MarkedRig {
    Rig rig;
    std::shared_ptr<FakeAuthPort> port = std::make_shared<FakeAuthPort>();
    // Must stay below the rig, since members are initialised in the order they are declared and
    // this one takes the rig's clock.
    std::shared_ptr<FakeSeatClient> cloud = std::make_shared<FakeSeatClient>(rig.clock);

    // The status can be replaced for screens that need another one. The default document leads to
    // the main screen.
    explicit MarkedRig(QJsonObject status = json(statusText)) {
        rig.auth = port;
        rig.seats = cloud;
        FakeWorkerClient& service = rig.service();
        service.statusDoc = marked(status);
        // Answers are keyed by method and path. They are kept unmarked here because the schedule's
        // blocks are needed again in their plain form further down.
        const QHash<QString, const char*> replies{
            {"GET /connections", R"({"connections": [
                {"id": "a", "name": "Claude", "client_name": "Claude Code", "apply": true,
                 "created_at": "2026-12-01T10:00:00Z", "last_used_at": "2026-12-30T10:00:00Z"},
                {"id": "b", "name": "Helper", "created_at": "2026-12-29T10:00:00Z"}]})"},
            {"GET /connector",
             R"({"connector_url": "https:\/\/mcp.example.org/c/1", "connector_alive": true,
                 "cloud_mcp_url": "https:\/\/mcp.example.org/m", "local_mcp_url": "http:\/\/127.0.0.1:1/m"})"},
            {"GET /schedule",
             R"({"tz": "Europe/Oslo", "blocks": [{"day": "sun", "start": "09:00", "end": "10:30",
                                 "label": "Service"}], "pre_roll_min": 5, "post_roll_min": 5,
                                 "next_block": {"day": "sun", "start": "09:00",
                                                "label": "Service"}})"},
            {"GET /pairing", R"({"code": "111111", "url": "http:\/\/10.0.0.2:8080/pair",
                                "status": "waiting"})"},
            {"GET /users", R"({"manage_url": "https:\/\/grace.example/people", "users": [
                {"user_id": "u1", "name": "Pat", "email": "pat@grace.example", "role": "owner",
                 "ai_connected": true, "last_used_at": "2026-12-30T10:00:00Z", "controller": true},
                {"user_id": "u2", "name": "Sam", "email": "sam@grace.example", "role": "member",
                 "can_control": true}]})"},
            {"GET /computers", R"({"computers": [
                {"device_id": "d1", "computer_name": "Desk", "room_name": "Sanctuary",
                 "this_computer": true, "last_seen_at": "2026-12-30T10:00:00Z"},
                {"device_id": "d2", "computer_name": "Office", "room_name": "Hall",
                 "recorder": "Other"}]})"},
            {"GET /audio/devices", R"({"devices": ["DM3 USB", "Built-in"], "device": "DM3 USB",
                                      "channels": 2, "channel_map": {"1": "Pastor"}})"},
            {"GET /settings", R"({"calvio": {"ref_mic_channel": 1, "path": "/srv/calvio"}})"},
            {"POST /connect/code", R"({"connect_url": "https:\/\/grace.example/connect/1"})"}};
        for (auto it = replies.begin(); it != replies.end(); ++it)
            service.replies[it.key()] = marked(json(it.value()));
        // A block's label is its kind ("Service"), chosen from a list.
        service.replies["GET /schedule"]["blocks"] = json(replies["GET /schedule"])["blocks"];
        // Refusals and errors from the service and the cloud are shown too.
        for (const char* call : {"POST /schedule", "POST /pairing/refresh", "POST /arm",
                                 "POST /connections/revoke", "POST /settings"})
            service.refusals[call] = "Refused" + markup;
        // The cloud's answers are keyed by the name of the call alone, without a method as the
        // service's are.
        cloud->answers["list_memberships"] = marked(json(R"({"memberships": [
            {"campus_id": "c1", "campus_slug": "grace", "campus_name": "Grace", "seat_active": true,
             "role": "owner"}]})"));
        cloud->answers["list"] = marked(json(R"({"connections": [
            {"id": "p1", "name": "Mine", "settings_ui_url": "https:\/\/grace.example/p1"}]})"));
        cloud->answers["join_status"] =
            marked(json(R"({"status": "pending", "church": "Grace", "message": "Waiting"})"));
    }
    void settle() {
        // Handling events can start work that waits for the clock, and that work can post new
        // events. Alternating several times lets such short chains run to their end before a test
        // looks at the result.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            rig.clock.settle();
        }
    }
};

// What a tooltip shows once Qt has read it.
QString toolTipRead(QWidget* widget) {
    // Removes a tooltip left from an earlier widget, so that its text cannot be taken for this
    // one's.
    QToolTip::hideText();
    QHelpEvent ask(QEvent::ToolTip, QPoint(1, 1), widget->mapToGlobal(QPoint(1, 1)));
    // The event is delivered at once and passes through the filters installed on the application,
    // so the text read on the next line is what a filter or the widget made of it.
    QApplication::sendEvent(widget, &ask);
    const QString shown = QToolTip::text();
    if (!Qt::mightBeRichText(shown))
        return shown;
    // Goes the way a rich-text tooltip goes and returns the visible words. An unprotected
    // "<b>x</b>" comes back as "x" and so differs from the text that was set.
    QTextDocument read;
    read.setHtml(shown);
    return read.toPlainText();
}

// Every place under the roots where text is read as markup or a caption eats its "&".
QStringList markupRead(const QList<QWidget*>& roots) {
    QStringList found;
    for (QWidget* root : roots) {
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        // findChildren leaves out the root itself, so it is added by hand.
        widgets.prepend(root);
        for (QWidget* widget : widgets) {
            const QString where = QStringLiteral("%1 %2").arg(widget->metaObject()->className(),
                                                              widget->objectName());
            // A label may use rich text as long as foreign text in it is escaped. Finding the raw
            // markup in such a label means that it was not. A label left on automatic is reported
            // whatever it currently says.
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                // Left to guess, a label reads whatever looks like markup.
                if (label->textFormat() == Qt::AutoText)
                    found << where + QStringLiteral(" guesses: ") + label->text();
                else if (label->textFormat() != Qt::PlainText && label->text().contains(markup))
                    found << where + QStringLiteral(" reads: ") + label->text();
            }
            // A button draws "&&" as one "&" and takes a single one as a shortcut mark. The bold
            // part identifies a caption with foreign text, and that caption must then hold "R&&D".
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                if (button->text().contains(QStringLiteral("<b>x</b>")) &&
                    !button->text().contains(QStringLiteral("R&&D")))
                    found << where + QStringLiteral(" takes & as a shortcut: ") + button->text();
            // Reading the tooltip must give back exactly what was set. An empty one is passed
            // over, as there is nothing to show.
            if (!widget->toolTip().isEmpty() && toolTipRead(widget) != widget->toolTip())
                found << where + QStringLiteral(" tooltip reads: ") + widget->toolTip();
        }
    }
    return found;
}

// The roots a screen shows: itself and the dialogs open over it.
QList<QWidget*> withDialogs(QWidget* screen) {
    // A dialog is a window of its own, so the application's top-level windows are searched too.
    // Hidden ones are left out.
    QList<QWidget*> roots{screen};
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(top) && top->isVisible())
            roots << top;
    return roots;
}
} // namespace

class TestPlainText : public QObject {
    Q_OBJECT
private slots:
    void toolTipsReadBackAsTheirText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Copy the link";
        QTest::newRow("markup") << markup;
        QTest::newRow("markup first") << "<b>Bold</b> & <i>more</i>";
        // The entity has to stay as typed; turning it into "<b>" would change the text just as
        // much as reading a tag would.
        QTest::newRow("an entity") << "&lt;b&gt; stays as typed";
        // HTML would merge the two spaces and turn the line break into a space, so escaping the
        // angle brackets alone does not pass this row.
        QTest::newRow("spaces and lines") << "<p>one  two\nthree</p>";
    }
    void toolTipsReadBackAsTheirText() {
        QFETCH(QString, text);
        QLabel holder;
        holder.setToolTip(text);
        PlainToolTips filter;
        // The filter sits on the application, so it sees the tooltip event before the label does.
        // It is removed again when it is destroyed at the end of the test.
        qApp->installEventFilter(&filter);
        holder.show();
        QCOMPARE(toolTipRead(&holder), text);
        QToolTip::hideText();
    }

    void theMainScreenShowsMarkupAsText_data() {
        QTest::addColumn<QString>("opener"); // the button whose dialog is checked too; none: none
        QTest::newRow("screen") << "";
        QTest::newRow("Control Mode question") << "arm";
        QTest::newRow("who gets warnings") << "warnings-change";
        QTest::newRow("add an AI") << "new-connection";
        QTest::newRow("revoke") << "revoke-a";
        QTest::newRow("connector link") << "show-link";
        QTest::newRow("schedule save refused") << "schedule-save";
        QTest::newRow("pairing refresh refused") << "pairing-refresh";
    }
    void theMainScreenShowsMarkupAsText() {
        QFETCH(QString, opener);
        // This local hides the functions of the same name for the rest of the test.
        MarkedRig marked;
        TessilApp root(marked.rig.build(), marked.rig.clock, true);
        root.resize(900, 800);
        root.show();
        marked.rig.clock.advance(3s); // past the splash
        marked.settle();
        marked.port->signIn("pat@grace.example" + markup); // after the start, which signs out
        marked.settle();
        auto* screen = control<MainScreen>(&root, "main-screen");
        QVERIFY(screen);
        // Opens the settings when their switch is present, so that their widgets exist for the
        // search and for the openers found inside them.
        if (auto* settings = screen->findChild<QAbstractButton*>("settings-toggle"))
            settings->click();
        marked.settle();
        if (!opener.isEmpty()) {
            auto* button = screen->findChild<QAbstractButton*>(opener);
            // A row whose button is not on the screen is skipped with a message, not counted as a
            // failure, so a renamed button shows up only among the skipped rows.
            if (!button)
                QSKIP(qPrintable("no " + opener + " shown"));
            // click() does nothing on a disabled button, and the dialog is wanted here whatever
            // the current state permits.
            button->setEnabled(true);
            button->click();
            marked.settle();
        }
        // Collects the finds while the dialog is still open. The verdict waits until the dialogs
        // are closed, because a failing check leaves the function at once and would leave them
        // open for the next row.
        const QStringList found = markupRead(withDialogs(&root));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                dialog->reject();
        marked.settle();
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    void fullWindowScreensShowMarkupAsText_data() {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<QString>("screen");
        // Each variant starts from a fresh copy of the full status and changes just what leads to
        // its screen.
        QJsonObject setup = json(statusText);
        setup["needs_setup"] = true;
        QJsonObject terms = json(statusText);
        terms["terms_current"] = false;
        terms["terms"] = "New terms";
        terms["terms_version"] = 4;
        QTest::newRow("first run") << setup << "first-run";
        QTest::newRow("terms") << terms << "terms-screen";
        // The empty status is the signal for the test below to make the service fail at its start.
        QTest::newRow("fatal") << QJsonObject() << "fatal-card";
    }
    void fullWindowScreensShowMarkupAsText() {
        QFETCH(QJsonObject, status);
        QFETCH(QString, screen);
        MarkedRig marked(status);
        if (status.isEmpty())
            marked.rig.worker->failWith = "spawn failed" + markup;
        TessilApp root(marked.rig.build(), marked.rig.clock, true);
        root.resize(900, 800);
        root.show();
        marked.rig.clock.advance(30s);
        marked.settle();
        // The cast is unchecked and relies on the app's layout being a stacked one, whose current
        // page is the screen shown.
        QWidget* shown = static_cast<QStackedLayout*>(root.layout())->currentWidget();
        // The expected name may belong to the page itself or to a widget inside it. Without this
        // check a different screen could pass the search unnoticed.
        QVERIFY(shown->objectName() == screen || shown->findChild<QWidget*>(screen));
        // The search goes through the whole widget tree, so pages that exist but are not in front
        // are checked as well.
        const QStringList found = markupRead({&root});
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    void theTrayShowsMarkupAsText() {
        MarkedRig marked;
        AppState& state = marked.rig.started();
        // Declared before the tray controller, which is given a reference to it, so that it is
        // destroyed after the controller.
        QWidget window;
        TraySetup setup;
        // Reports a tray as available, so the test does not depend on the desktop it runs on.
        setup.trayAvailable = [] { return true; };
        TrayController tray(state, window, setup);
        awaitTask(tray.init());
        QStringList eaten;
        // Menu entries follow the same rule as buttons: a single "&" would be taken as a shortcut
        // mark and vanish from the text.
        for (QAction* action : tray.menu().actions())
            if (action->text().contains("<b>x</b>") && !action->text().contains("R&&D"))
                eaten << action->text();
        QVERIFY2(eaten.isEmpty(), qPrintable(eaten.join('\n')));
        // The tray's own tooltip window is a widget with the tray's text as its tooltip.
        QLabel stand;
        stand.setToolTip(trayTooltip(state.status(), ServiceLink::answering, std::nullopt));
        // Makes sure the tooltip contains the markup at all. Without it the comparison below would
        // pass and prove nothing.
        QVERIFY(stand.toolTip().contains(markup));
        PlainToolTips filter;
        qApp->installEventFilter(&filter);
        QCOMPARE(toolTipRead(&stand), stand.toolTip());
    }
};

// Widgets, tooltips and dialogs need a full QApplication, so the main function with GUI support is
// used here.
QTEST_MAIN(TestPlainText)
#include "test_plain_text.moc"

/*
 * Drives a HowToCard in a real, shown window and checks what it displays, opens and copies for
 * different connector documents. A test turns JSON into Inputs with loaded(), hands them to
 * Shown::present(), which also lets pending events run, and then finds widgets by object name and
 * compares their state. A page gets its lines when its tab first shows, so Shown::line() and
 * Shown::shows() pick the tab before they look, while tests about unopened or left pages search
 * the card directly. Each test builds its own Shown, so no card state carries over; the theme and
 * the clipboard belong to the application and are shared.
 */
#include "screens/howto_card.h"
#include "support/find.h"
#include "theme/suite_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString campusLink = QStringLiteral("https://mcp.example.com/c/7f3a");
// Kept without a number because the Claude and ChatGPT pages show it as "1. …" while the third
// page shows it bare.
const QString firstSignedIn =
    QStringLiteral("Press Add my AI above and copy the link it shows you (it is shown once).");

using Inputs = HowToCard::Inputs;

// Setting the connector is what makes the inputs count as loaded: loaded({}) is an empty document
// that has arrived, whereas a plain Inputs{} leaves the card at "Loading…".
Inputs loaded(const QJsonObject& connector) {
    Inputs inputs;
    inputs.connector = ConnectorInfo(connector);
    return inputs;
}

// A card in a shown window, `width` wide, recording what it opens.
struct Shown {
    // Owns the card: adding it to this window's layout reparents it, so the window deletes it and
    // the raw pointer below must not be deleted by hand.
    QWidget window;
    QList<QUrl> opened;
    // Stands in for opening a browser: the link is noted in `opened` and reported as handled. The
    // lambda holds `this`, so it is tied to this one Shown.
    HowToCard* card = new HowToCard([this](const QUrl& link) {
        opened << link;
        return true;
    });

    explicit Shown(int width = 560) {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(card);
        // The stretch takes the spare height of the 640 pixel window, so the card sits at the top
        // at its own height.
        column->addStretch(1);
        window.resize(width, 640);
        window.show();
        // Visibility and geometry checks mean something only once the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void present(const Inputs& inputs) {
        card->present(inputs);
        QCoreApplication::processEvents(); // laid out again
    }
    // A step's line ("howto-claude-1"), its tab chosen first: a tab makes its lines when it
    // first shows.
    QLabel* line(const QString& id) const {
        choosePageOf(id);
        return control<QLabel>(card, id);
    }
    // A widget that doesn't exist counts as not shown. isVisible() is also false for a widget on a
    // page that isn't current, which is why the page is chosen first.
    bool shows(const QString& id) const {
        choosePageOf(id);
        auto* found = card->findChild<QWidget*>(id);
        return found && found->isVisible();
    }
    // The first two parts of an id name its page: "howto-claude-1" gives "howto-claude". Names
    // without the "howto-" prefix, such as "show-link" or "cloud-connector-line", leave the
    // current tab alone.
    void choosePageOf(const QString& id) const {
        auto* pages = card->findChild<QStackedWidget*>();
        QWidget* page = card->findChild<QWidget*>(id.section(u'-', 0, 1));
        if (id.startsWith(u"howto-") && pages && page && pages->indexOf(page) >= 0) {
            // Relies on tabs and pages having the same order, so a page's index in the stack is
            // also its tab's index.
            card->findChild<QTabBar*>()->setCurrentIndex(pages->indexOf(page));
            QCoreApplication::processEvents();
        }
    }
    // Matches the whole text, hidden labels included, and returns null when none has it.
    QLabel* labelReading(const QString& text) const {
        for (QLabel* label : card->findChildren<QLabel*>())
            if (label->text() == text)
                return label;
        return nullptr;
    }
};
} // namespace

// A slot whose name ends in _data supplies the rows for the slot named before the suffix, which
// then runs once per row. The names and types given to QFETCH must match the columns added there.
class TestHowToCard : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so a test that stops halfway through a theme switch
    // can't pass its theme on to the next.
    void init() { applySuiteTheme(*qApp, false); }

    // connector_alive has three outcomes: false means dead, true means neither warning, and
    // anything else means unverified. Without a link there are no actions and no warning, whatever
    // connector_alive says.
    void linkState_data() {
        QTest::addColumn<bool>("isLoaded");
        QTest::addColumn<QJsonObject>("connector");
        QTest::addColumn<bool>("actions");
        QTest::addColumn<bool>("dead");
        QTest::addColumn<bool>("unverified");
        QTest::newRow("turned off")
            << true << QJsonObject{{"connector_url", campusLink}, {"connector_alive", false}}
            << false << true << false;
        QTest::newRow("not checked")
            << true << QJsonObject{{"connector_url", campusLink}} << true << false << true;
        QTest::newRow("alive") << true
                               << QJsonObject{{"connector_url", campusLink},
                                              {"connector_alive", true}}
                               << true << false << false;
        // The string "no" must not be read as false: a value of the wrong type tells nothing, so
        // the link keeps its actions and gets the unverified warning.
        QTest::newRow("not a boolean")
            << true << QJsonObject{{"connector_url", campusLink}, {"connector_alive", "no"}} << true
            << false << true;
        QTest::newRow("no link") << true
                                 << QJsonObject{{"connector_url", ""}, {"connector_alive", false}}
                                 << false << false << false;
        QTest::newRow("not loaded") << false << QJsonObject{} << false << false << false;
    }
    void linkState() {
        QFETCH(bool, isLoaded);
        QFETCH(QJsonObject, connector);
        QFETCH(bool, actions);
        QFETCH(bool, dead);
        QFETCH(bool, unverified);
        Shown shown;
        // A live link shows the header actions, so the positions measured here are those with the
        // actions present; the loop then demands the same ones when they are hidden.
        shown.present(loaded({{"connector_url", campusLink}, {"connector_alive", true}}));
        const QRect titleAt = shown.card->titleLabel()->geometry();
        const int bodyAt = shown.card->body()->y();
        // Reached from each of the other states, in place.
        for (const QJsonObject& before :
             {QJsonObject{{"connector_url", campusLink}, {"connector_alive", false}},
              QJsonObject{{"connector_url", campusLink}}}) {
            shown.present(loaded(before));
            shown.present(isLoaded ? loaded(connector) : Inputs{});
            QCOMPARE(shown.shows("show-link"), actions);
            QCOMPARE(shown.shows("copy-connector"), actions);
            QCOMPARE(shown.shows("connector-dead"), dead);
            QCOMPARE(shown.shows("connector-unverified"), unverified);
            // The result is used without a null check, so the "Loading…" label has to exist with
            // that text even while it is hidden.
            QCOMPARE(shown.labelReading("Loading…")->isVisible(), !isLoaded);
            QCOMPARE(control<QTabBar>(shown.card, "")->isVisible(), isLoaded);
            // The header actions come and go without moving the title or the body.
            QCOMPARE(shown.card->titleLabel()->geometry(), titleAt);
            QCOMPARE(shown.card->body()->y(), bodyAt);
        }
        // These checks run for each row, including those that hide both labels, so the texts and
        // the tone must be in place whether or not the label shows.
        QCOMPARE(shown.line("connector-dead")->text(),
                 QString("This link was turned off. Make a new one under AI connections."));
        QCOMPARE(shown.line("connector-dead")->property("tone").toString(), QString("error"));
        QCOMPARE(shown.line("connector-unverified")->text(),
                 QString("Couldn't check that this link still works — it may have been turned "
                         "off."));
    }

    void tabsAndPages() {
        Shown shown(320); // narrower than the tabs: they scroll rather than widen the card
        shown.present(loaded({{"connector_url", campusLink}}));
        // The window's layout margins take some of the 320 pixels. If the tabs forced their full
        // width on the card, the window would have to grow and this would fail.
        QVERIFY(shown.card->width() < 320);
        auto* tabs = control<QTabBar>(shown.card, "");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QString("Claude"));
        QCOMPARE(tabs->tabText(1), QString("ChatGPT"));
        QCOMPARE(tabs->tabText(2), QString("Other AIs / developer tools"));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(tabs->focusPolicy() & Qt::TabFocus);
        auto* pages = control<QStackedWidget>(shown.card, "");
        // The page area has a set height, so longer steps scroll inside it and the card doesn't
        // change height from tab to tab.
        QCOMPARE(pages->height(), 170);
        const QStringList ids{"howto-claude", "howto-chatgpt", "howto-other"};
        for (int tab = 0; tab < 3; ++tab) {
            tabs->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            auto* page = control<QScrollArea>(shown.card, ids[tab]);
            QCOMPARE(pages->currentWidget(), page);
            QVERIFY(page->isVisible());
            QCOMPARE(page->accessibleName(), tabs->tabText(tab));
            QVERIFY(page->focusPolicy() & Qt::TabFocus); // scrolled from the keyboard
        }
    }

    // Two flags pick the opening step: signed in, able to sign in but not yet done, and no sign-in
    // at all. The remaining steps are the same in each row.
    void steps_data() {
        QTest::addColumn<bool>("signInAvailable");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("first");
        QTest::newRow("signed in") << true << true << firstSignedIn;
        QTest::newRow("not signed in")
            << true << false
            << "Scan the Add your AI code above with your phone and sign in (or use this "
               "computer instead), then copy the link it shows you (it is shown once).";
        QTest::newRow("no sign-in")
            << false << false << "Press Add an AI… above and copy the link it shows you.";
    }
    void steps() {
        QFETCH(bool, signInAvailable);
        QFETCH(bool, signedIn);
        QFETCH(QString, first);
        Shown shown;
        // An empty document is enough here, since the steps appear as soon as the inputs are
        // loaded, with or without a link.
        Inputs inputs = loaded({});
        inputs.signInAvailable = signInAvailable;
        inputs.signedIn = signedIn;
        shown.present(inputs);
        QCOMPARE(shown.line("howto-claude-1")->text(), "1. " + first);
        QCOMPARE(shown.line("howto-claude-2")->text(),
                 QString("2. In Claude (claude.ai or the Claude app): Settings → Connectors → "
                         "Add custom connector."));
        QCOMPARE(shown.line("howto-claude-4")->text(),
                 QString("4. Ask Claude: \"What's on the board?\""));
        // Searched directly because the label should be missing. The calls above have already
        // opened the Claude page, so its absence means there are five steps, not that the lines
        // are still to be made.
        QVERIFY(!shown.card->findChild<QLabel*>("howto-claude-6"));
        QCOMPARE(shown.line("howto-chatgpt-1")->text(), "1. " + first);
        QCOMPARE(shown.line("howto-chatgpt-3")->text(),
                 QString("3. Paste the link. For sign-in, choose No authentication — the link is "
                         "all it needs."));
        QCOMPARE(shown.line("howto-other-1")->text(), first);
        QCOMPARE(shown.line("howto-other-2")->text(),
                 QString("Look for Connectors or Custom apps in your AI’s settings and add your "
                         "connector link as a custom connector (MCP). Exact steps vary by app; "
                         "Copilot only supports this through Copilot Studio (business "
                         "accounts)."));
        // Plain text keeps Qt from guessing that a line is rich text and reading its characters as
        // markup.
        QCOMPARE(shown.line("howto-other-1")->textFormat(), Qt::PlainText);
    }

    // A step's text can be selected with the mouse from the first drag on, though the line
    // holds no text document of its own until it is pressed.
    void stepsSelectFromTheFirstDrag() {
        Shown shown;
        shown.present(loaded({{"connector_url", campusLink}}));
        QLabel* step = shown.line("howto-claude-4");
        // Confirms the starting point: before the press the label isn't selectable, so the
        // selection checked below must have been enabled by the press itself.
        QVERIFY(!(step->textInteractionFlags() & Qt::TextSelectableByMouse));
        const int y = step->height() / 2;
        QTest::mousePress(step, Qt::LeftButton, {}, QPoint(2, y));
        // A drag is a move event with the left button among the held buttons and NoButton as its
        // cause. It runs from 2 pixels inside the left edge to 2 inside the right, so the
        // selection starts at the first character.
        QMouseEvent drag(QEvent::MouseMove, QPointF(step->width() - 2, y),
                         step->mapToGlobal(QPointF(step->width() - 2, y)), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(step, &drag);
        QTest::mouseRelease(step, Qt::LeftButton, {}, QPoint(step->width() - 2, y));
        QVERIFY(step->selectedText().startsWith("4. Ask Claude"));
    }

    void minutesChangeInPlace() {
        Shown shown(320); // narrow: the Claude page scrolls
        Inputs inputs = loaded({{"connector_url", campusLink}});
        inputs.signInAvailable = true;
        shown.present(inputs);
        QLabel* fifth = shown.line("howto-claude-5");
        // inputs.minutes hasn't been set yet, so 15 is its default.
        QCOMPARE(fifth->text(), QString("5. Claude can look any time. To let it change things, "
                                        "switch to Control Mode here (it turns itself off after "
                                        "15 min)."));
        QScrollBar* scroll = control<QScrollArea>(shown.card, "howto-claude")->verticalScrollBar();
        // Without overflow the scroll position would stay 0 whatever the card did, and the last
        // check would prove nothing.
        QVERIFY(scroll->maximum() > 0);
        // Halfway down, a jump to either end would be noticed.
        scroll->setValue(scroll->maximum() / 2);
        const int scrolledTo = scroll->value();
        inputs.minutes = 2;
        shown.present(inputs);
        // Compares pointers: the new minutes must go into the existing label, as rebuilding the
        // lines could lose the scroll position.
        QCOMPARE(shown.line("howto-claude-5"), fifth);
        QVERIFY(fifth->text().endsWith("(it turns itself off after 2 min)."));
        // This opens the ChatGPT tab for the first time, after the change, so its lines are made
        // from the latest minutes. It also leaves the Claude page, whose scroll position must
        // survive that too.
        QVERIFY(shown.line("howto-chatgpt-5")->text().startsWith("5. ChatGPT can look any time."));
        QVERIFY(shown.line("howto-chatgpt-5")->text().endsWith("after 2 min)."));
        QCOMPARE(scroll->value(), scrolledTo);
    }

    void localAndCloudLines_data() {
        QTest::addColumn<QJsonObject>("connector");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("cloud");
        QTest::newRow("both") << QJsonObject{{"local_mcp_url", "http://127.0.0.1:8765/mcp"},
                                             {"cloud_mcp_url", "https://cloud.example.com/mcp"}}
                              << "Cursor / Claude Code on this computer: http://127.0.0.1:8765/mcp"
                              << "Cloud connector: https://cloud.example.com/mcp";
        // An empty local address hides its line, which the empty expected text stands for. A
        // missing cloud address keeps its line, with nothing after the label.
        QTest::newRow("neither") << QJsonObject{{"local_mcp_url", ""}} << QString()
                                 << "Cloud connector: ";
    }
    void localAndCloudLines() {
        QFETCH(QJsonObject, connector);
        QFETCH(QString, local);
        QFETCH(QString, cloud);
        Shown shown;
        // From the other row's state, in place.
        shown.present(loaded(local.isEmpty() ? QJsonObject{{"local_mcp_url", "http://[::1]:1/"}}
                                             : QJsonObject{}));
        shown.present(loaded(connector));
        // Chosen by hand, as looking up "cloud-connector-line" picks no page.
        control<QTabBar>(shown.card, "")->setCurrentIndex(2);
        QCoreApplication::processEvents();
        QCOMPARE(shown.shows("howto-other-3"), !local.isEmpty());
        if (!local.isEmpty()) {
            QCOMPARE(shown.line("howto-other-3")->text(), local);
            QCOMPARE(shown.line("howto-other-3")->property("role").toString(), QString("small"));
        }
        auto* cloudLine = shown.line("cloud-connector-line");
        QVERIFY(cloudLine->isVisible());
        QCOMPARE(cloudLine->text(), cloud);
        QCOMPARE(cloudLine->toolTip(), cloud);
    }

    void longCloudAddressIsCut() {
        const QString full = "Cloud connector: https://cloud.example.com/functions/v1/mcp/" +
                             QString(120, QLatin1Char('x'));
        Shown shown(420);
        // "Cloud connector: " is 17 characters long, so mid(17) leaves just the address, and
        // `full` is the exact text the line would show with enough room.
        shown.present(loaded({{"cloud_mcp_url", full.mid(17)}}));
        auto* cloudLine = shown.line("cloud-connector-line");
        // U+2026 is the ellipsis. With it chopped off, the rest must be a prefix of the full text,
        // so the cut is at the end and the host stays readable.
        QVERIFY(cloudLine->text().endsWith(QChar(0x2026)));
        QVERIFY(full.startsWith(cloudLine->text().chopped(1)));
        QVERIFY(cloudLine->width() >=
                cloudLine->fontMetrics().horizontalAdvance(cloudLine->text()));
        QCOMPARE(cloudLine->toolTip(), full);
        QCOMPARE(cloudLine->accessibleName(), full);
        QVERIFY(shown.card->width() < 420); // it gives way rather than widen the card
        // With room for the whole text it must come back in full, so the card has to cut from the
        // stored text each time and not from what it last displayed.
        shown.window.resize(2400, 640);
        QCoreApplication::processEvents();
        QCOMPARE(cloudLine->text(), full);
    }

    void actions() {
        Shown shown;
        shown.present(loaded({{"connector_url", campusLink}, {"connector_alive", true}}));
        control<QPushButton>(shown.card, "open-connectors")->click();
        QCOMPARE(control<QPushButton>(shown.card, "open-connectors")->text(),
                 QString("Open claude.ai connectors"));
        // Comparing the whole list also shows that one click opens exactly one link.
        QCOMPARE(shown.opened, QList<QUrl>{QUrl("https://claude.ai/settings/connectors")});

        auto* copy = control<QToolButton>(shown.card, "copy-connector");
        QCOMPARE(copy->accessibleName(), QString("Copy connector URL"));
        QCOMPARE(copy->toolTip(), QString("Copy connector URL"));
        QVERIFY(!copy->icon().isNull());
        // Cleared first, so that a link left from earlier can't make the copy check pass.
        QGuiApplication::clipboard()->clear();
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), campusLink);
        // Looked up from the window, because the notice need not be a child of the card.
        QCOMPARE(shown.window.findChild<QLabel*>("notice")->text(),
                 QString("Connector URL copied to the clipboard"));

        auto* show = control<QToolButton>(shown.card, "show-link");
        QCOMPARE(show->accessibleName(), QString("Show link"));
        QVERIFY(!show->icon().isNull());
        // click() has to return while the dialog is open, so the dialog can't be run with a
        // blocking exec(); the lines below would wait for it to close.
        show->click();
        QDialog* dialog = openDialog("connector-link-dialog");
        QVERIFY(dialog);
        QCOMPARE(control<ConnectorHandoff>(dialog, "")->link(), campusLink);
        dialog->reject();
        // Retries while events run, so the dialog may take a moment to go after reject().
        QTRY_VERIFY(!openDialog("connector-link-dialog"));
    }

    // Compares the drawn 18 pixel images. There is no present() between the theme switches, so the
    // buttons must pick up the new theme by themselves, and switching back must give the very same
    // image.
    void iconsFollowTheTheme() {
        Shown shown;
        shown.present(loaded({{"connector_url", campusLink}}));
        for (const char* id : {"show-link", "copy-connector"}) {
            auto* button = control<QToolButton>(shown.card, id);
            const QImage light = button->icon().pixmap(18).toImage();
            applySuiteTheme(*qApp, true);
            QVERIFY(button->icon().pixmap(18).toImage() != light);
            applySuiteTheme(*qApp, false);
            QCOMPARE(button->icon().pixmap(18).toImage(), light);
        }
    }

    void presentsInPlace() {
        Shown shown;
        Inputs inputs =
            loaded({{"connector_url", campusLink}, {"local_mcp_url", "http://[::1]:1/"}});
        shown.present(inputs);
        // Opens the ChatGPT page before the widgets are listed; otherwise its lines, made on first
        // showing, would count as new widgets later.
        control<QTabBar>(shown.card, "")->setCurrentIndex(1);
        const QList<QWidget*> widgets = shown.card->findChildren<QWidget*>();
        // An equal document read again changes nothing, not even a text set by hand.
        auto* first = control<QLabel>(shown.card, "howto-claude-1");
        // A mark that any rewrite of the label would erase, so it reveals whether the card touched
        // the text.
        first->setText("marked");
        // The same two values with their keys in the other order: equality is judged by content.
        shown.present(
            loaded({{"local_mcp_url", "http://[::1]:1/"}, {"connector_url", campusLink}}));
        QCOMPARE(first->text(), QString("marked"));
        // Different inputs change texts and what shows, over the same widgets.
        Inputs changed = loaded({{"connector_url", campusLink}, {"connector_alive", false}});
        changed.signInAvailable = true;
        changed.signedIn = true;
        shown.present(changed);
        QCOMPARE(first->text(), "1. " + firstSignedIn);
        shown.present(inputs);
        // The same pointers in the same order: nothing was created, deleted or replaced by either
        // update.
        QCOMPARE(shown.card->findChildren<QWidget*>(), widgets);
        QCOMPARE(control<QTabBar>(shown.card, "")->currentIndex(), 1);
        QCOMPARE(control<QStackedWidget>(shown.card, "")->currentWidget(),
                 control<QWidget>(shown.card, "howto-chatgpt"));
    }

    // A tab nobody opens holds no lines; opened, it shows the latest steps, and new inputs reach
    // it after it is left again.
    void tabsMakeTheirLinesWhenFirstShown() {
        Shown shown;
        shown.present(loaded({{"connector_url", campusLink}}));
        QVERIFY(shown.card->findChild<QLabel*>("howto-claude-1"));
        // Uses findChild directly, since shown.line() would open the tab and so create the very
        // lines that should be missing.
        QVERIFY(!shown.card->findChild<QLabel*>("howto-chatgpt-1"));
        QVERIFY(!shown.card->findChild<QLabel*>("howto-other-1"));
        Inputs signedIn = loaded({{"connector_url", campusLink}});
        signedIn.signInAvailable = signedIn.signedIn = true;
        // Arrives while the ChatGPT tab is still unopened, so the page must be filled from these
        // inputs and not from those the card was first given.
        shown.present(signedIn);
        QCOMPARE(shown.line("howto-chatgpt-1")->text(), "1. " + firstSignedIn);
        control<QTabBar>(shown.card, "")->setCurrentIndex(0);
        shown.present(loaded({{"connector_url", campusLink}}));
        // Read without reopening the tab, which shows that a page that was opened once is updated
        // while hidden.
        QVERIFY(control<QLabel>(shown.card, "howto-chatgpt-1")->text() != "1. " + firstSignedIn);
        QVERIFY(!shown.card->findChild<QLabel*>("howto-other-1"));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestHowToCard)
#include "test_howto_card.moc"

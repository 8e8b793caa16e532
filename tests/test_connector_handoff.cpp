/*
 * Checks the widgets that hand a connector link to the user, as a QR code, as text and through
 * buttons, alone in a window and inside two dialogs. The results are taken from what is really
 * shown: the code is decoded from the grabbed pixels, the text is measured against its viewport,
 * and copying is read back from the clipboard. Opening a page goes through a function passed in,
 * so a test records the address and no browser starts. The dialogs are coroutines that finish when
 * the dialog is closed.
 */
#include "support/find.h"
#include "support/qr_read.h"
#include "theme/suite_theme.h"
#include "views/connector_handoff.h"
#include "views/qr_code.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
const QString shortLink = QStringLiteral("https://mcp.example.com/c/7f3a");
// Longer than a line at any width here, with a token that has no word boundary in it.
const QString longLink = QStringLiteral(
    "https://cloud.example.com/functions/v1/mcp/c/"
    "Zk9xQ2Rv3mT8bWcYpL4nHs7uVa1eJg6iKo0qRt5yUw2zXd8fBh3jNl9mPs4vCx?church=St.+Mary%27s%2FNorth&"
    "campus=2&lang=en-GB#connect");

// A shown window, `width` wide, holding one view.
struct Shown {
    // The layout makes the window the parent of the view, so the window deletes it and the tests
    // need not.
    QWidget window;
    explicit Shown(QWidget* view, int width = 360) {
        auto* column = new QVBoxLayout(&window);
        // Takes up the spare height, so the view is not stretched to fill the window.
        column->addWidget(view);
        column->addStretch(1);
        window.resize(width, 640);
        window.show();
        // Sizes and visibility are checked right afterwards, so the window has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Looked up afresh at each call; null while no notice has been made.
    QLabel* notice() const { return window.findChild<QLabel*>("notice"); }
};

// The link is all there: not scrolled, not cut, and selecting it copies it unchanged.
void checkShownInFull(QTextEdit* text, const QString& link) {
    QCOMPARE(text->toPlainText(), link);
    // A document no taller and no wider than the viewport leaves nothing to scroll to. The long
    // link has to wrap to manage this, even inside its unbroken token.
    QVERIFY(text->document()->size().height() <= text->viewport()->height());
    QVERIFY(text->document()->idealWidth() <= text->viewport()->width());
    // Goes through the widget's own copy, so a break or space put into the text to make it wrap
    // would turn up on the clipboard.
    text->selectAll();
    text->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), link);
}
} // namespace

class TestConnectorHandoff : public QObject {
    Q_OBJECT
private slots:
    // The theme belongs to the whole application, so a dark row would otherwise colour the tests
    // after it.
    void cleanup() { applySuiteTheme(*qApp, false); }

    void showsTheLinkAsCodeAndText_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("dark");
        // Two themes, two layouts and two links make eight rows, named like "long compact dark".
        for (const bool dark : {false, true})
            for (const bool compact : {false, true})
                for (const auto& [name, link] : {std::pair("short", shortLink), {"long", longLink}})
                    QTest::addRow("%s %s %s", name, compact ? "compact" : "full",
                                  dark ? "dark" : "light")
                        << link << compact << dark;
    }
    void showsTheLinkAsCodeAndText() {
        QFETCH(QString, link);
        QFETCH(bool, compact);
        QFETCH(bool, dark);
        // Set before the view is built, so that it is made under the theme being tested.
        applySuiteTheme(*qApp, dark);
        auto* handoff = new ConnectorHandoff(link, compact);
        Shown shown(handoff);
        auto* code = control<QrCodeView>(handoff, "connector-qr");
        // The size depends on the layout and not on the link, so the long link's denser code has
        // to be readable at 160 too.
        const int side = compact ? 160 : 200;
        QCOMPARE(code->size(), QSize(side, side));
        // Exactly one code is found in the picture and it holds the link unchanged, in the dark
        // theme as well.
        QCOMPARE(decoded(code->grab().toImage()), QStringList{link});
        checkShownInFull(control<QTextEdit>(handoff, "connector-url"), link);
        QCOMPARE(bool(handoff->findChild<QPushButton*>("copy-url")), !compact);
        QCOMPARE(bool(handoff->findChild<QPushButton*>("open-connectors")), !compact);
    }

    // setLink has to update the code, its accessible description and the text while keeping the
    // same QrCodeView.
    void aNewLinkIsShownInPlace() {
        auto* handoff = new ConnectorHandoff(shortLink, false);
        Shown shown(handoff);
        auto* code = control<QrCodeView>(handoff, "connector-qr");
        QCOMPARE(code->accessibleName(), QString("QR code for your connector link"));
        QCOMPARE(code->accessibleDescription(), shortLink);
        handoff->setLink(longLink);
        QCoreApplication::processEvents(); // the page lays itself out again
        QCOMPARE(handoff->findChild<QrCodeView*>(), code);
        QCOMPARE(code->accessibleDescription(), longLink);
        QCOMPARE(decoded(code->grab().toImage()), QStringList{longLink});
        checkShownInFull(control<QTextEdit>(handoff, "connector-url"), longLink);
    }

    void copyLinkCopiesAndSaysSo() {
        int copied = 0;
        auto* handoff = new ConnectorHandoff(longLink, false, {}, [&copied] { ++copied; });
        Shown shown(handoff);
        // Emptied first, so a link left by an earlier test can't pass for this one.
        QGuiApplication::clipboard()->clear();
        auto* copy = control<QPushButton>(handoff, "copy-url");
        QCOMPARE(copy->text(), QString("Copy link"));
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), longLink);
        QCOMPARE(copied, 1);
        QLabel* notice = shown.notice();
        QVERIFY(notice && notice->isVisible());
        // The notice belongs to the window and not to the view, so it can be placed against the
        // window's bottom edge.
        QCOMPARE(notice->parentWidget(), &shown.window);
        QCOMPARE(notice->text(), QString("Connector link copied to the clipboard"));
        // It floats over the bottom of the window, centred.
        const QRect at = notice->geometry();
        QVERIFY(shown.window.rect().contains(at));
        // With a height of 640 the notice must end below 480.
        QVERIFY(at.bottom() > shown.window.height() * 3 / 4);
        // One pixel of play, for the rounding when a width is odd.
        QVERIFY(qAbs(at.center().x() - shown.window.rect().center().x()) <= 1);
        QCOMPARE(shown.window.layout()->indexOf(notice), -1); // laid over the page, not in it
        copy->click();
        QCOMPARE(copied, 2);
        // A second copy must not pile a second notice on the first.
        QCOMPARE(shown.window.findChildren<QLabel*>("notice").size(), 1);
    }

    void aHiddenViewCopiesWithoutNotice() {
        auto* view = new QWidget;
        Shown shown(view);
        view->hide();
        // The copy does not depend on the view: a hidden one and, below, a null one merely leave
        // nowhere to show the notice.
        copyText(view, shortLink, "Connector URL");
        QCOMPARE(QGuiApplication::clipboard()->text(), shortLink);
        QVERIFY(!shown.notice() || shown.notice()->isHidden());
        copyText(nullptr, longLink, "Connector URL");
        QCOMPARE(QGuiApplication::clipboard()->text(), longLink);
    }

    void openOpensClaudesConnectorSettings() {
        QList<QUrl> opened;
        // Stands in for the system's browser and reports success.
        auto* handoff = new ConnectorHandoff(shortLink, false, [&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        Shown shown(handoff);
        auto* open = control<QPushButton>(handoff, "open-connectors");
        QCOMPARE(open->text(), QString("Open claude.ai connectors"));
        open->click();
        QCOMPARE(opened, QList<QUrl>{QUrl("https://claude.ai/settings/connectors")});
    }

    // The note has to tell whether the link can be found again, as that decides whether the user
    // must copy it now.
    void shownOnceDialog_data() {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("note");
        QTest::newRow("kept") << true << "You can find this again under How to connect.";
        QTest::newRow("not kept") << false
                                  << "We don't keep a copy of this one — copy it now. You can "
                                     "create another any time.";
    }
    void shownOnceDialog() {
        QFETCH(bool, kept);
        QFETCH(QString, note);
        QWidget context;
        context.show();
        bool closed = false;
        // The coroutine uses the captures through this lambda object, so the lambda is kept in a
        // variable that lives until the dialog is done.
        auto show = [&]() -> QCoro::Task<> {
            // Lives in the coroutine's frame, so it is still there while the dialog is open. The
            // name holds tags to show that they come out as typed.
            const AiConnection connection(
                QJsonObject{{"name", "<b>Claude</b>"}, {"settings_ui_url", longLink}});
            co_await showConnectionOnce(&context, connection, kept);
            closed = true;
        };
        // Runs as far as the wait on the dialog and then returns, so the dialog can be looked up
        // on the next line.
        show();
        QDialog* dialog = openDialog("connection-once-dialog");
        QVERIFY(dialog);
        const QString title("Connector link for '<b>Claude</b>'");
        QCOMPARE(dialog->windowTitle(), title);
        const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
        const auto heading = std::find_if(labels.begin(), labels.end(),
                                          [&](QLabel* label) { return label->text() == title; });
        QVERIFY(heading != labels.end());
        QCOMPARE((*heading)->textFormat(), Qt::PlainText); // a typed name is not markup
        QVERIFY(dialog->width() >= 560);
        QCOMPARE(control<QLabel>(dialog, "connection-kept-note")->text(), note);
        QCOMPARE(control<ConnectorHandoff>(dialog, "")->link(), longLink);
        QVERIFY(!dialog->findChild<QPushButton*>("copy-url")); // compact: the dialog copies
        QGuiApplication::clipboard()->clear();
        control<QPushButton>(dialog, "dialog-copy-link")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), longLink);
        const QLabel* notice = dialog->findChild<QLabel*>("notice");
        QCOMPARE(notice->text(), QString("Connector link copied to the clipboard"));
        // Above the buttons, not over the one just pressed.
        const QWidget* copy = control<QWidget>(dialog, "dialog-copy-link");
        // The button's top is converted to dialog coordinates, so that both positions are measured
        // from the same corner.
        QVERIFY(notice->geometry().bottom() < copy->mapTo(dialog, QPoint(0, 0)).y());
        // Gives a close that might be pending the chance to happen: copying must leave the dialog
        // open.
        QCoreApplication::processEvents();
        QVERIFY(openDialog("connection-once-dialog"));
        QVERIFY(!closed);
        control<QPushButton>(dialog, "dialog-done")->click();
        // The coroutine may go on only after the event loop has run, hence the waiting form.
        QTRY_VERIFY(closed);
    }

    // Opening the settings page leaves this dialog open; the Done button is what ends the wait.
    void connectorLinkDialog() {
        QWidget context;
        context.show();
        bool closed = false;
        QList<QUrl> opened;
        auto show = [&]() -> QCoro::Task<> {
            co_await showConnectorLink(&context, shortLink, [&opened](const QUrl& url) {
                opened << url;
                return true;
            });
            closed = true;
        };
        show();
        QDialog* dialog = openDialog("connector-link-dialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Your connector link"));
        control<QPushButton>(dialog, "open-connectors")->click();
        QCOMPARE(opened.size(), 1);
        QVERIFY(!closed);
        control<QPushButton>(dialog, "dialog-done")->click();
        QTRY_VERIFY(closed);
    }
};

// Widgets and the clipboard need a full QApplication, not just a core one.
QTEST_MAIN(TestConnectorHandoff)
#include "test_connector_handoff.moc"

#include "main_app.h"
#include "screens/terms_update_screen.h"
#include "support/app_rig.h"
#include "support/find.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTest>

namespace {
const QString termsText = QStringLiteral("1. Tessil is beta software.");

// A status that offers terms this computer has not accepted.
QJsonObject newTerms(QJsonObject extra = {}) {
    QJsonObject status{
        {"state", "ready"}, {"terms_current", false}, {"terms", termsText}, {"terms_version", 4}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        status[it.key()] = it.value();
    return status;
}

// A service that takes the terms in once they are accepted, as the real one does.
class TermsService : public FakeWorkerClient {
public:
    QCoro::Task<QJsonObject> call(QByteArray method, QString path, std::optional<JsonBody> body,
                                  std::optional<milliseconds> limit, Shape shape) override {
        if (path == "/terms/accept" && !refusals.contains("POST /terms/accept"))
            statusDoc["terms_current"] = true;
        return FakeWorkerClient::call(std::move(method), std::move(path), std::move(body), limit,
                                      shape);
    }
};

// The whole window over a rig, past the splash; links opened are noted.
struct Window {
    Rig rig;
    std::unique_ptr<TessilApp> root;
    QList<QUrl> opened;

    explicit Window(QJsonObject status) {
        auto service = std::make_shared<TermsService>();
        service->statusDoc = status;
        rig.worker->nextClient = service;
        root = std::make_unique<TessilApp>(rig.build(), rig.clock, true);
        rig.urlOpener = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        rig.clock.advance(900ms); // the splash with animation off
    }
    // The screen shown now; the one it replaced may linger until the event loop deletes it.
    QWidget* current() const {
        return static_cast<QStackedLayout*>(root->layout())->currentWidget();
    }
    QString screen() const { return current()->objectName(); }
    template <class T = QWidget> T* find(const QString& id) { return control<T>(current(), id); }
    bool shown(const QString& id) {
        auto* widget = current()->findChild<QWidget*>(id);
        return widget && widget->isVisibleTo(root.get());
    }
    void click(const QString& id) {
        find<QAbstractButton>(id)->click();
        rig.clock.settle();
    }
};

// The terms screen alone over a started rig.
struct Screen {
    Rig rig;
    std::unique_ptr<TermsUpdateScreen> screen;

    explicit Screen(QJsonObject status) {
        rig.service().statusDoc = status;
        rig.started();
        screen = std::make_unique<TermsUpdateScreen>(*rig.app);
    }
    template <class T = QWidget> T* find(const QString& id) { return control<T>(screen.get(), id); }
    bool acceptEnabled() { return find("terms-update-accept")->isEnabled(); }
};
} // namespace

class TestTerms : public QObject {
    Q_OBJECT
private slots:
    // Only "terms_current" exactly false asks for the terms: anything else is accepted terms,
    // with neither the terms screen nor the reminder on the main screen.
    void onlyTermsNotCurrentAsk_data() {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<QString>("screen");
        QTest::newRow("no terms_current") << QJsonObject{{"state", "ready"}} << "main-screen";
        QTest::newRow("terms current") << newTerms({{"terms_current", true}}) << "main-screen";
        QTest::newRow("terms_current null")
            << newTerms({{"terms_current", QJsonValue()}}) << "main-screen";
        QTest::newRow("terms not current") << newTerms() << "terms-screen";
    }
    void onlyTermsNotCurrentAsk() {
        QFETCH(QJsonObject, status);
        QFETCH(QString, screen);
        Window window(status);
        QCOMPARE(window.screen(), screen);
        QVERIFY(!window.shown("terms-needed-card"));
    }

    // The terms screen has no message line: a link that nothing opened is offered to copy.
    void aLinkThatDoesNotOpenIsOfferedToCopy() {
        QJsonObject status = newTerms();
        status["config"] = QJsonObject{{"terms_url", "https://tessil.example/terms"}};
        Screen s(status);
        s.rig.urlOpener = [](const QUrl&) { return false; };
        s.screen->show();
        s.find<QPushButton>("terms-link")->click();
        QDialog* offer = openDialog("link-failed-dialog");
        QVERIFY(offer);
        QCOMPARE(control<QLabel>(offer, "link-failed-link")->text(),
                 QString("https://tessil.example/terms"));
        QCOMPARE(control<QLabel>(offer, "link-failed-link")->textFormat(), Qt::PlainText);
        control<QPushButton>(offer, "dialog-copy-link")->click();
        QCOMPARE(QApplication::clipboard()->text(), QString("https://tessil.example/terms"));
        control<QPushButton>(offer, "dialog-close")->click();
        QTRY_VERIFY(!openDialog("link-failed-dialog"));
    }

    void screenShowsWhatTheStatusCarries_data() {
        QTest::addColumn<QString>("terms");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("link"); // "Read the full terms" offered
        QTest::newRow("terms and their page")
            << termsText << "https://tessil.example/terms" << true;
        QTest::newRow("no terms_url") << termsText << QString() << false;
        QTest::newRow("not a web page") << termsText << "file:///etc/passwd" << false;
        QTest::newRow("terms not yet sent") << QString() << "https://tessil.example/terms" << true;
    }
    void screenShowsWhatTheStatusCarries() {
        QFETCH(QString, terms);
        QFETCH(QString, url);
        QFETCH(bool, link);
        QJsonObject status = newTerms({{"terms", terms}});
        if (!url.isNull())
            status["config"] = QJsonObject{{"terms_url", url}};
        Screen s(status);
        QList<QUrl> opened;
        s.rig.urlOpener = [&opened](const QUrl& opening) {
            opened << opening;
            return true;
        };
        QCOMPARE(s.find<QLabel>("terms-text")->text(),
                 terms.isEmpty() ? QString("Loading terms…") : terms);
        QCOMPARE(s.find("terms-link")->isVisibleTo(s.screen.get()), link);
        if (link) {
            s.find<QPushButton>("terms-link")->click();
            QCOMPARE(opened, QList{QUrl(url)});
        }
        QVERIFY(!s.acceptEnabled());
        s.find<QCheckBox>("terms-accept")->click();
        QCOMPARE(s.acceptEnabled(), !terms.isEmpty()); // no text: ticking is not enough
    }

    // Terms that come with a later status fill in where the screen is, the focus where the
    // operator left it; a tick given to other words goes, so Accept accepts what was shown.
    void newTermsFillInPlaceAndUntick_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("while loading") << QString();
        QTest::newRow("an earlier text") << "1. Tessil was alpha software.";
    }
    void newTermsFillInPlaceAndUntick() {
        QFETCH(QString, before);
        Screen s(newTerms({{"terms", before}}));
        s.screen->resize(860, 720);
        s.screen->show();
        QApplication::setActiveWindow(s.screen.get());
        QVERIFY(QTest::qWaitForWindowActive(s.screen.get()));
        auto* box = s.find<QCheckBox>("terms-accept");
        box->setFocus();
        box->click();
        auto* text = s.find<QLabel>("terms-text");
        QCOMPARE(text->text(), before.isEmpty() ? QString("Loading terms…") : before);

        s.rig.service().statusDoc = newTerms();
        s.rig.clock.advance(2s); // the next poll
        QCOMPARE(s.find<QLabel>("terms-text"), text);
        QCOMPARE(text->text(), termsText);
        QVERIFY(!box->isChecked());
        QVERIFY(!s.acceptEnabled());
        QCOMPARE(QApplication::focusWidget(), box);

        box->click();
        s.rig.clock.advance(2s); // the same terms again keep the tick
        QVERIFY(box->isChecked());
        QVERIFY(s.acceptEnabled());
    }

    void acceptSendsTheVersionOnOffer_data() {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<QString>("call");
        QTest::newRow("version 4") << newTerms() << R"(POST /terms/accept {"version":4})";
        QJsonObject noVersion = newTerms();
        noVersion.remove("terms_version");
        QTest::newRow("no terms_version") << noVersion << R"(POST /terms/accept {"version":0})";
    }
    void acceptSendsTheVersionOnOffer() {
        QFETCH(QJsonObject, status);
        QFETCH(QString, call);
        Rig rig;
        rig.service().statusDoc = status;
        rig.started();
        const int polls = rig.service().count("GET /status");
        QVERIFY(settled(rig.clock, rig.app->acceptTerms()).has_value());
        QVERIFY(rig.service().calls.contains(call));
        QCOMPARE(rig.service().count("GET /status"), polls + 1); // the status comes afresh
        QVERIFY(!rig.app->message()); // no news: the screen going away says it
    }

    // While any action runs, Accept cannot be pressed a second time or alongside it.
    void busyHoldsAccept() {
        Screen s(newTerms());
        s.find<QCheckBox>("terms-accept")->click();
        QList<bool> enabledWhileBusy;
        connect(s.rig.app.get(), &AppState::changed, this, [&] {
            if (s.rig.app->busy())
                enabledWhileBusy << s.acceptEnabled();
        });
        settled(s.rig.clock, s.rig.app->arm());
        QVERIFY(!enabledWhileBusy.isEmpty());
        QVERIFY(!enabledWhileBusy.contains(true));
        QVERIFY(s.acceptEnabled());
    }

    void notNowThenReviewStartsUnticked() {
        Window window(newTerms());
        window.click("terms-accept");
        window.click("terms-update-later");
        QCOMPARE(window.screen(), QString("main-screen"));
        QVERIFY(window.rig.app->termsDeferred());
        QVERIFY(window.shown("terms-needed-card"));
        QCOMPARE(window.find<QLabel>("terms-needed-text")->text(),
                 QString("Tessil won't take in audio from the board on this computer until the "
                         "new terms are accepted."));
        window.rig.clock.advance(2s); // a poll with the terms still put off changes nothing
        QCOMPARE(window.screen(), QString("main-screen"));

        window.click("terms-needed-review");
        QCOMPARE(window.screen(), QString("terms-screen"));
        QVERIFY(!window.find<QCheckBox>("terms-accept")->isChecked());
        QVERIFY(!window.find("terms-update-accept")->isEnabled());
    }

    void acceptOutcome_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void acceptOutcome() {
        QFETCH(bool, refused);
        Window window(newTerms());
        if (refused)
            window.rig.service().refusals["POST /terms/accept"] = "Those aren't the current terms.";
        window.click("terms-accept");
        window.click("terms-update-accept");
        if (!refused) {
            // The refresh after the acceptance brings the terms as current.
            QCOMPARE(window.screen(), QString("main-screen"));
            QVERIFY(!window.shown("terms-needed-card"));
            QVERIFY(!window.rig.app->message());
            return;
        }
        // The screen stays, ticked, for another try, and says why under its buttons.
        QCOMPARE(window.screen(), QString("terms-screen"));
        QVERIFY(window.find<QCheckBox>("terms-accept")->isChecked());
        QVERIFY(window.find("terms-update-accept")->isEnabled());
        const QString said("Couldn't accept the terms. Those aren't the current terms.");
        QCOMPARE(window.rig.app->message(), said);
        QVERIFY(window.shown("terms-update-error"));
        QCOMPARE(window.find<QLabel>("terms-update-error")->text(), said);

        // Other terms on offer: the failure was about the old ones.
        window.rig.service().statusDoc = newTerms({{"terms", "2. Tessil is still beta."}});
        window.rig.clock.advance(2s);
        QVERIFY(!window.shown("terms-update-error"));
    }

    void quitEndsEverything() {
        Window window(newTerms());
        bool quit = false;
        window.rig.onQuit = [&quit] { quit = true; };
        window.click("terms-update-quit");
        window.rig.clock.advance(3s);
        QVERIFY(quit);
        QVERIFY(window.rig.service().calls.contains("POST /quit"));
    }
};

QTEST_MAIN(TestTerms)
#include "test_terms.moc"

/*
 * Runs the setup wizard as one card with four pages that share the state in model_. A page's
 * signal either changes the model, after which _present() hands it back to the visible page, or
 * starts a coroutine such as scan(), consoleNext() or go(). The usual path runs from terms and
 * campus to the console scan, the reach check, the bootstrap request, the link and finish().
 * Answers arrive later, so each coroutine checks a QPointer to the screen before it touches
 * members again, and the scans also compare scanTurn_.
 */
#include "screens/first_run_screen.h"

#include "app_state/app_state.h"
#include "base/json_read.h"
#include "screens/first_run/campus_page.h"
#include "screens/first_run/console_page.h"
#include "screens/first_run/done_page.h"
#include "screens/first_run/terms_page.h"
#include "screens/first_run/wizard_parts.h"
#include "theme/brand_mark.h"
#include "views/common.h"
#include "views/dialogs.h"
#include "views/fade.h"
#include "views/link_offer.h"
#include "wording/language.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
// Index of the last page. `titles`, `pages_` and `first` in _showPage() are indexed by page in the
// same order, and description() and _present() switch on it, so a new page has to be added to each
// of them.
constexpr int lastPage = 3;

const QString titles[] = {QStringLiteral("Tessil"), QStringLiteral("Your campus"),
                          QStringLiteral("Find your console"), QStringLiteral("Connected")};

QString description(int page) {
    switch (page) {
    case 0:
        return QStringLiteral("Let your own AI see this console — and, only when you switch to "
                              "Control Mode, make small logged changes.");
    case 1:
        return QStringLiteral("Name your church / campus and add when you meet. Your first AI "
                              "connection will be called “My AI” (rename later).");
    case 2:
        return QStringLiteral("Tessil looks for the mixing console on this computer’s network. "
                              "For a Yamaha QL, CL or TF, %1 Look for a Yamaha, or enter its IP "
                              "address.")
            .arg(tapWord());
    default:
        return QStringLiteral("Here’s your connector link. It works with any AI that supports "
                              "connectors (MCP) — Claude, ChatGPT and others. You can find it "
                              "again any time under How to connect.");
    }
}
} // namespace

FirstRunScreen::FirstRunScreen(AppState& state, bool animated, QWidget* parent)
    : QWidget(parent), state_(state), animated_(animated) {
    setObjectName("first-run");
    card_ = centredCard(this, "first-run-scroll", "first-run-card", 640);

    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    step_ = plainLabel(card_);
    step_->setObjectName("step-indicator");
    step_->setProperty("role", "small");
    QFont medium = step_->font();
    medium.setWeight(QFont::Medium);
    step_->setFont(medium);
    column->addWidget(step_);
    column->addSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new SuiteMarkIcon(26, card_));
    title_ = wizard::sized(plainLabel(card_), 1.5, QFont::ExtraBold);
    title_->setObjectName("page-title");
    titleRow->addWidget(title_, 1);
    column->addLayout(titleRow);
    column->addSpacing(4);
    description_ = plainLabel(card_);
    description_->setObjectName("page-description");
    description_->setWordWrap(true);
    column->addWidget(description_);
    column->addSpacing(20);
    terms_ = new TermsPage(offeringOpener(state_, this), card_);
    // The page gets the same shared schedule the model holds, so both work on one object and
    // scheduleChanged needs to carry no data.
    campus_ = new CampusPage(model_.schedule, card_);
    console_ = new ConsolePage(animated_, card_);
    done_ = new DonePage(offeringOpener(state_, this), card_);
    pages_ = {terms_, campus_, console_, done_};
    for (QWidget* page : pages_)
        column->addWidget(page);
    // The pages must exist before they are connected, and _showPage() comes last because it uses
    // the labels, pages_ and the model.
    _connectPages();
    connect(&state_, &AppState::changed, this, &FirstRunScreen::_present);
    _showPage(0);
}

// Every intent of a page changes the model, then the page shows it, or starts an operation.
void FirstRunScreen::_connectPages() {
    connect(terms_, &TermsPage::acceptedChanged, this, [this](bool on) {
        model_.termsAccepted = on;
        _present();
    });
    connect(terms_, &TermsPage::nextPressed, this, [this] { _showPage(1); });

    connect(campus_, &CampusPage::nameEdited, this, [this](const QString& text) {
        model_.campusName = text;
        _present();
    });
    connect(campus_, &CampusPage::scheduleChanged, this, &FirstRunScreen::_present);
    connect(campus_, &CampusPage::noRehearsalChanged, this, [this](bool on) {
        model_.noRehearsal = on;
        _present();
    });
    connect(campus_, &CampusPage::backPressed, this, [this] { _showPage(0); });
    connect(campus_, &CampusPage::nextPressed, this, [this] { _campusNext(); });

    connect(console_, &ConsolePage::chosen, this, &FirstRunScreen::choose);
    connect(console_, &ConsolePage::addressTyped, this, [this](const QString& text) {
        model_.typeAddress(text);
        _present();
    });
    connect(console_, &ConsolePage::scanPressed, this, [this] { scan(); });
    connect(console_, &ConsolePage::yamahaPressed, this, [this] { scanYamaha(); });
    connect(console_, &ConsolePage::stopPressed, this, &FirstRunScreen::_stopScan);
    connect(console_, &ConsolePage::nextPressed, this, [this] { consoleNext(); });
    connect(console_, &ConsolePage::continueAnywayPressed, this, [this] {
        // Skips the reach check and goes straight to the request. With `matched` empty,
        // consoleLine() later names the console by its address alone.
        model_.reachFailure = false;
        model_.matched.reset();
        _present();
        go();
    });
    connect(console_, &ConsolePage::backPressed, this, [this] {
        model_.error.reset();
        _showPage(1);
    });

    connect(done_, &DonePage::linkCopied, this, [this] { model_.linkCopied = true; });
    connect(done_, &DonePage::openByItselfChanged, this,
            [this](bool on) { model_.openByItself = on; });
    connect(done_, &DonePage::finishPressed, this, [this] { finishOrAsk(); });
}

void FirstRunScreen::_showPage(int page) {
    // The first call, from the constructor, never fades: the screen is not visible yet and page 0
    // is already the model's page.
    const bool fade = animated_ && isVisible() && page != model_.page;
    // The picture has to be taken before anything on the card changes, since it is what the fade
    // starts from.
    const QPixmap before = fade ? card_->grab() : QPixmap();
    // _releaseHeight() works on model_.page, so it must run before that is set to the new page;
    // the page being left then starts afresh when it is shown again.
    if (page != model_.page)
        _releaseHeight();
    model_.page = page;
    for (int i = 0; i <= lastPage; ++i)
        setShown(pages_[i], i == page);
    // Pages 0 to 2 read "Step 1 of 3" to "Step 3 of 3", and page 3 reads "Done". The 3 is part of
    // the text and does not follow lastPage.
    setTextIfChanged(step_, page < lastPage ? QStringLiteral("Step %1 of 3").arg(page + 1)
                                            : QStringLiteral("Done"));
    setTextIfChanged(title_, titles[page]);
    setTextIfChanged(description_, description(page));
    // Hidden pages are not kept up to date, so the new page is filled here, before the fade and
    // before its first control is tested for being enabled.
    _present();
    if (fade)
        fadeFrom(card_, before, QStringLiteral("page-fade"));
    QWidget* first[] = {terms_->firstControl(), campus_->firstControl(), console_->firstControl(),
                        done_->firstControl()};
    // On a fresh start the terms page's button is still disabled, so no focus is set there.
    if (first[page]->isEnabled())
        first[page]->setFocus();
    announce(title_);
}

void FirstRunScreen::_present() {
    // Until a status has arrived the pages get empty texts; the connection to AppState::changed
    // brings the call back here when the state changes.
    const std::optional<TessilStatus>& status = state_.status();
    switch (model_.page) {
    case 0:
        terms_->present(model_, status ? status->terms() : QString(),
                        status ? status->termsUrl() : QString());
        break;
    case 1:
        campus_->present(model_, status ? status->scheduleTz() : QString());
        break;
    case 2:
        console_->present(model_);
        break;
    default:
        done_->present(model_);
        break;
    }
    // Measured after the page has its new content, so that a longer text is counted.
    _holdHeight();
}

// While a page is shown it keeps the tallest height it has had, so that a line going or a scan
// ending moves nothing under the pointer, least of all its Next.
void FirstRunScreen::_holdHeight() {
    QWidget* page = pages_[model_.page];
    QLayout* column = page->layout();
    // A hidden page or one without a width gives no useful measure, and a height taken from it
    // would be held on to.
    if (page->isHidden() || page->width() <= 0)
        return;
    // Wrapped texts need more height the narrower the page is, so the layout is asked for the
    // height at the present width when it can tell.
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(page->width())
                                                   : column->totalSizeHint().height();
    // The minimum only grows: after 420 a need of 380 changes nothing, and 450 raises it.
    if (height > page->minimumHeight())
        page->setMinimumHeight(height);
}

void FirstRunScreen::_releaseHeight() {
    pages_[model_.page]->setMinimumHeight(0);
}

// Another width wraps the texts anew: the height held for the old one no longer says much.
void FirstRunScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A change of height alone keeps the held value. After a change of width the next _present()
    // measures anew.
    if (event->oldSize().width() != event->size().width())
        _releaseHeight();
}

void FirstRunScreen::enterConsoleStep() {
    model_.error.reset();
    // The page is shown first, so that the scan's progress appears on it.
    _showPage(2);
    // Starts a scan by itself once: scan() sets `scanned` at its start, so coming back to this
    // step keeps the rows found. Without a client, or after a fatal state, the flag stays false
    // and a later entry tries again.
    if (!model_.scanned && state_.client() && !state_.fatal())
        scan();
}

QCoro::Task<> FirstRunScreen::scan() {
    const QPointer<FirstRunScreen> self(this);
    model_.scanned = true;
    model_.scanning = true;
    // The general and the Yamaha scan share this counter, so starting either one makes the other's
    // pending answer stale. If scan 1 is waiting and a new one makes the counter 2, answer 1 finds
    // 1 != 2 and is dropped.
    const int turn = ++scanTurn_;
    _present();
    auto asked = state_.discover();
    const QJsonObject answer = co_await std::move(asked);
    // `self` is tested first because scanTurn_ is a member and may be gone with the screen. A
    // stale answer also leaves `scanning` alone, as that flag now belongs to the newer scan.
    if (!self || turn != scanTurn_)
        co_return;
    model_.takeScan(answer);
    model_.scanning = false;
    _present();
}

QCoro::Task<> FirstRunScreen::scanYamaha() {
    const QPointer<FirstRunScreen> self(this);
    model_.scanning = true;
    const int turn = ++scanTurn_;
    _present();
    auto asked = state_.discover({}, true);
    const QJsonObject answer = co_await std::move(asked);
    if (!self || turn != scanTurn_)
        co_return;
    model_.scanning = false;
    model_.scanned = true;
    // Set only once an answer is in, so a stopped Yamaha scan does not make noYamaha() claim that
    // nothing was found.
    model_.yamahaScanned = true;
    model_.addYamahaScan(answer);
    _present();
}

// The scan's answer, when it comes, is dropped; what was found before stays.
void FirstRunScreen::_stopScan() {
    // Moving the counter on is what makes the waiting coroutine discard its answer; the request
    // itself is not cancelled here.
    ++scanTurn_;
    model_.scanning = false;
    _present();
    console_->focusScanAgain();
}

void FirstRunScreen::choose(const QString& value) {
    model_.choose(value);
    _present();
}

QCoro::Task<> FirstRunScreen::consoleNext() {
    const QPointer<FirstRunScreen> self(this);
    // The simulator has no address to reach, so the check is skipped and the request starts at
    // once.
    if (model_.kind == ConsoleKind::sim) {
        model_.reachFailure = false;
        go();
        co_return;
    }
    const QString address = model_.address();
    // Makes consoleBusy() true for the length of the check, and the old failure and error are
    // cleared before the page is drawn again.
    model_.checkingReach = true;
    model_.reachFailure = false;
    model_.error.reset();
    _present();
    // Discovery is limited to this one address, so the answer serves as the test of whether a
    // console responds there.
    auto tried = state_.discover({address});
    const QJsonObject answer = co_await std::move(tried);
    if (!self)
        co_return;
    model_.checkingReach = false;
    model_.matched = model_.answering(answer);
    // An answer without a row for the address is a failure. It stops here with the focus on retry,
    // and the operator may still choose to continue anyway.
    model_.reachFailure = !model_.matched;
    _present();
    if (model_.reachFailure)
        console_->focusRetry();
    else
        go();
}

// Long times are asked about where they were typed, so that changing one is a step away.
QCoro::Task<> FirstRunScreen::_campusNext() {
    const QPointer<FirstRunScreen> self(this);
    auto asked = campus_->confirmLongBlocks(model_.keptLong);
    const bool keep = co_await std::move(asked);
    // The page is tested again because the wizard may have moved while the question was open; a
    // late answer must not pull it to the console step. A refusal records nothing and stays on the
    // campus page.
    if (!self || !keep || model_.page != 1)
        co_return;
    // The long blocks are read from the schedule after the answer and added without repeats. The
    // list goes into the next confirmLongBlocks() call as the times already agreed to.
    for (const LongBlock& each : longBlocks(*model_.schedule))
        if (!model_.keptLong.contains(each.block))
            model_.keptLong.append(each.block);
    enterConsoleStep();
}

QCoro::Task<> FirstRunScreen::go() {
    const QPointer<FirstRunScreen> self(this);
    // `connecting` keeps consoleBusy() true until the reply, and the earlier error is cleared so
    // that it does not stand beside a new attempt.
    model_.connecting = true;
    model_.error.reset();
    model_.errorDetails.reset();
    _present();
    // The church's times are kept whatever the board, the demo board too.
    auto setting =
        state_.bootstrap(model_.campusName, model_.consoleValue(), model_.schedule->toJson());
    const std::optional<QJsonObject> reply = co_await std::move(setting);
    if (!self)
        co_return;
    model_.connecting = false;
    // No reply means failure, and the reason is then read from the app state. The wizard stays on
    // its page and the operator can try again.
    if (!reply) {
        const QString said = state_.message().value_or(QString());
        model_.error = said.isEmpty() ? QStringLiteral("Could not connect") : said;
        // The details belong to the service's message; the stand-by text "Could not connect" is
        // shown without them.
        if (!said.isEmpty())
            model_.errorDetails = state_.messageDetails();
        // The error has to be on the page before it is announced.
        _present();
        console_->announceError();
        co_return;
    }
    // A reply without a connection still counts as success: the last page opens, and if no
    // connection was set before, link() is empty.
    if (const std::optional<QJsonObject> connection = jsonObject(*reply, "connection"))
        model_.connection = AiConnection(*connection);
    _showPage(lastPage);
}

QCoro::Task<> FirstRunScreen::finishOrAsk() {
    const QPointer<FirstRunScreen> self(this);
    // Without a link there is nothing to copy; the main screen has it under How to connect.
    if (!model_.linkCopied && !model_.link().isEmpty()) {
        auto* text = plainLabel(QStringLiteral("You can also find it later under How to connect."));
        text->setWordWrap(true);
        text->setMinimumWidth(360);
        QPointer<QDialog> dialog = questionDialog(
            this, "copy-guard", QStringLiteral("Copy your connector link first?"), text,
            {QStringLiteral("Continue without it"), QStringLiteral("copy-guard-skip")},
            {QStringLiteral("Copy and continue"), QStringLiteral("copy-guard-copy")}, false);
        // "No" and a dismissal both reject; the box tells its button before it rejects.
        bool skipped = false;
        // The lambda refers to a local of this coroutine, which stays alive in its frame while the
        // dialog is awaited.
        connect(dialog->findChild<QDialogButtonBox*>(), &QDialogButtonBox::clicked, dialog,
                [&skipped](QAbstractButton* button) {
                    skipped = button->objectName() == QLatin1String("copy-guard-skip");
                });
        auto asked = showDialog(dialog);
        const int answer = co_await std::move(asked);
        if (!self || (answer != QDialog::Accepted && !skipped))
            co_return;
        if (answer == QDialog::Accepted) {
            copyText(this, model_.link(), QStringLiteral("Connector link"));
            // Recorded so that pressing finish again does not ask a second time.
            model_.linkCopied = true;
        }
    }
    finish();
}

void FirstRunScreen::finish() {
    // Ends the wizard through the app state, passing on whether the app is to open by itself.
    state_.finishFirstRun(model_.openByItself);
}

#include "screens/first_run_screen.h"

#include "app_state/app_state.h"
#include "base/json_read.h"
#include "screens/busy_spinner.h"
#include "theme/brand_mark.h"
#include "views/common.h"
#include "views/connector_handoff.h"
#include "views/fade.h"
#include "views/link_offer.h"
#include "views/schedule_editor.h"
#include "views/terms_box.h"
#include "wording/language.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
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

QLabel* sized(QLabel* label, double scale, QFont::Weight weight) {
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

QCheckBox* checkBox(const QString& text, const QString& id, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(id);
    return box;
}

QRadioButton* choice(const QString& text, const QString& id, QWidget* parent) {
    auto* radio = new QRadioButton(QString(text).replace('&', "&&"), parent);
    radio->setObjectName(id);
    radio->setAccessibleName(text);
    return radio;
}

// A labelled text field with its error line below; the field's own name is the label's.
QLineEdit* field(const QString& label, const QString& id, QVBoxLayout* column, QWidget* parent) {
    auto* caption = plainLabel(label, parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(id);
    edit->setAccessibleName(label);
    caption->setBuddy(edit);
    column->addWidget(caption);
    column->addSpacing(4);
    column->addWidget(edit);
    return edit;
}

// Enter in the field presses the page's Next, when it may be pressed.
void submitsTo(QLineEdit* field, QPushButton* next) {
    QObject::connect(field, &QLineEdit::returnPressed, next, [next] {
        if (next->isEnabled())
            next->click();
    });
}

QLabel* errorLine(const QString& id, QWidget* parent) {
    QLabel* label = smallText(QString(), id, parent);
    showAsError(label);
    label->hide();
    return label;
}

// The page's buttons, at its foot: a page holding more height than it needs keeps the room
// above them.
void addButtonRow(QVBoxLayout* column, QWidget* left, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    if (left)
        row->addWidget(left);
    row->addStretch(1);
    row->addWidget(right);
    column->addStretch(1);
    column->addLayout(row);
}

QVBoxLayout* pageColumn(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// A reason shown on a disabled button, and read with it.
void explain(QWidget* control, const QString& why) {
    if (control->toolTip() != why)
        control->setToolTip(why);
    if (control->accessibleDescription() != why)
        control->setAccessibleDescription(why);
}

// A found console as one of the choices: its name in bold, what it is and its address below.
class ConsoleRow : public QWidget {
public:
    ConsoleRow(const FoundConsole& console, QWidget* parent)
        : QWidget(parent),
          radio_(choice(console.title(), QStringLiteral("discover-row-") + console.ip(), this)) {
        QFont bold = radio_->font();
        bold.setBold(true);
        radio_->setFont(bold);
        radio_->setProperty("value", console.ip());
        radio_->setAccessibleDescription(console.subtitle());
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(2);
        column->addWidget(radio_);
        QLabel* detail = smallText(
            console.subtitle(), QStringLiteral("discover-row-%1-detail").arg(console.ip()), this);
        detail->setContentsMargins(26, 0, 0, 0); // under the name, past the round box
        column->addWidget(detail);
    }
    QRadioButton* radio() const { return radio_; }

private:
    QRadioButton* radio_;
};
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
    sized(step_, 0.9, QFont::Medium);
    column->addWidget(step_);
    column->addSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new SuiteMarkIcon(26, card_));
    title_ = sized(plainLabel(card_), 1.5, QFont::ExtraBold);
    title_->setObjectName("page-title");
    titleRow->addWidget(title_, 1);
    column->addLayout(titleRow);
    column->addSpacing(4);
    description_ = plainLabel(card_);
    description_->setObjectName("page-description");
    description_->setWordWrap(true);
    column->addWidget(description_);
    column->addSpacing(20);
    pages_ = {_termsPage(), _campusPage(), _consolePage(), _donePage()};
    for (QWidget* page : pages_) {
        page->setParent(card_);
        column->addWidget(page);
    }
    connect(&state_, &AppState::changed, this, &FirstRunScreen::_present);
    _showPage(0);
}

QWidget* FirstRunScreen::_termsPage() {
    auto* page = new QWidget;
    page->setObjectName("terms-page");
    QVBoxLayout* column = pageColumn(page);
    terms_ = new TermsBox(240, offeringOpener(state_, this), page);
    connect(terms_, &TermsBox::acceptedChanged, this, [this](bool on) {
        m_.termsAccepted = on;
        _present();
    });
    column->addWidget(terms_);
    column->addSpacing(8);
    termsNext_ = kindButton(QStringLiteral("Accept and continue"), "terms-next", "filled", page);
    connect(termsNext_, &QPushButton::clicked, this, [this] { _showPage(1); });
    addButtonRow(column, nullptr, termsNext_);
    return page;
}

QWidget* FirstRunScreen::_campusPage() {
    auto* page = new QWidget;
    page->setObjectName("campus-page");
    QVBoxLayout* column = pageColumn(page);
    campus_ = field(QStringLiteral("Church / campus name"), "campus", column, page);
    campus_->setPlaceholderText(QStringLiteral("e.g. First Lutheran"));
    campus_->setMaxLength(100); // it also names the console and the campus link
    connect(campus_, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_.campusName = text;
        campusTouched_ = true;
        _present();
    });
    campusError_ = errorLine("campus-error", page);
    column->addWidget(campusError_);
    column->addSpacing(16);
    auto* heading =
        sized(plainLabel(QStringLiteral("When do you use the board?"), page), 1.1, QFont::DemiBold);
    heading->setObjectName("sched-heading");
    column->addWidget(heading);
    column->addSpacing(2);
    column->addWidget(smallText(QStringLiteral("Add every rehearsal, sound check and service."),
                                "sched-hint", page));
    column->addSpacing(8);
    editor_ = new ScheduleEditor(
        m_.schedule, [this] { _present(); }, QStringLiteral("this computer"), page);
    column->addWidget(editor_);
    noRehearsal_ = checkBox(QStringLiteral("We don't rehearse"), "no-rehearsal", page);
    connect(noRehearsal_, &QCheckBox::toggled, this, [this](bool on) {
        m_.noRehearsal = on;
        _present();
    });
    column->addWidget(noRehearsal_);
    column->addSpacing(8);
    campusNeeds_ = smallText(QString(), "campus-needs", page);
    column->addWidget(campusNeeds_);
    column->addSpacing(20);
    auto* back = kindButton(QStringLiteral("Back"), "campus-back", "text", page);
    connect(back, &QPushButton::clicked, this, [this] { _showPage(0); });
    campusNext_ = kindButton(QStringLiteral("Next"), "campus-next", "filled", page);
    connect(campusNext_, &QPushButton::clicked, this, [this] { campusNext(); });
    submitsTo(campus_, campusNext_);
    editor_->setTabsAfter(campus_);
    addButtonRow(column, back, campusNext_);
    return page;
}

QWidget* FirstRunScreen::_consolePage() {
    auto* page = new QWidget;
    page->setObjectName("console-page");
    QVBoxLayout* column = pageColumn(page);
    choices_ = new QButtonGroup(page);
    connect(choices_, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { choose(button->property("value").toString()); });

    progress_ = new QWidget(page);
    progress_->setObjectName("discover-progress");
    auto* progressColumn = new QVBoxLayout(progress_);
    progressColumn->setContentsMargins(0, 0, 0, 8);
    progressColumn->setSpacing(8);
    auto* bar = new QProgressBar(progress_);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setAccessibleName(QStringLiteral("Looking for consoles"));
    progressColumn->addWidget(bar);
    auto* looking = new QHBoxLayout;
    looking->addWidget(
        smallText(QStringLiteral("Looking for consoles on your network…"), QString(), progress_),
        1);
    auto* stop = kindButton(QStringLiteral("Stop looking"), "discover-cancel", "text", progress_);
    connect(stop, &QPushButton::clicked, this, [this] { stopScan(); });
    looking->addWidget(stop);
    progressColumn->addLayout(looking);
    column->addWidget(progress_);

    rows_ = new QWidget(page);
    rows_->setObjectName("discover-rows");
    rowsColumn_ = new QVBoxLayout(rows_);
    rowsColumn_->setContentsMargins(0, 0, 0, 0);
    rowsColumn_->setSpacing(0);
    column->addWidget(rows_);
    noneFound_ = smallText(QStringLiteral("No console answered. Boards must be on and on the same "
                                          "network as this computer."),
                           "discover-none", page);
    column->addWidget(noneFound_);

    scanButtons_ = new QWidget(page);
    auto* scanRow = new QHBoxLayout(scanButtons_);
    scanRow->setContentsMargins(0, 4, 0, 4);
    scanRow->setSpacing(16);
    again_ = kindButton(QStringLiteral("Scan again"), "discover-again", "text", scanButtons_);
    connect(again_, &QPushButton::clicked, this, [this] { scan(); });
    yamaha_ =
        kindButton(QStringLiteral("Look for a Yamaha"), "discover-yamaha", "text", scanButtons_);
    connect(yamaha_, &QPushButton::clicked, this, [this] { scanYamaha(); });
    scanRow->addWidget(again_);
    scanRow->addWidget(yamaha_);
    scanRow->addStretch(1);
    column->addWidget(scanButtons_);
    noYamaha_ = smallText(QStringLiteral("No Yamaha answered. On the desk, Setup → Network shows "
                                         "its IP address; enter it below."),
                          "yamaha-none", page);
    column->addWidget(noYamaha_);

    QRadioButton* manual = choice(QStringLiteral("Enter the IP address"), "console-manual", page);
    manual->setProperty("value", FirstRunModel::manual);
    choices_->addButton(manual);
    column->addWidget(manual);
    addressBlock_ = new QWidget(page);
    auto* addressColumn = new QVBoxLayout(addressBlock_);
    addressColumn->setContentsMargins(26, 4, 0, 8);
    addressColumn->setSpacing(0);
    address_ =
        field(QStringLiteral("Console IP address"), "console-ip", addressColumn, addressBlock_);
    address_->setMaxLength(253);
    address_->setText(m_.consoleAddress);
    address_->installEventFilter(this);
    connect(address_, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_.typeAddress(text);
        _present();
    });
    addressError_ = errorLine("console-ip-error", addressBlock_);
    addressColumn->addWidget(addressError_);
    addressColumn->addSpacing(4);
    QLabel* help = smallText(QStringLiteral("On a Yamaha: Setup → Network on the desk. Reads only "
                                            "by default. To allow changes, switch to Control Mode "
                                            "in Tessil."),
                             "console-ip-help", addressBlock_);
    help->setMaximumHeight(3 * help->fontMetrics().lineSpacing() + 2);
    addressColumn->addWidget(help);
    column->addWidget(addressBlock_);
    QRadioButton* sim =
        choice(QStringLiteral("No board yet? Use the built-in simulator"), "console-sim", page);
    sim->setProperty("value", FirstRunModel::sim);
    choices_->addButton(sim);
    column->addWidget(sim);

    // The texts on the error panel; its buttons right below, where the theme styles them.
    reachFail_ = new QWidget(page);
    reachFail_->setObjectName("reach-fail");
    auto* failColumn = new QVBoxLayout(reachFail_);
    failColumn->setContentsMargins(0, 0, 0, 0);
    failColumn->setSpacing(8);
    auto* panel = new QFrame(reachFail_);
    panel->setObjectName("reach-fail-panel");
    panel->setProperty("panel", "error");
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(12, 12, 12, 12);
    panelColumn->setSpacing(6);
    reachText_ = smallText(QString(), "reach-fail-text", panel);
    panelColumn->addWidget(reachText_);
    if (hasLocalNetworkPermission())
        panelColumn->addWidget(smallText(QStringLiteral("Also check System Settings → Privacy & "
                                                        "Security → Local Network and make sure "
                                                        "Tessil is allowed."),
                                         "reach-fail-hint", panel));
    failColumn->addWidget(panel);
    auto* failRow = new QHBoxLayout;
    failRow->setSpacing(8);
    retry_ = kindButton(QStringLiteral("Try again"), "reach-retry", "outlined", reachFail_);
    connect(retry_, &QPushButton::clicked, this, [this] { consoleNext(); });
    continueAnyway_ =
        kindButton(QStringLiteral("Continue anyway"), "reach-continue", "text", reachFail_);
    connect(continueAnyway_, &QPushButton::clicked, this, [this] {
        m_.reachFailure = false;
        m_.matched.reset();
        _present();
        go();
    });
    failRow->addWidget(retry_);
    failRow->addWidget(continueAnyway_);
    failRow->addStretch(1);
    failColumn->addLayout(failRow);
    column->addSpacing(8);
    column->addWidget(reachFail_);
    connectError_ = errorLine("connect-error", page);
    connectError_->setContentsMargins(0, 12, 0, 0);
    column->addWidget(connectError_);
    // What went wrong in the service's own words, for whoever helps.
    errorMore_ = kindButton(QStringLiteral("Show details"), "connect-error-more", "text", page);
    errorMore_->hide();
    connect(errorMore_, &QPushButton::clicked, this, [this] {
        detailsOpen_ = !detailsOpen_;
        _present();
    });
    column->addWidget(errorMore_, 0, Qt::AlignLeft);
    errorDetails_ = smallText(QString(), "connect-error-details", page);
    errorDetails_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(errorDetails_->font().pointSizeF());
    errorDetails_->setFont(mono);
    errorDetails_->hide();
    column->addWidget(errorDetails_);
    column->addSpacing(20);

    consoleBack_ = kindButton(QStringLiteral("Back"), "console-back", "text", page);
    connect(consoleBack_, &QPushButton::clicked, this, [this] {
        m_.error.reset();
        _showPage(1);
    });
    consoleNext_ = kindButton(QStringLiteral("Next"), "console-next", "filled", page);
    consoleNext_->setAccessibleName(QStringLiteral("Next"));
    // As wide with the spinner as with its label, so that nothing moves while it turns.
    consoleNext_->ensurePolished();
    consoleNext_->setMinimumWidth(consoleNext_->sizeHint().width());
    spinner_ = new BusySpinner(animated_, consoleNext_);
    spinner_->hide();
    auto* inside = new QHBoxLayout(consoleNext_);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(spinner_, 0, Qt::AlignCenter);
    connect(consoleNext_, &QPushButton::clicked, this, [this] { consoleNext(); });
    submitsTo(address_, consoleNext_);
    addButtonRow(column, consoleBack_, consoleNext_);
    return page;
}

QWidget* FirstRunScreen::_donePage() {
    auto* page = new QWidget;
    page->setObjectName("done-page");
    doneColumn_ = pageColumn(page);
    summary_ = smallText(QString(), "console-summary", page);
    doneColumn_->addWidget(summary_);
    doneColumn_->addSpacing(12);
    noLink_ = smallText(QStringLiteral("Your first AI connection is made. Its connector link is "
                                       "under How to connect on the main screen."),
                        "no-link", page);
    doneColumn_->addWidget(noLink_); // the handoff goes here, above it, once there is a link
    doneColumn_->addSpacing(12);
    openByItself_ = checkBox(QStringLiteral("Open Tessil by itself before each service"),
                             "open-by-itself", page);
    openByItself_->setChecked(m_.openByItself);
    connect(openByItself_, &QCheckBox::toggled, this, [this](bool on) { m_.openByItself = on; });
    doneColumn_->addWidget(openByItself_);
    doneColumn_->addSpacing(20);
    auto* finish = kindButton(QStringLiteral("Open Tessil"), "finish", "outlined", page);
    connect(finish, &QPushButton::clicked, this, [this] { finishOrAsk(); });
    addButtonRow(doneColumn_, nullptr, finish);
    return page;
}

bool FirstRunScreen::eventFilter(QObject* watched, QEvent* event) {
    // Pressing into the address field means typing one.
    if (watched == address_ && event->type() == QEvent::MouseButtonPress &&
        m_.selected() != FirstRunModel::manual)
        choose(FirstRunModel::manual);
    return QWidget::eventFilter(watched, event);
}

void FirstRunScreen::_showPage(int page) {
    const bool fade = animated_ && isVisible() && page != m_.page;
    const QPixmap before = fade ? card_->grab() : QPixmap();
    if (page != m_.page)
        _releaseHeight();
    m_.page = page;
    for (int i = 0; i <= lastPage; ++i)
        setShown(pages_[i], i == page);
    setTextIfChanged(step_, page < lastPage ? QStringLiteral("Step %1 of 3").arg(page + 1)
                                            : QStringLiteral("Done"));
    setTextIfChanged(title_, titles[page]);
    setTextIfChanged(description_, description(page));
    _present();
    if (fade)
        fadeFrom(card_, before, QStringLiteral("page-fade"));
    QWidget* first[] = {termsNext_, campus_, consoleNext_, openByItself_};
    if (first[page]->isEnabled())
        first[page]->setFocus();
    announce(title_);
}

void FirstRunScreen::_present() {
    switch (m_.page) {
    case 0:
        _presentTerms();
        break;
    case 1:
        _presentCampus();
        break;
    case 2:
        _presentConsole();
        break;
    default:
        _presentDone();
        break;
    }
    _holdHeight();
}

// While a page is shown it keeps the tallest height it has had, so that a line going or a scan
// ending moves nothing under the pointer, least of all its Next.
void FirstRunScreen::_holdHeight() {
    QWidget* page = pages_[m_.page];
    QLayout* column = page->layout();
    if (page->isHidden() || page->width() <= 0)
        return;
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(page->width())
                                                   : column->totalSizeHint().height();
    if (height > page->minimumHeight())
        page->setMinimumHeight(height);
}

void FirstRunScreen::_releaseHeight() {
    pages_[m_.page]->setMinimumHeight(0);
}

// Another width wraps the texts anew: the height held for the old one no longer says much.
void FirstRunScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != event->size().width())
        _releaseHeight();
}

void FirstRunScreen::_presentTerms() {
    const QString terms = state_.status() ? state_.status()->terms() : QString();
    terms_->present(terms, state_.status() ? state_.status()->termsUrl() : QString());
    termsNext_->setEnabled(m_.termsAccepted && !terms.isEmpty());
}

void FirstRunScreen::_presentCampus() {
    const QString tz = state_.status() ? state_.status()->scheduleTz() : QString();
    editor_->setSchedule(m_.schedule, tz.isEmpty() ? QStringLiteral("this computer") : tz);
    const bool named = !m_.campusName.trimmed().isEmpty();
    setTextIfChanged(campusError_, QStringLiteral("Enter the name of your church or campus."));
    setShown(campusError_, campusTouched_ && !named);
    QString needs;
    if (!hasService(*m_.schedule))
        needs = QStringLiteral("Add at least one Service time.");
    else if (!m_.scheduleOk())
        needs = QStringLiteral("Add a rehearsal or sound check, or tick “We don't rehearse”.");
    setTextIfChanged(campusNeeds_, needs);
    setShown(campusNeeds_, !needs.isEmpty());
    // A time typed that does not read would otherwise be sent as it was before the edit.
    const std::optional<QString> problem = editor_->problem();
    campusNext_->setEnabled(m_.campusOk() && !problem);
    explain(campusNext_, problem ? *problem : !named ? campusError_->text() : needs);
}

void FirstRunScreen::_presentConsole() {
    const bool busy = m_.consoleBusy();
    const bool anyFound = !m_.found.isEmpty();
    setShown(progress_, m_.scanning);
    _presentRows();
    setShown(rows_, !m_.scanning && anyFound);
    setShown(noneFound_, !m_.scanning && !anyFound && m_.scanned);
    setShown(scanButtons_, m_.scanned && !m_.scanning);
    again_->setEnabled(!busy);
    yamaha_->setEnabled(!busy);
    setShown(noYamaha_, m_.noYamaha());

    const QString selected = m_.selected();
    for (QAbstractButton* button : choices_->buttons()) {
        if (button->property("value").toString() == selected && !button->isChecked())
            button->setChecked(true);
        button->setEnabled(!busy);
    }
    setShown(addressBlock_, selected == FirstRunModel::manual || !anyFound);
    if (address_->text() != m_.consoleAddress)
        address_->setText(m_.consoleAddress);
    address_->setEnabled(!busy);
    const bool unreadable =
        m_.kind == ConsoleKind::ip && !m_.address().isEmpty() && !m_.addressOk();
    setTextIfChanged(addressError_, QStringLiteral("That isn't an IP address or a host name."));
    setShown(addressError_, unreadable);
    setStyleProperty(address_, "error", unreadable);

    setShown(reachFail_, m_.reachFailure);
    setTextIfChanged(reachText_, QStringLiteral("Tessil couldn't reach %1. Check the board is "
                                                "powered on and on the same network as this "
                                                "computer.")
                                     .arg(m_.address()));
    retry_->setEnabled(!busy);
    continueAnyway_->setEnabled(!busy);
    if (m_.error)
        setTextIfChanged(connectError_, *m_.error);
    setShown(connectError_, m_.error.has_value());
    const bool details = m_.error && m_.errorDetails;
    if (details)
        setTextIfChanged(errorDetails_, *m_.errorDetails);
    setShown(errorMore_, details);
    setShown(errorDetails_, details && detailsOpen_);
    const QString more =
        detailsOpen_ ? QStringLiteral("Hide details") : QStringLiteral("Show details");
    if (errorMore_->text() != more)
        errorMore_->setText(more);
    consoleBack_->setEnabled(!busy);
    const bool empty = m_.kind == ConsoleKind::ip && m_.address().isEmpty();
    consoleNext_->setEnabled(!busy && !empty && m_.addressOk());
    const QString label = busy ? QString() : QStringLiteral("Next");
    if (consoleNext_->text() != label)
        consoleNext_->setText(label);
    setShown(spinner_, busy);
}

// The rows are made again only when the consoles found change.
void FirstRunScreen::_presentRows() {
    const auto sameRows = [this] {
        if (rowsShown_.size() != m_.found.size())
            return false;
        for (qsizetype i = 0; i < rowsShown_.size(); ++i)
            if (rowsShown_[i].json() != m_.found[i].json())
                return false;
        return true;
    };
    if (sameRows())
        return;
    rowsShown_ = m_.found;
    for (ConsoleRow* row : rows_->findChildren<ConsoleRow*>(Qt::FindDirectChildrenOnly)) {
        choices_->removeButton(row->radio());
        delete row;
    }
    for (const FoundConsole& console : m_.found) {
        auto* row = new ConsoleRow(console, rows_);
        choices_->addButton(row->radio());
        rowsColumn_->addWidget(row);
    }
}

void FirstRunScreen::_presentDone() {
    setTextIfChanged(summary_, m_.consoleLine());
    const QString link = m_.link();
    if (!link.isEmpty() && !handoff_) {
        handoff_ = new ConnectorHandoff(
            link, false, offeringOpener(state_, this), [this] { m_.linkCopied = true; },
            pages_[lastPage]);
        handoff_->setObjectName("connector-handoff");
        doneColumn_->insertWidget(doneColumn_->indexOf(noLink_), handoff_);
    } else if (handoff_) {
        handoff_->setLink(link);
    }
    setShown(noLink_, link.isEmpty());
}

void FirstRunScreen::enterConsoleStep() {
    m_.error.reset();
    _showPage(2);
    if (!m_.scanned && state_.client() && !state_.fatal())
        scan();
}

QCoro::Task<> FirstRunScreen::scan() {
    const QPointer<FirstRunScreen> self(this);
    m_.scanned = true;
    m_.scanning = true;
    const int turn = ++scanTurn_;
    _present();
    auto asked = state_.discover();
    const QJsonObject answer = co_await std::move(asked);
    if (!self || turn != scanTurn_)
        co_return;
    m_.takeScan(answer);
    m_.scanning = false;
    _present();
}

QCoro::Task<> FirstRunScreen::scanYamaha() {
    const QPointer<FirstRunScreen> self(this);
    m_.scanning = true;
    const int turn = ++scanTurn_;
    _present();
    auto asked = state_.discover({}, true);
    const QJsonObject answer = co_await std::move(asked);
    if (!self || turn != scanTurn_)
        co_return;
    m_.scanning = false;
    m_.scanned = true;
    m_.yamahaScanned = true;
    m_.addYamahaScan(answer);
    _present();
}

// The scan's answer, when it comes, is dropped; what was found before stays.
void FirstRunScreen::stopScan() {
    ++scanTurn_;
    m_.scanning = false;
    _present();
    again_->setFocus();
}

void FirstRunScreen::choose(const QString& value) {
    m_.choose(value);
    _present();
}

QCoro::Task<> FirstRunScreen::consoleNext() {
    const QPointer<FirstRunScreen> self(this);
    if (m_.kind == ConsoleKind::sim) {
        m_.reachFailure = false;
        go();
        co_return;
    }
    const QString address = m_.address();
    m_.checkingReach = true;
    m_.reachFailure = false;
    m_.error.reset();
    _present();
    auto tried = state_.discover({address});
    const QJsonObject answer = co_await std::move(tried);
    if (!self)
        co_return;
    m_.checkingReach = false;
    m_.matched = m_.answering(answer);
    m_.reachFailure = !m_.matched;
    _present();
    if (m_.reachFailure)
        retry_->setFocus();
    else
        go();
}

// Long times are asked about where they were typed, so that changing one is a step away.
QCoro::Task<> FirstRunScreen::campusNext() {
    const QPointer<FirstRunScreen> self(this);
    auto asked = editor_->confirmLongBlocks(m_.keptLong);
    const bool keep = co_await std::move(asked);
    if (!self || !keep || m_.page != 1)
        co_return;
    for (const LongBlock& each : longBlocks(*m_.schedule))
        if (!m_.keptLong.contains(each.block))
            m_.keptLong.append(each.block);
    enterConsoleStep();
}

QCoro::Task<> FirstRunScreen::go() {
    const QPointer<FirstRunScreen> self(this);
    m_.connecting = true;
    m_.error.reset();
    m_.errorDetails.reset();
    detailsOpen_ = false; // a new failure starts with its details closed
    _present();
    // The church's times are kept whatever the board, the demo board too.
    auto setting = state_.bootstrap(m_.campusName, m_.consoleValue(), m_.schedule->toJson());
    const std::optional<QJsonObject> reply = co_await std::move(setting);
    if (!self)
        co_return;
    m_.connecting = false;
    if (!reply) {
        const QString said = state_.message().value_or(QString());
        m_.error = said.isEmpty() ? QStringLiteral("Could not connect") : said;
        if (!said.isEmpty())
            m_.errorDetails = state_.messageDetails();
        _present();
        announce(connectError_);
        co_return;
    }
    if (const std::optional<QJsonObject> connection = jsonObject(*reply, "connection"))
        m_.connection = AiConnection(*connection);
    _showPage(lastPage);
}

QCoro::Task<> FirstRunScreen::finishOrAsk() {
    const QPointer<FirstRunScreen> self(this);
    // Without a link there is nothing to copy; the main screen has it under How to connect.
    if (!m_.linkCopied && !m_.link().isEmpty()) {
        auto* text = plainLabel(QStringLiteral("You can also find it later under How to connect."));
        text->setWordWrap(true);
        text->setMinimumWidth(360);
        QPointer<QDialog> dialog = questionDialog(
            this, "copy-guard", QStringLiteral("Copy your connector link first?"), text,
            {QStringLiteral("Continue without it"), QStringLiteral("copy-guard-skip")},
            {QStringLiteral("Copy and continue"), QStringLiteral("copy-guard-copy")}, false);
        // "No" and a dismissal both reject; the box tells its button before it rejects.
        bool skipped = false;
        connect(dialog->findChild<QDialogButtonBox*>(), &QDialogButtonBox::clicked, dialog,
                [&skipped](QAbstractButton* button) {
                    skipped = button->objectName() == QLatin1String("copy-guard-skip");
                });
        auto asked = showDialog(dialog);
        const int answer = co_await std::move(asked);
        if (!self || (answer != QDialog::Accepted && !skipped))
            co_return;
        if (answer == QDialog::Accepted) {
            copyText(this, m_.link(), QStringLiteral("Connector link"));
            m_.linkCopied = true;
        }
    }
    finish();
}

void FirstRunScreen::finish() {
    state_.finishFirstRun(m_.openByItself);
}

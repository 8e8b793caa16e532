/*
 * Puts the found consoles, the typed address and the simulator into one exclusive button group and
 * shows the state of the connection attempt. User input leaves as signals and comes back through
 * present(), which sets each part from the model, so the page decides nothing about scanning or
 * connecting itself. Each choice carries a "value" property, which is what chosen() sends and what
 * present() compares with the model's selection. The button group must exist before the parts that
 * add to it, and the address field before the button row that ties it to Next.
 */
#include "screens/first_run/console_page.h"

#include "screens/busy_spinner.h"
#include "screens/first_run/found_consoles.h"
#include "screens/first_run/reach_fail_panel.h"
#include "screens/first_run/setup_error.h"
#include "screens/first_run/wizard_parts.h"
#include "views/common.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ConsolePage::ConsolePage(bool animated, QWidget* parent) : QWidget(parent) {
    setObjectName("console-page");
    QVBoxLayout* column = wizard::pageColumn(this);
    choices_ = new QButtonGroup(this);
    // buttonClicked comes from a user's click, not from setChecked(), so present() can move the
    // selection without sending chosen() again.
    connect(choices_, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { emit chosen(button->property("value").toString()); });
    _addScan(column);
    _addAddress(column);
    reachFail_ = new ReachFailPanel(this);
    // Trying again is the same request as Next, so the owner handles both in one place.
    connect(reachFail_, &ReachFailPanel::retryPressed, this, &ConsolePage::nextPressed);
    connect(reachFail_, &ReachFailPanel::continuePressed, this,
            &ConsolePage::continueAnywayPressed);
    column->addSpacing(8);
    column->addWidget(reachFail_);
    error_ = new SetupError(this);
    column->addWidget(error_);
    column->addSpacing(20);
    _addButtons(column, animated);
}

// While scanning a progress bar; then the consoles found, or a line saying none answered, and
// the buttons that scan again.
void ConsolePage::_addScan(QVBoxLayout* column) {
    progress_ = new QWidget(this);
    progress_->setObjectName("discover-progress");
    auto* progressColumn = new QVBoxLayout(progress_);
    progressColumn->setContentsMargins(0, 0, 0, 8);
    progressColumn->setSpacing(8);
    auto* bar = new QProgressBar(progress_);
    // An empty range makes the bar a moving busy indicator, as a scan has no known length.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setAccessibleName(QStringLiteral("Looking for consoles"));
    progressColumn->addWidget(bar);
    auto* looking = new QHBoxLayout;
    looking->addWidget(
        smallText(QStringLiteral("Looking for consoles on your network…"), QString(), progress_),
        1);
    auto* stop = kindButton(QStringLiteral("Stop looking"), "discover-cancel", "text", progress_);
    connect(stop, &QPushButton::clicked, this, &ConsolePage::stopPressed);
    looking->addWidget(stop);
    progressColumn->addLayout(looking);
    column->addWidget(progress_);

    // The rows add their radio buttons to the same group, so choosing a console clears the manual
    // or simulator choice and the other way round.
    rows_ = new FoundConsoles(choices_, this);
    column->addWidget(rows_);
    noneFound_ = smallText(QStringLiteral("No console answered. Boards must be on and on the same "
                                          "network as this computer."),
                           "discover-none", this);
    column->addWidget(noneFound_);

    scanButtons_ = new QWidget(this);
    auto* scanRow = new QHBoxLayout(scanButtons_);
    scanRow->setContentsMargins(0, 4, 0, 4);
    scanRow->setSpacing(16);
    again_ = kindButton(QStringLiteral("Scan again"), "discover-again", "text", scanButtons_);
    connect(again_, &QPushButton::clicked, this, &ConsolePage::scanPressed);
    yamaha_ =
        kindButton(QStringLiteral("Look for a Yamaha"), "discover-yamaha", "text", scanButtons_);
    connect(yamaha_, &QPushButton::clicked, this, &ConsolePage::yamahaPressed);
    scanRow->addWidget(again_);
    scanRow->addWidget(yamaha_);
    scanRow->addStretch(1);
    column->addWidget(scanButtons_);
    noYamaha_ = smallText(QStringLiteral("No Yamaha answered. On the desk, Setup → Network shows "
                                         "its IP address; enter it below."),
                          "yamaha-none", this);
    column->addWidget(noYamaha_);
}

// "Enter the IP address" with its field, then the simulator.
void ConsolePage::_addAddress(QVBoxLayout* column) {
    QRadioButton* manual =
        wizard::choice(QStringLiteral("Enter the IP address"), "console-manual", this);
    // The value that present() looks for when the model's selection is a typed address.
    manual->setProperty("value", FirstRunModel::manual);
    choices_->addButton(manual);
    column->addWidget(manual);
    addressBlock_ = new QWidget(this);
    auto* addressColumn = new QVBoxLayout(addressBlock_);
    addressColumn->setContentsMargins(26, 4, 0, 8);
    addressColumn->setSpacing(0);
    address_ = wizard::field(QStringLiteral("Console IP address"), "console-ip", addressColumn,
                             addressBlock_);
    address_->setMaxLength(253);
    // Sends the field's events through eventFilter() first, where a press selects the manual
    // choice.
    address_->installEventFilter(this);
    // textEdited leaves out changes made by setText(), so present() writing the address does not
    // report it as typed.
    connect(address_, &QLineEdit::textEdited, this, &ConsolePage::addressTyped);
    addressError_ = wizard::errorLine("console-ip-error", addressBlock_);
    addressColumn->addWidget(addressError_);
    addressColumn->addSpacing(4);
    QLabel* help = smallText(QStringLiteral("On a Yamaha: Setup → Network on the desk. Reads only "
                                            "by default. To allow changes, switch to Control Mode "
                                            "in Tessil."),
                             "console-ip-help", addressBlock_);
    // Caps the help at three lines of its own font plus two pixels: with a line spacing of 16 that
    // is 3 * 16 + 2 = 50.
    help->setMaximumHeight(3 * help->fontMetrics().lineSpacing() + 2);
    addressColumn->addWidget(help);
    column->addWidget(addressBlock_);
    QRadioButton* sim = wizard::choice(QStringLiteral("No board yet? Use the built-in simulator"),
                                       "console-sim", this);
    sim->setProperty("value", FirstRunModel::sim);
    choices_->addButton(sim);
    column->addWidget(sim);
}

void ConsolePage::_addButtons(QVBoxLayout* column, bool animated) {
    back_ = kindButton(QStringLiteral("Back"), "console-back", "text", this);
    connect(back_, &QPushButton::clicked, this, &ConsolePage::backPressed);
    next_ = kindButton(QStringLiteral("Next"), "console-next", "filled", this);
    // Set explicitly because present() empties the label while busy; the button then still has a
    // name to be read aloud.
    next_->setAccessibleName(QStringLiteral("Next"));
    // As wide with the spinner as with its label, so that nothing moves while it turns.
    next_->ensurePolished();
    // Must be measured here, while the label is still "Next" and the style has been applied to the
    // button.
    next_->setMinimumWidth(next_->sizeHint().width());
    spinner_ = new BusySpinner(animated, next_);
    spinner_->hide();
    auto* inside = new QHBoxLayout(next_);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(spinner_, 0, Qt::AlignCenter);
    connect(next_, &QPushButton::clicked, this, &ConsolePage::nextPressed);
    wizard::submitsTo(address_, next_);
    wizard::addButtonRow(column, back_, next_);
}

// Safe to repeat with the same model: controls are written only where they differ. The scan parts
// have three states: while scanning, only the progress; after a scan, the rows or the "none
// answered" line, with the scan buttons; before the first scan, neither.
void ConsolePage::present(const FirstRunModel& model) {
    const bool busy = model.consoleBusy();
    const bool anyFound = !model.found.isEmpty();
    setShown(progress_, model.scanning);
    // Runs before the loop over the group below, so that the buttons of new rows are also checked
    // and disabled there.
    rows_->present(model.found);
    setShown(rows_, !model.scanning && anyFound);
    // Without the scanned flag, a page that has not looked yet would claim that no console
    // answered.
    setShown(noneFound_, !model.scanning && !anyFound && model.scanned);
    setShown(scanButtons_, model.scanned && !model.scanning);
    again_->setEnabled(!busy);
    yamaha_->setEnabled(!busy);
    setShown(noYamaha_, model.noYamaha());

    selected_ = model.selected();
    for (QAbstractButton* button : choices_->buttons()) {
        // Only the matching button is checked; the exclusive group unchecks the previous one.
        if (button->property("value").toString() == selected_ && !button->isChecked())
            button->setChecked(true);
        button->setEnabled(!busy);
    }
    // With nothing found the field shows even while the simulator is selected, which is why a
    // press into it has to switch the choice.
    setShown(addressBlock_, selected_ == FirstRunModel::manual || !anyFound);
    // Writing only on a difference keeps the cursor where the user is typing.
    if (address_->text() != model.consoleAddress)
        address_->setText(model.consoleAddress);
    address_->setEnabled(!busy);
    // An empty address is not an error to show, but it does keep Next disabled further down. So an
    // empty field gives a disabled Next and no red line, while an unreadable one gives both.
    const bool unreadable =
        model.kind == ConsoleKind::ip && !model.address().isEmpty() && !model.addressOk();
    setTextIfChanged(addressError_, QStringLiteral("That isn't an IP address or a host name."));
    setShown(addressError_, unreadable);
    setStyleProperty(address_, "error", unreadable);

    setShown(reachFail_, model.reachFailure);
    reachFail_->present(model.address(), busy);
    error_->present(model.error, model.errorDetails);
    back_->setEnabled(!busy);
    const bool empty = model.kind == ConsoleKind::ip && model.address().isEmpty();
    next_->setEnabled(!busy && !empty && model.addressOk());
    // The label makes room for the spinner, which sits in the middle of the same button.
    const QString label = busy ? QString() : QStringLiteral("Next");
    if (next_->text() != label)
        next_->setText(label);
    setShown(spinner_, busy);
}

bool ConsolePage::eventFilter(QObject* watched, QEvent* event) {
    // Compares with the selection last presented, so once the owner has presented the manual
    // choice further presses send nothing.
    if (watched == address_ && event->type() == QEvent::MouseButtonPress &&
        selected_ != FirstRunModel::manual)
        emit chosen(FirstRunModel::manual);
    // The press is passed on rather than consumed, so the field still takes focus and places its
    // cursor.
    return QWidget::eventFilter(watched, event);
}

QWidget* ConsolePage::firstControl() const {
    return next_;
}

// The button is disabled while busy and hidden while scanning, and a disabled widget takes no
// focus: call this after present() has shown the finished scan.
void ConsolePage::focusScanAgain() {
    again_->setFocus();
}

void ConsolePage::focusRetry() {
    reachFail_->focusRetry();
}

void ConsolePage::announceError() {
    error_->announceError();
}

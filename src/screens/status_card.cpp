/*
 * Shows whether the service is online, what is wrong with it, or how long it has been silent, and
 * turns a long hold on the version label into a callback. Each call of present works out which of
 * the three states holds, silence going before the rest, and sets text, tone and visibility from
 * it. The dot and the status line also serve as memory of the state before. The hold runs apart
 * from this, through the event filter and a timer.
 */
#include "screens/status_card.h"

#include "views/elided_label.h"
#include "views/info_card.h"
#include "views/status_dot.h"
#include "wording/language.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The body and the version label are made in the call to the base, before this class has members
// to hold them, and are fetched back through trailing() and body().
StatusCard::StatusCard(std::function<void()> onLongPress, QWidget* parent)
    : InfoCard("status-card", QStringLiteral("Status"), new QWidget, new ElidedLabel, nullptr,
               parent) {
    version_ = static_cast<QLabel*>(trailing());
    version_->setObjectName("version-label");
    version_->setProperty("role", "label-small");
    version_->installEventFilter(this);
    // The timer is a member as well as a child: members are destroyed before QObject deletes its
    // children, so it is not deleted twice.
    press_.setParent(this);
    press_.setObjectName("version-press");
    press_.setSingleShot(true);
    press_.setInterval(2000);
    connect(&press_, &QTimer::timeout, this,
            [onLongPress = std::move(onLongPress)] { onLongPress(); });

    QWidget* body = this->body();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    dot_ = new StatusDot(body);
    line_ = plainLabel(body);
    line_->setObjectName("status-line");
    QFont bold = line_->font();
    bold.setWeight(QFont::Bold);
    line_->setFont(bold);
    row->addWidget(dot_);
    row->addWidget(line_, 1);
    column->addLayout(row);
    console_ = plainLabel(body);
    console_->setObjectName("console-line");
    console_->setProperty("role", "small");
    wrapWithin(console_);
    column->addWidget(console_);
    problems_ = new QWidget(body);
    problemLines_ = new QVBoxLayout(problems_);
    problemLines_->setContentsMargins(0, 0, 0, 0);
    problemLines_->setSpacing(2);
    column->addWidget(problems_);
}

void StatusCard::present(const TessilStatus& status, const QDateTime& now,
                         std::optional<qint64> silentForS) {
    const StatusSummary summary = StatusSummary::of(status);
    const bool online = summary.allGood && !silentForS;
    setTextIfChanged(version_, QStringLiteral("v") + status.version());
    // This must be read before setOn, since the dot holds the previous state.
    const bool wasOnline = dot_->isOn();
    dot_->setOn(online);
    QString text = QStringLiteral("Status: Offline");
    if (online)
        text = status.onlineSince() ? QStringLiteral("Status: Online since %1")
                                          .arg(sinceText(*status.onlineSince(), now))
                                    : QStringLiteral("Status: Online");
    // "Online since" moves on with the clock; only going on or off line is news.
    const bool news = !line_->text().isEmpty() && wasOnline != online;
    if (silentForS)
        text = QStringLiteral("Not answering for %1 s…").arg(*silentForS);
    // The text is set before it is announced, so the new wording is what is read out. Going from
    // online to silent is announced once; as the count goes from 5 to 6 seconds the dot was
    // already off, so nothing is said. The first text is not announced either, because the line
    // was empty.
    setTextIfChanged(line_, text);
    if (news)
        announce(line_);
    setTone(line_, online ? "good" : silentForS ? "warn" : "error");
    setTextIfChanged(console_, status.consoleLabel());
    setShown(console_, online);
    setShown(problems_, !online && !silentForS);
    if (online || silentForS || summary.lines == shownLines_)
        return;
    // Reached only when the offline lines differ from those last built. An online or silent spell
    // hides the labels without clearing them, so the same problems coming back need no rebuilding.
    shownLines_ = summary.lines;
    // takeAt hands over the item, and deleting an item does not delete its widget, so both are
    // deleted, the widget first because it is reached through the item.
    while (QLayoutItem* item = problemLines_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const StatusLine& statusLine : summary.lines) {
        auto* label = plainLabel(statusLine.text, problems_);
        label->setObjectName(statusLine.id);
        label->setProperty("role", "small");
        wrapWithin(label);
        setTone(label, statusLine.tone == StatusTone::bad    ? "error"
                       : statusLine.tone == StatusTone::warn ? "warn"
                                                             : "good");
        problemLines_->addWidget(label);
    }
}

// A release after 1500 ms stops the timer and nothing happens; held for the full 2000 ms, it fires
// once, before the release. The event is passed on to the base and not swallowed here.
bool StatusCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == version_) {
        if (event->type() == QEvent::MouseButtonPress)
            press_.start();
        else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Leave)
            press_.stop();
    }
    return InfoCard::eventFilter(watched, event);
}

#include "views/readiness_banner.h"

#include "views/common.h"
#include "views/elided_label.h"
#include "views/list_caps.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The theme colours a panel by its kind: "error", "notice" or "quiet".
void paintPanel(QFrame* panel, const char* kind) {
    panel->setProperty("panel", kind);
}

QFont titleFont(QFont font) {
    font.setPointSizeF(font.pointSizeF() * 1.15);
    font.setWeight(QFont::DemiBold);
    return font;
}

QLabel* wrapping(QWidget* parent) {
    auto* label = plainLabel(parent); // texts come from the service
    wrapWithin(label);
    return label;
}

void setNameIfChanged(QObject* object, const QString& name) {
    if (object->objectName() != name)
        object->setObjectName(name);
}

void setCaptionIfChanged(QAbstractButton* button, const QString& caption) {
    const QString literal = literalCaption(caption);
    if (button->text() != literal)
        button->setText(literal);
}

// The title and body shared by the readiness dialogs; yields the column to add buttons below.
QVBoxLayout* dialogFrame(QDialog* dialog, const QString& title) {
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(360); // as wide as the app's other questions
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    auto* heading = plainLabel(title, dialog);
    heading->setFont(titleFont(heading->font()));
    column->addWidget(heading);
    return column;
}

QPushButton* button(const QString& id, const QString& caption, QWidget* parent) {
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(id);
    made->setAutoDefault(false);
    return made;
}

// The choice that changes nothing, as the app's other dialogs show it.
QPushButton* safeButton(const QString& id, const QString& caption, QWidget* parent) {
    QPushButton* made = button(id, caption, parent);
    made->setProperty("kind", "text");
    return made;
}

// A fix whose link this computer cannot open shows its steps instead.
bool showsStepsInstead(const LinkCheck& opens, const ReadinessReason& reason) {
    const std::optional<QString> link = reason.fix().url();
    return opens && link && !link->isEmpty() && !opens(*link);
}

// Shows a reason's steps; yields whether "Check again" closed them while `owner` still exists.
QCoro::Task<bool> showSteps(QPointer<QWidget> owner, ReadinessReason reason, bool offerCheck) {
    auto shown = showDialog(new ReadinessStepsDialog(reason, offerCheck, owner));
    const int answer = co_await std::move(shown);
    co_return owner&& answer == QDialog::Accepted;
}

// Keeps one row per reason, reusing the rows already shown so an unchanged poll changes nothing.
template <class Row, class Make>
void syncRows(QList<Row*>& rows, QVBoxLayout* layout, const QList<ReadinessReason>& reasons,
              Make make) {
    while (rows.size() > reasons.size()) {
        Row* gone = rows.takeLast();
        layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater(); // it may be the sender of the press that led here
    }
    for (qsizetype i = 0; i < reasons.size(); ++i) {
        if (i == rows.size()) {
            rows.append(make());
            layout->addWidget(rows.last());
        }
        rows[i]->setReason(reasons[i]);
    }
}
} // namespace

ReadinessIcon::ReadinessIcon(Kind kind, const QLabel* text, QWidget* parent)
    : QLabel(parent), kind_(kind), text_(text) {
    plainText(this);
    static const char* const names[] = {"icon-warning", "icon-info", "icon-checking",
                                        "icon-listening"};
    setObjectName(QString::fromLatin1(names[int(kind)]));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ReadinessIcon::sizeHint() const {
    const int line = QFontMetrics(text_ ? text_->font() : font()).height();
    return {line, line};
}

void ReadinessIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    // Drawn in a 24-unit square, centred.
    painter.translate((width() - side) / 2, (height() - side) / 2);
    painter.scale(side / 24, side / 24);
    const QColor ink = palette().color(QPalette::WindowText);
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (kind_) {
    case Kind::warning:
        painter.drawPolygon(QPolygonF({{12, 3}, {22, 20.5}, {2, 20.5}}));
        painter.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        painter.drawPoint(QPointF(12, 17.3));
        break;
    case Kind::info:
        painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        painter.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        painter.drawPoint(QPointF(12, 7.7));
        break;
    case Kind::checking:
        painter.drawLine(QPointF(6, 3), QPointF(18, 3));
        painter.drawLine(QPointF(6, 21), QPointF(18, 21));
        painter.drawPolyline(QPolygonF({{7, 3}, {7, 6.5}, {12, 12}, {17, 17.5}, {17, 21}}));
        painter.drawPolyline(QPolygonF({{17, 3}, {17, 6.5}, {12, 12}, {7, 17.5}, {7, 21}}));
        break;
    case Kind::listening: {
        const double heights[] = {5, 11, 16, 9, 5};
        for (int i = 0; i < 5; ++i) {
            const double x = 4 + 4 * i;
            painter.drawLine(QPointF(x, 12 - heights[i] / 2), QPointF(x, 12 + heights[i] / 2));
        }
        break;
    }
    }
}

ReadinessChecking::ReadinessChecking(const Readiness& readiness, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("readiness-checking"));
    paintPanel(this, "quiet");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto* text = plainLabel(QStringLiteral("Checking…"), this);
    text->setObjectName(QStringLiteral("readiness-checking-text"));
    text->setFont(titleFont(text->font()));
    row->addWidget(new ReadinessIcon(ReadinessIcon::Kind::checking, text, this));
    row->addWidget(text, 1);
    setReadiness(readiness);
}

void ReadinessChecking::setReadiness(const Readiness& readiness) {
    setShown(this, readiness.checking());
}

ReadinessReasonRow::ReadinessReasonRow(QWidget* parent)
    : QWidget(parent), text_(wrapping(this)), fix_(new QPushButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(text_, 1);
    fix_->setProperty("compact", true);
    row->addWidget(fix_, 0, Qt::AlignVCenter);
    connect(fix_, &QPushButton::clicked, this, [this] { emit fixPressed(reason_); });
}

void ReadinessReasonRow::setReason(const ReadinessReason& reason) {
    reason_ = reason;
    const QString code = reason.code();
    setNameIfChanged(text_, QStringLiteral("reason-%1").arg(code));
    setNameIfChanged(fix_, QStringLiteral("fix-%1").arg(code));
    setTextIfChanged(text_, reason.text());
    setCaptionIfChanged(fix_, reason.fix().label());
}

ReadinessBanner::ReadinessBanner(const Readiness& readiness, ReasonCallback onFix,
                                 BoardCallback onChooseBoard, QWidget* parent)
    : QFrame(parent), onFix_(std::move(onFix)), onChooseBoard_(std::move(onChooseBoard)),
      headline_(wrapping(this)), rowsLayout_(new QVBoxLayout) {
    setObjectName(QStringLiteral("readiness-banner"));
    paintPanel(this, "error");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    headline_->setObjectName(QStringLiteral("readiness-headline"));
    headline_->setFont(titleFont(headline_->font()));
    top->addWidget(new ReadinessIcon(ReadinessIcon::Kind::warning, headline_, this), 0,
                   Qt::AlignTop); // beside the first line of a long headline
    top->addWidget(headline_, 1);
    column->addLayout(top);
    rowsLayout_->setSpacing(8);
    column->addLayout(rowsLayout_);
    notShown_ = plainLabel(this);
    notShown_->setObjectName(QStringLiteral("readiness-not-shown"));
    notShown_->hide();
    column->addWidget(notShown_);
    setReadiness(readiness);
}

void ReadinessBanner::setReadiness(const Readiness& readiness) {
    setShown(this, readiness.notArmed());
    setTextIfChanged(headline_, readiness.headline());
    const QList<ReadinessReason> reasons = readiness.reasons();
    syncRows(rows_, rowsLayout_, reasons.mid(0, shownAtMost::readinessReasons), [this] {
        auto* row = new ReadinessReasonRow(this);
        connect(row, &ReadinessReasonRow::fixPressed, this, &ReadinessBanner::_press);
        return row;
    });
    const qsizetype left = reasons.size() - shownAtMost::readinessReasons;
    if (left > 0)
        setTextIfChanged(notShown_, notShownText(left));
    setShown(notShown_, left > 0);
}

void ReadinessBanner::_press(const ReadinessReason& reason) {
    const QString action = reason.fix().action();
    if (action == QLatin1String("choose_board"))
        _chooseBoard(reason);
    // The microphone fix words its own steps for this computer when its link does not open.
    else if (action == QLatin1String("steps") ||
             (action != QLatin1String("mic_permission") && showsStepsInstead(opens_, reason)))
        _showSteps(reason);
    else if (onFix_)
        onFix_(reason);
}

QCoro::Task<> ReadinessBanner::_showSteps(ReadinessReason reason) {
    auto shown = showSteps(this, reason, true);
    if (co_await std::move(shown) && onFix_)
        onFix_(reason);
}

QCoro::Task<> ReadinessBanner::_chooseBoard(ReadinessReason reason) {
    QPointer<ReadinessBanner> self(this);
    const ReadinessFix fix = reason.fix();
    const QList<BoardChoice> choices = fix.choices();
    auto shown = showDialog(new ChooseBoardDialog(fix.label(), choices, this));
    const int answer = co_await std::move(shown);
    if (self && answer > 0 && answer <= choices.size() && onChooseBoard_)
        onChooseBoard_(choices[answer - 1].console);
}

ReadinessNoticePanel::ReadinessNoticePanel(QWidget* parent)
    : QFrame(parent), text_(wrapping(this)), open_(new QPushButton(this)),
      dismiss_(new QToolButton(this)) {
    paintPanel(this, "notice");
    text_->setObjectName(QStringLiteral("notice-text"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(10);
    row->addWidget(new ReadinessIcon(ReadinessIcon::Kind::info, text_, this));
    row->addWidget(text_, 1);
    open_->setProperty("compact", true);
    open_->setProperty("kind", "tonal");
    row->addWidget(open_, 0, Qt::AlignVCenter);
    dismiss_->setText(QStringLiteral("✕"));
    dismiss_->setToolTip(QStringLiteral("Dismiss"));
    dismiss_->setAccessibleName(dismiss_->toolTip());
    dismiss_->setAutoRaise(true);
    row->addWidget(dismiss_, 0, Qt::AlignVCenter);
    connect(open_, &QPushButton::clicked, this, [this] { emit openPressed(reason_); });
    connect(dismiss_, &QToolButton::clicked, this, [this] { emit dismissPressed(reason_); });
}

void ReadinessNoticePanel::setReason(const ReadinessReason& reason) {
    reason_ = reason;
    const QString code = reason.code();
    setNameIfChanged(this, QStringLiteral("notice-%1").arg(code));
    setNameIfChanged(open_, QStringLiteral("notice-open-%1").arg(code));
    setNameIfChanged(dismiss_, QStringLiteral("notice-dismiss-%1").arg(code));
    setTextIfChanged(text_, reason.text());
    const ReadinessFix fix = reason.fix();
    setShown(open_, fix.url().has_value());
    setCaptionIfChanged(open_, fix.label());
}

ReadinessNotices::ReadinessNotices(const Readiness& readiness, ReasonCallback onOpen,
                                   ReasonCallback onDismiss, QWidget* parent)
    : QWidget(parent), onOpen_(std::move(onOpen)), onDismiss_(std::move(onDismiss)),
      panelsLayout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("readiness-notices"));
    panelsLayout_->setContentsMargins(0, 0, 0, 0);
    panelsLayout_->setSpacing(8);
    setReadiness(readiness);
}

void ReadinessNotices::setReadiness(const Readiness& readiness) {
    const QList<ReadinessReason> notices = readiness.notices();
    setShown(this, !notices.isEmpty());
    syncRows(panels_, panelsLayout_, notices, [this] {
        auto* panel = new ReadinessNoticePanel(this);
        connect(panel, &ReadinessNoticePanel::openPressed, this, &ReadinessNotices::_open);
        connect(panel, &ReadinessNoticePanel::dismissPressed, this,
                [this](const ReadinessReason& r) {
                    if (onDismiss_)
                        onDismiss_(r);
                });
        return panel;
    });
}

void ReadinessNotices::_open(const ReadinessReason& reason) {
    if (showsStepsInstead(opens_, reason))
        _showSteps(reason); // and the notice stays
    else if (onOpen_)
        onOpen_(reason);
}

QCoro::Task<> ReadinessNotices::_showSteps(ReadinessReason reason) {
    auto shown = showSteps(this, reason, false);
    co_await std::move(shown);
}

ReadinessListening::ReadinessListening(const Readiness& readiness, QWidget* parent)
    : QWidget(parent), text_(wrapping(this)) {
    setObjectName(QStringLiteral("readiness-listening"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    text_->setObjectName(QStringLiteral("readiness-listening-text"));
    QFont small = text_->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    text_->setFont(small);
    row->addWidget(new ReadinessIcon(ReadinessIcon::Kind::listening, text_, this));
    row->addWidget(text_, 1);
    setReadiness(readiness);
}

void ReadinessListening::setReadiness(const Readiness& readiness) {
    const std::optional<QString> line = readiness.listening();
    setShown(this, line.has_value());
    setTextIfChanged(text_, line.value_or(QString()));
}

ReadinessStepsDialog::ReadinessStepsDialog(const ReadinessReason& reason, bool offerCheck,
                                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("steps-%1").arg(reason.code()));
    QVBoxLayout* column = dialogFrame(this, reason.fix().label());
    QStringList lines;
    const QStringList steps = reason.shownSteps();
    for (qsizetype i = 0; i < steps.size(); ++i)
        lines << QStringLiteral("%1. %2").arg(i + 1).arg(steps[i]);
    QLabel* body = wrapping(this);
    body->setObjectName(QStringLiteral("steps-text"));
    body->setText(lines.join(QLatin1Char('\n')));
    column->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* close = safeButton(QStringLiteral("steps-close"), QStringLiteral("Close"), this);
    buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    if (offerCheck) {
        QPushButton* again =
            button(QStringLiteral("steps-check-again"), QStringLiteral("Check again"), this);
        again->setDefault(true);
        buttons->addWidget(again);
        connect(again, &QPushButton::clicked, this, &QDialog::accept);
    } else {
        close->setDefault(true);
    }
    column->addLayout(buttons);
}

ChooseBoardDialog::ChooseBoardDialog(const QString& title, const QList<BoardChoice>& choices,
                                     QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("choose-board"));
    QVBoxLayout* column = dialogFrame(this, title);
    const qsizetype shown = std::min<qsizetype>(choices.size(), shownAtMost::consoles);
    for (qsizetype i = 0; i < shown; ++i) {
        QPushButton* option = button(QStringLiteral("board-%1").arg(choices[i].console),
                                     literalCaption(choices[i].shownName()), this);
        option->setFlat(true);
        column->addWidget(option);
        connect(option, &QPushButton::clicked, this, [this, i] { done(int(i) + 1); });
    }
    if (choices.size() > shown)
        column->addWidget(smallText(notShownText(choices.size() - shown),
                                    QStringLiteral("choose-board-not-shown"), this));
    QPushButton* cancel =
        safeButton(QStringLiteral("choose-board-cancel"), QStringLiteral("Cancel"), this);
    column->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

#include "views/common.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

void setTone(QLabel* label, const char* tone) {
    if (label->property("tone").toString() == QLatin1String(tone))
        return;
    label->setProperty("tone", tone);
    label->style()->unpolish(label);
    label->style()->polish(label);
}

void setShown(QWidget* widget, bool shown) {
    if (widget->isHidden() == shown)
        widget->setVisible(shown);
}

TitleChip::TitleChip(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setProperty("chip", true);
    setContentsMargins(6, 2, 6, 2);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    small.setWeight(QFont::Medium);
    setFont(small);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(10, 10);
}

void StatusDot::setOn(bool on) {
    if (on_ == on)
        return;
    on_ = on;
    update();
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(on_ ? tone::good : tone::off);
    painter.drawEllipse(rect());
}

InfoCard::InfoCard(const QString& objectName, const QString& title, QWidget* body,
                   QWidget* trailing, TitleChip* chip, QWidget* parent)
    : QFrame(parent), title_(new QLabel(title, this)), body_(body), trailing_(trailing) {
    setObjectName(objectName);
    setProperty("card", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    title_->setProperty("role", "title-medium");
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    header->addWidget(title_);
    if (chip)
        header->addWidget(chip);
    header->addStretch(1);
    if (trailing)
        header->addWidget(trailing);
    column->addLayout(header);
    if (body)
        column->addWidget(body);
}

void InfoCard::setTitle(const QString& title) {
    setTextIfChanged(title_, title);
}

namespace {
// Resumes when the dialog finishes, or is destroyed unanswered (its window went away), so the
// waiting coroutine always ends.
struct DialogAnswer {
    QPointer<QDialog> dialog;
    bool* gone; // set when the dialog was destroyed unanswered
    int result = QDialog::Rejected;
    std::coroutine_handle<> waiter{};
    QMetaObject::Connection finished{}, destroyed{};

    bool await_ready() const noexcept { return !dialog; }
    void await_suspend(std::coroutine_handle<> handle) {
        waiter = handle;
        finished = QObject::connect(dialog, &QDialog::finished, [this](int r) {
            result = r;
            resume();
        });
        // Resumed from the event loop: the dialog's owners may be mid-destruction right now.
        destroyed = QObject::connect(dialog, &QObject::destroyed, [this] {
            *gone = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [this] { resume(); }, Qt::QueuedConnection);
        });
    }
    int await_resume() const noexcept { return result; }
    void resume() {
        QObject::disconnect(finished);
        QObject::disconnect(destroyed);
        if (auto handle = std::exchange(waiter, nullptr))
            handle.resume();
    }
};
} // namespace

QCoro::Task<int> showDialog(QPointer<QDialog> dialog) {
    if (!dialog)
        co_return QDialog::Rejected;
    dialog->open();
    bool gone = false;
    DialogAnswer answer{dialog, &gone};
    const int result = co_await answer;
    if (!gone)
        dialog->deleteLater();
    co_return result;
}

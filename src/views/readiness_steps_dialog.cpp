/*
 * Shows a fix's steps as numbered text and reports how the dialog was closed. The constructor
 * wires Close to reject and, when offered, "Check again" to accept; showReadinessSteps awaits that
 * result and turns it into a bool for the caller.
 */
#include "views/readiness_steps_dialog.h"

#include "views/common.h"
#include "views/dialogs.h"
#include "views/readiness_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ReadinessStepsDialog::ReadinessStepsDialog(const ReadinessReason& reason, bool offerCheck,
                                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("steps-%1").arg(reason.code()));
    QVBoxLayout* column = readinessParts::dialogColumn(this, reason.fix().label());
    QStringList lines;
    const QStringList steps = reason.shownSteps();
    // Numbers start at 1, so steps "a" and "b" give "1. a" and "2. b". The step goes in last, so a
    // "%1" within its text is not taken for a placeholder.
    for (qsizetype i = 0; i < steps.size(); ++i)
        lines << QStringLiteral("%1. %2").arg(i + 1).arg(steps[i]);
    QLabel* body = readinessParts::wrapping(this);
    body->setObjectName(QStringLiteral("steps-text"));
    body->setText(lines.join(QLatin1Char('\n')));
    column->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* close =
        readinessParts::safeButton(QStringLiteral("steps-close"), QStringLiteral("Close"), this);
    buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    if (offerCheck) {
        QPushButton* again = readinessParts::button(QStringLiteral("steps-check-again"),
                                                    QStringLiteral("Check again"), this);
        // Enter presses "Check again" when it is offered and Close otherwise.
        again->setDefault(true);
        buttons->addWidget(again);
        connect(again, &QPushButton::clicked, this, &QDialog::accept);
    } else {
        close->setDefault(true);
    }
    column->addLayout(buttons);
}

QCoro::Task<bool> showReadinessSteps(QPointer<QWidget> owner, ReadinessReason reason,
                                     bool offerCheck) {
    auto shown = showDialog(new ReadinessStepsDialog(reason, offerCheck, owner));
    const int answer = co_await std::move(shown);
    // owner is tested after the await because it turns null if the widget is destroyed while the
    // dialog is open. Without offerCheck no button accepts, so closing by button yields false.
    co_return owner&& answer == QDialog::Accepted;
}

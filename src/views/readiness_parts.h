#pragma once

#include "worker/readiness.h"

#include <QList>
#include <QVBoxLayout>
#include <functional>

class QAbstractButton;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;

// What the readiness views at the top of the main screen share. Each view is given the current
// Readiness, hides itself when it has nothing to show, and on a new Readiness changes only what
// differs.

using ReasonCallback = std::function<void(const ReadinessReason&)>;
using BoardCallback = std::function<void(const QString& console)>;
// Whether this computer can open a fix's link; where it cannot, its steps show instead.
using LinkCheck = std::function<bool(const QString& link)>;

namespace readinessParts {
// The theme colours a panel by its kind: "error", "notice" or "quiet".
void paintPanel(QFrame* panel, const char* kind);
// The type of a panel's first line and of a dialog's heading.
QFont titleFont(QFont font);
// A label for text from the service, wrapped within the width it is given.
QLabel* wrapping(QWidget* parent);
void setNameIfChanged(QObject* object, const QString& name);
void setCaptionIfChanged(QAbstractButton* button, const QString& caption);
// The title and body shared by the readiness dialogs; yields the column to add buttons below.
QVBoxLayout* dialogColumn(QDialog* dialog, const QString& title);
QPushButton* button(const QString& id, const QString& caption, QWidget* parent);
// The choice that changes nothing, as the app's other dialogs show it.
QPushButton* safeButton(const QString& id, const QString& caption, QWidget* parent);
// A fix whose link this computer cannot open shows its steps instead.
bool showsStepsInstead(const LinkCheck& opens, const ReadinessReason& reason);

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
} // namespace readinessParts

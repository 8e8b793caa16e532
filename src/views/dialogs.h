#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

class QPushButton;

// One button of a dialog: its caption and identifier.
struct DialogButton {
    QString text;
    QString id;
};
// A dialog in the look of the app's dialogs, at least `minimumWidth` wide: a heading, the content
// (scrolling when `scrolls`) and a row for the buttons. A button of the reject role closes it;
// what the others do is the caller's.
struct DialogFrame {
    QDialog* dialog;
    QDialogButtonBox* buttons;
};
DialogFrame dialogFrame(QWidget* parent, const QString& id, const QString& title, QWidget* content,
                        int minimumWidth = 0, bool scrolls = false);
// Adds a button to a dialog's row: filled when emphasised (property emphasised=true), else a
// text button.
QPushButton* addDialogButton(QDialogButtonBox* buttons, const DialogButton& button,
                             QDialogButtonBox::ButtonRole role, bool emphasised);
// A question in the look of the app's dialogs: a heading, the content, then the safe button
// (a text button that rejects) and the action (the emphasised one, property emphasised=true,
// that accepts). With `safeDefault` Enter answers with the safe button and it has the focus;
// otherwise Enter takes the action. `acceptable`, when given, is asked before the action
// closes the dialog, which stays open on a no.
QDialog* questionDialog(QWidget* parent, const QString& id, const QString& title, QWidget* content,
                        const DialogButton& safe, const DialogButton& action, bool safeDefault,
                        std::function<bool()> acceptable = {});

// Opens a dialog window-modally and yields its result when it closes. Tests answer it by
// finding it by its identifier among the top-level widgets.
QCoro::Task<int> showDialog(QPointer<QDialog> dialog);

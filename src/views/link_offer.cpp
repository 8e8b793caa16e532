/*
 * Opens links through the application state and, when a web link finds nothing to open it, puts up
 * a dialog to copy it from. The opener decides; the dialog runs as a coroutine of its own, which
 * the opener starts without waiting for it. So the opener answers false for such a link while the
 * dialog is still up.
 */
#include "views/link_offer.h"

#include "app_state/app_state.h"
#include "views/common.h"
#include "views/dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The returned function holds a plain reference to state, which must outlive it, but a guarded
// pointer to context: once that widget is gone, a failed link yields false with no dialog.
UrlOpener offeringOpener(AppState& state, QWidget* context) {
    return [&state, context = QPointer<QWidget>(context)](const QUrl& url) {
        const QString link = url.toString();
        if (state.openPageLink(link))
            return true;
        if (context && state.opensHere(link))
            offerLinkToCopy(context, link);
        return false;
    };
}

// Takes the link by value because the coroutine runs on after the opener's local string is gone.
QCoro::Task<> offerLinkToCopy(QWidget* context, QString link) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(smallText(QStringLiteral("Nothing on this %1 opened it. Copy it and open it "
                                               "in your web browser.")
                                    .arg(computerWord()),
                                "link-failed-text", content));
    auto* shown = plainLabel(link, content);
    shown->setObjectName(QStringLiteral("link-failed-link"));
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(shown);
    const auto [dialog, buttons] = dialogFrame(
        context, "link-failed-dialog", QStringLiteral("Couldn't open the link"), content, 440);
    QPushButton* copy = addDialogButton(buttons, {QStringLiteral("Copy link"), "dialog-copy-link"},
                                        QDialogButtonBox::ActionRole, true);
    copy->setDefault(true);
    QObject::connect(copy, &QPushButton::clicked, dialog,
                     [dialog = dialog, link] { copyText(dialog, link, QStringLiteral("Link")); });
    addDialogButton(buttons, {QStringLiteral("Close"), "dialog-close"},
                    QDialogButtonBox::RejectRole, false);
    auto asked = showDialog(dialog);
    co_await std::move(asked);
}

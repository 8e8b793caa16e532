#pragma once

#include "worker/records.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QrCodeView;
class QTextEdit;

// Opens a link in the default browser; false when it did not open.
using UrlOpener = std::function<bool(const QUrl&)>;

// Claude's connector settings page, and the caption of the buttons that open it.
QUrl claudeConnectorsPage();
QString openConnectorsText();

// Puts the text on the clipboard and, when `context` is still shown, says "{what} copied to the
// clipboard" for a few seconds at the bottom of its window.
void copyText(QWidget* context, const QString& text, const QString& what);

// A connector link handed to a person: its QR code, the link as selectable text and what to do
// with it; unless compact, buttons that copy it and open Claude's connector settings.
class ConnectorHandoff : public QWidget {
    Q_OBJECT
public:
    ConnectorHandoff(const QString& link, bool compact, UrlOpener opener = {},
                     std::function<void()> onCopied = {}, QWidget* parent = nullptr);
    QString link() const { return link_; }
    void setLink(const QString& link);

private:
    QString link_;
    QrCodeView* code_;
    QTextEdit* text_;
};

// The dialog that shows a new link once; `kept` says whether the service keeps a copy of it.
QCoro::Task<> showConnectionOnce(QWidget* context, AiConnection connection, bool kept);
// The dialog that shows a link again.
QCoro::Task<> showConnectorLink(QWidget* context, QString url, UrlOpener opener);

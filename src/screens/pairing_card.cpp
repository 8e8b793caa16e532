/*
 * Shows the pairing code, the listening state and a local address, all derived from the last
 * pairing document. Documents arrive through setDocument or from the New code button, whose
 * handler awaits the supplied callback. Changes to the document or to the busy flags end in
 * _present, which rewrites the labels and decides whether the button can be pressed.
 */
#include "screens/pairing_card.h"

#include "base/json_read.h"
#include "views/info_card.h"
#include "wording/language.h"

#include <QFontDatabase>
#include <QJsonArray>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The first address in "lan_urls" with a text form that is not empty.
QString firstLanUrl(const QJsonObject& document) {
    for (const QJsonValue& entry : document.value(QStringLiteral("lan_urls")).toArray()) {
        const QString url =
            asText(QJsonObject{{QStringLiteral("url"), entry}}, QStringLiteral("url")).trimmed();
        if (!url.isEmpty())
            return url;
    }
    return {};
}

// A missing document reads as loading, not as a service that isn't listening. The paired count is
// the length of the "paired" array, so three entries give "3 paired" and an absent array gives 0.
QString statusLine(const std::optional<QJsonObject>& document) {
    if (!document)
        return QStringLiteral("Loading pairing…");
    if (isTrue(*document, QStringLiteral("listening")))
        return QStringLiteral("Listening on your local network · %1 paired")
            .arg(document->value(QStringLiteral("paired")).toArray().size());
    return QStringLiteral("Not listening yet — open the Tessil or %1 New code").arg(tapWord());
}

// The dots stand for a document not yet loaded, the dashes for one that came without a code.
QString codeText(const std::optional<QJsonObject>& document) {
    if (!document)
        return QStringLiteral("……");
    const QString code = asText(*document, QStringLiteral("code"));
    return code.isEmpty() ? QStringLiteral("------") : code;
}
} // namespace

PairingCard::PairingCard(Refresh refresh, QWidget* parent)
    : InfoCard("pairing-card", QStringLiteral("Durnel pairing"), new QWidget,
               kindButton(QStringLiteral("New code"), "pairing-refresh", "text", nullptr),
               new TitleChip(QStringLiteral("Coming soon")), parent),
      refresh_(std::move(refresh)), refreshButton_(static_cast<QPushButton*>(trailing())) {
    findChild<TitleChip*>()->setObjectName("pairing-coming-soon");
    auto* column = bodyColumn(0);
    auto* intro = plainLabel(
        QStringLiteral("Show this 6-digit code in Durnel (Settings → Tessil pairing)."), body());
    intro->setObjectName("pairing-text");
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addSpacing(12);
    code_ = plainLabel(body());
    code_->setObjectName("pair-code");
    code_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(code_->font().pointSizeF() * 2);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    code_->setFont(mono);
    column->addWidget(code_);
    column->addSpacing(8);
    status_ = smallText(QString(), "pairing-status-line", body());
    column->addWidget(status_);
    lanLine_ = new QWidget(body());
    auto* lanColumn = new QVBoxLayout(lanLine_);
    lanColumn->setContentsMargins(0, 4, 0, 0);
    lan_ = smallText(QString(), "pairing-lan-url", lanLine_);
    lan_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lanColumn->addWidget(lan_);
    column->addWidget(lanLine_);
    connect(refreshButton_, &QPushButton::clicked, this, [this] { _refresh(); });
    _present();
}

void PairingCard::setDocument(const std::optional<QJsonObject>& document) {
    // An equal document ends here as well, so handing in the same one again redraws nothing.
    if (!document || document == document_)
        return;
    document_ = document;
    _present();
}

void PairingCard::setBusy(bool busy) {
    busy_ = busy;
    _present();
}

void PairingCard::_present() {
    // Two flags, because the busy state set from outside and the card's own request end
    // independently; either one keeps the button off.
    refreshButton_->setEnabled(!busy_ && !refreshing_);
    setTextIfChanged(code_, codeText(document_));
    setTextIfChanged(status_, statusLine(document_));
    const QString lan = document_ ? firstLanUrl(*document_) : QString();
    setTextIfChanged(lan_, lan);
    setShown(lanLine_, !lan.isEmpty());
}

QCoro::Task<> PairingCard::_refresh() {
    // The card can be destroyed while the request is awaited, so no member may be touched
    // afterwards until this pointer has been checked.
    QPointer<PairingCard> self(this);
    refreshing_ = true;
    _present();
    auto asked = refresh_();
    const std::optional<QJsonObject> pairing = co_await std::move(asked);
    if (!self)
        co_return;
    refreshing_ = false;
    setDocument(pairing);
    // setDocument returns early on none or an unchanged document, and then this call is what
    // enables the button again.
    _present();
}

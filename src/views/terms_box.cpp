/*
 * Builds the terms panel and keeps its text, link and tick in step. The constructor lays out the
 * parts with a placeholder text and a hidden link; present then puts in the text and the address,
 * and accepted reads the tick. A tick by the user and an untick by present both reach
 * acceptedChanged through the check box's toggled signal.
 */
#include "views/terms_box.h"

#include "views/common.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The address as given, when it is a web page: the browser opens nothing else from it.
QUrl webPage(const QString& address) {
    const QUrl url(address);
    const bool web =
        url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    return web && !url.host().isEmpty() ? url : QUrl();
}
} // namespace

TermsBox::TermsBox(int maxBoxHeight, UrlOpener opener, QWidget* parent)
    : QWidget(parent), opener_(std::move(opener)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* box = new QFrame(this);
    box->setObjectName("terms-box");
    box->setProperty("panel", "quiet");
    box->setMaximumHeight(maxBoxHeight);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 12, 12, 12);
    auto* scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setObjectName("terms-scroll");
    scroll->setAccessibleName(QStringLiteral("Beta terms")); // arrow keys scroll the terms
    text_ = plainLabel(QStringLiteral("Loading terms…"));
    text_->setObjectName("terms-text");
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    scroll->setWidget(text_);
    // Must come after setWidget, which turns the label's background filling on.
    text_->setAutoFillBackground(false); // the box's colour shows through
    boxColumn->addWidget(scroll);
    column->addWidget(box);

    link_ = kindButton(QStringLiteral("Read the full terms"), "terms-link", "text", this);
    link_->setProperty("inset", "none");
    link_->hide();
    // The address is read at the click, so the link follows the latest call of present.
    connect(link_, &QPushButton::clicked, this, [this] {
        if (opener_ && url_.isValid())
            opener_(url_);
    });
    column->addWidget(link_, 0, Qt::AlignLeft);
    column->addSpacing(12);
    accept_ = new QCheckBox(QStringLiteral("I accept the beta terms"), this);
    accept_->setObjectName("terms-accept");
    connect(accept_, &QCheckBox::toggled, this, &TermsBox::acceptedChanged);
    column->addWidget(accept_);
}

void TermsBox::present(const QString& terms, const QString& url) {
    const QString shown = terms.isEmpty() ? QStringLiteral("Loading terms…") : terms;
    // Compared with what the label shows, so repeated terms keep the tick, while going back to an
    // empty text brings the placeholder and clears it.
    if (text_->text() != shown) {
        text_->setText(shown);
        // A tick given to other words is no acceptance of these.
        if (accept_->isChecked())
            accept_->setChecked(false);
    }
    url_ = webPage(url);
    setShown(link_, url_.isValid());
}

bool TermsBox::accepted() const {
    return accept_->isChecked();
}

/*
 * Shows the terms and lets the wizard go on once they are accepted. The box's acceptedChanged is
 * passed on as the page's own signal; the owner records it in the model, and present() brings it
 * back to enable the button.
 */
#include "screens/first_run/terms_page.h"

#include "screens/first_run/wizard_parts.h"
#include "views/common.h"
#include "views/terms_box.h"

#include <QPushButton>
#include <QVBoxLayout>

TermsPage::TermsPage(UrlOpener opener, QWidget* parent) : QWidget(parent) {
    setObjectName("terms-page");
    QVBoxLayout* column = wizard::pageColumn(this);
    terms_ = new TermsBox(240, std::move(opener), this);
    connect(terms_, &TermsBox::acceptedChanged, this, &TermsPage::acceptedChanged);
    column->addWidget(terms_);
    column->addSpacing(8);
    next_ = kindButton(QStringLiteral("Accept and continue"), "terms-next", "filled", this);
    connect(next_, &QPushButton::clicked, this, &TermsPage::nextPressed);
    wizard::addButtonRow(column, nullptr, next_);
}

void TermsPage::present(const FirstRunModel& model, const QString& terms, const QString& termsUrl) {
    terms_->present(terms, termsUrl);
    // Acceptance alone is not enough: while the terms are still empty the button stays disabled,
    // even with termsAccepted true.
    next_->setEnabled(model.termsAccepted && !terms.isEmpty());
}

QWidget* TermsPage::firstControl() const {
    return next_;
}

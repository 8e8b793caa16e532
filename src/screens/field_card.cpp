/*
 * Builds a settings card with an introductory text, one captioned field and its Save button. A
 * change of the text, by typing or from code, and a change of the busy flag both end in
 * _syncSave(), which decides whether Save is enabled and whether the too-long line shows.
 * fillOnce() and setText() share one flag, so a first fill that arrives after setText() does
 * nothing.
 */
#include "screens/field_card.h"
#include "views/info_card.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FieldCard::FieldCard(const Setup& setup, std::function<void(QString)> save, QWidget* parent)
    : InfoCard(setup.id, setup.title, new QWidget, nullptr, nullptr, parent),
      maxLength_(setup.maxLength) {
    auto* column = bodyColumn(0);
    intro_ = smallText(QString(), setup.id + QStringLiteral("-text"), body());
    column->addWidget(intro_);
    column->addSpacing(12);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* labelled = new QVBoxLayout;
    labelled->setSpacing(4);
    field_ = labelledField(labelled, setup.caption, QString(), setup.fieldId);
    if (setup.email)
        field_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    row->addLayout(labelled, 1);
    save_ = kindButton(QStringLiteral("Save"), setup.saveId, "outlined", body());
    // Read aloud apart from the card, one "Save" would not say what it saves.
    save_->setAccessibleName(QStringLiteral("Save %1").arg(setup.caption.toLower()));
    row->addWidget(save_, 0, Qt::AlignBottom);
    column->addLayout(row);
    tooLong_ = smallText(QString(), setup.fieldId + QStringLiteral("-too-long"), body());
    setTone(tooLong_, "error");
    tooLong_->hide();
    column->addWidget(tooLong_);
    // textChanged also fires for setText(), so a text filled in from code is held to the limit
    // too.
    connect(field_, &QLineEdit::textChanged, this, &FieldCard::_syncSave);

    connect(save_, &QPushButton::clicked, this,
            [this, save = std::move(save)] { save(field_->text()); });
    // Enter in the field saves, as the button would.
    connect(field_, &QLineEdit::returnPressed, save_, [this] {
        if (save_->isEnabled())
            save_->click();
    });
}

void FieldCard::fillOnce(const QString& text) {
    // exchange() returns the old flag: false on the first call, which goes on to fill the field,
    // true afterwards.
    if (std::exchange(filled_, true))
        return;
    field_->setText(text);
}

void FieldCard::setText(const QString& text) {
    filled_ = true;
    // Setting an equal text again would still move the cursor to the end and clear the undo
    // history.
    if (field_->text() != text)
        field_->setText(text);
}

void FieldCard::setIntro(const QString& text) {
    setTextIfChanged(intro_, text);
}

void FieldCard::setBusy(bool busy) {
    busy_ = busy;
    _syncSave();
}

void FieldCard::_syncSave() {
    // Counted as it is saved: without the spaces around it.
    const qsizetype length = field_->text().trimmed().size();
    // With a limit of 100, a text of 102 characters, two of them outer spaces, counts as 100 and
    // passes.
    const bool tooLong = length > maxLength_;
    if (tooLong) {
        setTextIfChanged(tooLong_, QStringLiteral("At most %1 characters — this has %2. Shorten "
                                                  "it to save.")
                                       .arg(maxLength_)
                                       .arg(length));
        // Tested before setShown() below, while the line is still hidden: it is announced once as
        // it appears, and further typing only updates the count.
        if (tooLong_->isHidden())
            announce(tooLong_);
    }
    setShown(tooLong_, tooLong);
    save_->setEnabled(!busy_ && !tooLong);
}

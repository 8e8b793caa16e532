#pragma once

#include "views/common.h"
#include "views/info_card.h"

#include <functional>

class QLineEdit;
class QPushButton;

// A settings card with one text field and its Save: the operator's name, where warnings go.
// The field is filled from the service once; after that it keeps what the operator types.
class FieldCard : public InfoCard {
    Q_OBJECT
public:
    struct Setup {
        QString id;
        QString title;
        QString caption;
        QString fieldId;
        QString saveId;
        int maxLength = 32767; // longer is refused with a word as it is typed, never cut
        bool email = false;
    };

    FieldCard(const Setup& setup, std::function<void(QString)> save, QWidget* parent = nullptr);

    // The first text given fills the field; later ones leave it alone.
    void fillOnce(const QString& text);
    // Puts a text saved elsewhere into the field.
    void setText(const QString& text);
    void setIntro(const QString& text);
    void setBusy(bool busy);
    QLineEdit* field() const { return field_; }

private:
    void _syncSave();

    int maxLength_;
    QLabel* intro_;
    QLineEdit* field_;
    QPushButton* save_;
    QLabel* tooLong_;
    bool filled_ = false;
    bool busy_ = false;
};

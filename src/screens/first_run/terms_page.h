#pragma once

#include "screens/first_run_model.h"
#include "views/connector_handoff.h"

#include <QWidget>

class QPushButton;
class TermsBox;

// The wizard's first page: the beta terms, to read and accept.
class TermsPage : public QWidget {
    Q_OBJECT
public:
    explicit TermsPage(UrlOpener opener, QWidget* parent = nullptr);
    // `terms` and `termsUrl` as the service sends them; empty while they have not come.
    void present(const FirstRunModel& model, const QString& terms, const QString& termsUrl);
    // Where the focus goes when the page is shown.
    QWidget* firstControl() const;

signals:
    void acceptedChanged(bool accepted);
    void nextPressed();

private:
    TermsBox* terms_;
    QPushButton* next_;
};

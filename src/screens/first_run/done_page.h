#pragma once

#include "screens/first_run_model.h"
#include "views/connector_handoff.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QVBoxLayout;

// The wizard's last page: the console set up, the first connector link to take, and the way
// into Tessil.
class DonePage : public QWidget {
    Q_OBJECT
public:
    explicit DonePage(UrlOpener opener, QWidget* parent = nullptr);
    void present(const FirstRunModel& model);
    QWidget* firstControl() const;

signals:
    void linkCopied();
    void openByItselfChanged(bool on);
    void finishPressed();

private:
    UrlOpener opener_;
    QLabel* summary_;
    QVBoxLayout* column_;
    ConnectorHandoff* handoff_ = nullptr; // once there is a link
    QLabel* noLink_;
    QCheckBox* openByItself_;
};

#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

// Why the setup failed, with the service's own words behind "Show details" for whoever helps.
class SetupError : public QWidget {
    Q_OBJECT
public:
    explicit SetupError(QWidget* parent = nullptr);
    // Without an error the details close, so that a new failure starts with them closed.
    void present(const std::optional<QString>& error, const std::optional<QString>& details);
    // Tells a screen reader of the error.
    void announceError();

private:
    void _present();

    std::optional<QString> error_;
    std::optional<QString> details_;
    bool open_ = false; // the details are shown
    QLabel* text_;
    QPushButton* more_;
    QLabel* detailsText_;
};

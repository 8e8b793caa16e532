#pragma once

#include "base/clock.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpacerItem;

// The start-up view: logo, wordmark, a progress bar and an optional message.
class Splash : public QWidget {
    Q_OBJECT
public:
    Splash(bool animationsDisabled, QWidget* parent = nullptr);
    void setMessage(const std::optional<QString>& message);

private:
    QLabel* message_;
};

// Shown while the service cannot be reached or started. Its controls stay where they are when
// the details open below them.
class FatalScreen : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString message;
        std::optional<QString> tried;
        std::optional<QString> detail;
        std::optional<QString> version; // of the last status; none when no status was read
        bool operator==(const Inputs&) const = default;
    };

    FatalScreen(Clock& clock, std::function<void()> retry, QWidget* parent = nullptr);
    void present(const Inputs& inputs);
    // "Try again" shows that an attempt runs, and takes no second press meanwhile.
    void setTrying(bool trying);

    // The text "Copy details" puts on the clipboard, before it is redacted.
    static QString report(const QDateTime& time, const std::optional<QString>& raw,
                          const QString& text, const std::optional<QString>& version);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _setShowDetails(bool show);
    void _copyDetails();
    // Centres the card as it is without details, when the window is sized; opening them, or
    // a new text, only adds below.
    void _place();

    Clock& clock_;
    Inputs inputs_;
    bool showDetails_ = false;
    bool placed_ = false;
    QScrollArea* scroll_;
    QSpacerItem* above_;
    QWidget* card_;
    QPushButton* tryAgain_;
    QLabel* message_;
    QLabel* tried_;
    QPushButton* details_;
    QWidget* rawBox_;
    QLabel* raw_;
    QLabel* notice_;
    Timer noticeTimer_;
};

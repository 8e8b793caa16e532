#pragma once

#include "base/clock.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QPushButton;
class QrCodeView;

// The add-your-AI code: this computer's connect link as a QR code that a phone scans to sign in
// on the account website, kept fresh while it is on screen.
class ConnectAiCard : public QWidget {
    Q_OBJECT
public:
    // Gives the connect link, or none when there is none just now.
    using LinkSource = std::function<QCoro::Task<std::optional<QString>>()>;
    // A connect code lasts a little longer than this.
    static constexpr milliseconds refreshPeriod{540'000};

    // `useThisComputer`, when given, is run by the "Can't scan?" button, which bears `buttonId`.
    // Embedded, the view has no frame of its own; otherwise it is a card titled "Add your AI".
    ConnectAiCard(Clock& clock, LinkSource source, std::function<void()> useThisComputer,
                  bool embedded, milliseconds refresh, const QString& buttonId,
                  QWidget* parent = nullptr);
    ~ConnectAiCard() override;

    // The "Can't scan?" button, none without a callback: its users disable it while busy.
    QPushButton* useThisComputerButton() const { return useHere_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Asks the source; the newest answer wins. `loading` shows the progress bar meanwhile.
    QCoro::Task<> _load(bool loading);
    void _show(const std::optional<QString>& link, qint64 asked);

    Clock& clock_;
    LinkSource source_;
    milliseconds period_;
    int round_ = 0;
    // When the code shown was asked for; none while no code is shown.
    std::optional<qint64> askedAt_;
    Timer refresh_;
    QProgressBar* loading_;
    QrCodeView* code_;
    QWidget* offline_;
    QPushButton* useHere_ = nullptr;
};

#pragma once

#include <QObject>
#include <functional>
#include <optional>

// The desktop's choices of look: dark or light, and whether to animate. They are read without
// blocking the one thread: until the answers arrive the defaults hold, then changed() follows.
class DesktopLook : public QObject {
    Q_OBJECT
public:
    explicit DesktopLook(QObject* parent = nullptr);
    ~DesktopLook() override;

    // None when the desktop leaves it to the palette.
    std::optional<bool> prefersDark() const { return prefersDark_; }
    bool animationsDisabled() const { return animationsDisabled_; }
    // Asks again, for a choice the person may have changed since.
    void refresh();

signals:
    void changed();

private:
    void _ask(const char* key, std::function<void(const QByteArray&)> take);

    std::optional<bool> prefersDark_;
    bool animationsDisabled_ = false;
};

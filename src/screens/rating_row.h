#pragma once

#include <QFrame>
#include <optional>

// "How did the service sound?" with 1 to 5, and "Not now".
class RatingRow : public QFrame {
    Q_OBJECT
public:
    explicit RatingRow(QWidget* parent = nullptr);
    void setBusy(bool busy);

signals:
    void rated(std::optional<int> rating);
};

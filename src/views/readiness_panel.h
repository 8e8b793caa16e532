#pragma once

#include "views/readiness_parts.h"

#include <QWidget>
#include <optional>

class ReadinessBanner;
class ReadinessChecking;
class ReadinessListening;
class ReadinessNotices;

// The readiness views of the main screen in one column: "Checking…", the banner of reasons,
// the notices and the listening line. Each shows only in its state; the panel shows when one
// of them does. The views are made with the first readiness and then updated in place.
class ReadinessPanel : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        ReasonCallback fix;
        BoardCallback chooseBoard;
        ReasonCallback openNotice;
        ReasonCallback dismissNotice;
        LinkCheck opens;
    };
    explicit ReadinessPanel(Actions actions, QWidget* parent = nullptr);
    // None hides the panel; `busy` holds the fix buttons while an action runs.
    void present(const std::optional<Readiness>& readiness, bool busy);

private:
    void _make(const Readiness& readiness);

    Actions actions_;
    ReadinessChecking* checking_ = nullptr;
    ReadinessBanner* banner_ = nullptr;
    ReadinessNotices* notices_ = nullptr;
    ReadinessListening* listening_ = nullptr;
};

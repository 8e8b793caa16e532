#pragma once

#include "views/common.h"
#include "views/connector_handoff.h"
#include "views/info_card.h"
#include "worker/records.h"

#include <optional>

class QStackedWidget;
class QTabBar;
class QToolButton;

namespace howto {
class ElidedLine;
class StepPage;
} // namespace howto

// "How to connect": whether the campus connector link still works, with buttons that show and
// copy it; the steps for each AI in tabs; and where Claude's and the cloud connectors are.
class HowToCard : public InfoCard {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<ConnectorInfo> connector; // none until loaded
        bool signInAvailable = false;           // the build has cloud sign-in
        bool signedIn = false;
        int minutes = 15; // Control Mode minutes
        bool operator==(const Inputs& other) const;
    };

    explicit HowToCard(UrlOpener opener, QWidget* parent = nullptr);
    // Updates the card in place; inputs equal to the last ones change nothing.
    void present(const Inputs& inputs);

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawIcons();
    QString link() const;
    void presentSteps(const Inputs& inputs);

    UrlOpener opener_;
    std::optional<Inputs> shown_;
    QToolButton* showLink_;
    QToolButton* copy_;
    QLabel* loading_;
    QWidget* content_;
    QLabel* dead_;
    QLabel* unverified_;
    QTabBar* tabs_;
    QStackedWidget* pages_;
    howto::StepPage* claude_;
    howto::StepPage* chatgpt_;
    howto::StepPage* other_;
    howto::ElidedLine* cloud_;
};

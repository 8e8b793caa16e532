#pragma once

#include "views/common.h"
#include "views/connect_ai_card.h"
#include "views/info_card.h"
#include "worker/cloud_records.h"
#include "worker/records.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

// One connection in a dense row: what it is, when it was used, and Revoke.
class ConnectionTile : public QWidget {
    Q_OBJECT
public:
    ConnectionTile(const QString& prefix, const QString& id, std::function<void()> revoke,
                   QWidget* parent = nullptr);
    void present(const ConnectionIdentity& connection, const QDateTime& now, bool devMode,
                 bool busy);

private:
    QLabel* icon_;
    QLabel* name_;
    QLabel* line_;
    QPushButton* revoke_;
    std::optional<bool> neverUsed_; // the icon drawn
};

// A list of connections under the never-used rule: links never used for more than two weeks
// wait behind a button unless the screen has revealed them.
class ConnectionList : public QWidget {
    Q_OBJECT
public:
    using Revoke = std::function<void(const ConnectionIdentity&)>;
    // `collapses`: whether the never-used rule applies, or every entry shows.
    ConnectionList(const QString& prefix, const QString& emptyId, bool collapses, Revoke revoke,
                   std::function<void()> reveal, QWidget* parent = nullptr);
    // None: not loaded yet. Revoked entries are left out.
    void present(const std::optional<QList<ConnectionIdentity>>& list, bool revealed,
                 const QDateTime& now, bool devMode, bool busy);

private:
    QString prefix_;
    bool collapses_;
    Revoke revoke_;
    QVBoxLayout* column_;
    QLabel* loading_;
    QLabel* empty_;
    QPushButton* show_ = nullptr;
    QLabel* notShown_;
    QStringList shownKeys_;                      // one per row: see present()
    QHash<QString, ConnectionTile*> tiles_;      // by key
    QHash<QString, ConnectionIdentity> entries_; // what each tile's Revoke is about, by key
};

// "AI connections": the personal links of the person signed in and the campus's shared links,
// made on this computer, with the buttons that add and revoke them.
class ConnectionsCard : public InfoCard {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> addYourAi; // the add-your-AI flow
        std::function<void()> addShared; // the "Add an AI" dialog
        std::function<void(const AiConnection&)> revokeShared;
        std::function<void(const SeatConnection&)> revokePersonal;
        std::function<void()> reveal; // shows the never-used links of both lists
        // The add-your-AI code of the sign-in path: its clock and where its link comes from.
        Clock* clock = nullptr;
        ConnectAiCard::LinkSource connectLink;
    };
    struct Inputs {
        bool signedIn = false;
        bool signInBuild = false; // the build has cloud sign-in
        bool cloud = false;       // the service is joined to the church's cloud account
        bool busy = false;
        bool devMode = false;
        bool revealed = false;
        std::optional<QList<AiConnection>> shared;
        std::optional<QList<SeatConnection>> personal;
        QDateTime now;
    };

    explicit ConnectionsCard(Actions actions, QWidget* parent = nullptr);
    void present(const Inputs& inputs);

private:
    enum class Form { none, signedIn, signInPath, noSignInPath };
    ConnectionsCard(Actions actions, QWidget* body, QWidget* trailing, QWidget* parent);
    void _build(Form form, const Inputs& inputs);

    Actions actions_;
    QWidget* body_;
    QWidget* trailing_;
    Form form_ = Form::none;
    QPushButton* headerAction_ = nullptr;
    QPushButton* thisComputer_ = nullptr;
    QPushButton* addShared_ = nullptr;
    ConnectionList* personal_ = nullptr;
    ConnectionList* shared_ = nullptr;
};

// The status card and the connections card with whatever texts and however many connections
// the service and the cloud send: neither card ever asks for more width than the narrowest
// window gives it, and showing the same again lays nothing out anew. Input: a byte of switches
// (bit 0: signed in; bit 1: developer mode; bit 2: the shared links opened; bits 3-7: the
// state), a byte for how many connections (up to 23, or 200 to 215: past what a list shows),
// then texts separated by 0x1e: the status's version, console name, model and address,
// readiness reasons, then the connections' names, client names and times in turn.

#include "fuzz_support.h"
#include "screens/connections_card.h"
#include "screens/status_card.h"
#include "theme/suite_theme.h"
#include "views/list_caps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QVBoxLayout>
#include <cstdint>

namespace {

// What a card gets of the narrowest window once the page's margins are taken.
constexpr int narrowest = 480;

const QStringList states = {"ready",   "offline", "not_armed", "checking",  "degraded",
                            "unknown", "error",   "booting",   "no_console"};

// The width a card asks for: the least its layout can be given.
int askedWidth(QWidget& card) {
    card.layout()->activate();
    return std::max(card.minimumSizeHint().width(), card.minimumWidth());
}

// Counts the layouts asked for anywhere in a card while it is shown again.
struct Relayouts : QObject {
    explicit Relayouts(QWidget& card) {
        watch(&card);
        for (QWidget* child : card.findChildren<QWidget*>())
            watch(child);
    }
    void watch(QObject* object) { object->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest)
            laidOut << QStringLiteral("%1 \"%2\"")
                           .arg(watched->metaObject()->className(), watched->objectName());
        return false;
    }
    QStringList laidOut;
};

// Layouts ask their parents in turn, one round of events each.
void settle() {
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

void requireFits(QWidget& card, const char* which) {
    const int asked = askedWidth(card);
    require(asked <= narrowest, which, QString::number(asked));
}

// Shows the same inputs again: a poll that changes nothing rearranges nothing.
template <class Present>
void requireSteady(QWidget& card, const Present& present, const char* which) {
    settle();
    Relayouts relayouts(card);
    present();
    settle();
    require(relayouts.laidOut.isEmpty(), which, relayouts.laidOut.join(QStringLiteral(", ")));
}

} // namespace

// Fonts, their files and Qt's caches of them live as long as the process. A widget of the cards
// left behind is still found: it is allocated from the cards' own code.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libfreetype\nleak:libharfbuzz\nleak:libQt6Gui\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QApplication application(*argc, *argv);
    applySuiteTheme(application, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::uint8_t switches = data[0];
    // Mostly a few, sometimes past what a list shows: every tile costs a few milliseconds.
    const int connections = data[1] < 240 ? data[1] % 24 : shownAtMost::connections + data[1] - 240;
    const QStringList texts =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2))
            .split(u'\x1e');
    const auto text = [&texts](qsizetype i) {
        return texts.value(i % std::max<qsizetype>(1, texts.size()));
    };
    const QDateTime now = fuzzNow();

    QJsonArray reasons;
    for (qsizetype i = 4; i < std::min<qsizetype>(texts.size(), 10); ++i)
        reasons.append(QJsonObject{{"code", QStringLiteral("r%1").arg(i)}, {"text", texts[i]}});
    const QJsonObject status{
        {"state", states[(switches >> 3) % states.size()]},
        {"version", texts.value(0)},
        {"console", QJsonObject{{"console", texts.value(1)},
                                {"name", texts.value(1)},
                                {"model", texts.value(2)},
                                {"ip", texts.value(3)}}},
        {"readiness", QJsonObject{{"state", "not_armed"}, {"reasons", reasons}}},
        {"cloud", QJsonObject{{"alive", true}, {"online_since", 1798621505.0}}},
    };
    {
        StatusCard card([] {});
        const auto present = [&] { card.present(TessilStatus(status), now, std::nullopt); };
        present();
        requireFits(card, "the status card fits the narrowest window");
        requireSteady(card, present, "the status card shown again lays nothing out anew");
        card.present(TessilStatus(status), now, 20); // not answering for a while
        requireFits(card, "the status card fits the narrowest window while silent");
    }

    QList<AiConnection> shared;
    QList<SeatConnection> personal;
    for (int i = 0; i < connections; ++i) {
        const qsizetype at = 10 + qsizetype(i) * 4;
        QJsonObject record{{"id", QStringLiteral("c%1").arg(i)},
                           {"name", text(at)},
                           {"created_at", text(at + 2)},
                           {"last_used_at", text(at + 3)},
                           {"apply", bool(i & 1)}};
        if (!text(at + 1).isEmpty())
            record.insert("client_name", text(at + 1));
        shared.append(AiConnection(record));
        personal.append(SeatConnection(record));
    }
    ConnectionsCard::Actions actions;
    actions.addYourAi = [] {};
    actions.addShared = [] {};
    actions.revokeShared = [](const AiConnection&) {};
    actions.revokePersonal = [](const SeatConnection&) {};
    actions.reveal = [] {};
    ConnectionsCard card(std::move(actions));
    ConnectionsCard::Inputs inputs;
    inputs.signedIn = switches & 1;
    inputs.cloud = true;
    inputs.devMode = switches & 2;
    inputs.revealed = switches & 4;
    inputs.shared = shared;
    inputs.personal = personal;
    inputs.now = now;
    card.present(inputs);
    if (auto* advanced = card.findChild<QAbstractButton*>("advanced-device-mint"))
        advanced->setChecked(true); // the shared links, closed at first
    requireFits(card, "the connections card fits the narrowest window");
    requireSteady(
        card, [&] { card.present(inputs); },
        "the connections card shown again lays nothing out anew");
    return 0;
}

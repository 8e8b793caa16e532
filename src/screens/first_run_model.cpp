/*
 * Holds the wizard's rules without widgets: what counts as a usable address, which console is
 * selected, how scan answers merge, and what text describes the result. The choice lives in three
 * fields that must agree: `kind`, `chosenAddress` for a picked row, and `consoleAddress` for the
 * text that is sent. choose(), typeAddress() and takeScan() keep them in step, and selected(),
 * consoleValue() and consoleLine() read them.
 */
#include "screens/first_run_model.h"

#include "base/json_read.h"
#include "views/list_caps.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>

QString FoundConsole::ip() const {
    return asText(json(), QStringLiteral("ip"));
}

QString FoundConsole::name() const {
    return asText(json(), QStringLiteral("name"));
}

QString FoundConsole::model() const {
    return asText(json(), QStringLiteral("model"));
}

QString FoundConsole::firmware() const {
    return asText(json(), QStringLiteral("firmware"));
}

QString FoundConsole::family() const {
    return asText(json(), QStringLiteral("family"));
}

QString FoundConsole::title() const {
    const QString sent = name();
    // Trimming serves just the test for blank; a real name is returned with its spaces.
    return sent.trimmed().isEmpty() ? QStringLiteral("Console") : sent;
}

QString FoundConsole::subtitle() const {
    QStringList parts;
    if (const QString sent = model().trimmed(); !sent.isEmpty())
        parts << sent;
    if (const QString sent = firmware().trimmed(); !sent.isEmpty())
        parts << QStringLiteral("firmware ") + sent;
    parts << ip();
    return parts.join(QStringLiteral(" · "));
}

namespace {
// The answer's consoles; one without an address cannot be chosen and is left out.
QList<FoundConsole> consolesIn(const QJsonObject& answer) {
    QList<FoundConsole> consoles = recordsIn<FoundConsole>(answer, QStringLiteral("consoles"));
    consoles.removeIf([](const FoundConsole& each) { return each.ip().isEmpty(); });
    return consoles;
}
} // namespace

bool isConsoleAddress(const QString& text) {
    // Whatever Qt parses as an IPv4 or IPv6 address passes here, so the rules below apply to names
    // alone.
    if (!QHostAddress(text).isNull())
        return true;
    // Letters, digits and hyphens in labels of up to 63; all digits and dots is a broken IPv4
    // address rather than a name.
    static const QRegularExpression label(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    if (text.isEmpty() || text.size() > 253 || numeric.match(text).hasMatch())
        return false;
    // One closing dot is allowed, as in "desk.local."; an empty label elsewhere, as in "a..b",
    // fails the pattern.
    const QStringList labels =
        text.endsWith(QLatin1Char('.')) ? text.chopped(1).split('.') : text.split(QLatin1Char('.'));
    return std::all_of(labels.begin(), labels.end(),
                       [](const QString& each) { return label.match(each).hasMatch(); });
}

bool FirstRunModel::scheduleOk() const {
    // A service time is required; a practice time is too, unless noRehearsal is set.
    return hasService(*schedule) && (noRehearsal || hasPractice(*schedule));
}

bool FirstRunModel::campusOk() const {
    return !campusName.trimmed().isEmpty() && scheduleOk();
}

bool FirstRunModel::addressOk() const {
    return kind == ConsoleKind::sim || isConsoleAddress(address());
}

QString FirstRunModel::consoleValue() const {
    return kind == ConsoleKind::sim ? sim : QStringLiteral("ip:") + address();
}

QString FirstRunModel::consoleLine() const {
    if (kind == ConsoleKind::sim)
        return QStringLiteral("Console: Simulator");
    // `matched` may come from an earlier check; if the address has changed since, its name no
    // longer applies and the bare address is shown.
    if (!matched || matched->ip() != address())
        return QStringLiteral("Console: %1").arg(address());
    const QString name = matched->name().trimmed();
    const QString kindOf = (matched->model() + QLatin1Char(' ') + matched->firmware()).trimmed();
    QString console = name;
    if (!kindOf.isEmpty())
        console = name.isEmpty() ? kindOf : QStringLiteral("%1 (%2)").arg(name, kindOf);
    return console.isEmpty() ? QStringLiteral("Console: %1").arg(address())
                             : QStringLiteral("Console: %1 at %2").arg(console, address());
}

QString FirstRunModel::selected() const {
    if (kind == ConsoleKind::sim)
        return sim;
    return chosenAddress.value_or(manual);
}

void FirstRunModel::choose(const QString& value) {
    reachFailure = false;
    // An empty value falls back to the simulator. consoleAddress and chosenAddress are kept, so
    // they are still there when `kind` returns to ip.
    if (value.isEmpty() || value == sim) {
        kind = ConsoleKind::sim;
        return;
    }
    kind = ConsoleKind::ip;
    // Manual entry drops the picked row but leaves its address in consoleAddress as a starting
    // text.
    if (value == manual) {
        chosenAddress.reset();
        return;
    }
    chosenAddress = value;
    consoleAddress = value;
}

void FirstRunModel::typeAddress(const QString& text) {
    consoleAddress = text;
    kind = ConsoleKind::ip;
    // With no picked row, selected() answers "manual" while the operator types, even if the text
    // equals a found address.
    chosenAddress.reset();
    reachFailure = false;
}

void FirstRunModel::takeScan(const QJsonObject& answer) {
    // The rows are compared only up to the display cap, because a choice beyond it would have no
    // visible row to mark as selected.
    found = consolesIn(answer);
    // A chosen row that this scan no longer shows leaves its address in the field, typed.
    const QList<FoundConsole> shown = found.mid(0, shownAtMost::consoles);
    const bool listed = std::any_of(shown.begin(), shown.end(), [this](const FoundConsole& row) {
        return row.ip() == chosenAddress;
    });
    if (!listed)
        chosenAddress.reset();
}

void FirstRunModel::addYamahaScan(const QJsonObject& answer) {
    QSet<QString> known;
    for (const FoundConsole& row : found)
        known.insert(row.ip());
    for (const FoundConsole& each : consolesIn(answer))
        if (!known.contains(each.ip())) {
            // Also catches repeats within the answer: with A found and A, B, B arriving, the list
            // becomes A, B. Rows already there keep their place and data.
            known.insert(each.ip());
            found.append(each);
        }
}

bool FirstRunModel::noYamaha() const {
    // False until a Yamaha scan has finished and while another scan runs; after that an empty list
    // counts as none found.
    return yamahaScanned && !scanning &&
           std::none_of(found.begin(), found.end(), [](const FoundConsole& row) {
               return row.family() == QLatin1String("yamaha-rcp");
           });
}

std::optional<FoundConsole> FirstRunModel::answering(const QJsonObject& answer) const {
    // Compared as text with the trimmed address, so a row whose ip is written differently does not
    // match.
    const QString wanted = address();
    for (const FoundConsole& row : consolesIn(answer))
        if (row.ip() == wanted)
            return row;
    return std::nullopt;
}

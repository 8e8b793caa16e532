/*
 * Builds a card that shows a loading line until a connector is given, then what is known of its
 * link, steps in three tabs, and a row with a button and the cloud address. The constructor makes
 * the fixed widgets once; present() compares new inputs with the last ones and then only toggles
 * visibility and replaces text. Step texts go to the StepPage objects, which may hold them back
 * until their page is current. A tab change moves the stack, and the stack's own signal makes the
 * labels that are still owed.
 */
#include "screens/howto_card.h"

#include "views/info_card.h"
#include "views/line_icons.h"
#include "wording/language.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace howto {
// One tab's page: its lines top to bottom, scrolling by itself when they do not fit.
class StepPage : public QScrollArea {
public:
    StepPage(const QString& ai, const QString& name, QWidget* parent)
        : QScrollArea(parent), ai_(ai), column_(new QVBoxLayout(new QWidget)) {
        setObjectName(QStringLiteral("howto-") + ai);
        setAccessibleName(name);
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the lines wrap instead
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(6);
        // Stays the last item, since build() inserts labels in front of it; it takes the spare
        // height, so a few lines gather at the top.
        column_->addStretch(1);
        // The layout was made on a widget without a parent. The scroll area takes that widget over
        // here, and build() reaches it as widget() to parent the labels.
        setWidget(column_->parentWidget());
    }

    // Shows these lines, the one at `small` in the small type. A page not yet shown makes its
    // labels when it first becomes its stack's current one: most runs never open two tabs.
    void setLines(const QStringList& lines, qsizetype small = -1) {
        // Kept even when nothing is built now, because the stack's currentChanged handler calls
        // build() with no arguments.
        wanted_ = lines;
        small_ = small;
        auto* stack = qobject_cast<QStackedWidget*>(parentWidget());
        // A page that already has labels is refreshed at once, even behind another tab; only one
        // without labels waits. Outside a stack there is no signal to wait for, so it builds
        // straight away.
        if (!lines_.isEmpty() || !stack || stack->currentWidget() == this)
            build();
    }

    // Makes and fills the labels for the lines last given, keeping the labels it has, so that a
    // line that stays is not touched.
    void build() {
        while (lines_.size() < wanted_.size()) {
            auto* label = plainLabel(widget());
            // Ids count from one while positions count from zero: with two labels present, the
            // next is named with a 3 and inserted at index 2, just before the stretch.
            label->setObjectName(QStringLiteral("howto-%1-%2").arg(ai_).arg(lines_.size() + 1));
            label->setWordWrap(true);
            selectableOnPress(label);
            column_->insertWidget(int(lines_.size()), label);
            lines_ << label;
        }
        // Labels are hidden, not deleted, when the list shrinks. Going from three lines to two
        // hides the third label with its old text, and a later third line fills and shows it
        // again.
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            if (i < wanted_.size())
                setTextIfChanged(lines_[i], wanted_[i]);
            setShown(lines_[i], i < wanted_.size());
        }
        // The role stays on a label once set. That works because the one caller that names an
        // index puts the same kind of line there each time.
        if (small_ >= 0 && small_ < lines_.size())
            setStyleProperty(lines_[small_], "role", QStringLiteral("small"));
    }

private:
    QString ai_;
    QVBoxLayout* column_;
    QList<QLabel*> lines_;
    QStringList wanted_;
    qsizetype small_ = -1;
};

// One line cut at the right with "…" when its room is too narrow; the whole text stays its
// tooltip and accessible name.
class ElidedLine : public QLabel {
public:
    explicit ElidedLine(QWidget* parent) : QLabel(parent) { plainText(this); }

    void setFullText(const QString& text) {
        // Compares with the whole text, as the label's own text may be the cut form.
        if (text == full_)
            return;
        full_ = text;
        setToolTip(text);
        setAccessibleName(text);
        elide();
        // sizeHint() is measured from full_, so the layout has to ask again even when the cut text
        // happens to stay the same.
        updateGeometry();
    }

    // As wide as the whole text; it gives way down to a few characters.
    QSize sizeHint() const override {
        // Measures full_ and not the text on display: a hint taken from the cut text would shrink
        // with it, and the line could not widen again when room returns.
        const QMargins margins = contentsMargins();
        return {fontMetrics().horizontalAdvance(full_) + margins.left() + margins.right() + 1,
                QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override {
        return {4 * fontMetrics().averageCharWidth(), QLabel::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        // A new font changes how many characters fit in the same width, and no resize need follow
        // to trigger the cut.
        if (event->type() == QEvent::FontChange)
            elide();
    }

private:
    void elide() {
        setTextIfChanged(this, fontMetrics().elidedText(full_, Qt::ElideRight,
                                                        std::max(0, contentsRect().width())));
    }

    QString full_;
};
} // namespace howto

using howto::ElidedLine;
using howto::StepPage;

namespace {
const QString otherAppsText = QStringLiteral(
    "Look for Connectors or Custom apps in your AI’s settings and add your connector link as a "
    "custom connector (MCP). Exact steps vary by app; Copilot only supports this through Copilot "
    "Studio (business accounts).");

QToolButton* headerAction(const QString& id, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(id);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setIconSize({18, 18});
    // The header keeps its height whether or not the actions show, so the title never moves.
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    // present() shows the button once there is a link that is not known to be turned off.
    button->hide();
    return button;
}

QLabel* wrappedLine(const QString& text, const QString& id, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    label->setObjectName(id);
    label->setWordWrap(true);
    return label;
}

// Works on its own copy of the list: "Open", "Add" becomes "1. Open", "2. Add", and the caller's
// strings stay unnumbered.
QStringList numbered(QStringList steps) {
    for (qsizetype i = 0; i < steps.size(); ++i)
        steps[i] = QString::number(i + 1) + QStringLiteral(". ") + steps[i];
    return steps;
}
} // namespace

// present() skips its work on the strength of this comparison, so a field added to Inputs must be
// compared here too, or a change in it alone would not reach the card. Connectors are compared
// through their JSON.
bool HowToCard::Inputs::operator==(const Inputs& other) const {
    const auto json = [](const std::optional<ConnectorInfo>& connector) {
        return connector ? std::optional(connector->json()) : std::nullopt;
    };
    return json(connector) == json(other.connector) && signInAvailable == other.signInAvailable &&
           signedIn == other.signedIn && minutes == other.minutes;
}

HowToCard::HowToCard(UrlOpener opener, QWidget* parent)
    : InfoCard("howto-card", QStringLiteral("How to connect"), new QWidget, new QWidget, nullptr,
               parent),
      opener_(std::move(opener)) {
    auto* actions = new QHBoxLayout(trailing());
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(4);
    showLink_ = headerAction("show-link", QStringLiteral("Show link"), trailing());
    copy_ = headerAction("copy-connector", QStringLiteral("Copy connector URL"), trailing());
    drawIcons();
    actions->addWidget(showLink_);
    actions->addWidget(copy_);
    // Both handlers call link() at the click, so a new connector needs no new connection.
    connect(showLink_, &QToolButton::clicked, this,
            [this] { showConnectorLink(this, link(), opener_); });
    connect(copy_, &QToolButton::clicked, this,
            [this] { copyText(this, link(), QStringLiteral("Connector URL")); });

    auto* column = bodyColumn();
    // Sits beside content_ and not inside it, since present() shows one or the other.
    loading_ = wrappedLine(QStringLiteral("Loading…"), QString(), body());
    column->addWidget(loading_);
    content_ = new QWidget(body());
    content_->hide();
    column->addWidget(content_);

    auto* rows = new QVBoxLayout(content_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    dead_ = wrappedLine(
        QStringLiteral("This link was turned off. Make a new one under AI connections."),
        "connector-dead", content_);
    setTone(dead_, "error");
    dead_->hide();
    rows->addWidget(dead_);
    unverified_ = wrappedLine(QStringLiteral("Couldn't check that this link still works — it may "
                                             "have been turned off."),
                              "connector-unverified", content_);
    unverified_->setProperty("role", "small");
    unverified_->hide();
    rows->addWidget(unverified_);

    tabs_ = new QTabBar(content_);
    tabs_->setUsesScrollButtons(true); // whole names, scrolled to on a narrow card
    tabs_->setElideMode(Qt::ElideNone);
    tabs_->setExpanding(false);
    tabs_->setAccessibleName(QStringLiteral("Which AI"));
    pages_ = new QStackedWidget(content_);
    // Tabs hold different numbers of lines; with a fixed height, switching between them does not
    // move what lies below, and a longer page scrolls inside.
    pages_->setFixedHeight(170);
    claude_ = new StepPage("claude", QStringLiteral("Claude"), pages_);
    chatgpt_ = new StepPage("chatgpt", QStringLiteral("ChatGPT"), pages_);
    other_ = new StepPage("other", QStringLiteral("Other AIs / developer tools"), pages_);
    // Tabs and stack pages must be added in the same order, because the tab index is passed
    // straight on as the page index.
    for (StepPage* page : {claude_, chatgpt_, other_}) {
        tabs_->addTab(page->accessibleName());
        pages_->addWidget(page);
    }
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    // Connected after the pages were added, so the first page, current by then, gets its labels
    // through setLines() instead. The null check covers index -1, which stands for no page.
    connect(pages_, &QStackedWidget::currentChanged, this, [this](int index) {
        if (auto* page = static_cast<StepPage*>(pages_->widget(index)))
            page->build();
    });
    rows->addWidget(tabs_);
    rows->addWidget(pages_);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* open = new QPushButton(openConnectorsText(), content_);
    open->setObjectName("open-connectors");
    open->setProperty("kind", "text");
    open->setAutoDefault(false);
    connect(open, &QPushButton::clicked, this, [this] {
        if (opener_)
            opener_(claudeConnectorsPage());
    });
    row->addWidget(open);
    cloud_ = new ElidedLine(content_);
    cloud_->setObjectName("cloud-connector-line");
    cloud_->setProperty("role", "small");
    row->addWidget(cloud_, 1);
    rows->addLayout(row);
}

void HowToCard::changeEvent(QEvent* event) {
    InfoCard::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawIcons(); // the theme switched
}

void HowToCard::drawIcons() {
    showLink_->setIcon(qrCodeIcon(this));
    copy_->setIcon(copyIcon(this));
}

// Empty before the first present(), and while no connector is loaded.
QString HowToCard::link() const {
    return shown_ && shown_->connector ? shown_->connector->connectorUrl() : QString();
}

void HowToCard::present(const Inputs& inputs) {
    // An empty shown_ equals no inputs, so the first call always goes through.
    if (shown_ == inputs)
        return;
    shown_ = inputs;
    const std::optional<ConnectorInfo>& connector = inputs.connector;
    const bool hasLink = connector && !connector->connectorUrl().isEmpty();
    // Three answers are told apart: true shows the buttons alone, false hides them and shows the
    // turned-off line, and no answer keeps them and adds the line of doubt. Without a link neither
    // line shows.
    const std::optional<bool> alive = hasLink ? connector->connectorAlive() : std::nullopt;
    const bool dead = alive == false;
    setShown(showLink_, hasLink && !dead);
    setShown(copy_, hasLink && !dead);
    setShown(loading_, !connector);
    setShown(content_, bool(connector));
    setShown(dead_, dead);
    setShown(unverified_, hasLink && !alive.has_value());
    // Also runs while no connector is loaded, so the steps are ready when content_ appears.
    presentSteps(inputs);
    cloud_->setFullText(QStringLiteral("Cloud connector: ") +
                        (connector ? connector->cloudMcpUrl() : QString()));
}

void HowToCard::presentSteps(const Inputs& inputs) {
    const auto steps = [&inputs](const char* ai) {
        return howtoSteps(QLatin1String(ai), inputs.signInAvailable, inputs.minutes,
                          inputs.signedIn);
    };
    claude_->setLines(numbered(steps("claude")));
    chatgpt_->setLines(numbered(steps("chatgpt")));
    // value(0) gives an empty string when there are no steps, so this list always has two entries.
    // The local address, if there is one, therefore lands at index 2, the index marked as small
    // below.
    QStringList other{steps("other").value(0), otherAppsText};
    const QString local = inputs.connector ? inputs.connector->localMcpUrl() : QString();
    if (!local.isEmpty())
        other << QStringLiteral("Cursor / Claude Code on this computer: ") + local;
    other_->setLines(other, local.isEmpty() ? -1 : 2);
}

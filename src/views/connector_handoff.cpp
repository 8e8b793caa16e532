/*
 * Hands a connector link over to the user as a QR code, as wrapped text to select, and by buttons
 * that copy it or open the connectors page. ConnectorHandoff is the reusable view, and the two
 * functions at the end put it in a dialog: one in compact form beside the dialog's own copy
 * button, the other in full. Both copy buttons go through copyText, which fills the clipboard and
 * then shows a floating notice in the window the press came from.
 */
#include "views/connector_handoff.h"

#include "views/common.h"
#include "views/dialogs.h"
#include "views/qr_code.h"
#include "wording/language.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The short notice at the bottom of a window, one per window. It floats over the page, so the
// page does not move, and lets presses through to what it covers.
class CopiedNotice : public QLabel {
    Q_OBJECT
public:
    explicit CopiedNotice(QWidget* window) : QLabel(window) {
        setObjectName("notice");
        setProperty("role", "notice");
        plainText(this);
        setAlignment(Qt::AlignCenter);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hideTimer_.setSingleShot(true);
        hideTimer_.setInterval(4000);
        connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
        window->installEventFilter(this); // placed again when the window resizes
        hide();
    }

    // Looks among direct children only: a dialog opened over this window can be its descendant and
    // hold a notice of its own. The notice is made at the first copy and then reused; the window
    // owns it.
    static CopiedNotice* of(QWidget* window) {
        auto* notice = window->findChild<CopiedNotice*>(QString(), Qt::FindDirectChildrenOnly);
        return notice ? notice : new CopiedNotice(window);
    }

    void say(const QString& text) {
        setText(text);
        place();
        show();
        // Raised on each use, since widgets added to the window after the notice would otherwise
        // lie over it.
        raise();
        announce(this);
        // Starting a running timer restarts it: a second copy 3 seconds after the first keeps the
        // notice up until 7 seconds after the first.
        hideTimer_.start();
    }

protected:
    // A hidden notice is left where it is, because say() places it anew before showing it. The
    // result is always false, so the window still handles its own resize.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize && isVisible())
            place();
        return false;
    }

private:
    // Centres the notice, 24 points above the bottom in a plain window. In a window 400 wide the
    // room is 352, so a text 300 wide stays on one line at x = 50. In a window 300 wide the room
    // is 252, so the same text wraps to 252 at x = 24.
    void place() {
        constexpr int edge = 24;
        const QWidget* window = parentWidget();
        const bool isDialog = qobject_cast<const QDialog*>(window) != nullptr;
        const int room = std::max(0, window->width() - 2 * edge);
        // On one line where it fits; wrapped only in a window too narrow for that.
        setWordWrap(false);
        // Measured with wrapping off, as an earlier placing in a narrower window may have left it
        // on, and the hint would then be that of wrapped text.
        int width = sizeHint().width();
        int height = sizeHint().height();
        if (width > room) {
            setWordWrap(true);
            width = room;
            height = heightForWidth(room);
        }
        // In a dialog it stands above the buttons, so it never covers the one just pressed.
        int bottom = window->height() - edge;
        // Asked of dialogs only, since the recursive search in a plain window could find the
        // button box of a dialog that is its child. The box may sit inside other widgets, so its
        // top is mapped to the window: at y = 300 the notice ends at 292.
        if (const auto* buttons = window->findChild<QDialogButtonBox*>(); buttons && isDialog)
            bottom = buttons->mapTo(window, QPoint(0, 0)).y() - 8;
        setGeometry((window->width() - width) / 2, bottom - height, width, height);
    }

    QTimer hideTimer_;
};

// The link in full, however narrow the room: it breaks between any two characters where it has
// no word boundary, and a selection copies as the link itself. A label breaks only at word
// boundaries, so a long token would widen the page instead, and marks put into the text to let
// it break would be copied with it.
class LinkText : public QTextEdit {
public:
    explicit LinkText(QWidget* parent) : QTextEdit(parent) {
        setObjectName("connector-url");
        setAccessibleName(QStringLiteral("Connector link"));
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Tab moves on to the next control, as it should in a text that cannot be edited.
        setTabChangesFocus(true);
        setFrameShape(QFrame::NoFrame);
        setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; "
                                     "padding: 0; }"));
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(13);
        setFont(mono);
        document()->setDocumentMargin(0);
        QTextOption option = document()->defaultTextOption();
        option.setAlignment(Qt::AlignHCenter);
        document()->setDefaultTextOption(option);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Layouts ask this first, and call heightForWidth() only when it is true.
    bool hasHeightForWidth() const override { return true; }

    // As tall as the link is when wrapped at that width: never scrolled, never cut.
    int heightForWidth(int width) const override {
        const QMargins margins = contentsMargins();
        // Measures in a document of its own, because setting a width on the live one would lay out
        // the visible text again. Font, text option and margin are copied from the live document
        // so that both break lines at the same places.
        QTextDocument wrapped;
        wrapped.setDefaultFont(document()->defaultFont());
        wrapped.setDefaultTextOption(document()->defaultTextOption());
        wrapped.setDocumentMargin(document()->documentMargin());
        wrapped.setPlainText(toPlainText());
        // Kept at 1 or more, because a text width of -1 turns wrapping off and would give the
        // height of a single line.
        wrapped.setTextWidth(std::max(1, width - margins.left() - margins.right()));
        // Rounded up, as a fraction of a point cut off would clip the last line.
        return int(std::ceil(wrapped.size().height())) + margins.top() + margins.bottom();
    }

    // Prefers one line, but at most 60 average characters. At 8 points a character, a link of 30
    // asks for about 240 and one line, while a link of 100 asks for 480 and the height of two
    // lines.
    QSize sizeHint() const override {
        const QFontMetrics metrics(document()->defaultFont());
        const QMargins margins = contentsMargins();
        const int oneLine = metrics.horizontalAdvance(toPlainText()) + 1;
        const int width =
            std::min(oneLine, 60 * metrics.averageCharWidth()) + margins.left() + margins.right();
        return {width, heightForWidth(width)};
    }

    // Kept small so that a long link does not hold the page wide: a layout may shrink it to about
    // eight characters, and the text then wraps into more lines.
    QSize minimumSizeHint() const override {
        const QFontMetrics metrics(document()->defaultFont());
        return {8 * metrics.averageCharWidth(), metrics.height()};
    }
};

// Fills the notice, which then reads "Connector link copied to the clipboard".
const QString copiedWhat = QStringLiteral("Connector link");
} // namespace

QUrl claudeConnectorsPage() {
    QUrl page = claudeWebUrl;
    page.setPath(QStringLiteral("/settings/connectors"));
    return page;
}

QString openConnectorsText() {
    return QStringLiteral("Open %1 connectors").arg(claudeWebAddress);
}

// The clipboard is filled in any case; a context that is null or no longer visible only means that
// no notice appears.
void copyText(QWidget* context, const QString& text, const QString& what) {
    QGuiApplication::clipboard()->setText(text);
    if (context && context->isVisible())
        CopiedNotice::of(context->window())
            ->say(QStringLiteral("%1 copied to the clipboard").arg(what));
}

ConnectorHandoff::ConnectorHandoff(const QString& link, bool compact, UrlOpener opener,
                                   std::function<void()> onCopied, QWidget* parent)
    : QWidget(parent), link_(link), code_(new QrCodeView(link, compact, this)),
      text_(new LinkText(this)) {
    text_->setPlainText(link);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(code_, 0, Qt::AlignHCenter);
    column->addWidget(text_);
    QLabel* hint = smallText(QStringLiteral("Scan with your phone, or copy the link — then add "
                                            "it to your AI as a custom connector."),
                             QString(), this);
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);
    // The compact form ends before the buttons and drops both callbacks, so whatever surrounds it
    // has to offer the copying, as showConnectionOnce does.
    if (compact)
        return;
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    QPushButton* copy = kindButton(QStringLiteral("Copy link"), "copy-url", "tonal", this);
    // Reads link_ when pressed rather than capturing the text, so after setLink the button copies
    // the new link.
    connect(copy, &QPushButton::clicked, this, [this, onCopied = std::move(onCopied)] {
        copyText(this, link_, copiedWhat);
        if (onCopied)
            onCopied();
    });
    row->addWidget(copy);
    QPushButton* open = kindButton(openConnectorsText(), "open-connectors", "outlined", this);
    connect(open, &QPushButton::clicked, this, [opener = std::move(opener)] {
        if (opener)
            opener(claudeConnectorsPage());
    });
    row->addWidget(open);
    row->addStretch(1);
    column->addLayout(row);
}

// Changes the stored link, the code and the text together, so that what is scanned, read and
// copied stays the same. An unchanged link returns early, which also keeps a selection the user
// has made in the text.
void ConnectorHandoff::setLink(const QString& link) {
    if (link == link_)
        return;
    link_ = link;
    code_->setText(link);
    text_->setPlainText(link);
    // A new link may wrap into a different number of lines, so the layout is told to ask for the
    // height again.
    text_->updateGeometry();
}

QCoro::Task<> showConnectionOnce(QWidget* context, AiConnection connection, bool kept) {
    const QString link = connection.settingsUiUrl();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new ConnectorHandoff(link, true, {}, {}, content));
    column->addWidget(smallText(
        kept ? QStringLiteral("You can find this again under How to connect.")
             : QStringLiteral(
                   "We don't keep a copy of this one — copy it now. You can create another any "
                   "time."),
        "connection-kept-note", content));
    const auto [dialog, buttons] = dialogFrame(
        context, "connection-once-dialog",
        QStringLiteral("Connector link for '%1'").arg(connection.name()), content, 560, true);
    // A button in the action role neither accepts nor rejects, so the dialog stays open after
    // copying and the notice can be seen in it.
    QPushButton* copy = addDialogButton(buttons, {QStringLiteral("Copy link"), "dialog-copy-link"},
                                        QDialogButtonBox::ActionRole, true);
    copy->setDefault(true);
    // The capture names `dialog` anew because C++17 does not let a lambda capture a structured
    // binding directly. With the dialog as context, the notice appears there and not in the window
    // behind.
    QObject::connect(copy, &QPushButton::clicked, dialog,
                     [dialog = dialog, link] { copyText(dialog, link, copiedWhat); });
    addDialogButton(buttons, {QStringLiteral("Done"), "dialog-done"}, QDialogButtonBox::RejectRole,
                    false);
    auto shown = showDialog(dialog);
    co_await std::move(shown);
}

QCoro::Task<> showConnectorLink(QWidget* context, QString url, UrlOpener opener) {
    // The full form brings its own copy and open buttons, so the dialog adds just "Done" and makes
    // it the default. No copy callback is passed, and the view accepts an empty one.
    const auto [dialog, buttons] =
        dialogFrame(context, "connector-link-dialog", QStringLiteral("Your connector link"),
                    new ConnectorHandoff(url, false, std::move(opener)), 560, true);
    addDialogButton(buttons, {QStringLiteral("Done"), "dialog-done"}, QDialogButtonBox::RejectRole,
                    true)
        ->setDefault(true);
    auto shown = showDialog(dialog);
    co_await std::move(shown);
}

#include "connector_handoff.moc"

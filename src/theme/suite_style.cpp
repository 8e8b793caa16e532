// The proxy style: one class whose overrides Qt calls for every control, and the readers that
// turn a widget's properties into the facts the looks in suite_looks are computed from. Kept in
// one file because the overrides share those readers and the metrics; it is long for that.
#include "theme/suite_style.h"

#include "theme/suite_looks.h"
#include "theme/suite_theme.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>

namespace {
// One radius serves both directions, so the corners are quarter circles.
QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The fill runs to the middle of the edge, as the edge is drawn over it.
void paintBox(QPainter* painter, const QRect& rect, const Box& box) {
    // The render hint, pen and brush set below belong to the caller's painter, so they are put
    // back at the end.
    painter->save();
    // The radius is held to half the shorter side, so a large one gives round ends instead of a
    // distorted shape: 20 asked for on a rect of 100 by 30 becomes 15.
    const double radius = std::min({box.radius, rect.width() / 2.0, rect.height() / 2.0});
    if (box.fill.alpha() > 0) {
        if (radius > 0) {
            // Half the edge's width comes off each side and off the radius, which keeps the fill's
            // corner concentric with the edge's. An edge of 1 and a radius of 8 give a fill 0.5 in
            // from each side with corners of 7.5.
            const double half = box.edgeWidth / 2.0;
            painter->setRenderHint(QPainter::Antialiasing);
            painter->fillPath(rounded(QRectF(rect).adjusted(half, half, -half, -half),
                                      std::max(0.0, radius - half)),
                              box.fill);
        } else {
            // A square fill covers the whole rect, as the edge is drawn over it afterwards and
            // needs no half step.
            painter->fillRect(rect, box.fill);
        }
    }
    if (box.edgeWidth > 0 && box.edge.alpha() > 0) {
        // Straight edges fill whole pixels; the corners are arcs of the edge's width.
        const double half = box.edgeWidth / 2.0;
        painter->setRenderHint(QPainter::Antialiasing, radius > 0);
        painter->setPen(QPen(box.edge, box.edgeWidth));
        painter->setBrush(Qt::NoBrush);
        // The pen is centred on this line, so the line lies half a width inside the rect and the
        // stroke ends at the rect's own border. With an edge of 1 on a rect 100 wide it runs from
        // 0.5 to 99.5.
        const QRectF middle = QRectF(rect).adjusted(half, half, -half, -half);
        if (radius > 0)
            painter->drawRoundedRect(middle, radius - half, radius - half);
        else
            painter->drawRect(middle);
    }
    painter->restore();
}

// An unset property and a null widget both read as the empty kind, which is the ordinary filled
// button.
QString kindOf(const QWidget* widget) {
    return widget ? widget->property("kind").toString() : QString();
}

// Reads a property set on the widget at run time; one that was never set, or a null widget, counts
// as false.
bool flag(const QWidget* widget, const char* name) {
    return widget && widget->property(name).toBool();
}

// As with flag(), nothing set and no widget both come out empty, so callers compare the result
// without checking first.
QString text(const QWidget* widget, const char* name) {
    return widget ? widget->property(name).toString() : QString();
}

// Null goes in and out quietly, which lets the readers below climb two levels without a check at
// each.
const QWidget* parentOf(const QWidget* widget) {
    return widget ? widget->parentWidget() : nullptr;
}

// The property counts on a frame only; on a plain QWidget it is ignored and the panel reads as
// empty.
QString panelOf(const QWidget* widget) {
    return qobject_cast<const QFrame*>(widget) ? text(widget, "panel") : QString();
}

// A row of the error panel: what it holds is white on the red.
bool inErrorRow(const QWidget* widget) {
    // Exactly two levels are looked at: the parent must be the row and the row's parent the error
    // panel. A control nested deeper in the row, or put straight on the panel, does not count.
    const QWidget* row = parentOf(widget);
    return flag(row, "panelRow") && panelOf(parentOf(row)) == QLatin1String("error");
}

// A card wearing Control Mode's warning look.
bool isControlModeCard(const QWidget* widget) {
    // The card test and the mode test are both needed, since a label can carry the same mode as a
    // mark.
    return qobject_cast<const QFrame*>(widget) && flag(widget, "card") &&
           text(widget, "mode") == QLatin1String("control");
}

// A control on a row laid over a scrolling page, outside the page itself.
bool floatsOverPage(const QWidget* widget) {
    const QWidget* row = parentOf(widget);
    // QScrollArea keeps its page inside the viewport, so what a page holds has the viewport as
    // grandparent and fails the cast. The page's own direct parent is the viewport, which the
    // second test rules out. What remains is a row parented to the scroll area itself.
    const auto* scroll = qobject_cast<const QScrollArea*>(parentOf(row));
    return scroll && row != scroll->viewport();
}

// The list a drop-down opens.
bool isDropDownList(const QWidget* widget) {
    // The window a combo box opens is a private class of Qt's, so it can be recognised by its
    // class name only. The cast comes first and also rules out a null widget before window() is
    // called.
    return qobject_cast<const QAbstractItemView*>(widget) &&
           widget->window()->inherits("QComboBoxPrivateContainer");
}

// Hover and press are masked by the enabled bit, whereas checked and focus are passed on as the
// option has them, so a control that is off can still look checked.
ControlState stateOf(const QStyleOption* option) {
    const QStyle::State state = option->state;
    const bool enabled = state & QStyle::State_Enabled;
    return {.enabled = enabled,
            .hover = enabled && (state & QStyle::State_MouseOver),
            .pressed = enabled && (state & QStyle::State_Sunken),
            .checked = bool(state & QStyle::State_On),
            .focus = bool(state & QStyle::State_HasFocus)};
}

// Sizing, painting and restingLook() all come through here, so a button is measured with the same
// box it is drawn with. The widget may be null, as the readers then give empty facts, but the
// option may not. An option of another type counts as not flat.
ButtonLook pushButtonLook(const QStyleOption* option, const QWidget* widget,
                          const SuiteStyle& style) {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    const PushButtonFacts facts{.kind = kindOf(widget),
                                .flat = button && (button->features & QStyleOptionButton::Flat),
                                .compact = flag(widget, "compact"),
                                .emphasised = flag(widget, "emphasised"),
                                .chip = flag(widget, "chip"),
                                .busy = flag(widget, "busy"),
                                .noInset = text(widget, "inset") == QLatin1String("none"),
                                .onNoticePanel =
                                    panelOf(parentOf(widget)) == QLatin1String("notice"),
                                .inErrorRow = inErrorRow(widget),
                                .onOverlay = flag(parentOf(widget), "overlay"),
                                .overPage = floatsOverPage(widget)};
    // The overload taking facts is found through the type of its argument, which lives in the
    // global namespace; the overload in this namespace would otherwise hide it.
    return pushButtonLook(facts, stateOf(option), style.tones());
}

ButtonLook toolButtonLook(const QStyleOption* option, const QWidget* widget,
                          const SuiteStyle& style) {
    // The palette text comes from the option rather than the theme: themePalette() gives a tool
    // button no palette, so the button keeps the colour it was given or inherits.
    const ToolButtonFacts facts{.kind = kindOf(widget),
                                .onNoticePanel =
                                    panelOf(parentOf(widget)) == QLatin1String("notice"),
                                .paletteText = option->palette.color(QPalette::ButtonText)};
    return toolButtonLook(facts, stateOf(option), style.tones());
}

Box fieldBox(const QStyleOption* option, const QWidget* widget, const SuiteStyle& style) {
    // The error mark is read on a line edit only; the same property on a drop-down has no effect.
    const FieldFacts facts{.dropDown = bool(qobject_cast<const QComboBox*>(widget)),
                           .error =
                               qobject_cast<const QLineEdit*>(widget) && flag(widget, "error")};
    return fieldBox(facts, stateOf(option), style.tones());
}

// Most facts are about the parent, which may be null for a label in a window of its own; the
// readers then answer with empty strings and false.
std::optional<QColor> labelColour(const QLabel* label, const SuiteStyle& style) {
    const QWidget* parent = label->parentWidget();
    const LabelFacts facts{.mode = text(label, "mode"),
                           .role = text(label, "role"),
                           .tone = text(label, "tone"),
                           .wordmark = flag(label, "wordmark"),
                           .chip = flag(label, "chip"),
                           .panel = panelOf(parent),
                           .parentTone = text(parent, "tone"),
                           .inControlModeCard = isControlModeCard(parent),
                           .onOverlay = flag(parent, "overlay"),
                           .inErrorRow = inErrorRow(label)};
    return labelColour(facts, style.tones());
}

std::optional<Box> surfaceOf(const QWidget* widget, const SuiteStyle& style) {
    // A null widget fails the cast as well, so a caller that gets a box back knows that it has a
    // widget.
    if (!qobject_cast<const QFrame*>(widget))
        return std::nullopt;
    // QLabel derives from QFrame, so labels get this far and are told apart by a fact of their
    // own. The label of a tool tip is a private class of Qt's, hence the test by name.
    const FrameFacts facts{.toolTip = widget->inherits("QTipLabel"),
                           .label = bool(qobject_cast<const QLabel*>(widget)),
                           .card = flag(widget, "card"),
                           .chip = flag(widget, "chip"),
                           .overlay = flag(widget, "overlay"),
                           .mode = text(widget, "mode"),
                           .role = text(widget, "role"),
                           .panel = text(widget, "panel")};
    return surfaceOf(facts, style.tones());
}

// Marks a widget's own palette or font as set by the theme, to undo on unpolish.
constexpr const char* themedPalette = "_suite_palette";
// Holds the font the widget had before the theme changed it, not just a mark, as unpolish has to
// put that font back.
constexpr const char* naturalFont = "_suite_font";
// Set on a scroll area's viewport or page whose background filling polish switched off, so that
// unpolish switches it on again for those alone.
constexpr const char* unfilled = "_suite_unfilled";
// Set on a push button whose minimum size came from the style, so that unpolish clears no other
// widget's minimum.
constexpr const char* squeezable = "_suite_squeezable";

// A surface takes the fill as its window and background colours, and the shades drawn
// around what sits on it follow the fill.
void addFill(QPalette& palette, QPalette::ColorRole background, const QColor& fill) {
    // The shades are scaled from the fill's brightness: the light ones are 15 and 7 per cent
    // brighter, while the dark ones divide it by 1.5 and by 3. Setting a role without naming a
    // group sets it for disabled and inactive widgets too.
    palette.setColor(background, fill);
    palette.setColor(QPalette::Window, fill);
    palette.setColor(QPalette::Light, fill.lighter(115));
    palette.setColor(QPalette::Midlight, fill.lighter(107));
    palette.setColor(QPalette::Dark, fill.darker(150));
    palette.setColor(QPalette::Shadow, fill.darker(300));
}

// This writes the colour into the disabled group as well, so a separate colour for a control that
// is off has to be set after the call.
void addText(QPalette& palette, QPalette::ColorRole foreground, const QColor& text) {
    palette.setColor(foreground, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
}
} // namespace

// QProxyStyle takes ownership of the Fusion style, and whatever the overrides below leave alone
// falls through to it. The form given here picks both the tones and the set of icons.
SuiteStyle::SuiteStyle(bool dark)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), dark_(dark), tones_(dark) {
    // drawProgress() places the running part from the time elapsed since this start. One clock
    // serves the bars this style draws, so busy bars of equal width run in step.
    busy_.start();
}

namespace {
// sizeFromContents() adds this width for the arrow and subControlRect() takes it off the text
// again; both have to use the same number or the text is cut.
constexpr int dropDownWidth = 26;
// Two of these points are kept clear at the window's side, so the handle is 8 across. The radius
// of 4 it is drawn with is half of that and gives it round ends.
constexpr int scrollBarExtent = 10;
constexpr int scrollHandleMinimum = 36;
// The metrics, the size of a check box and the places of its parts all use this and the spacing
// below, so the text starts 18 + 8 = 26 in from the left.
constexpr int indicatorSize = 18;
constexpr int indicatorSpacing = 8;
// Caps the bar twice: polish() limits the widget's height, and sizeFromContents() limits the size
// it asks for.
constexpr int progressThickness = 6;

// Type sizes relative to the body text, in the tenths of a point the theme rounds them to.
double bodyShare(double share) {
    // A body of 9 points at a share of 0.86 is 7.74 and comes out as 7.7. The application's font
    // has to be set in points, as pointSizeF() is -1 for one set in pixels.
    return std::round(QApplication::font().pointSizeF() * share * 10) / 10;
}

// The font the theme gives the widget, from the one it has of its own.
QFont themeFont(const QWidget* widget, QFont font) {
    // A widget that no rule applies to gets its font back unchanged, which is how polish() knows
    // to leave it alone.
    if (qobject_cast<const QPushButton*>(widget)) {
        font.setWeight(QFont::DemiBold);
        if (kindOf(widget) == QLatin1String("link"))
            font.setUnderline(true);
    }
    // This size is in pixels and does not follow the body text, unlike the label sizes below.
    if (qobject_cast<const QToolButton*>(widget) && kindOf(widget) == QLatin1String("glyph"))
        font.setPixelSize(20);
    if (qobject_cast<const QLabel*>(widget)) {
        const QString role = text(widget, "role");
        if (role == QLatin1String("small"))
            font.setPointSizeF(bodyShare(0.92));
        if (role == QLatin1String("label-small")) {
            font.setPointSizeF(bodyShare(0.86));
            font.setWeight(QFont::Medium);
        }
        // Tested after the roles, so bold wins over the medium weight for a chip that also has the
        // role "label-small".
        if (flag(widget, "chip") && text(widget, "mode") == QLatin1String("control"))
            font.setWeight(QFont::Bold);
    }
    return font;
}

// Takes off the same inset that sizeFromContents() adds, so contents given the size they asked for
// fit exactly.
QRect insetRect(const QRect& rect, const Box& box) {
    return rect.marginsRemoved(box.inset());
}

// A button at rest, or off, as the style draws it.
ButtonLook restingLook(const QPushButton* button, bool enabled, const SuiteStyle& style) {
    // No paint is under way when a widget is polished, so the option is made by hand. initFrom()
    // copies the button's present state, and the bits cleared next keep the result from depending
    // on where the pointer or the focus happens to be.
    QStyleOptionButton rest;
    rest.initFrom(button);
    rest.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_HasFocus |
                    QStyle::State_Enabled);
    if (enabled)
        rest.state |= QStyle::State_Enabled;
    // initFrom() knows nothing of buttons, so flatness is copied separately; pushButtonLook()
    // reads it from the features.
    rest.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    return pushButtonLook(&rest, button, style);
}

// The palette the theme gives the widget itself, if any. Colours stay on the widget they are
// for: what a panel or a card holds keeps the application's palette, and so does what a
// dialog opened from it holds.
std::optional<QPalette> themePalette(const QWidget* widget, const SuiteStyle& style) {
    const auto c = [&style](const char* name) { return style.tone(name); };
    // A new palette has no roles set, so the widget goes on inheriting each role that is not given
    // a colour below.
    QPalette palette;
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        const std::optional<QColor> colour = labelColour(label, style);
        if (!colour)
            return std::nullopt;
        // The label may have been told to draw with another role than the usual one, so its own
        // role is set along with the text roles.
        addText(palette, label->foregroundRole(), *colour);
        return palette;
    }
    if (auto* button = qobject_cast<const QPushButton*>(widget)) {
        // Icons drawn for a button take its text colour.
        addText(palette, QPalette::ButtonText, restingLook(button, true, style).text);
        // The disabled colours come second because addText() has just written the enabled colour
        // into every group.
        const QColor off = restingLook(button, false, style).text;
        for (QPalette::ColorRole role :
             {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
            palette.setColor(QPalette::Disabled, role, off);
        return palette;
    }
    if (qobject_cast<const QDialog*>(widget)) {
        // The dialog may use a background role of its own, so that role takes the card colour
        // along with Window.
        addFill(palette, widget->backgroundRole(), c("card"));
        return palette;
    }
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget)) {
        for (QPalette::ColorRole role :
             {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
            // The colour for all groups goes in first and the disabled one replaces its share; in
            // the other order the disabled colour would be lost.
            palette.setColor(role, c("onSurface"));
            palette.setColor(QPalette::Disabled, role, c("disabledContent"));
        }
        // The field's fill is drawn by paintBox() from its Box, so the palette adds none of its
        // own.
        palette.setColor(QPalette::Base, Qt::transparent);
        return palette;
    }
    // The list and the container around it are separate widgets and are polished separately.
    // isDropDownList() accepts item views only, so the container is tested by name.
    if (isDropDownList(widget) || widget->inherits("QComboBoxPrivateContainer")) {
        addFill(palette, QPalette::Base, c("card"));
        addText(palette, QPalette::Text, c("onSurface"));
        return palette;
    }
    return std::nullopt;
}
} // namespace

// Font, palette and minimum size are worked out from the widget's properties here and then stay on
// the widget. A property changed later shows in what the draw methods paint, which read it afresh,
// but reaches these three only when the widget is unpolished and polished again.
void SuiteStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // With this attribute Qt repaints the widget as the pointer enters and leaves; without it a
    // hover look could stay undrawn until some other repaint.
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
        qobject_cast<QAbstractButton*>(widget))
        widget->setAttribute(Qt::WA_Hover);

    // The label sizes come from the application's font, not the widget's, so while that font is
    // unchanged a second polish finds nothing to do and the saved font remains the natural one.
    const QFont font = themeFont(widget, widget->font());
    if (font != widget->font()) {
        // The old font has to be saved before the new one is set, as widget->font() answers with
        // the new one from then on.
        widget->setProperty(naturalFont, widget->font());
        widget->setFont(font);
    }
    // The mark is set only where the theme has a palette to give, so unpolish leaves the palettes
    // of other widgets alone.
    if (const std::optional<QPalette> palette = themePalette(widget, *this)) {
        widget->setProperty(themedPalette, true);
        widget->setPalette(*palette);
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // A row too narrow for its buttons squeezes them down to their edges, no further.
        const ButtonLook look = restingLook(button, true, *this);
        widget->setProperty(squeezable, true);
        // This is the size sizeFromContents() gives a resting button with no contents: the look's
        // minimum plus padding and edge on each side.
        widget->setMinimumSize(look.minimum.grownBy(look.box.inset()));
    }
    // Pages scroll over the window's own background.
    if (auto* scroll = qobject_cast<QScrollArea*>(widget))
        for (QWidget* filled : {scroll->viewport(), scroll->widget()})
            if (filled && filled->autoFillBackground()) {
                // Only a widget that did fill its background is marked. The area's page is null
                // while none has been set, hence the test before it.
                filled->setProperty(unfilled, true);
                filled->setAutoFillBackground(false);
            }

    if (auto* bar = qobject_cast<QProgressBar*>(widget))
        bar->setMaximumHeight(progressThickness);
    // A frame works out its edge from the style when the style changes.
    if (qobject_cast<QFrame*>(widget)) {
        // QFrame keeps its frame widths and works them out again on this event, by asking
        // subElementRect() for its contents. sendEvent() delivers at once and takes no ownership,
        // so the event can live on the stack.
        QEvent changed(QEvent::StyleChange);
        QApplication::sendEvent(widget, &changed);
    }
}

// Undoes polish() by the marks it left, so a widget the theme did not touch keeps what it has.
// Bars are the exception: polish() caps each of them, so no mark is needed.
void SuiteStyle::unpolish(QWidget* widget) {
    if (widget->property(themedPalette).toBool()) {
        // Setting an invalid value removes a dynamic property, so a later polish starts without
        // the mark.
        widget->setProperty(themedPalette, {});
        // A palette with no roles set makes the widget inherit its colours again.
        widget->setPalette(QPalette());
    }
    const QVariant font = widget->property(naturalFont);
    if (font.isValid()) {
        widget->setProperty(naturalFont, {});
        widget->setFont(font.value<QFont>());
    }
    if (auto* scroll = qobject_cast<QScrollArea*>(widget))
        for (QWidget* filled : {scroll->viewport(), scroll->widget()})
            if (filled && filled->property(unfilled).toBool()) {
                filled->setProperty(unfilled, {});
                filled->setAutoFillBackground(true);
            }
    if (widget->property(squeezable).toBool()) {
        widget->setProperty(squeezable, {});
        // Zero is Qt's default and means that no minimum was set by hand, so the layout goes back
        // to the button's own size hint.
        widget->setMinimumSize(0, 0);
    }
    if (auto* bar = qobject_cast<QProgressBar*>(widget))
        bar->setMaximumHeight(QWIDGETSIZE_MAX);
    // The base style goes last here, as it went first in polish(), so the two undo their work in
    // reverse order.
    QProxyStyle::unpolish(widget);
}

int SuiteStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const {
    switch (metric) {
    // These have to agree with the sizes and places given in sizeFromContents() and
    // subElementRect(), hence the shared constants.
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return indicatorSize;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return indicatorSpacing;
    case PM_ScrollBarExtent:
        return scrollBarExtent;
    case PM_ScrollBarSliderMin:
        return scrollHandleMinimum;
    case PM_ToolTipLabelFrameWidth:
        return 0;
    case PM_MenuVMargin:
        // The list a drop-down opens keeps some room above and below its rows.
        if (qobject_cast<const QComboBox*>(widget))
            return 4;
        break;
    // A pressed button's label stays where it is; the press is passed to the look instead.
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 0;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize SuiteStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                   const QSize& contents, const QWidget* widget) const {
    switch (type) {
    case CT_PushButton: {
        // The contents are first raised to the minimum, each direction on its own, and the padding
        // and edge come on top. Contents of 50 by 16 with a minimum of 64 by 20 and an inset of 12
        // all round give 88 by 44.
        const ButtonLook look = pushButtonLook(option, widget, *this);
        return contents.expandedTo(look.minimum).grownBy(look.box.inset());
    }
    case CT_ToolButton:
        return (contents + QSize(3, 3)).grownBy(toolButtonLook(option, widget, *this).box.inset());
    case CT_LineEdit:
        // The line edit inside an editable drop-down has no box of its own, as the drop-down draws
        // one round both. The same test stands in subElementRect() and drawPrimitive(), and the
        // three have to agree.
        if (widget && qobject_cast<const QComboBox*>(widget->parentWidget()))
            return contents;
        return contents.grownBy(fieldBox(option, widget, *this).inset());
    case CT_ComboBox:
        // The 2 is the point at each side that the edit field leaves for the label. Contents 100
        // wide give 128 inside the box; the edit field starts 1 further left and ends 27 earlier,
        // which leaves 102.
        return (contents + QSize(dropDownWidth + 2, 0))
            .grownBy(fieldBox(option, widget, *this).inset());
    case CT_ScrollBar: {
        // The groove keeps two points clear at each end.
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        const bool across = bar && bar->orientation == Qt::Horizontal;
        return contents + (across ? QSize(4, 0) : QSize(0, 4));
    }
    case CT_ProgressBar:
        // Only the height is limited; the width stays what Fusion asks for.
        return QProxyStyle::sizeFromContents(type, option, contents, widget)
            .boundedTo({QWIDGETSIZE_MAX, progressThickness});
    case CT_CheckBox:
    case CT_RadioButton:
        // The indicator sits beside the text, so widths add up while the taller of the two sets
        // the height: a text of 60 by 14 gives 86 by 18.
        return QSize(contents.width() + indicatorSize + indicatorSpacing,
                     std::max(contents.height(), indicatorSize));
    default:
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    }
}

QRect SuiteStyle::subElementRect(SubElement element, const QStyleOption* option,
                                 const QWidget* widget) const {
    switch (element) {
    case SE_ShapedFrameContents:
    case SE_FrameContents:
        if (const std::optional<Box> surface = surfaceOf(widget, *this))
            return insetRect(option->rect, *surface);
        // A scroll area without a surface has no frame, so its contents reach its edges.
        // drawControl() accordingly draws nothing for it.
        if (qobject_cast<const QScrollArea*>(widget))
            return option->rect;
        break;
    case SE_LineEditContents:
        if (!(widget && qobject_cast<const QComboBox*>(widget->parentWidget())))
            return insetRect(option->rect, fieldBox(option, widget, *this));
        break;
    case SE_CheckBoxIndicator:
    case SE_RadioButtonIndicator:
        // The indicator is at the left and centred in height: in a row 30 tall it starts 6 down.
        return QRect(option->rect.left(),
                     option->rect.top() + (option->rect.height() - indicatorSize) / 2,
                     indicatorSize, indicatorSize);
    case SE_CheckBoxContents:
    case SE_RadioButtonContents:
        return option->rect.adjusted(indicatorSize + indicatorSpacing, 0, 0, 0);
    default:
        break;
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QRect SuiteStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                 SubControl part, const QWidget* widget) const {
    const QRect rect = option->rect;
    if (control == CC_ComboBox) {
        switch (part) {
        case SC_ComboBoxFrame:
            return rect;
        case SC_ComboBoxEditField:
            // The label keeps a point of its own at each side.
            return insetRect(rect, fieldBox(option, widget, *this))
                .adjusted(-1, 0, -dropDownWidth - 1, 0);
        case SC_ComboBoxArrow:
            // QRect::right() is the last column inside the rect, hence the 1 added: for a rect 120
            // wide at 0 the arrow takes columns 94 to 119.
            return QRect(rect.right() + 1 - dropDownWidth, rect.top(), dropDownWidth,
                         rect.height());
        default:
            break;
        }
    }
    if (control == CC_ScrollBar) {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        const bool across = bar && bar->orientation == Qt::Horizontal;
        // Two points clear of the window's edges, none towards the page.
        const QRect groove = across ? rect.adjusted(2, 0, -2, -2) : rect.adjusted(0, 2, -2, -2);
        switch (part) {
        case SC_ScrollBarGroove:
            return groove;
        // Handle and both page areas come from one calculation, so they fill the groove without
        // gap or overlap. QScrollBar uses the same rects to find what was clicked and to follow a
        // drag.
        case SC_ScrollBarSlider:
        case SC_ScrollBarAddPage:
        case SC_ScrollBarSubPage: {
            if (!bar)
                break;
            const int span = across ? groove.width() : groove.height();
            const int range = bar->maximum - bar->minimum;
            // The handle's share of the groove is the page's share of the whole: a span of 196, a
            // range of 900 and a page of 300 give 196 * 300 / 1200 = 49. With nothing to scroll it
            // fills the groove, which also avoids dividing by zero. The product is taken in 64
            // bits, as a long page could overflow an int.
            int length =
                range > 0 ? int(qint64(span) * bar->pageStep / (range + bar->pageStep)) : span;
            // std::clamp() needs its lower bound no higher than the upper one, so in a groove
            // shorter than 36 the minimum drops to the groove's own length.
            length = std::clamp(length, std::min(scrollHandleMinimum, span), span);
            // The handle's start moves over what the handle itself leaves free, so at the maximum
            // its end meets the end of the groove: 196 - 49 leaves 147 to move over.
            const int start = sliderPositionFromValue(
                bar->minimum, bar->maximum, bar->sliderPosition, span - length, bar->upsideDown);
            QRect handle = across
                               ? QRect(groove.left() + start, groove.top(), length, groove.height())
                               : QRect(groove.left(), groove.top() + start, groove.width(), length);
            if (part == SC_ScrollBarSlider)
                return handle;
            // With the handle at the very start this rect ends just before it begins and is empty,
            // so there is nothing to click there.
            if (part == SC_ScrollBarSubPage)
                return across ? QRect(groove.topLeft(), QPoint(handle.left() - 1, groove.bottom()))
                              : QRect(groove.topLeft(), QPoint(groove.right(), handle.top() - 1));
            return across ? QRect(QPoint(handle.right() + 1, groove.top()), groove.bottomRight())
                          : QRect(QPoint(groove.left(), handle.bottom() + 1), groove.bottomRight());
        }
        // There are no arrow buttons; empty rects leave them nothing to be drawn in or clicked on.
        case SC_ScrollBarAddLine:
        case SC_ScrollBarSubLine:
        case SC_ScrollBarFirst:
        case SC_ScrollBarLast:
            return {};
        default:
            break;
        }
    }
    return QProxyStyle::subControlRect(control, option, part, widget);
}

void SuiteStyle::drawProgress(const QStyleOptionProgressBar& bar, QPainter* painter,
                              const QWidget* widget) const {
    const QRect rect = bar.rect;
    const Box chunk(tone("primary"), 2);
    painter->save();
    // The running part may reach beyond either end of the bar, and the clip cuts it off there.
    painter->setClipRect(rect);
    // Equal limits are how QProgressBar says that the amount of work is unknown. Taking this case
    // first also keeps the division below from having a zero range.
    if (bar.minimum == bar.maximum) {
        // Half the bar runs along it and comes round again from the start, 480 points a second.
        const int width = rect.width() / 2;
        // On a bar 200 wide, 350 ms give an offset of 168. The run of 100 then shows its first 32
        // points at the end, and its copy a bar's width to the left shows the other 68 at the
        // start. A bar with no width skips the remainder, which would divide by zero.
        const int offset = rect.width() > 0 ? int(busy_.elapsed() * 480 / 1000 % rect.width()) : 0;
        const QRect run(rect.x() + offset, rect.y(), width, rect.height());
        paintBox(painter, run, chunk);
        if (run.right() > rect.right())
            paintBox(painter, run.translated(-rect.width(), 0), chunk);
        if (widget)
            // The next frame, for as long as the bar is painted; none once it is gone.
            QTimer::singleShot(1000 / 60, widget,
                               [bar = const_cast<QWidget*>(widget)] { bar->update(); });
    } else {
        // 30 of a range from 0 to 120 fills 50 of 200 points. A bar that has been reset has a
        // value below its minimum; its width comes out at zero or less, and isEmpty() keeps it
        // from being drawn.
        const double done =
            double(bar.progress - bar.minimum) / (double(bar.maximum) - bar.minimum);
        const QRect filled(rect.topLeft(), QSize(int(rect.width() * done), rect.height()));
        if (!filled.isEmpty())
            paintBox(painter, filled, chunk);
    }
    painter->restore();
}

QPixmap SuiteStyle::image(const QString& name, const QPainter* painter) const {
    // Without a painter the plain image is used; the larger one is for devices with more than one
    // pixel to a point.
    const bool sharp = painter && painter->device()->devicePixelRatioF() > 1;
    const QString path = QStringLiteral(":/icons/%1-%2%3.png")
                             .arg(name, dark_ ? QLatin1String("dark") : QLatin1String("light"),
                                  sharp ? QLatin1String("@2x") : QLatin1String());
    // The path names the form and the sharpness as well as the image, so variants have separate
    // entries and each is loaded once for this style.
    auto found = images_.find(path);
    if (found == images_.end()) {
        QPixmap pixmap = shippedPng(path);
        // The ratio makes a sharp image take the same room as the plain one: 36 pixels at a ratio
        // of 2 cover 18 points.
        pixmap.setDevicePixelRatio(sharp ? 2 : 1);
        found = images_.insert(path, pixmap);
    }
    return *found;
}

namespace {
// Sizes are taken in points, so a sharp image is centred like the plain one. Nothing is scaled: an
// image 18 wide in a rect 26 wide starts 4 in.
void drawCentred(QPainter* painter, const QRect& rect, const QPixmap& pixmap) {
    const QSizeF size = pixmap.deviceIndependentSize();
    painter->drawPixmap(QPointF(rect.x() + (rect.width() - size.width()) / 2,
                                rect.y() + (rect.height() - size.height()) / 2),
                        pixmap);
}

// A checked box that is off gives "check-on-disabled"; image() adds the form and the sharpness to
// that.
QString indicatorName(const char* part, const QStyleOption* option) {
    return QStringLiteral("%1-%2%3").arg(QLatin1String(part),
                                         option->state & QStyle::State_On ? "on" : "off",
                                         option->state & QStyle::State_Enabled ? "" : "-disabled");
}
} // namespace

void SuiteStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    switch (element) {
    case PE_PanelLineEdit:
        if (widget && qobject_cast<const QComboBox*>(widget->parentWidget()))
            return;
        paintBox(painter, option->rect, fieldBox(option, widget, *this));
        return;
    // The edge has already been drawn with the panel's box, so Fusion's own frame is left out.
    case PE_FrameLineEdit:
        return;
    case PE_PanelTipLabel:
        painter->fillRect(option->rect, tone("notice"));
        return;
    case PE_IndicatorCheckBox:
        drawCentred(painter, option->rect, image(indicatorName("check", option), painter));
        return;
    case PE_IndicatorRadioButton:
        drawCentred(painter, option->rect, image(indicatorName("radio", option), painter));
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SuiteStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    switch (element) {
    case CE_PushButton:
    case CE_PushButtonBevel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const ButtonLook look = pushButtonLook(option, widget, *this);
            paintBox(painter, option->rect, look.box);
            // The bevel is the box alone; a full button goes on to its label.
            if (element == CE_PushButtonBevel)
                return;
            QStyleOptionButton label(*button);
            label.rect = insetRect(option->rect, look.box);
            // The look has already chosen the text colour for the button's state, so the normal
            // and the disabled role both get it and Fusion cannot swap in another.
            label.palette.setColor(QPalette::ButtonText, look.text);
            label.palette.setColor(QPalette::Disabled, QPalette::ButtonText, look.text);
            QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
        }
        return;
    case CE_CheckBox:
    case CE_RadioButton:
        // Laid out here, as Fusion measures its own parts rather than these.
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const bool radio = element == CE_RadioButton;
            QStyleOptionButton part(*button);
            part.rect = subElementRect(radio ? SE_RadioButtonIndicator : SE_CheckBoxIndicator,
                                       button, widget);
            drawPrimitive(radio ? PE_IndicatorRadioButton : PE_IndicatorCheckBox, &part, painter,
                          widget);
            part.rect = subElementRect(radio ? SE_RadioButtonContents : SE_CheckBoxContents, button,
                                       widget);
            drawControl(radio ? CE_RadioButtonLabel : CE_CheckBoxLabel, &part, painter, widget);
            if (button->state & State_HasFocus) {
                QStyleOptionFocusRect focus;
                // Only the common part is copied, with state, palette and direction; the option
                // keeps its own type, by which the style recognises it as a focus rect.
                focus.QStyleOption::operator=(*button);
                focus.rect = subElementRect(radio ? SE_RadioButtonFocusRect : SE_CheckBoxFocusRect,
                                            button, widget);
                drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
            }
        }
        return;
    case CE_ShapedFrame:
        // A surface is found for a real frame only, so the widget is not null where its rect is
        // used.
        if (const std::optional<Box> surface = surfaceOf(widget, *this)) {
            // The surface fills the whole widget, its margins too.
            paintBox(painter, widget->rect(), *surface);
            return;
        }
        if (qobject_cast<const QScrollArea*>(widget))
            return;
        break;
    case CE_ProgressBarGroove:
        paintBox(painter, option->rect, Box(tone("secondaryContainer"), 2));
        return;
    // No percentage is written, as the bar is only 6 points tall.
    case CE_ProgressBarLabel:
        return;
    case CE_ProgressBarContents:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option))
            drawProgress(*bar, painter, widget);
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SuiteStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
    switch (control) {
    case CC_ToolButton:
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            const ButtonLook look = toolButtonLook(option, widget, *this);
            paintBox(painter, option->rect, look.box);
            QStyleOptionToolButton label(*button);
            label.rect = insetRect(option->rect, look.box);
            // The box already shows hover and press, so the label is drawn as at rest and its icon
            // does not change a second time.
            label.state &= ~(State_Sunken | State_MouseOver);
            label.palette.setColor(QPalette::ButtonText, look.text);
            QProxyStyle::drawControl(CE_ToolButtonLabel, &label, painter, widget);
        }
        return;
    case CC_ComboBox:
        // Only the box and the arrow are drawn here. QComboBox asks for its text separately, and
        // drawControl() passes that on to Fusion.
        paintBox(painter, option->rect, fieldBox(option, widget, *this));
        drawCentred(painter, subControlRect(control, option, SC_ComboBoxArrow, widget),
                    image(option->state & State_Enabled ? QStringLiteral("arrow-down")
                                                        : QStringLiteral("arrow-down-disabled"),
                          painter));
        return;
    case CC_ScrollBar: {
        // The pointer has to be on the handle itself; over the rest of the bar the handle keeps
        // its ordinary colour.
        const bool over =
            (option->state & State_MouseOver) && (option->activeSubControls & SC_ScrollBarSlider);
        // Only the handle is painted, in the rect that clicks and drags are measured by; the
        // groove gets no fill of its own.
        paintBox(painter, subControlRect(control, option, SC_ScrollBarSlider, widget),
                 Box(tone(over ? "scrollHandleHover" : "scrollHandle"), 4));
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

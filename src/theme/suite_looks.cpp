/*
 * Turns facts about a control and its state into the box, text colour and smallest size to draw it
 * with; nothing is painted here. The functions look colours up by name in a Tones built for the
 * light or dark theme. pushButtonLook, toolButtonLook and fieldBox start from a plain look and
 * overwrite parts of it step by step, so a later step wins. labelColour and surfaceOf return at
 * the first match, so an earlier test wins. Reordering the steps can change the result wherever
 * several facts hold at once.
 */
#include "theme/suite_looks.h"

#include "theme/suite_theme.h"

Tones::Tones(bool dark) : colours_(suiteStyleColors(dark)) {
    // Drawn in whole 8-bit channels, as the colours have always been given.
    for (QColor& colour : colours_)
        colour = QColor::fromRgba(colour.rgba());
}

// The kind is settled first, then placement and special roles, then focus. A step that sets text
// and fill anew also undoes the disabled look, hence the repeated calls of off().
ButtonLook pushButtonLook(const PushButtonFacts& button, ControlState state, const Tones& c) {
    // Plain names, not a structured binding: the lambdas below read them, which clang 14 refuses.
    const bool enabled = state.enabled;
    const bool hover = state.hover;
    const bool pressed = state.pressed;
    const bool checked = state.checked;
    const bool focus = state.focus;
    const QString& kind = button.kind;
    // Pressed outranks hover, since a button held down by the mouse has the pointer over it too.
    const auto layered = [&](const char* rest, const char* over, const char* down) {
        return c(pressed ? down : hover ? over : rest);
    };

    // The transparent edge, 2 wide, keeps room for the focus ring, so focus has only to colour it.
    ButtonLook look{.box = Box(layered("primaryFill", "primaryHover", "primaryPressed"), 20,
                               Qt::transparent, 2, {18, 0, 18, 0}),
                    .text = c("onPrimary"),
                    .minimum = {80, 36}};
    const auto off = [&](bool keepFill) {
        look.text = c("disabledContent");
        look.box.fill = keepFill ? c("disabledContainer") : QColor(Qt::transparent);
    };
    if (!enabled)
        off(true);
    if (kind == QLatin1String("tonal")) {
        look.text = c("onSecondaryContainer");
        look.box.fill = layered("secondaryContainer", "tonalHover", "tonalPressed");
        look.minimum.setWidth(0);
        if (!enabled)
            off(true);
    }
    if (button.compact) {
        look.minimum.setHeight(26);
        look.box.radius = 15;
        look.box.padding = {12, 0, 12, 0};
    }
    // A notice panel is itself filled with secondaryContainer, the tonal fill at rest, so the
    // button would vanish into it.
    if (kind == QLatin1String("tonal") && button.onNoticePanel)
        look.box.fill = c("card");
    const auto quiet = [&] {
        look.text = c("primaryText");
        look.box.fill = pressed ? c("pressed") : hover ? c("hover") : QColor(Qt::transparent);
        look.minimum.setWidth(0);
    };
    if (kind == QLatin1String("outlined")) {
        quiet();
        // Edge and padding add up to the filled button's: 1 + 19 = 2 + 18 at each side, and 38 + 2
        // = 36 + 4 in height.
        look.box.edgeWidth = 1;
        look.box.edge = c(enabled ? "fieldOutline" : "disabledContainer");
        look.minimum.setHeight(38);
        look.box.padding = {19, 0, 19, 0};
        if (!enabled)
            off(false);
    }
    if (kind == QLatin1String("text") || button.flat) {
        quiet();
        look.box.padding = {10, 0, 10, 0};
        if (!enabled)
            off(false);
    }
    if (button.noInset) {
        look.box.padding = {4, 0, 4, 0};
        look.box.radius = 8;
    }
    // Gives the filled colours back after quiet() has cleared them; padding and smallest size stay
    // as set above.
    if (button.emphasised) {
        look.text = c("onPrimary");
        look.box.fill = layered("primaryFill", "primaryHover", "primaryPressed");
        if (!enabled)
            off(true);
    }
    // Coming after the disabled steps, this shows a busy button in the tonal colours even while it
    // is disabled; the link, chip and error row steps below still override it.
    if (button.busy) {
        look.text = c("onSecondaryContainer");
        look.box.fill = c("secondaryContainer");
    }
    if (kind == QLatin1String("link")) {
        look.text = c(enabled ? "primaryText" : "disabledContent");
        // A flat link still shows the pointer over it.
        look.box.fill = button.flat && (hover || pressed) ? c(pressed ? "pressed" : "hover")
                                                          : QColor(Qt::transparent);
        look.box.radius = 4;
        look.box.padding = {};
        look.minimum = QSize(0, 0);
        if (button.onOverlay)
            look.text = c("inversePrimary");
    }
    if (button.chip) {
        look.text = c("onSurface");
        look.box.fill = hover ? c("hover") : QColor(Qt::transparent);
        look.box.edgeWidth = 1;
        look.box.edge = c("fieldOutline");
        look.box.radius = 8;
        look.box.padding = {10, 4, 10, 4};
        look.minimum = QSize(0, 0);
        if (checked) {
            look.text = c("onPrimary");
            look.box.fill = look.box.edge = c("primaryFill");
        }
        // Tested after checked, so a disabled chip that is checked keeps its fill and changes only
        // text and edge.
        if (!enabled) {
            look.text = c("disabledContent");
            look.box.edge = c("disabledContainer");
        }
    }
    if (button.inErrorRow) {
        look.text = c("errorFill");
        look.box.fill = c("onError");
        look.box.radius = 6;
        look.box.padding = {10, 2, 10, 2};
        look.minimum = {0, 28};
    }
    if (focus) {
        // The ring takes the edge's place and the room a wider edge needs, so nothing moves.
        if (look.box.edgeWidth == 1) {
            // An outlined button returns to the filled button's measures, 2 + 18 and 36 high. A
            // chip goes from 1 + 10 to 2 + 9 at the sides and from 1 + 4 to 2 + 3 above and below.
            look.box.edgeWidth = 2;
            look.box.padding = button.chip ? QMargins(9, 3, 9, 3) : QMargins(18, 0, 18, 0);
            look.minimum.setHeight(button.chip ? 0 : 36);
        }
        const bool overlayLink = kind == QLatin1String("link") && button.onOverlay;
        look.box.edge = c(button.inErrorRow ? "errorFocus"
                          : overlayLink     ? "onInverseSurface"
                                            : "focus");
    }
    // What floats over a scrolling page takes the page's own edgeless look, ring and all.
    const bool ownEdge = kind == QLatin1String("outlined") || button.chip;
    if (button.overPage && !ownEdge)
        look.box.edgeWidth = 0;
    return look;
}

ButtonLook toolButtonLook(const ToolButtonFacts& button, ControlState state, const Tones& c) {
    ButtonLook look{.box = Box(Qt::transparent, 8, Qt::transparent, 2),
                    .text = button.paletteText,
                    .minimum = QSize(0, 0)};
    if (state.pressed)
        look.box.fill = c("pressed");
    else if (state.hover)
        look.box.fill = c("hover");
    if (state.focus)
        look.box.edge = c("focus");
    if (button.kind == QLatin1String("glyph")) {
        look.text = c("onSurfaceVariant");
        look.box.padding = {2, 2, 2, 2};
    }
    // Placed after the glyph step, so a glyph on a notice panel takes this colour but keeps its
    // padding.
    if (button.onNoticePanel)
        look.text = c("onSecondaryContainer");
    return look;
}

// The last condition that holds settles the edge colour: disabled over error, error over focus,
// focus over hover. The width follows focus alone, so a focused field in error has the error
// colour 2 wide.
Box fieldBox(const FieldFacts& field, ControlState state, const Tones& c) {
    Box box(Qt::transparent, 4, c("fieldOutline"), 1, {8, 5, 8, 5});
    if (state.hover)
        box.edge = c("onSurface");
    if (state.focus) {
        box.edge = c("primaryText");
        box.edgeWidth = 2;
        // One less on each side for an edge one wider, so the text stays put: 8 + 1 = 7 + 2 and 5
        // + 1 = 4 + 2.
        box.padding = {7, 4, 7, 4};
    }
    if (field.error)
        box.edge = c("errorText");
    if (!state.enabled)
        box.edge = c("disabledContainer");
    // The same balance with a wider right side: 26 + 1 = 25 + 2.
    if (field.dropDown)
        box.padding.setRight(state.focus ? 25 : 26);
    return box;
}

// Returns no value when no rule applies, which leaves the colour to the caller. The panel is asked
// before the label's own tone: a label toned "error" on an error panel gets onError, not
// errorText.
std::optional<QColor> labelColour(const LabelFacts& label, const Tones& c) {
    const auto colour = [&c](const char* name) { return std::optional(c(name)); };
    if (label.inControlModeCard || label.mode == QLatin1String("control"))
        return colour("warnText");
    if (label.onOverlay)
        return colour("onInverseSurface");
    if (label.role == QLatin1String("notice"))
        return colour("onNotice");
    if (label.parentTone == QLatin1String("muted"))
        return colour("onSurfaceVariant");
    if (label.mode == QLatin1String("safe"))
        return colour("primary");
    if (label.panel == QLatin1String("error") || label.inErrorRow)
        return colour("onError");
    if (label.panel == QLatin1String("notice"))
        return colour("onSecondaryContainer");
    if (label.panel == QLatin1String("quiet"))
        return colour("onSurface");
    const std::pair<const char*, const char*> tones[] = {
        {"error", "errorText"}, {"warn", "warnText"}, {"good", "goodText"}};
    for (const auto& [name, shade] : tones)
        if (label.tone == QLatin1String(name))
            return colour(shade);
    if (label.wordmark)
        return colour("primary");
    if (label.chip)
        return colour("tertiary");
    return std::nullopt;
}

std::optional<Box> surfaceOf(const FrameFacts& frame, const Tones& c) {
    const bool control = frame.mode == QLatin1String("control");
    if (frame.toolTip)
        return Box(c("notice"), 0, Qt::transparent, 0, {8, 4, 8, 4});
    // Must come before the plain card, which would match as well. The padding of -1 makes up for
    // an edge of 2 where the plain card has 1.
    if (frame.card && control)
        return Box(c("warnContainer"), 16, c("warn"), 2, {-1, -1, -1, -1});
    if (frame.card)
        return Box(c("card"), 16, c("outline"), 1);
    if (frame.label && frame.chip)
        return control ? Box(c("warnContainer"), 6, c("warn"), 1)
                       : Box(Qt::transparent, 6, c("tertiary"), 1);
    if (frame.label && frame.role == QLatin1String("notice"))
        return Box(c("notice"), 8, Qt::transparent, 0, {16, 10, 16, 10});
    if (frame.overlay)
        return Box(c("inverseSurface"), 8, c("inverseOutline"), 1);
    // Fill and corner radius for each panel kind; "hint" shares the fill of "quiet" and differs
    // only in its radius.
    const std::pair<const char*, std::pair<const char*, double>> panels[] = {
        {"error", {"errorFill", 12}},
        {"notice", {"secondaryContainer", 12}},
        {"quiet", {"surfaceContainerHighest", 12}},
        {"hint", {"surfaceContainerHighest", 8}}};
    for (const auto& [kind, look] : panels)
        if (frame.panel == QLatin1String(kind))
            return Box(c(look.first), look.second);
    return std::nullopt;
}

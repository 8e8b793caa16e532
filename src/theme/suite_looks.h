#pragma once

#include <QColor>
#include <QHash>
#include <QMargins>
#include <QSize>
#include <QString>
#include <optional>

// The theme's looks worked out from plain facts about a control: its kind, its state and what
// holds it, in the colours of one form. The style reads the facts off the widgets' properties;
// nothing here sees a widget.

// The colours of suiteStyleColors() in one form, in whole 8-bit channels as they are drawn.
class Tones {
public:
    explicit Tones(bool dark);
    QColor operator()(const char* name) const { return colours_.value(QLatin1String(name)); }

private:
    QHash<QString, QColor> colours_;
};

// What a box is drawn with: its fill, its edge and the room inside the edge.
struct Box {
    explicit Box(QColor fill = Qt::transparent, double radius = 0, QColor edge = Qt::transparent,
                 int edgeWidth = 0, QMargins padding = {})
        : fill(fill), edge(edge), edgeWidth(edgeWidth), radius(radius), padding(padding) {}

    QColor fill;
    QColor edge;
    int edgeWidth;
    double radius;
    QMargins padding;

    QMargins inset() const {
        return padding + QMargins(edgeWidth, edgeWidth, edgeWidth, edgeWidth);
    }
};

// A button's look in its state, with the least room its contents take.
struct ButtonLook {
    Box box;
    QColor text;
    QSize minimum;
};

// The states a look follows; the pointer's are false while the control is off.
struct ControlState {
    bool enabled = true;
    bool hover = false;
    bool pressed = false;
    bool checked = false;
    bool focus = false;
};

// A push button: its properties and what holds it.
struct PushButtonFacts {
    QString kind{}; // empty (filled), "tonal", "outlined", "text" or "link"
    bool flat = false;
    bool compact = false;
    bool emphasised = false; // filled whatever its kind
    bool chip = false;
    bool busy = false;    // waiting on what it started: tonal, and readable while off
    bool noInset = false; // property inset "none"
    bool onNoticePanel = false;
    bool inErrorRow = false; // on a row of the error panel
    bool onOverlay = false;  // on what floats over the page
    bool overPage = false;   // on a row laid over a scrolling page, outside the page itself
};
ButtonLook pushButtonLook(const PushButtonFacts& button, ControlState state, const Tones& c);

// A tool button: its kind ("glyph": a large character in the quiet colour) and where it is.
struct ToolButtonFacts {
    QString kind{};
    bool onNoticePanel = false;
    QColor paletteText{}; // its palette's button text, which it keeps unless its kind says
};
ButtonLook toolButtonLook(const ToolButtonFacts& button, ControlState state, const Tones& c);

// A text field or a drop-down.
struct FieldFacts {
    bool dropDown = false;
    bool error = false; // a text field holding what cannot be taken
};
Box fieldBox(const FieldFacts& field, ControlState state, const Tones& c);

// A label: its properties and what holds it.
struct LabelFacts {
    QString mode{}; // a mark of the mode: "safe" or "control"
    QString role{}; // "notice": the short notice at the bottom of a window
    QString tone{}; // "good", "warn" or "error"
    bool wordmark = false;
    bool chip = false;
    QString panel{};      // the kind of panel it is on, if any
    QString parentTone{}; // "muted": a row whose text and marks are all in the quiet colour
    bool inControlModeCard = false;
    bool onOverlay = false;
    bool inErrorRow = false;
};
// The label's text colour, where the theme gives it one.
std::optional<QColor> labelColour(const LabelFacts& label, const Tones& c);

// A frame: its properties.
struct FrameFacts {
    bool toolTip = false; // the label of a tool tip
    bool label = false;
    bool card = false;
    bool chip = false;
    bool overlay = false;
    QString mode{};
    QString role{};
    QString panel{}; // "error", "notice", "quiet" or "hint"
};
// The surface the frame is drawn on, where the theme gives it one.
std::optional<Box> surfaceOf(const FrameFacts& frame, const Tones& c);

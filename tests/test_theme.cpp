/*
 * Checks the look of a Qt interface and the geometry and motion of its logo. Pixel tests apply the
 * theme in its light or dark form, build and show widgets, grab them as images and compare colours
 * through the helpers at the top; Sampler supplies a page of named controls for several of them.
 * Table tests skip the painting: they pass facts and a control state to the look functions and
 * compare the answer with a Want whose colours are theme names. The remaining tests cover the
 * logo's outline, its reveal and the splash that plays it. QtTest runs the slots in the order they
 * are declared, which the image plug-in check relies on, and init puts the light theme back before
 * each run.
 */
#include "app_state/app_state.h"
#include "main_screens.h"
#include "screens/mode_card.h"
#include "support/find.h"
#include "theme/brand_icons.h"
#include "theme/brand_mark.h"
#include "theme/suite_looks.h"
#include "theme/suite_style.h"
#include "theme/suite_theme.h"
#include "views/common.h"
#include "views/dialogs.h"
#include "views/info_card.h"
#include "views/message_banner.h"
#include "views/readiness_banner.h"
#include "views/readiness_notices.h"
#include "views/readiness_status.h"
#include "views/tessil_splash.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {
// How many pixels differ from the top-left one, the window's own background.
int paintedPixels(const QImage& image) {
    // The corner pixel serves as the reference, so the count is right only while nothing is
    // painted at (0, 0). An image of one plain colour gives 0, which is how the tests recognise a
    // frame with nothing drawn yet.
    const QRgb background = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != background;
    return count;
}

// Grabbing renders the widget on demand, so a frame can be taken from a splash that was never
// shown and whose animation has not begun.
QImage frameOf(TessilSplash& splash) {
    return splash.grab().toImage();
}

// Straight-line distance with the limit included: points 0.002 apart pass with a limit of 0.002.
bool near(QPointF a, QPointF b, double within) {
    return QLineF(a, b).length() <= within;
}

// Relative luminance and contrast ratio as WCAG 2.1 defines them.
double luminance(const QColor& colour) {
    // Undoes the sRGB curve for one channel between 0 and 1, because luminance adds up light and
    // not stored values. A channel of 0.5 comes out near 0.214, well below half. Alpha plays no
    // part, so a translucent colour has to be laid over its surface before it gets here.
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The order of the arguments doesn't matter, since the lighter colour always goes on top of the
// fraction. White on black gives (1 + 0.05) / (0 + 0.05) = 21, and two equal colours give 1.
double contrast(const QColor& a, const QColor& b) {
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The theme's colours named in layers, each laid over the ones before it.
QColor layered(const QStringList& names, bool dark) {
    // The first name is taken as it stands, and each later one is blended over the result by its
    // own alpha. So {"card", "hover"} yields the colour a card shows under a hover tint, while a
    // single name comes back unchanged, alpha included. An empty list yields an invalid colour.
    const QHash<QString, QColor> colours = suiteStyleColors(dark);
    QColor result;
    for (const QString& name : names) {
        Q_ASSERT(colours.contains(name));
        const QColor over = colours.value(name);
        const double a = over.alphaF();
        // Blends channel by channel: black at alpha 0.1 over white gives 1 × 0.9 + 0 × 0.1 = 0.9.
        // The blended result is opaque, so the next layer can be laid on it by the same formula.
        result = result.isValid() ? QColor::fromRgbF(result.redF() * (1 - a) + over.redF() * a,
                                                     result.greenF() * (1 - a) + over.greenF() * a,
                                                     result.blueF() * (1 - a) + over.blueF() * a)
                                  : over;
    }
    return result;
}

// Reads a shipped PNG as the app does, without asking the image plug-ins.
QImage png(const QString& path) {
    // Naming the format and turning detection off go together: with detection on, the reader could
    // try other formats' handlers as well. A file that can't be read gives a null image, which the
    // callers have to check or notice by its size.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Each channel may differ by the tolerance on its own and alpha is ignored. The default of 3
// absorbs rounding from blending; edges drawn with antialiasing need a wider limit from the
// caller.
bool sameColour(QRgb a, const QColor& b, int within = 3) {
    return qAbs(qRed(a) - b.red()) <= within && qAbs(qGreen(a) - b.green()) <= within &&
           qAbs(qBlue(a) - b.blue()) <= within;
}

// How far apart two colours are, over their three channels.
int apart(const QColor& a, const QColor& b) {
    // The sum of the three channel differences, from 0 for equal colours to 765 between black and
    // white. It measures that two colours are clearly different, where sameColour asks whether
    // they match.
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// The colour most of the area shows: the surface behind the text.
QColor mostCommon(const QImage& image) {
    // Counts whole pixels by exact colour. It finds the surface as long as the surface covers more
    // pixels than any one text or edge colour does, which holds for short labels and buttons. The
    // image must not be empty, or there would be no largest entry to read.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    // Iterating a QHash compares its values, here the counts, and key() then turns the winning
    // entry back into its colour. On a tie either colour may win, since the hash keeps no order.
    return QColor::fromRgb(std::max_element(counts.begin(), counts.end()).key());
}

// One matching pixel is enough. Antialiased text blends into its surface at the edges, so the
// match comes from pixels the glyph covers fully.
bool shows(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (sameColour(image.pixel(x, y), colour))
                return true;
    return false;
}

// The control as its window draws it, over its parents' surfaces.
QImage shotOf(QWidget* control) {
    // The window is grabbed and cut to the control's rectangle, not the control alone: a text
    // button or a label may paint no background, and its colours only mean something over the card
    // or panel behind it.
    QWidget* window = control->window();
    return window->grab(QRect(control->mapTo(window, QPoint(0, 0)), control->size())).toImage();
}

// What is wrong with the control's colours; empty when it shows the text on the surface.
QString wrongColours(QWidget* control, const QColor& text, const QColor& surface) {
    // The surface is judged first, since a wrong surface would make the text result hard to read.
    // The message names the control by its object name, or by its class when it has none, so that
    // a failing row in a loop can be told from its neighbours.
    const QImage shot = shotOf(control);
    const QColor behind = mostCommon(shot);
    const QString name = control->objectName().isEmpty()
                             ? QString::fromLatin1(control->metaObject()->className())
                             : control->objectName();
    if (!sameColour(behind.rgb(), surface))
        return QStringLiteral("%1 on %2, not on %3").arg(name, behind.name(), surface.name());
    if (!shows(shot, text))
        return QStringLiteral("%1 has no text in %2").arg(name, text.name());
    return {};
}

// Reasons and notices share this one shape, so both lists in notReady are built with it.
QJsonObject reason(const char* code, const char* text, const QJsonObject& fix) {
    return {{"code", code}, {"text", text}, {"fix", fix}};
}

// The codes and consoles given here come back in the object names the tests look up, such as
// fix-audio_input, notice-open-firmware and board-ip:192.0.2.40. Changing one means changing the
// tables and lookups that use it. The board reason offers two choices, which the dialog test picks
// up one by one.
QJsonObject notReady() {
    return {
        {"state", "not_armed"},
        {"headline", "Not ready for Sunday"},
        {"reasons",
         QJsonArray{reason("audio_input", "Tessil isn't listening to the board yet.",
                           {{"action", "audio_input"}, {"label", "Choose input"}}),
                    reason("board", "Tessil sees two boards.",
                           {{"action", "choose_board"},
                            {"label", "Choose a board"},
                            {"choices", QJsonArray{QJsonObject{{"console", "ip:192.0.2.40"}},
                                                   QJsonObject{{"console", "ip:192.0.2.41"}}}}})}},
        {"notices", QJsonArray{reason("firmware", "Console firmware 5.10 is available.",
                                      {{"action", "open_settings"},
                                       {"label", "Release notes"},
                                       {"url", "https://example.org/notes"}})}}};
}

// A page with a card, the readiness banner, its notices and a message line, holding one
// control of each kind.
class Sampler : public QWidget {
public:
    // The card and its row layout are made first because add puts controls into rows_. The banner
    // and the notices are built from the same readiness, so the page shows the error panel and the
    // notice panel side by side with the card.
    Sampler() {
        resize(420, 900);
        auto* column = new QVBoxLayout(this);
        card_ = new QFrame(this);
        card_->setProperty("card", true);
        rows_ = new QVBoxLayout(card_);
        column->addWidget(card_);
        const Readiness readiness(notReady());
        column->addWidget(new ReadinessBanner(readiness, {}, {}, this));
        column->addWidget(new ReadinessNotices(readiness, {}, {}, this));
        // Makes a button, names it, sets at most one property and adds it to the card. A null
        // property leaves the button without a kind, which is the filled look. Values are stored
        // as strings, so the chip property holds "true" as text, while the card's own property is
        // a real bool.
        const auto button = [this](const QString& id, const char* property, const char* value) {
            auto* made = new QPushButton(QStringLiteral("Sample"), card_);
            made->setObjectName(id);
            if (property)
                made->setProperty(property, value);
            add(made);
            return made;
        };
        button("filled", nullptr, nullptr);
        button("tonal", "kind", "tonal");
        button("outlined", "kind", "outlined");
        button("text", "kind", "text");
        button("flat", nullptr, nullptr)->setFlat(true);
        button("link", "kind", "link");
        // Both chips are checkable, and only the second starts checked. That gives the plain and
        // the chosen look on one page without a click.
        for (const char* id : {"chip", "chosen-chip"}) {
            QPushButton* chip = button(id, "chip", "true");
            chip->setText(QStringLiteral("Wed"));
            chip->setCheckable(true);
            chip->setChecked(QLatin1String(id) == QLatin1String("chosen-chip"));
        }
        auto* tool = new QToolButton(card_);
        tool->setObjectName("tool");
        tool->setText(QStringLiteral("✕"));
        tool->setAutoRaise(true);
        add(tool);
        auto* field = new QLineEdit(QStringLiteral("9:00 AM"), card_);
        field->setObjectName("field");
        add(field);
        auto* strip = new QFrame(this); // the message over the page and its details link
        strip->setObjectName("banner-strip");
        strip->setProperty("overlay", true);
        auto* stripRows = new QVBoxLayout(strip);
        auto* message = new QLabel(QStringLiteral("Couldn't save the schedule."), strip);
        message->setObjectName("banner");
        stripRows->addWidget(message);
        auto* more = new QPushButton(QStringLiteral("Show details"), strip);
        more->setObjectName("banner-more");
        more->setProperty("kind", "link");
        stripRows->addWidget(more, 0, Qt::AlignLeft);
        column->addWidget(strip);
        // The top bar's marks of Control Mode.
        auto* chip = new TitleChip(QStringLiteral("Control Mode"), this);
        chip->setObjectName("mode-chip");
        chip->setProperty("mode", "control");
        column->addWidget(chip);
        // The glyph is a child of the page and not of the card, so the colour expected behind it
        // is the window's, as the row for mode-glyph says.
        auto* glyph = new QLabel(QStringLiteral("●"), this);
        glyph->setObjectName("mode-glyph");
        glyph->setProperty("mode", "control");
        column->addWidget(glyph);
        // The tone doubles as the object name, so a table row can ask for "warn" and get the label
        // in that tone.
        for (const char* tone : {"good", "warn", "error"}) {
            auto* label = new QLabel(QStringLiteral("Status: Online since 9:00"), card_);
            label->setObjectName(tone);
            setTone(label, tone);
            add(label);
        }
    }

    // The leading :: reaches the free function. Without it the name would resolve to this member,
    // which takes only an identifier, and the call would not compile.
    template <class T = QWidget> T* control(const QString& id) { return ::control<T>(this, id); }

private:
    // Left alignment keeps a control at its own preferred width. Stretched over the row, a button
    // would say less about its own size, and the points probed near its ends would move with the
    // page.
    void add(QWidget* widget) { rows_->addWidget(widget, 0, Qt::AlignLeft); }
    QFrame* card_;
    QVBoxLayout* rows_;
};

// A look in the theme's colours by name; an empty name stands for no colour.
struct Want {
    // Rows set only the members that matter to them; the rest stay at no colour, zero width and no
    // padding. A width may be wanted without a colour: a filled button at rest keeps an edge of 2
    // that is transparent, ready for the focus ring to take.
    QString fill{};
    QString text{};
    QString edge{};
    int edgeWidth = 0;
    double radius = 0;
    QMargins padding{};
    QSize minimum{0, 0};
};

// No colour means fully transparent, and the comparison in boxMismatch is exact. A look that
// answers with an invalid QColor in place of a transparent one therefore counts as different.
QColor named(const Tones& c, const QString& name) {
    return name.isEmpty() ? QColor(Qt::transparent) : c(qPrintable(name));
}

// What differs between a box and the one wanted; empty when they agree.
QString boxMismatch(const Box& box, const Want& want, const Tones& c) {
    // Collects all differences before answering, so one failing row reports everything at once,
    // for example "edge width 1, radius 8". The values listed are the ones found, not the ones
    // wanted, and colours are written with their alpha because hover tints and outlines depend on
    // it.
    QStringList wrong;
    if (box.fill != named(c, want.fill))
        wrong << "fill " + box.fill.name(QColor::HexArgb);
    if (box.edge != named(c, want.edge))
        wrong << "edge " + box.edge.name(QColor::HexArgb);
    if (box.edgeWidth != want.edgeWidth)
        wrong << QStringLiteral("edge width %1").arg(box.edgeWidth);
    if (box.radius != want.radius)
        wrong << QStringLiteral("radius %1").arg(box.radius);
    if (box.padding != want.padding)
        wrong << QStringLiteral("padding %1 %2 %3 %4")
                     .arg(box.padding.left())
                     .arg(box.padding.top())
                     .arg(box.padding.right())
                     .arg(box.padding.bottom());
    return wrong.join(", ");
}

// Adds the two things a button has beyond its box, the text colour and the minimum size. The box's
// own differences go in as one entry, and an empty string still means full agreement.
QString buttonMismatch(const ButtonLook& look, const Want& want, const Tones& c) {
    QStringList wrong;
    if (const QString box = boxMismatch(look.box, want, c); !box.isEmpty())
        wrong << box;
    if (look.text != named(c, want.text))
        wrong << "text " + look.text.name(QColor::HexArgb);
    if (look.minimum != want.minimum)
        wrong << QStringLiteral("minimum %1 × %2")
                     .arg(look.minimum.width())
                     .arg(look.minimum.height());
    return wrong.join(", ");
}

// Every widget's identifier changed, as a rename would: the look must not follow.
void renameAll(QWidget* root) {
    // findChildren leaves out the widget it starts from, so the root is added by hand. Widgets
    // without a name get one too, "-renamed", so a rule that matched on an empty name would also
    // show up.
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all << root;
    for (QWidget* each : all)
        each->setObjectName(each->objectName() + QStringLiteral("-renamed"));
}
} // namespace

// Lets these types travel through the data tables, from addColumn and newRow to QFETCH. The macro
// specialises a template of Qt's and has to stand at global scope, which is why it follows the
// closing of the unnamed namespace.
Q_DECLARE_METATYPE(Want)
Q_DECLARE_METATYPE(ControlState)
Q_DECLARE_METATYPE(PushButtonFacts)
Q_DECLARE_METATYPE(ToolButtonFacts)
Q_DECLARE_METATYPE(FieldFacts)
Q_DECLARE_METATYPE(LabelFacts)
Q_DECLARE_METATYPE(FrameFacts)

class TestTheme : public QObject {
    Q_OBJECT
    // One row for each form of the theme.
    static void themes() {
        // Kept outside the private slots, because QtTest would otherwise run it as a test of its
        // own. The _data slots that need nothing but the two forms call it.
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

private slots:
    // Runs before each test function and again before each of its rows. The style and palette
    // belong to the whole application, so without this a dark row would leave its colours to
    // whichever test comes next.
    void init() { applySuiteTheme(*qApp, false); }

    // Values are written as 0xAARRGGBB. These rows pin the palette itself; other tests take their
    // expected colours from suiteColors or the named style colours and would follow a changed
    // palette without failing.
    void colours_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QRgb>("argb");
        QTest::newRow("primary light") << "primary" << false << 0xFFB66666u;
        QTest::newRow("primary dark") << "primary" << true << 0xFFC47A7Au;
        QTest::newRow("surface light") << "surface" << false << 0xFFF3EEEAu;
        QTest::newRow("surface dark") << "surface" << true << 0xFF1E1817u;
        QTest::newRow("on surface dark") << "onSurface" << true << 0xFFFCF9F7u;
        QTest::newRow("window light") << "window" << false << 0xFFFCF9F7u;
        QTest::newRow("window dark") << "window" << true << 0xFF14100Fu;
        QTest::newRow("card light") << "card" << false << 0xFFFFFFFFu;
        QTest::newRow("card dark") << "card" << true << 0xFF241D1Bu;
        QTest::newRow("error dark") << "error" << true << 0xFFD64545u;
        // The seed at 14 % and 22 % opacity.
        QTest::newRow("outline light") << "outline" << false << 0x24B66666u;
        // As a byte the alpha is 0.14 × 255 = 35.7, rounded to 36 or 0x24, and 0.22 × 255 = 56.1,
        // rounded to 56 or 0x38.
        QTest::newRow("outline dark") << "outline" << true << 0x38B66666u;
    }
    void colours() {
        QFETCH(QString, role);
        QFETCH(bool, dark);
        QFETCH(QRgb, argb);
        const SuiteColors c = suiteColors(dark);
        const QHash<QString, QColor> roles{{"primary", c.primary},     {"surface", c.surface},
                                           {"onSurface", c.onSurface}, {"window", c.window},
                                           {"card", c.card},           {"error", c.error},
                                           {"outline", c.outline}};
        // Compared as hexadecimal text so that a failure prints readable colours. A role named in
        // the table must also stand in the hash above: a missing key gives a default colour and
        // not an error, and the row would fail with a misleading value.
        QCOMPARE(QString::number(roles.value(role).rgba(), 16), QString::number(argb, 16));
    }

    // The look comes from the style alone: no style sheet, and drawing the indicators and
    // the drop-down arrows loads no image-format plug-in. First, before anything reads an image.
    void themesWithoutASheetOrImagePlugins() {
        // Dark comes first and light last, so the application is also seen to change style while
        // it has already drawn once.
        for (bool dark : {true, false}) {
            applySuiteTheme(*qApp, dark);
            QVERIFY(qobject_cast<SuiteStyle*>(qApp->style()));
            FatalScreen fatal(SystemClock::instance(), [] {});
            fatal.present({QStringLiteral("Couldn't reach Tessil."), {}, {}, {}});
            fatal.show();
            Sampler page;
            // Puts the controls drawn with images onto the page: a drop-down for its arrow, and
            // check boxes and radio buttons in both states.
            auto* extras = new QWidget(&page);
            auto* row = new QHBoxLayout(extras);
            auto* kind = new QComboBox(extras);
            kind->addItems({QStringLiteral("Service"), QStringLiteral("Rehearsal")});
            row->addWidget(kind);
            for (bool on : {false, true}) {
                auto* box = new QCheckBox(QStringLiteral("Allow writes"), extras);
                box->setChecked(on);
                row->addWidget(box);
                auto* radio = new QRadioButton(QStringLiteral("This one"), extras);
                radio->setChecked(on);
                // The unchecked radio button is enabled and the checked one is disabled, so one
                // page asks for images of both kinds.
                radio->setEnabled(!on);
                row->addWidget(radio);
            }
            page.layout()->addWidget(extras);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            // Grabbing forces both windows to paint in full. The check for plug-ins has to come
            // after this, since a plug-in is loaded when an image is first decoded.
            QVERIFY(!page.grab().isNull() && !fatal.grab().isNull());
            QVERIFY(qApp->styleSheet().isEmpty());
            // Linux lists each mapped library of the process here with its path, so a loaded
            // plug-in appears as something like imageformats/libqjpeg.so. The file exists only on
            // Linux, and opening it is part of the check, so the test needs that platform.
            QFile maps(QStringLiteral("/proc/self/maps"));
            QVERIFY(maps.open(QIODevice::ReadOnly));
            const QByteArray loaded = maps.readAll();
            QVERIFY2(!loaded.contains("imageformats/libq"), "an image-format plug-in was loaded");
        }
    }

    // Every image shipped for the controls comes at 1x and 2x, in the colour its part takes in
    // that form.
    void imagesAreShippedInTheirColours_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QColor>("expected");
        // Keeps the plain PNG names and drops those that start with "app-" or end in "@2x.png".
        // The larger twin gets no row of its own, because the test derives its path from the plain
        // one.
        const QStringList shipped = QDir(QStringLiteral(":/icons"))
                                        .entryList({QStringLiteral("*.png")})
                                        .filter(QRegularExpression(R"(^(?!app-).*(?<!@2x)\.png$)"));
        // The rows come from what is found in the resources, so an image that went missing would
        // simply have no row. The fixed count turns that into a failure, and has to be raised when
        // images are added.
        QCOMPARE(shipped.size(), 24); // check, radio and arrows: on, off and disabled, both forms
        for (const QString& name : shipped) {
            const bool dark = name.contains(QLatin1String("-dark"));
            const SuiteColors c = suiteColors(dark);
            // The disabled colour is the normal text colour at 38 % opacity. The word "disabled"
            // is looked for before "-on-", so a name that holds both is expected in the faded
            // colour and not in the primary one.
            QColor off = c.onSurface;
            off.setAlphaF(0.38);
            const QColor expected = name.contains("disabled")              ? off
                                    : name.contains(QLatin1String("-on-")) ? c.primary
                                                                           : c.onSurfaceVariant;
            QTest::newRow(qPrintable(name)) << dark << ":/icons/" + name << expected;
        }
    }

    // The tray's shipped images are what the mark draws now: drawn again with
    // tessil-icon-export --tray when the mark or the looks change.
    void trayImagesAreInStepWithTheMark_data() {
        // One row for each pairing of a kind and a side, taken from the same lists the icon code
        // offers. A new kind or size is therefore covered without touching the test.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("side");
        for (const QString& kind : trayIconKinds())
            for (int side : trayIconSides())
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(kind).arg(side)))
                    << kind << side;
    }
    void trayImagesAreInStepWithTheMark() {
        QFETCH(QString, kind);
        QFETCH(int, side);
        // The file pattern holds a place for the side, filled in here. Both images are brought to
        // the same format, so their channels and alpha can be compared byte for byte.
        const QImage shipped =
            png(trayIconFiles(kind).arg(side)).convertToFormat(QImage::Format_ARGB32);
        const QImage drawn = trayIconImage(kind, side).convertToFormat(QImage::Format_ARGB32);
        // Checked before the loop, which reads pixels by the requested side and would otherwise go
        // outside a smaller image.
        QCOMPARE(shipped.size(), QSize(side, side));
        // Holds the largest difference of any channel, alpha included, over the whole image. Up to
        // 2 of 255 passes as rounding; a mark drawn with another shape or colour moves far more
        // than that at its edges.
        int worst = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const QRgb a = shipped.pixel(x, y);
                const QRgb b = drawn.pixel(x, y);
                for (int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b),
                              qAlpha(a) - qAlpha(b)})
                    worst = std::max(worst, std::abs(d));
            }
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("differs by %1").arg(worst)));
    }

    void imagesAreShippedInTheirColours() {
        QFETCH(QString, path);
        QFETCH(QColor, expected);
        // A missing or unreadable file comes back as a null image, so this is checked before the
        // size is used for the comparison with the double one.
        const QImage image = png(path);
        QVERIFY(!image.isNull());
        QString twice = path;
        twice.replace(QLatin1String(".png"), QLatin1String("@2x.png"));
        const QImage sharp = png(twice).convertToFormat(QImage::Format_ARGB32);
        // An 18 × 18 image must have a 36 × 36 twin. A missing twin fails here as well, since a
        // null image has no size.
        QCOMPARE(sharp.size(), image.size() * 2);
        // The colour of the most painted pixels: the part itself, not its soft edge.
        QHash<QRgb, int> counts;
        // Fully transparent pixels are left out, as they may well outnumber the painted ones and
        // would win the count. Unlike mostCommon, the alpha is kept, because the disabled colour
        // differs in alpha too: 0.38 × 255 is about 97.
        for (int y = 0; y < sharp.height(); ++y)
            for (int x = 0; x < sharp.width(); ++x)
                if (qAlpha(sharp.pixel(x, y)) > 0)
                    ++counts[sharp.pixel(x, y)];
        const QColor found = QColor::fromRgba(std::max_element(counts.begin(), counts.end()).key());
        for (const auto& [was, want] : {std::pair{found.red(), expected.red()},
                                        {found.green(), expected.green()},
                                        {found.blue(), expected.blue()},
                                        {found.alpha(), expected.alpha()}})
            QVERIFY2(std::abs(was - want) <= 3, qPrintable(found.name(QColor::HexArgb)));
    }

    // The style draws each indicator from its image: the chosen one in the primary colour.
    void indicatorsWearTheirImages_data() { themes(); }
    void indicatorsWearTheirImages() {
        // The page holds one unchecked box, one checked box and one chosen radio button, all
        // enabled.
        QFETCH(bool, dark);
        applySuiteTheme(*qApp, dark);
        const SuiteColors c = suiteColors(dark);
        QWidget page;
        auto* row = new QHBoxLayout(&page);
        auto* off = new QCheckBox(QStringLiteral("Off"), &page);
        auto* on = new QCheckBox(QStringLiteral("On"), &page);
        on->setChecked(true);
        auto* chosen = new QRadioButton(QStringLiteral("Chosen"), &page);
        chosen->setChecked(true);
        for (QWidget* each : std::initializer_list<QWidget*>{off, on, chosen})
            row->addWidget(each);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The indicator is 18 high, so a check box is as tall as that or as its text, whichever is
        // more. This pins that the style adds no room of its own.
        QCOMPARE(on->sizeHint().height(), std::max(18, on->fontMetrics().height()));
        // Cuts out the 18 × 18 square at the left edge, centred vertically: in a control 24 high
        // it starts at (24 - 18) / 2 = 3. Widget coordinates are used directly as image pixels,
        // which holds at a device pixel ratio of 1.
        const auto indicator = [](QWidget* control) {
            return shotOf(control).copy(QRect(0, (control->height() - 18) / 2, 18, 18));
        };
        QVERIFY(shows(indicator(on), c.primary));
        QVERIFY(shows(indicator(chosen), c.primary));
        // The counterpart of the two checks above: without it, a style that drew each indicator in
        // the primary colour would pass.
        QVERIFY(!shows(indicator(off), c.primary));
        QVERIFY(shows(indicator(off), c.onSurfaceVariant));
    }

    // The theme reaches live widgets at once: the palette, and the card's rounded surface.
    void switchingRestylesLiveWidgets() {
        // The card is placed by hand with no layout, so the two probed points stay where they are
        // while the theme changes.
        QWidget page;
        page.resize(240, 140);
        auto* card = new QFrame(&page);
        card->setProperty("card", true);
        card->setGeometry(20, 20, 200, 100);
        page.show();
        // Probes one pixel inside the card's corner and the card's centre, 20 + 100 = 120 and 20 +
        // 50 = 70. With a corner radius of 16 the arc's centre is near (36, 36), about 21 away
        // from (21, 21), so that point lies outside the card's fill. It grabs anew at each call,
        // so each look shows the theme then in force.
        const auto look = [&] {
            const QImage image = page.grab().toImage();
            return std::pair{image.pixelColor(21, 21), image.pixelColor(120, 70)};
        };
        // The rounded corner leaves the window's colour showing.
        QCOMPARE(look(), std::pair(suiteColors(false).window, suiteColors(false).card));

        applySuiteTheme(*qApp, true);
        QCOMPARE(qApp->palette().color(QPalette::Window), suiteColors(true).window);
        QVERIFY(isDarkPalette(page.palette()));
        QCOMPARE(look(), std::pair(suiteColors(true).window, suiteColors(true).card));

        // Switching back matters as well: a palette that was only ever darkened would pass the
        // first half.
        applySuiteTheme(*qApp, false);
        QVERIFY(!isDarkPalette(page.palette()));
    }

    // Every colour the theme draws text in, on every surface it draws that text on; the ring
    // and the marks need 3:1 against what they replace or sit on.
    void contrastMeetsWcagAa_data() {
        // The surface column is a list of layers for layered, bottom first, since a hover or
        // pressed tint is translucent and has a contrast only together with what lies under it.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("surface");
        QTest::addColumn<double>("minimum");
        // 4.5 is the AA minimum for normal text. The rows for rings, glyphs and marks override it
        // with 3, the minimum for parts that are not text.
        struct Pair {
            const char* text;
            QStringList surface;
            double minimum = 4.5;
        };
        // The two plain surfaces. The inner loop pairs each general text colour with both, so a
        // colour meant for one of them has to stay readable on the other.
        const QStringList plain[] = {{"window"}, {"card"}};
        QList<Pair> pairs;
        for (const char* text : {"onSurface", "onSurfaceVariant", "primaryText", "tertiary",
                                 "errorText", "warnText", "goodText"})
            for (const QStringList& surface : plain)
                pairs.append({text, surface});
        // The tints are stacked on the surface they appear over: {"window", "hover"} checks text
        // on the tinted window, not on the bare tint.
        for (const char* state : {"hover", "pressed"}) {
            pairs.append({"primaryText", {"window", state}}); // text, outlined and link buttons
            pairs.append({"primaryText", {"card", state}});
            pairs.append({"onSurface", {"card", state}}); // chips, segments, list rows
        }
        pairs += {
            {"onSurface", {"surfaceContainerHighest"}}, // the quiet panel and the hint
            {"onPrimary", {"primaryFill"}},             // filled buttons, chosen chips, selection
            {"onPrimary", {"primaryHover"}},
            {"onPrimary", {"primaryPressed"}},
            {"onSecondaryContainer", {"secondaryContainer"}}, // tonal buttons, notices, messages
            {"onSecondaryContainer", {"tonalHover"}},
            {"onSecondaryContainer", {"tonalPressed"}},
            {"onSecondaryContainer", {"card"}}, // a tonal button on a notice
            {"onError", {"errorFill"}},         // the error panel's texts
            {"errorFill", {"onError"}},         // and its buttons
            {"onNotice", {"notice"}},
            {"warnText", {"warnContainer"}},          // Control Mode's title, time left and chip
            {"onSurface", {"warnContainer"}},         // and its card's text
            {"onInverseSurface", {"inverseSurface"}}, // the message over the page, its ring
            {"inversePrimary", {"inverseSurface"}},   // and its details link
            {"focus", {"window"}, 3},
            {"focus", {"card"}, 3},
            {"focus", {"surfaceContainerHighest"}, 3},
            {"focus", {"secondaryContainer"}, 3},
            {"focus", {"primaryFill"}, 3},
            {"focus", {"warnContainer"}, 3},
            {"errorFocus", {"onError"}, 3},
            {"primary", {"window"}, 3}, // the name, the mode glyph, ticks and progress
            {"primary", {"card"}, 3},
        };
        // Each pair is checked in both forms. The layers are joined into the row's name, as in
        // "primaryText on card + hover, dark", so a failure names the exact combination.
        for (bool dark : {false, true})
            for (const Pair& pair : pairs)
                QTest::addRow("%s on %s, %s", pair.text, qPrintable(pair.surface.join(" + ")),
                              dark ? "dark" : "light")
                    << dark << QString(pair.text) << pair.surface << pair.minimum;
    }
    void contrastMeetsWcagAa() {
        QFETCH(bool, dark);
        QFETCH(QString, text);
        QFETCH(QStringList, surface);
        QFETCH(double, minimum);
        // The surface is flattened to one opaque colour, while the text goes in as a single layer.
        // Contrast ignores alpha, so a text colour listed in the table has to be opaque for the
        // ratio to describe what is seen.
        const double ratio = contrast(layered({text}, dark), layered(surface, dark));
        QVERIFY2(ratio >= minimum, qPrintable(QString("%1:1").arg(ratio, 0, 'f', 2)));
    }

    // The style draws each control's text and fill in the colours the table above checks.
    void controlsWearTheirColours_data() {
        // The identifiers are object names on the Sampler page, including those the banner and the
        // notices give their own parts. An empty state means at rest.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("surface");
        // Together with the contrast table this closes a loop: that one shows a pair is readable,
        // this one shows the pair is really painted. A new pair here should have its contrast row
        // too.
        const struct {
            const char* id;
            const char* state;
            const char* text;
            QStringList surface;
        } rows[] = {
            {"filled", "", "onPrimary", {"primaryFill"}},
            {"filled", "hover", "onPrimary", {"primaryHover"}},
            {"tonal", "", "onSecondaryContainer", {"secondaryContainer"}},
            {"outlined", "", "primaryText", {"card"}},
            {"text", "", "primaryText", {"card"}},
            {"text", "hover", "primaryText", {"card", "hover"}},
            {"flat", "", "primaryText", {"card"}},
            {"link", "", "primaryText", {"card"}},
            {"chip", "", "onSurface", {"card"}},
            {"chosen-chip", "", "onPrimary", {"primaryFill"}},
            {"good", "", "goodText", {"card"}},
            {"warn", "", "warnText", {"card"}},
            {"error", "", "errorText", {"card"}},
            {"readiness-headline", "", "onError", {"errorFill"}},
            {"reason-audio_input", "", "onError", {"errorFill"}},
            {"fix-audio_input", "", "errorFill", {"onError"}},
            {"notice-firmware", "", "onSecondaryContainer", {"secondaryContainer"}},
            {"notice-open-firmware", "", "onSecondaryContainer", {"card"}},
            {"banner", "", "onInverseSurface", {"inverseSurface"}},
            {"banner-more", "", "inversePrimary", {"inverseSurface"}},
            {"mode-chip", "", "warnText", {"warnContainer"}},
            {"mode-glyph", "", "warnText", {"window"}},
        };
        // The state is added to the name only when there is one: "filled hover, dark", but
        // "filled, dark".
        for (bool dark : {false, true})
            for (const auto& row : rows)
                QTest::addRow("%s%s%s, %s", row.id, *row.state ? " " : "", row.state,
                              dark ? "dark" : "light")
                    << dark << QString(row.id) << QString(row.state) << QString(row.text)
                    << row.surface;
    }
    void controlsWearTheirColours() {
        QFETCH(bool, dark);
        QFETCH(QString, id);
        QFETCH(QString, state);
        QFETCH(QString, text);
        QFETCH(QStringList, surface);
        applySuiteTheme(*qApp, dark);
        Sampler page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QWidget* control = page.control(id);
        // Only "hover" is acted on; any other text in that column is treated as at rest. The
        // pointer goes 4 pixels in from the right edge at mid height, which is inside the control
        // whatever its width.
        if (state == QLatin1String("hover"))
            QTest::mouseMove(control, QPoint(control->width() - 4, control->height() / 2));
        const QString wrong = wrongColours(control, layered({text}, dark), layered(surface, dark));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A ring in the focus colour over the control's edge, inside its rounded outline, that
    // leaves its size alone.
    void focusIsVisibleOnEveryControl_data() {
        // The ring's colour depends on what lies around the control. The plain focus colour serves
        // most rows, while the field, the overlay's link and the error panel's button each name
        // another one.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("ring");
        const struct {
            const char* id;
            const char* ring;
        } rows[] = {
            {"filled", "focus"},
            {"tonal", "focus"},
            {"outlined", "focus"},
            {"text", "focus"},
            {"flat", "focus"},
            {"link", "focus"},
            {"chip", "focus"},
            {"chosen-chip", "focus"},
            {"tool", "focus"},
            {"field", "primaryText"},
            {"notice-open-firmware", "focus"},
            {"banner-more", "onInverseSurface"},
            {"fix-audio_input", "errorFocus"},
        };
        for (bool dark : {false, true})
            for (const auto& row : rows)
                QTest::addRow("%s, %s", row.id, dark ? "dark" : "light")
                    << dark << QString(row.id) << QString(row.ring);
    }
    void focusIsVisibleOnEveryControl() {
        QFETCH(bool, dark);
        QFETCH(QString, id);
        QFETCH(QString, ring);
        applySuiteTheme(*qApp, dark);
        Sampler page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Keyboard focus is only held in the active window, so hasFocus would stay false without
        // this and the wait after it.
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        // Activating the window can hand the focus to one of its controls. It is taken away again
        // so that the picture below shows the control without a ring, even when it is the one that
        // got it.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        QWidget* control = page.control(id);
        const QColor colour = layered({ring}, dark);
        // Kept for comparison with the hint after focusing: a ring that asked for more room would
        // push the rest of the page about whenever the focus moved.
        const QSize resting = control->sizeHint();
        const QImage before = shotOf(control);
        control->setFocus(Qt::TabFocusReason);
        QVERIFY(control->hasFocus());
        const QImage after = shotOf(control);
        QCOMPARE(control->sizeHint(), resting);
        const int middle = after.width() / 2;
        // Guards against a control that already wears this colour along its edge, for which the
        // checks below would prove nothing.
        QVERIFY2(!sameColour(before.pixel(middle, 1), colour), "a ring before the focus");
        // The middle of each side, one pixel in from the outline. In a control of 100 × 40 these
        // are (50, 1), (50, 38), (1, 20) and (98, 20). The tolerance of 24 allows for the ring's
        // soft edge.
        for (const QPoint edge :
             {QPoint(middle, 1), QPoint(middle, after.height() - 2), QPoint(1, after.height() / 2),
              QPoint(after.width() - 2, after.height() / 2)})
            QVERIFY2(sameColour(after.pixel(edge), colour, 24),
                     qPrintable(QString("%1, %2").arg(edge.x()).arg(edge.y())));
        QCOMPARE(after.pixel(0, 0), before.pixel(0, 0)); // the rounded corner stays open
    }

    // A dialog opened from inside a panel takes the dialog's look, not the panel's, and the
    // panel keeps its own.
    void dialogsTakeTheDialogStyleWhateverOpensThem_data() { themes(); }
    void dialogsTakeTheDialogStyleWhateverOpensThem() {
        QFETCH(bool, dark);
        applySuiteTheme(*qApp, dark);
        const SuiteColors c = suiteColors(dark);
        Sampler page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The chooser comes from a button inside the error panel, the other dialog below from the
        // notice panel, so both kinds of opener are covered.
        page.control<QPushButton>("fix-board")->click();
        QDialog* chooser = openDialog("choose-board");
        QVERIFY(chooser);
        // Its parent is a widget inside the page, which would also delete it. It is declared after
        // the page, so it is destroyed first and takes itself off its parent's list before that
        // happens.
        QDialog fromNotice(page.control("notice-firmware"));
        auto* column = new QVBoxLayout(&fromNotice);
        column->addWidget(new QLabel(QStringLiteral("Who gets warnings"), &fromNotice));
        auto* save = new QPushButton(QStringLiteral("Save"), &fromNotice);
        save->setProperty("kind", "tonal");
        column->addWidget(save);
        fromNotice.show();
        // Both dialogs must have the card colour as their window colour and show ordinary text on
        // it, with nothing taken over from the coloured panels above them in the widget tree.
        for (QDialog* dialog : {chooser, &fromNotice}) {
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QCOMPARE(dialog->palette().color(QPalette::Window), c.card);
            const QString wrong = wrongColours(dialog->findChild<QLabel*>(), c.onSurface, c.card);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        // The two choices given in notReady, each offered as a button with the primary text colour
        // on the dialog's plain surface.
        for (const char* option : {"board-ip:192.0.2.40", "board-ip:192.0.2.41"}) {
            const QString wrong = wrongColours(::control(chooser, option), c.primaryText, c.card);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        // Save is tonal and keeps the secondary container as its fill, though its ancestors
        // include the notice panel. The tonal button directly on that panel takes the card colour
        // instead. The pair shows that the search for a panel stops at the dialog. The other rows
        // show that the panels' own controls are unchanged while the dialogs are open.
        const std::pair<QWidget*, std::pair<QColor, QColor>> looks[] = {
            {save, {c.onSecondaryContainer, c.secondaryContainer}},
            {page.control("readiness-headline"), {c.onError, c.errorFill}},
            {page.control("fix-board"), {c.errorFill, c.onError}},
            {page.control("notice-open-firmware"), {c.onSecondaryContainer, c.card}},
        };
        for (const auto& [control, look] : looks) {
            const QString wrong = wrongColours(control, look.first, look.second);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        // Closes the chooser while the page that opened it still exists.
        chooser->reject();
    }

    void controlModeCardStandsOut_data() { themes(); }
    // Control Mode's card stands out from Safe Mode's in the warning role, its fill, its edge
    // and its texts, with its content where Safe Mode's is.
    void controlModeCardStandsOut() {
        // Both cards stand on one page and differ only in their mode, so their pictures can be
        // compared with each other as well as with the theme.
        QFETCH(bool, dark);
        applySuiteTheme(*qApp, dark);
        const SuiteColors c = suiteColors(dark);
        QWidget page;
        page.resize(640, 420);
        auto* column = new QVBoxLayout(&page);
        const auto card = [&](const char* mode) {
            auto* made = new ModeCard(&page);
            const QJsonObject arming{{"mode", mode}, {"can_apply", true}};
            made->present(TessilStatus({{"arming", arming}}), false, 600);
            column->addWidget(made);
            return made;
        };
        ModeCard* safe = card("ADVISORY");
        ModeCard* armed = card("APPLY");
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const std::pair<QWidget*, std::pair<QColor, QColor>> looks[] = {
            {safe->titleLabel(), {c.onSurface, c.card}},
            {armed->titleLabel(), {c.warnText, c.warnContainer}},
            {control(armed, "apply-remaining"), {c.warnText, c.warnContainer}},
            {control(armed, "mode-text"), {c.onSurface, c.warnContainer}},
        };
        for (const auto& [label, look] : looks) {
            const QString wrong = wrongColours(label, look.first, look.second);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        const QImage safeShot = shotOf(safe);
        const QImage armedShot = shotOf(armed);
        // The distance is the sum over three channels, so a change of 14, 13 and 13 is just
        // enough. It is a floor on how different the fills look, independent of the exact theme
        // values.
        QVERIFY(apart(mostCommon(safeShot), mostCommon(armedShot)) >= 40);
        // The middle of the topmost pixel row, clear of the rounded corners, where only the card's
        // edge is drawn.
        const QPoint edge(armedShot.width() / 2, 0);
        QVERIFY(sameColour(armedShot.pixel(edge), c.warn, 8));
        // The plain card must be far from the warning colour at the same point, or the check above
        // would also pass for an edge both cards share.
        QVERIFY(apart(QColor(safeShot.pixel(edge)), c.warn) >= 120);
        // Positions are relative to each card. The plain card has an edge of 1 and no padding, the
        // other an edge of 2 and a padding of -1, so both contents begin 1 pixel in.
        QCOMPARE(armed->titleLabel()->pos(), safe->titleLabel()->pos());
    }

    // Covers both choices of default in both forms, because a default button is where a style is
    // tempted to add emphasis of its own.
    void questionsFillOnlyTheAction_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("safeDefault");
        for (bool dark : {false, true})
            for (bool safeDefault : {true, false})
                QTest::addRow("%s, %s the default", dark ? "dark" : "light",
                              safeDefault ? "Cancel" : "the action")
                    << dark << safeDefault;
    }
    // Being the default does not fill the safe choice; the action is filled either way.
    void questionsFillOnlyTheAction() {
        QFETCH(bool, dark);
        QFETCH(bool, safeDefault);
        applySuiteTheme(*qApp, dark);
        const SuiteColors c = suiteColors(dark);
        QWidget owner;
        owner.show();
        // The dialog has the owner as its parent and is held by this pointer too. Being declared
        // after the owner, the pointer deletes the dialog first, and the owner then finds no child
        // left to delete.
        std::unique_ptr<QDialog> dialog(
            questionDialog(&owner, "question", QStringLiteral("Switch to Control Mode?"),
                           new QLabel(QStringLiteral("For the next 15 minutes…")),
                           {QStringLiteral("Cancel"), "question-cancel"},
                           {QStringLiteral("Switch to Control Mode"), "question-go"}, safeDefault));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The same two looks are expected whichever button is the default, so the loop never reads
        // safeDefault.
        for (const auto& [id, look] :
             {std::pair{"question-cancel", std::pair{c.primaryText, c.card}},
              std::pair{"question-go", std::pair{c.onPrimary, c.primaryFill}}}) {
            const QString wrong = wrongColours(control(dialog.get(), id), look.first, look.second);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }

    void tryingAgainLooksBusyAndReadable_data() { themes(); }
    // The button is checked at rest first, so the second look is shown to come from setTrying and
    // not to have been there all along.
    void tryingAgainLooksBusyAndReadable() {
        QFETCH(bool, dark);
        applySuiteTheme(*qApp, dark);
        const SuiteColors c = suiteColors(dark);
        FatalScreen fatal(SystemClock::instance(), [] {});
        fatal.present({QStringLiteral("Couldn't reach Tessil."), {}, {}, {}});
        fatal.resize(640, 420);
        fatal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fatal));
        auto* retry = control<QPushButton>(&fatal, "fatal-retry");
        QString wrong = wrongColours(retry, c.onPrimary, c.primaryFill);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // From here the button is expected in the colours that the "busy and off" row of
        // pushButtonLooks wants: readable text on the tonal fill, not the faded disabled pair.
        fatal.setTrying(true);
        wrong = wrongColours(retry, c.onSecondaryContainer, c.secondaryContainer);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Each look is asked for by a property: renaming every widget leaves every pixel as it was.
    void renamingKeepsTheLook_data() {
        // The views cover those looks that a rule on object names could most easily have supplied:
        // the mode card, the busy button, the readiness panels and the message strip.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("view");
        for (bool dark : {false, true})
            for (const char* view : {"control mode card", "trying again", "readiness", "message"})
                QTest::addRow("%s, %s", view, dark ? "dark" : "light") << dark << view;
    }
    void renamingKeepsTheLook() {
        QFETCH(bool, dark);
        QFETCH(QString, view);
        applySuiteTheme(*qApp, dark);
        QWidget page;
        page.resize(640, 480);
        auto* column = new QVBoxLayout(&page);
        // Builds just the view the row asks for; the last branch takes any name not listed before
        // it, which is the message.
        if (view == QLatin1String("control mode card")) {
            auto* card = new ModeCard(&page);
            const QJsonObject arming{{"mode", "APPLY"}, {"can_apply", true}};
            card->present(TessilStatus({{"arming", arming}}), false, 600);
            column->addWidget(card);
        } else if (view == QLatin1String("trying again")) {
            auto* fatal = new FatalScreen(
                SystemClock::instance(), [] {}, &page);
            fatal->present({QStringLiteral("Couldn't reach Tessil."), {}, {}, {}});
            fatal->setTrying(true);
            column->addWidget(fatal);
        } else if (view == QLatin1String("readiness")) {
            QJsonObject doc = notReady();
            doc["listening"] = QStringLiteral("Listening to QL5 Dante, channels 1–2");
            const Readiness readiness(doc);
            column->addWidget(new ReadinessBanner(readiness, {}, {}, &page));
            column->addWidget(new ReadinessNotices(readiness, {}, {}, &page));
            column->addWidget(new ReadinessListening(readiness, &page));
        } else {
            auto* scroll = new QScrollArea(&page);
            column->addWidget(scroll);
            auto* banner = new MessageBanner(scroll);
            banner->present(QStringLiteral("Couldn't save the schedule."), QStringLiteral("x"));
        }
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Taken before the renaming, with the same theme and the same widgets, so the names are
        // the only thing that differs in the second picture.
        const QImage before = page.grab().toImage();
        renameAll(&page);
        applySuiteTheme(*qApp, dark); // a new style polishes every widget afresh
        // Compares the images pixel for pixel with no tolerance, since the same drawing code runs
        // twice on the same content.
        QCOMPARE(page.grab().toImage(), before);
    }

    void pushButtonLooks_data() {
        // Works on facts and states alone, without a widget. Each row names what differs from a
        // base look, so a change to a base reaches all the rows built on it.
        QTest::addColumn<PushButtonFacts>("facts");
        QTest::addColumn<ControlState>("state");
        QTest::addColumn<Want>("want");
        // The sizes add up to a pill: a minimum height of 36 plus an edge of 2 above and below is
        // 40, and the radius of 20 is half of that.
        const Want filled{.fill = "primaryFill",
                          .text = "onPrimary",
                          .edgeWidth = 2,
                          .radius = 20,
                          .padding = {18, 0, 18, 0},
                          .minimum = {80, 36}};
        // Takes the base by value, so the change is made on a copy and the base stays as it was
        // for the next row.
        const auto but = [](Want want, auto change) {
            change(want);
            return want;
        };
        const ControlState rest;
        const ControlState hover{.hover = true};
        const ControlState pressed{.pressed = true};
        const ControlState off{.enabled = false};
        const ControlState focus{.focus = true};
        const PushButtonFacts tonal{.kind = "tonal"};
        const PushButtonFacts outlined{.kind = "outlined"};
        const PushButtonFacts text{.kind = "text"};
        const PushButtonFacts link{.kind = "link"};
        const PushButtonFacts chip{.chip = true};
        const PushButtonFacts fix{.compact = true, .inErrorRow = true};
        // Built from the filled look and so keeps its edge width of 2 and radius of 20. At rest it
        // has no fill, but the shape is there for the hover tint and the ring.
        const Want quiet = but(filled, [](Want& w) {
            w.fill = "";
            w.text = "primaryText";
            w.padding = {10, 0, 10, 0};
            w.minimum = {0, 36};
        });
        // An edge of 1 with a padding of 19 comes to 20 on each side, the same as the filled
        // button's 2 + 18. In height 38 + 2 × 1 = 40 also matches, so the two kinds line up when
        // they stand side by side.
        const Want outline{.text = "primaryText",
                           .edge = "fieldOutline",
                           .edgeWidth = 1,
                           .radius = 20,
                           .padding = {19, 0, 19, 0},
                           .minimum = {0, 38}};
        // No padding and no minimum size: a link takes the room of its text and the ring alone.
        const Want linkLook{.text = "primaryText", .edgeWidth = 2, .radius = 4};
        const Want chipLook{.text = "onSurface",
                            .edge = "fieldOutline",
                            .edgeWidth = 1,
                            .radius = 8,
                            .padding = {10, 4, 10, 4}};
        // In height 28 + 2 × 2 = 32, so the buttons on the error panel are lower than the usual 40
        // and have squarer corners.
        const Want fixLook{.fill = "onError",
                           .text = "errorFill",
                           .edgeWidth = 2,
                           .radius = 6,
                           .padding = {10, 2, 10, 2},
                           .minimum = {0, 28}};
        const auto row = [](const char* name, const PushButtonFacts& facts, ControlState state,
                            const Want& want) { QTest::newRow(name) << facts << state << want; };
        row("filled", {}, rest, filled);
        row("filled under the pointer", {}, hover,
            but(filled, [](Want& w) { w.fill = "primaryHover"; }));
        row("filled pressed", {}, pressed, but(filled, [](Want& w) { w.fill = "primaryPressed"; }));
        // Switching a button off changes only its colours. Its size is still checked against the
        // base, so a page doesn't shift when a button becomes available.
        row("filled off", {}, off, but(filled, [](Want& w) {
                w.fill = "disabledContainer";
                w.text = "disabledContent";
            }));
        const Want tonalLook = but(filled, [](Want& w) {
            w.fill = "secondaryContainer";
            w.text = "onSecondaryContainer";
            w.minimum = {0, 36};
        });
        row("tonal", tonal, rest, tonalLook);
        row("tonal pressed", tonal, pressed,
            but(tonalLook, [](Want& w) { w.fill = "tonalPressed"; }));
        row("tonal off", tonal, off, but(tonalLook, [](Want& w) {
                w.fill = "disabledContainer";
                w.text = "disabledContent";
            }));
        // A notice panel is itself filled with the secondary container colour, so a tonal button
        // there would melt into it. It takes the card colour and keeps its text colour.
        row("tonal on a notice panel", {.kind = "tonal", .onNoticePanel = true}, rest,
            but(tonalLook, [](Want& w) { w.fill = "card"; }));
        // In height 26 + 2 × 2 = 30, and the radius of 15 is again half of it. The minimum width
        // stays at 80.
        row("compact", {.compact = true}, rest, but(filled, [](Want& w) {
                w.radius = 15;
                w.padding = {12, 0, 12, 0};
                w.minimum = {80, 26};
            }));
        row("outlined", outlined, rest, outline);
        row("outlined off", outlined, off, but(outline, [](Want& w) {
                w.text = "disabledContent";
                w.edge = "disabledContainer";
            }));
        // The ring takes the edge's place: two points wide, and a point less room inside.
        row("outlined focused", outlined, focus, but(outline, [](Want& w) {
                w.edge = "focus";
                w.edgeWidth = 2;
                w.padding = {18, 0, 18, 0};
                w.minimum = {0, 36};
            }));
        row("text", text, rest, quiet);
        row("text under the pointer", text, hover, but(quiet, [](Want& w) { w.fill = "hover"; }));
        row("text off", text, off, but(quiet, [](Want& w) { w.text = "disabledContent"; }));
        // A button marked flat without a kind must look the same as one of the text kind.
        row("flat", {.flat = true}, rest, quiet);
        row("text without inset", {.kind = "text", .noInset = true}, rest, but(quiet, [](Want& w) {
                w.padding = {4, 0, 4, 0};
                w.radius = 8;
            }));
        row("emphasised text", {.kind = "text", .emphasised = true}, rest, but(quiet, [](Want& w) {
                w.fill = "primaryFill";
                w.text = "onPrimary";
            }));
        // Trying again stays readable while it cannot be pressed.
        row("busy and off", {.busy = true}, off, but(filled, [](Want& w) {
                w.fill = "secondaryContainer";
                w.text = "onSecondaryContainer";
            }));
        // A plain link doesn't react to the pointer; only one that is also flat gets the hover
        // tint. Both rows are needed to keep the two apart.
        row("link", link, rest, linkLook);
        row("link under the pointer", link, hover, linkLook);
        row("flat link under the pointer", {.kind = "link", .flat = true}, hover,
            but(linkLook, [](Want& w) { w.fill = "hover"; }));
        row("link off", link, off, but(linkLook, [](Want& w) { w.text = "disabledContent"; }));
        // On the overlay both the text and the ring change, since the surface there is the inverse
        // one and the usual colours were chosen for the window and the card.
        row("link on the overlay, focused", {.kind = "link", .onOverlay = true}, focus,
            but(linkLook, [](Want& w) {
                w.text = "inversePrimary";
                w.edge = "onInverseSurface";
            }));
        row("chip", chip, rest, chipLook);
        // The edge takes the fill's colour and is not dropped, so choosing a chip leaves its size
        // and padding as they were.
        row("chosen chip", chip, {.checked = true}, but(chipLook, [](Want& w) {
                w.fill = w.edge = "primaryFill";
                w.text = "onPrimary";
            }));
        row("chip off", chip, off, but(chipLook, [](Want& w) {
                w.text = "disabledContent";
                w.edge = "disabledContainer";
            }));
        // The ring's second point comes out of the padding: 10 + 1 = 9 + 2 at the sides and 4 + 1
        // = 3 + 2 above and below. The text doesn't move.
        row("chip focused", chip, focus, but(chipLook, [](Want& w) {
                w.edge = "focus";
                w.edgeWidth = 2;
                w.padding = {9, 3, 9, 3};
            }));
        row("fix on the error panel", fix, rest, fixLook);
        // The edge is 2 wide already at rest, so the focus changes its colour and nothing else.
        row("fix focused", fix, focus, but(fixLook, [](Want& w) { w.edge = "errorFocus"; }));
        // Over the page the ring's colour is still given but the edge is 0 wide, and the padding
        // and minimum stay those of the filled button. The row after this one shows that an
        // outlined button over the page is not affected at rest.
        row("filled over the page, focused", {.overPage = true}, focus, but(filled, [](Want& w) {
                w.edge = "focus";
                w.edgeWidth = 0;
            }));
        row("outlined over the page", {.kind = "outlined", .overPage = true}, rest, outline);
    }
    void pushButtonLooks() {
        QFETCH(PushButtonFacts, facts);
        QFETCH(ControlState, state);
        QFETCH(Want, want);
        // Both forms are tried within one row, which works because a Want holds names and not
        // colours: the same name is resolved through the Tones of the form at hand.
        for (bool dark : {false, true}) {
            const Tones c(dark);
            const QString wrong = buttonMismatch(pushButtonLook(facts, state, c), want, c);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }

    void toolButtonLooks_data() {
        QTest::addColumn<ToolButtonFacts>("facts");
        QTest::addColumn<ControlState>("state");
        QTest::addColumn<Want>("want");
        // The palette's own text colour is given as the tertiary, to tell it apart.
        const Want rest{.text = "tertiary", .edgeWidth = 2, .radius = 8, .minimum = {0, 0}};
        const auto but = [](Want want, auto change) {
            change(want);
            return want;
        };
        QTest::newRow("at rest") << ToolButtonFacts{} << ControlState{} << rest;
        QTest::newRow("under the pointer") << ToolButtonFacts{} << ControlState{.hover = true}
                                           << but(rest, [](Want& w) { w.fill = "hover"; });
        // A pressed button is normally under the pointer as well, so both flags are set. The
        // pressed tint has to win over the hover one.
        QTest::newRow("pressed") << ToolButtonFacts{}
                                 << ControlState{.hover = true, .pressed = true}
                                 << but(rest, [](Want& w) { w.fill = "pressed"; });
        // The edge width of 2 is part of the look at rest, so the ring only needs a colour and the
        // button keeps its size.
        QTest::newRow("focused") << ToolButtonFacts{} << ControlState{.focus = true}
                                 << but(rest, [](Want& w) { w.edge = "focus"; });
        QTest::newRow("glyph") << ToolButtonFacts{.kind = "glyph"} << ControlState{}
                               << but(rest, [](Want& w) {
                                      w.text = "onSurfaceVariant";
                                      w.padding = {2, 2, 2, 2};
                                  });
        QTest::newRow("on a notice panel")
            << ToolButtonFacts{.onNoticePanel = true} << ControlState{}
            << but(rest, [](Want& w) { w.text = "onSecondaryContainer"; });
    }
    void toolButtonLooks() {
        QFETCH(ToolButtonFacts, facts);
        QFETCH(ControlState, state);
        QFETCH(Want, want);
        for (bool dark : {false, true}) {
            const Tones c(dark);
            // Set inside the loop because the colour differs between the forms. It stands in for
            // the widget's own palette, so a row that wants "tertiary" shows that the palette's
            // colour was passed through.
            facts.paletteText = c("tertiary");
            const QString wrong = buttonMismatch(toolButtonLook(facts, state, c), want, c);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }

    // The rows also fix which state wins when several apply. For the edge colour, disabled comes
    // before error, error before focus, and focus before hover.
    void fieldBoxes_data() {
        QTest::addColumn<FieldFacts>("facts");
        QTest::addColumn<ControlState>("state");
        QTest::addColumn<Want>("want");
        const Want rest{
            .edge = "fieldOutline", .edgeWidth = 1, .radius = 4, .padding = {8, 5, 8, 5}};
        const auto but = [](Want want, auto change) {
            change(want);
            return want;
        };
        // Two points of edge and one less of padding all round: 2 + 7 = 1 + 8 at the sides and 2 +
        // 4 = 1 + 5 above and below. Typed text stays in place when a field takes the focus.
        const auto focused = [](Want& w) {
            w.edge = "primaryText";
            w.edgeWidth = 2;
            w.padding = {7, 4, 7, 4};
        };
        QTest::newRow("at rest") << FieldFacts{} << ControlState{} << rest;
        QTest::newRow("under the pointer") << FieldFacts{} << ControlState{.hover = true}
                                           << but(rest, [](Want& w) { w.edge = "onSurface"; });
        // The pointer is usually over a field that was just clicked, so both flags are set and the
        // focus look must come out.
        QTest::newRow("focused") << FieldFacts{} << ControlState{.hover = true, .focus = true}
                                 << but(rest, focused);
        QTest::newRow("in error") << FieldFacts{.error = true} << ControlState{.hover = true}
                                  << but(rest, [](Want& w) { w.edge = "errorText"; });
        // The two rules combine: the shape comes from the focus, the colour from the error. The
        // order inside the change matters, since focused sets the edge colour and would overwrite
        // the error's.
        QTest::newRow("in error, focused")
            << FieldFacts{.error = true} << ControlState{.focus = true} << but(rest, [&](Want& w) {
                   focused(w);
                   w.edge = "errorText";
               });
        QTest::newRow("off, in error")
            << FieldFacts{.error = true} << ControlState{.enabled = false}
            << but(rest, [](Want& w) { w.edge = "disabledContainer"; });
        // The drop-down keeps room for its arrow.
        QTest::newRow("drop-down")
            << FieldFacts{.dropDown = true} << ControlState{} << but(rest, [](Want& w) {
                   w.padding = {8, 5, 26, 5};
               });
        // The padding is set after focused, which fills in all four sides. On the right 25 + 2 =
        // 27 equals 26 + 1 at rest, so the arrow's room stays the same too.
        QTest::newRow("drop-down, focused")
            << FieldFacts{.dropDown = true} << ControlState{.focus = true}
            << but(rest, [&](Want& w) {
                   focused(w);
                   w.padding = {7, 4, 25, 4};
               });
    }
    // Uses boxMismatch directly, since a field's look is only a box; its text colour and minimum
    // size are not part of the answer.
    void fieldBoxes() {
        QFETCH(FieldFacts, facts);
        QFETCH(ControlState, state);
        QFETCH(Want, want);
        for (bool dark : {false, true}) {
            const Tones c(dark);
            const QString wrong = boxMismatch(fieldBox(facts, state, c), want, c);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }

    // Most rows set a single fact to pin its own colour. Those with two show which one wins: the
    // mode before the chip, and the panel before the tone.
    void labelColours_data() {
        QTest::addColumn<LabelFacts>("facts");
        QTest::addColumn<QString>("colour"); // empty: the label keeps its palette
        QTest::newRow("plain") << LabelFacts{} << "";
        QTest::newRow("Control Mode's mark") << LabelFacts{.mode = "control"} << "warnText";
        QTest::newRow("Control Mode's chip")
            << LabelFacts{.mode = "control", .chip = true} << "warnText";
        QTest::newRow("Safe Mode's mark") << LabelFacts{.mode = "safe"} << "primary";
        QTest::newRow("on Control Mode's card")
            << LabelFacts{.inControlModeCard = true} << "warnText";
        QTest::newRow("on the overlay") << LabelFacts{.onOverlay = true} << "onInverseSurface";
        QTest::newRow("short notice") << LabelFacts{.role = "notice"} << "onNotice";
        QTest::newRow("in a muted row") << LabelFacts{.parentTone = "muted"} << "onSurfaceVariant";
        QTest::newRow("on the error panel") << LabelFacts{.panel = "error"} << "onError";
        QTest::newRow("on a row of the error panel") << LabelFacts{.inErrorRow = true} << "onError";
        QTest::newRow("on a notice panel")
            << LabelFacts{.panel = "notice"} << "onSecondaryContainer";
        QTest::newRow("on a quiet panel") << LabelFacts{.panel = "quiet"} << "onSurface";
        QTest::newRow("the panel before the tone")
            << LabelFacts{.tone = "error", .panel = "quiet"} << "onSurface";
        QTest::newRow("error") << LabelFacts{.tone = "error"} << "errorText";
        QTest::newRow("warn") << LabelFacts{.tone = "warn"} << "warnText";
        QTest::newRow("good") << LabelFacts{.tone = "good"} << "goodText";
        QTest::newRow("wordmark") << LabelFacts{.wordmark = true} << "primary";
        QTest::newRow("chip") << LabelFacts{.chip = true} << "tertiary";
    }
    void labelColours() {
        QFETCH(LabelFacts, facts);
        QFETCH(QString, colour);
        for (bool dark : {false, true}) {
            const Tones c(dark);
            const std::optional<QColor> found = labelColour(facts, c);
            // An empty name in the table demands no answer at all, which differs from an answer
            // that happens to equal the palette's colour. The value is read only when there is
            // one.
            QCOMPARE(found.has_value(), !colour.isEmpty());
            if (found)
                QCOMPARE(*found, c(qPrintable(colour)));
        }
    }

    // The drawn column separates frames the style leaves alone from those it paints. In rows that
    // are not drawn the Want is only a filler and is never compared.
    void surfaces_data() {
        QTest::addColumn<FrameFacts>("facts");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<Want>("want");
        const auto row = [](const char* name, const FrameFacts& facts, const Want& want) {
            QTest::newRow(name) << facts << true << want;
        };
        QTest::newRow("plain frame") << FrameFacts{} << false << Want{};
        // An unknown kind of panel must yield nothing, not fall back to one of the known ones, so
        // a misspelt kind shows up as a missing surface.
        QTest::newRow("a panel of no kind") << FrameFacts{.panel = "other"} << false << Want{};
        row("tool tip", {.toolTip = true, .label = true},
            {.fill = "notice", .padding = {8, 4, 8, 4}});
        row("card", {.card = true},
            {.fill = "card", .edge = "outline", .edgeWidth = 1, .radius = 16});
        // Its wider edge takes a point of the room inside, so its content stays where Safe
        // Mode's is.
        row("Control Mode's card", {.card = true, .mode = "control"},
            {.fill = "warnContainer",
             .edge = "warn",
             .edgeWidth = 2,
             .radius = 16,
             .padding = {-1, -1, -1, -1}});
        row("chip", {.label = true, .chip = true},
            {.edge = "tertiary", .edgeWidth = 1, .radius = 6});
        // Only the colours follow the mode here. Unlike the card, the chip keeps its edge of 1, so
        // it needs no change of padding.
        row("Control Mode's chip", {.label = true, .chip = true, .mode = "control"},
            {.fill = "warnContainer", .edge = "warn", .edgeWidth = 1, .radius = 6});
        row("short notice", {.label = true, .role = "notice"},
            {.fill = "notice", .radius = 8, .padding = {16, 10, 16, 10}});
        row("overlay", {.overlay = true},
            {.fill = "inverseSurface", .edge = "inverseOutline", .edgeWidth = 1, .radius = 8});
        row("error panel", {.panel = "error"}, {.fill = "errorFill", .radius = 12});
        row("notice panel", {.panel = "notice"}, {.fill = "secondaryContainer", .radius = 12});
        row("quiet panel", {.panel = "quiet"}, {.fill = "surfaceContainerHighest", .radius = 12});
        // The hint shares the quiet panel's fill and differs from it only in the radius, 8 against
        // 12.
        row("hint", {.panel = "hint"}, {.fill = "surfaceContainerHighest", .radius = 8});
    }
    void surfaces() {
        QFETCH(FrameFacts, facts);
        QFETCH(bool, drawn);
        QFETCH(Want, want);
        for (bool dark : {false, true}) {
            const Tones c(dark);
            const std::optional<Box> box = surfaceOf(facts, c);
            // Fails and leaves the test when the two disagree, so past this line a box exists
            // exactly when the row wants one drawn.
            QCOMPARE(box.has_value(), drawn);
            if (box) {
                const QString wrong = boxMismatch(*box, want, c);
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            }
        }
    }

    // Small text is one size wherever it is: the title chips and the fatal screen's line of
    // tries take the theme's small role.
    void smallTextIsOneSize() {
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        QLabel* small = smallText(QStringLiteral("Demo board"), "demo-note", &page);
        column->addWidget(small);
        auto* chip = new TitleChip(QStringLiteral("Dev"), &page);
        column->addWidget(chip);
        auto* fatal = new FatalScreen(
            SystemClock::instance(), [] {}, &page);
        fatal->present(
            {QStringLiteral("Couldn't reach Tessil."), QStringLiteral("Tried 4 times"), {}, {}});
        column->addWidget(fatal);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The first label sets the measure and the others are compared with it, not with a fixed
        // number. The test holds when the small size is changed, as long as it stays below the
        // application's own size.
        const double size = small->font().pointSizeF();
        QVERIFY(size < QApplication::font().pointSizeF());
        QCOMPARE(chip->font().pointSizeF(), size);
        QCOMPARE(chip->font().weight(), QFont::Medium);
        QCOMPARE(control<QLabel>(fatal, "fatal-tried")->font().pointSizeF(), size);
    }

    // The second argument is what the system prefers. The two fixed modes are tried against the
    // opposite preference, so an answer that merely passed it on would fail; only the system mode
    // may follow it.
    void modeResolves() {
        QCOMPARE(prefersDark(ThemeMode::light, true), false);
        QCOMPARE(prefersDark(ThemeMode::dark, false), true);
        QCOMPARE(prefersDark(ThemeMode::system, true), true);
        QCOMPARE(prefersDark(ThemeMode::system, false), false);
    }

    // Checks the default size on the font and an explicit size on the label. The label is made
    // without a parent, so the pointer here has to delete it.
    void wordmark() {
        const QFont font = suiteWordmarkFont();
        QCOMPARE(font.pixelSize(), 18);
        QCOMPARE(font.weight(), QFont::ExtraBold);
        QVERIFY(qAbs(font.letterSpacing() - 0.2) <= 1.0 / 64); // kept in 1/64 steps
        std::unique_ptr<QLabel> label(suiteWordmark(30));
        QCOMPARE(label->text(), QString("Tessil"));
        QCOMPARE(label->font().pixelSize(), 30);
    }

    // The outline is given in a unit square: it spans the full width from 0 to 1 and leaves the
    // same margin, mark::top, above and below. Whoever scales it can multiply by the side and
    // needs no further offset.
    void markFillsItsSquare() {
        const QRectF wave = mark::wave().boundingRect();
        QVERIFY2(near(wave.topLeft(), {0, mark::top}, 0.002),
                 qPrintable(QString::number(wave.top())));
        QVERIFY(near(wave.bottomRight(), {1, 1 - mark::top}, 0.002));
        // The arch starts at the same height as the wave and stays in the middle of the upper
        // part, within 0.3 to 0.7 across and above 0.45.
        const QRectF arch = mark::arch().boundingRect();
        QVERIFY(qAbs(arch.top() - mark::top) < 0.002);
        QVERIFY(arch.left() > 0.3 && arch.right() < 0.7 && arch.bottom() < 0.45);
        QVERIFY(mark::wave().contains(QPointF(0.5, 0.88)));  // bottom of the valley
        QVERIFY(!mark::wave().contains(QPointF(0.5, 0.60))); // above it
    }

    // Rungs are cross-sections of the stroke, each with a point on either side and a position s
    // that runs from 0 at one end to 1 at the other. The reveal cuts the wave at these positions,
    // so their order and reach matter more than their exact number.
    void rungsRunAlongTheStroke() {
        const QVector<mark::Rung> rungs = mark::rungs();
        QCOMPARE(rungs.size(), 510);
        QCOMPARE(rungs.first().s, 0.0);
        QCOMPARE(rungs.last().s, 1.0);
        // Index 254 is the bottom of the valley, where the reveal begins. The clip test uses the
        // same index, so both have to change if the rungs are counted differently.
        QVERIFY(qFuzzyCompare(rungs[254].s, mark::valleyS));
        QVERIFY(near(rungs[254].middle(), {0.5, mark::height - mark::halfWidth}, 1e-3));
        // Both ends stand on the bottom edge.
        for (const mark::Rung& end : {rungs.first(), rungs.last()})
            QVERIFY(qAbs(end.a.y() - mark::height) < 1e-3 && qAbs(end.b.y() - mark::height) < 1e-3);
        // The rungs are measured from the top of the mark, while the wave's outline has the margin
        // mark::top above it. Shifting the outline up by that margin brings both into the same
        // coordinates.
        const QPainterPath wave = mark::wave().translated(0, -mark::top);
        for (int i = 0; i < rungs.size(); ++i) {
            // Strictly rising, with no two alike: sectionAt looks for the place of an s between
            // neighbours, and equal neighbours would leave no distance to interpolate over.
            QVERIFY(i == 0 || rungs[i].s > rungs[i - 1].s);
            // A cross-section may lie slantwise and be longer than the stroke is wide, but not
            // shorter. The 1e-9 only absorbs rounding.
            QVERIFY(rungs[i].halfLength() >= mark::halfWidth - 1e-9);
            const bool end = i == 0 || i == rungs.size() - 1; // on the outline itself
            QVERIFY2(end || wave.contains(rungs[i].middle()), qPrintable(QString::number(i)));
        }
    }

    // The three phases follow one another: the stroke grows out from the valley to both sides
    // until 0.29, settles to its full length by 0.63, and the arch is complete by 0.78. After that
    // nothing changes, so the finished mark stands still until 1.
    void phases_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("grow");
        QTest::addColumn<double>("settle");
        QTest::addColumn<double>("arch");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("start") << 0.0 << 0.0 << 0.0 << 0.0 << mark::valleyS << mark::valleyS;
        // Halfway through growing, 0.145 of 0.29, the phase is at 0.5 and the visible part reaches
        // from about 0.296 to 0.705, to either side of the valley.
        QTest::newRow("half of growing") << 0.145 << 0.5 << 0.0 << 0.0 << 0.295735 << 0.70539;
        QTest::newRow("grown") << 0.29 << 1.0 << 0.0 << 0.0 << 0.09034 << 0.90965;
        QTest::newRow("settled") << 0.63 << 1.0 << 1.0 << 0.0 << 0.0 << 1.0;
        QTest::newRow("still") << 0.78 << 1.0 << 1.0 << 1.0 << 0.0 << 1.0;
        QTest::newRow("end") << 1.0 << 1.0 << 1.0 << 1.0 << 0.0 << 1.0;
        // Times before the start are held at the first state. A negative t must not produce a
        // range turned inside out.
        QTest::newRow("before start")
            << -0.5 << 0.0 << 0.0 << 0.0 << mark::valleyS << mark::valleyS;
    }
    void phases() {
        QFETCH(double, t);
        const reveal::Phases p = reveal::phasesAt(t);
        QTEST(p.grow, "grow");
        QTEST(p.settle, "settle");
        QTEST(p.arch, "arch");
        const reveal::Range range = reveal::rangeOf(p);
        QFETCH(double, from);
        QFETCH(double, to);
        QVERIFY2(qAbs(range.from - from) < 1e-6 && qAbs(range.to - to) < 1e-6,
                 qPrintable(QString("%1 … %2").arg(range.from).arg(range.to)));
        // An exact comparison works here because the starting rows use mark::valleyS itself for
        // both ends, not a rounded number, and the finished rows use exactly 0 and 1.
        QCOMPARE(range.empty(), from == to);
        QCOMPARE(range.whole(), from == 0 && to == 1);
    }

    // At a rung's own s the answer is that rung, and halfway between two it is the mean of their
    // points. Values outside 0 to 1 are held at the nearest end: -1 gives the first rung and 2 the
    // last.
    void sectionsInterpolateBetweenRungs() {
        const QVector<mark::Rung> rungs = mark::rungs();
        const mark::Rung exact = reveal::sectionAt(rungs, rungs[100].s);
        QCOMPARE(exact.a, rungs[100].a);
        const mark::Rung between = reveal::sectionAt(rungs, (rungs[100].s + rungs[101].s) / 2);
        QVERIFY(near(between.a, (rungs[100].a + rungs[101].a) / 2, 1e-9));
        QCOMPARE(reveal::sectionAt(rungs, -1).a, rungs.first().a);
        QCOMPARE(reveal::sectionAt(rungs, 2).a, rungs.last().a);
    }

    // Probes a clip from rung 200 to 300 in its middle, just inside one end, just outside the same
    // end, and 50 rungs beyond either end.
    void clipShowsOnlyTheRangeWithRoundEnds() {
        const QVector<mark::Rung> rungs = mark::rungs();
        const QPainterPath clip = reveal::clipBetween(rungs, rungs[200].s, rungs[300].s);
        QVERIFY(clip.contains(rungs[254].middle()));
        // The body and the cap overlap here. A QPainterPath fills by the odd-even rule unless told
        // otherwise, and that rule would leave a hole where two parts lie over each other.
        QVERIFY(clip.contains(rungs[201].middle())); // inside the polygon and the cap alike
        QVERIFY(clip.contains(rungs[199].middle())); // the round cap reaches past the end
        QVERIFY(!clip.contains(rungs[150].middle()));
        QVERIFY(!clip.contains(rungs[350].middle()));
    }

    void reducedMotionShowsTheLastFrameAtOnce() {
        TessilSplash still(180, true);
        QCOMPARE(still.objectName(), QString("splash-logo"));
        QCOMPARE(still.size(), QSize(180, 151));
        QCOMPARE(still.progress(), 1.0);
        still.show();
        // Looked up after the widget is shown, because a splash that moves has its animation
        // running by then. With reduced motion there must be none at all.
        QVERIFY(still.findChild<QVariantAnimation*>() == nullptr);
        const QImage last = frameOf(still);
        // 180 × 151 / 5 is 5436 pixels. A blank frame or a thin outline would stay below that, so
        // the final frame is known to hold the filled mark before others are compared with it.
        QVERIFY(paintedPixels(last) > 180 * 151 / 5);

        TessilSplash moving(180);
        // The moving splash has not been shown yet and stands at its very first state, where the
        // visible range is empty.
        QCOMPARE(paintedPixels(frameOf(moving)), 0);
        moving.setProgress(1);
        QCOMPARE(frameOf(moving), last);
    }

    // Steps the animation by hand through setCurrentTime, so the test doesn't wait for it and
    // doesn't depend on the speed of the machine.
    void animationEndsOnTheLastFrame() {
        TessilSplash still(180, true);
        TessilSplash moving(180);
        auto* animation = moving.findChild<QVariantAnimation*>();
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 2400);
        moving.show();
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        // A quarter of 2400 ms is 600 ms, early enough that the mark is only partly visible. The
        // count of painted pixels here is compared with the finished frame below.
        animation->setCurrentTime(animation->duration() / 4);
        QVERIFY(moving.progress() > 0 && moving.progress() < 1);
        const int part = paintedPixels(frameOf(moving));
        animation->setCurrentTime(animation->duration());
        QCOMPARE(moving.progress(), 1.0);
        QVERIFY(part < paintedPixels(frameOf(moving)));
        // The path through the animation must end on exactly the picture that reduced motion shows
        // at once, with no pixel left over.
        QCOMPARE(frameOf(moving), frameOf(still));
    }

    // The palette is set on the icon itself, so it is checked in both forms without changing the
    // application's theme.
    void markIcon() {
        SuiteMarkIcon icon;
        icon.setPalette(suitePalette(false));
        QCOMPARE(icon.size(), QSize(26, 26));
        const QImage light = icon.grab().toImage();
        QVERIFY(paintedPixels(light) > 0);
        QVERIFY(shows(light, suiteColors(false).primary));
        // The drawn mark is kept, but not across a change of theme.
        icon.setPalette(suitePalette(true));
        const QImage dark = icon.grab().toImage();
        QVERIFY(shows(dark, suiteColors(true).primary));
        // The two primaries, B66666 and C47A7A, differ by 14, 20 and 20, well past the tolerance
        // of 3 in shows. A mark kept from the light form would therefore be noticed.
        QVERIFY(!shows(dark, suiteColors(false).primary));
    }

    // Asks the icon for each size it lists, then for one in between and one beyond the largest.
    void appIconComesInEverySizeItIsDrawnAt() {
        const QIcon icon = suiteAppIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}, {128, 128}}));
        for (const QSize& size : icon.availableSizes()) {
            const QImage image = icon.pixmap(size).toImage();
            // The image is measured in real pixels, so equality with the requested size assumes a
            // device pixel ratio of 1.
            QCOMPARE(image.size(), size);
            // The tile's corners are clear and the mark's primary shows in the middle.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QVERIFY(shows(image, suiteColors(false).primary));
        }
        // Between the drawn sizes it comes down from the next one; past them, at the largest.
        QCOMPARE(icon.pixmap(QSize(48, 48)).size(), QSize(48, 48));
        QCOMPARE(icon.pixmap(QSize(512, 512)).size(), QSize(128, 128));
    }
};

// Makes the QApplication before the tests run, which init needs for its theme. The moc output is
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestTheme)
#include "test_theme.moc"

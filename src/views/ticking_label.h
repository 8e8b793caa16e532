#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLabel>

// A label for a text that ticks, such as a countdown. Each digit sits in a cell as wide as the
// widest digit, so a tick moves nothing, and every run of the text is drawn once into a small
// image that later ticks only copy: a tick neither shapes the line again nor draws its glyphs.
class TickingLabel : public QLabel {
public:
    explicit TickingLabel(QWidget* parent = nullptr);
    // Fixes the label's size to what `widest` takes, every digit counted as the widest one.
    void reserveFor(const QString& widest);

protected:
    // A colour to fill the label with before its text; none by default.
    virtual QColor fill() const { return {}; }
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Run {
        QImage image;
        qreal advance;
    };
    struct Look {
        QFont font;
        QColor colour;
        QColor fill;
        qreal ratio = 0;
        int digit = 0; // the widest digit's advance in that font
        bool operator==(const Look& other) const {
            return font == other.font && colour == other.colour && fill == other.fill &&
                   ratio == other.ratio;
        }
    };
    const Run& _run(const QString& run);

    QHash<QString, Run> runs_; // runs and single digits, drawn in `look_`
    Look look_;
};

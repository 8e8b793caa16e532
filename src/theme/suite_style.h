#pragma once

#include "theme/suite_looks.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPixmap>
#include <QProxyStyle>

class QStyleOptionProgressBar;

// The theme's look drawn over Fusion, one instance per form: every widget takes its colours,
// edges and sizes from its class, its properties and its parents' when it is polished, so
// a property change restyles a widget once it is polished again.
class SuiteStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit SuiteStyle(bool dark);

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;

    // A colour of suiteStyleColors() by its name.
    QColor tone(const char* name) const { return tones_(name); }
    const Tones& tones() const { return tones_; }

private:
    void drawProgress(const QStyleOptionProgressBar& bar, QPainter* painter,
                      const QWidget* widget) const;
    // A shipped image of the form, sharp at the painter's pixel ratio.
    QPixmap image(const QString& name, const QPainter* painter) const;

    bool dark_;
    Tones tones_;
    mutable QHash<QString, QPixmap> images_;
    QElapsedTimer busy_; // the clock busy bars run by
};

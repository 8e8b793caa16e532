#pragma once

#include "views/common.h"
#include "views/info_card.h"
#include "views/readable_column.h"

class QLabel;
class TitleChip;

// The main screen's top bar: the mark and wordmark, the mode glyph and the Control Mode chip
// (seen wherever the page is scrolled), the Dev chip and Refresh. Identifiers: "top-bar",
// "wordmark", "mode-glyph", "mode-chip", "dev-chip", "refresh".
class TopBar : public ReadableColumn {
    Q_OBJECT
public:
    explicit TopBar(QWidget* parent = nullptr);

    void presentDev(bool devMode);
    // Before the first status: no mode to show.
    void presentNoStatus();
    // `modeName` names the glyph for a screen reader: the mode, not the countdown, so that it
    // is not news every second.
    void presentMode(bool armed, const QString& modeName);
    // The glyph's tooltip: the mode and its time left.
    void showModeTip(const QString& tip);

signals:
    void refreshRequested();

private:
    QLabel* glyph_;
    TitleChip* modeChip_;
    TitleChip* devChip_;
};

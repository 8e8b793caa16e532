#pragma once

#include <QObject>

// Qt reads a tooltip as markup whenever it looks like markup, and tooltips repeat names and
// messages from the service and the cloud: installed on the application, this shows every
// tooltip as the text it is, whichever widget holds it (the tray's own one too).
class PlainToolTips : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The text handed to Qt to show `text` as it is.
    static QString shown(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

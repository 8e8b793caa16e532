#pragma once

#include "platform/login_item.h"

#include <QProcessEnvironment>

// An XDG autostart entry that opens the executable with "--background" at login.
class XdgAutostartItem : public LoginItem {
public:
    XdgAutostartItem(QProcessEnvironment environment, QString executable);
    void enable() override;
    void disable() override;
    QString path() const;
    // The entry's text for an executable.
    static QByteArray entry(const QString& executable);

private:
    QProcessEnvironment environment_;
    QString executable_;
};

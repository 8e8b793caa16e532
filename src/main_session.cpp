#include "main_session.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

SessionEnd::SessionEnd(QGuiApplication& application) : QObject(&application) {
    application.installEventFilter(this);
    connect(&application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        emit requested(); // asks for no interaction: the window's questions never hold a logout up
    });
    connect(&application, &QGuiApplication::saveStateRequest, this, [](QSessionManager& manager) {
        manager.setRestartHint(QSessionManager::RestartNever);
    });
}

bool SessionEnd::eventFilter(QObject* watched, QEvent* event) {
    // Left to the application, the quit would first close the window, which only hides.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        emit requested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

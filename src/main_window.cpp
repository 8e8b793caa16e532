#include "main_window.h"

#include <QCloseEvent>
#include <QPointer>

MainWindow::MainWindow(const QString& title, std::function<void()> onCloseRequest)
    : onCloseRequest_(std::move(onCloseRequest)) {
    setWindowTitle(title);
    resize(860, 720);
    setMinimumSize(560, 560);
}

void MainWindow::setLeaveCheck(std::function<QCoro::Task<bool>()> mayLeave) {
    mayLeave_ = std::move(mayLeave);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    _close();
}

QCoro::Task<> MainWindow::_close() {
    if (asking_)
        co_return;
    if (mayLeave_) {
        const QPointer<MainWindow> self(this);
        asking_ = true;
        auto asked = mayLeave_();
        const bool leave = co_await std::move(asked);
        if (!self)
            co_return;
        asking_ = false;
        if (!leave)
            co_return;
    }
    onCloseRequest_();
}

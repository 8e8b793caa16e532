#include "main_window.h"

#include <QCloseEvent>

MainWindow::MainWindow(const QString& title, std::function<void()> onCloseRequest)
    : onCloseRequest_(std::move(onCloseRequest)) {
    setWindowTitle(title);
    resize(860, 720);
    setMinimumSize(560, 560);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    onCloseRequest_();
}

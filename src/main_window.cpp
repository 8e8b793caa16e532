#include "main_window.h"

#include "platform/preference_keys.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>

MainWindow::MainWindow(const QString& title, std::function<void()> onCloseRequest,
                       std::function<void()> onQuitRequest,
                       std::shared_ptr<Preferences> preferences)
    : onCloseRequest_(std::move(onCloseRequest)), onQuitRequest_(std::move(onQuitRequest)),
      preferences_(std::move(preferences)), menuBar_(new QMenuBar(this)) {
    setWindowTitle(title);
    resize(860, 720);
    setMinimumSize(560, 560);
    if (preferences_) {
        // Where the desktop lets a window place itself (not under Wayland), the place too.
        try {
            restoreGeometry(preferences_->get(PreferenceKeys::windowGeometry));
        } catch (...) {
            // An unreadable store: the default size, wherever the desktop puts it.
        }
    }
    auto* menu = menuBar_->addMenu(QStringLiteral("&Tessil"));
    auto* close = menu->addAction(QStringLiteral("Close Window"));
    close->setObjectName("window-close");
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, this, &QWidget::close);
    auto* quit = menu->addAction(QStringLiteral("Quit Tessil"));
    quit->setObjectName("window-quit");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [this] {
        if (onQuitRequest_)
            _leave(onQuitRequest_);
    });
    // The window's own, so the keys work while the menu is hidden too.
    addAction(close);
    addAction(quit);
    menuBar_->hide();
}

MainWindow::~MainWindow() {
    _keepGeometry();
}

void MainWindow::setLeaveCheck(std::function<QCoro::Task<bool>()> mayLeave) {
    mayLeave_ = std::move(mayLeave);
}

void MainWindow::setContent(QWidget* content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar_);
    layout->addWidget(content);
}

void MainWindow::setMenuShown(bool shown) {
    if (menuBar_->isHidden() == shown)
        menuBar_->setVisible(shown);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    _leave(onCloseRequest_);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    shown_ = true;
}

void MainWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _keepGeometry();
}

void MainWindow::_keepGeometry() {
    // A window never shown has no place of its own yet.
    if (!preferences_ || !shown_)
        return;
    try {
        preferences_->set(PreferenceKeys::windowGeometry, saveGeometry());
    } catch (...) {
        // Not kept: the next run opens at the default size.
    }
}

QCoro::Task<> MainWindow::_leave(std::function<void()> then) {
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
    then();
}

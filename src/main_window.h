#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class Preferences;
class QMenuBar;

// The one application window. Closing it asks the owner what to do instead of just closing,
// once the leave check (when there is one) agrees; Ctrl+W closes it the same way and Ctrl+Q
// quits. Its place and size are kept in the preferences from one run to the next.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // `preferences`: none keeps nothing.
    MainWindow(const QString& title, std::function<void()> onCloseRequest,
               std::function<void()> onQuitRequest = {},
               std::shared_ptr<Preferences> preferences = nullptr);
    ~MainWindow() override;

    // Asked before a close or quit goes on: false keeps everything as it is, such as unsaved
    // edits.
    void setLeaveCheck(std::function<QCoro::Task<bool>()> mayLeave);
    // The window's content, below its menu.
    void setContent(QWidget* content);
    // The window's own menu, with Quit, for a desktop without a tray that would offer it.
    void setMenuShown(bool shown);
    QMenuBar* menuBar() const { return menuBar_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QCoro::Task<> _leave(std::function<void()> then);
    void _keepGeometry();

    std::function<void()> onCloseRequest_;
    std::function<void()> onQuitRequest_;
    std::shared_ptr<Preferences> preferences_;
    std::function<QCoro::Task<bool>()> mayLeave_;
    QMenuBar* menuBar_;
    bool asking_ = false; // a second close while the question is open adds nothing
    bool shown_ = false;  // since this run began
};

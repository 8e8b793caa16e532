#pragma once

#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

// The one application window. Closing it asks the owner what to do instead of just closing,
// once the leave check (when there is one) agrees.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(const QString& title, std::function<void()> onCloseRequest);

    // Asked before a close goes on: false keeps everything as it is, such as unsaved edits.
    void setLeaveCheck(std::function<QCoro::Task<bool>()> mayLeave);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QCoro::Task<> _close();

    std::function<void()> onCloseRequest_;
    std::function<QCoro::Task<bool>()> mayLeave_;
    bool asking_ = false; // a second close while the question is open adds nothing
};

#pragma once

#include <QWidget>
#include <functional>

// The one application window. Closing it asks the owner what to do instead of just closing.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(const QString& title, std::function<void()> onCloseRequest);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> onCloseRequest_;
};

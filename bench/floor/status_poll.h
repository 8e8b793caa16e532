#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <chrono>

// Asks the service for its status on a fixed rhythm and tells the line that shows it.
class StatusPoll : public QObject {
    Q_OBJECT
public:
    StatusPoll(const QString& baseUrl, const QString& token, std::chrono::milliseconds interval);
    void start();

signals:
    void described(const QString& line);

private:
    void poll();
    void read(QNetworkReply* reply);

    QNetworkAccessManager network_;
    QTimer timer_;
    QUrl url_;
    QByteArray token_;
};

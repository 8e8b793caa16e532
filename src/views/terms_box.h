#pragma once

#include "views/connector_handoff.h"

#include <QUrl>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

// The beta terms as the service sends them, for reading and accepting: a scrolling box with
// the text ("Loading terms…" until it comes), "Read the full terms" when there is a web page
// of them, and the "I accept the beta terms" box. Ticking it sends nothing; a different text
// unticks it, so what is accepted is what was read.
class TermsBox : public QWidget {
    Q_OBJECT
public:
    TermsBox(int maxBoxHeight, UrlOpener opener, QWidget* parent = nullptr);
    // Shows these terms and their address; unchanged ones touch nothing.
    void present(const QString& terms, const QString& url);
    bool accepted() const;

signals:
    void acceptedChanged(bool accepted);

private:
    UrlOpener opener_;
    QUrl url_;
    QLabel* text_;
    QPushButton* link_;
    QCheckBox* accept_;
};

#pragma once

#include <QFrame>
#include <functional>

// The reminder at the top of the main screen while the new terms are put off: the service
// takes in no audio from the board until they are accepted. Its button takes them up again.
class TermsNeededCard : public QFrame {
    Q_OBJECT
public:
    explicit TermsNeededCard(std::function<void()> review, QWidget* parent = nullptr);
};

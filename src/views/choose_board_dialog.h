#pragma once

#include "worker/readiness.h"

#include <QDialog>
#include <QList>

// The boards a fix offers; finishes with the chosen board's place in `choices` plus one, or
// Rejected for "Cancel".
class ChooseBoardDialog : public QDialog {
    Q_OBJECT
public:
    ChooseBoardDialog(const QString& title, const QList<BoardChoice>& choices,
                      QWidget* parent = nullptr);
};

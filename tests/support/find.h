#pragma once

#include <QTest>
#include <QWidget>

// The visible-or-not control with this identifier under root; fails the test naming it when absent.
template <class T = QWidget> T* control(QWidget* root, const QString& id) {
    T* found = root->findChild<T*>(id);
    if (!found)
        QTest::qFail(qPrintable(QStringLiteral("no control \"%1\"").arg(id)), __FILE__, __LINE__);
    return found;
}

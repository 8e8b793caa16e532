#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>

// The visible-or-not control with this identifier under root; fails the test naming it when absent.
template <class T = QWidget> T* control(QWidget* root, const QString& id) {
    T* found = root->findChild<T*>(id);
    if (!found)
        QTest::qFail(qPrintable(QStringLiteral("no control \"%1\"").arg(id)), __FILE__, __LINE__);
    return found;
}

// The shown dialog with this identifier, or none.
inline QDialog* openDialog(const QString& id) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == id && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    return nullptr;
}

#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>
#include <type_traits>

// The visible-or-not control with this identifier under root. When it is absent the test fails
// at the caller's line, naming it, and gets a hidden stand-in of the same kind to go on with,
// so that `control<QPushButton>(…)->click()` ends in a failure and not in a crash that would
// stop every later test.
// (The caller's place comes from the builtins: clang 14 with this libstdc++ has no
// std::source_location.)
template <class T = QWidget>
T* control(QWidget* root, const QString& id, const char* file = __builtin_FILE(),
           int line = __builtin_LINE()) {
    if (T* found = root->findChild<T*>(id))
        return found;
    QTest::qFail(qPrintable(QStringLiteral("no control \"%1\"").arg(id)), file, line);
    if constexpr (std::is_constructible_v<T, QWidget*>) {
        static QWidget standIns; // never shown; its children go with the program
        return new T(&standIns);
    } else {
        return nullptr;
    }
}

// The shown dialog with this identifier, or none.
inline QDialog* openDialog(const QString& id) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == id && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    return nullptr;
}

#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <functional>

// Runs action, which opens a modal window, and hands that window to check from
// a zero-delay timer once it shows. A dialog that check left open is accepted.
// Returns false when no modal window appeared.
inline bool whileModal(const std::function<void()>& action, const std::function<void(QWidget*)>& check)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        seen = true;
        check(modal);
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (dialog && dialog->isVisible())
            dialog->accept();
    });
    action();
    return seen;
}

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

// Drives modal dialogs the way a user would: the user's actions run from a
// zero-delay timer once the dialog is up, inside its own event loop. A dialog
// the actions leave open is closed and the test fails, so a failed check
// inside the actions never leaves a test waiting on a modal dialog.
namespace ModalDriver {

// Runs dialog.exec() with the user's actions; returns what exec() returned.
int exec(QDialog& dialog, const std::function<void()>& user);

// For a modal window the code under test opens itself (a real message box, a
// dialog behind a button): call it just before that code. The actions run as
// soon as a modal window of class T is up; none within a minute fails the
// test.
void whenModal(const std::function<bool(QWidget*)>& isWanted, const std::function<void(QWidget*)>& user);

template <class T> void whenModal(const std::function<void(T*)>& user)
{
    whenModal([](QWidget* widget) { return qobject_cast<T*>(widget) != nullptr; },
              [user](QWidget* widget) { user(qobject_cast<T*>(widget)); });
}

// As whenModal, for a window that may not be the active modal one when it
// shows (a question that another window could block): the actions run as
// soon as a window that isWanted is visible, whichever window is modal.
void whenShown(const std::function<bool(QWidget*)>& isWanted, const std::function<void(QWidget*)>& user);

// Clicks the button of that object name inside the widget; fails the test
// when there is none.
void click(QWidget& parent, const char* name);

} // namespace ModalDriver

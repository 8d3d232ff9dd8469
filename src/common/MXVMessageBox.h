#pragma once

#include <QMap>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

// The one way the program shows a message box. Tests install a responder that
// records what was asked and answers at once, so no test blocks on a modal box.
class MXVMessageBox
{
public:
    enum Icon
    {
        Critical,
        Warning,
        Information,
        Question
    };

    struct Request
    {
        Icon icon = Information;
        QString title;
        QString text;
        // A second, smaller text under the main one; empty: none.
        QString informativeText;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        Qt::TextFormat textFormat = Qt::AutoText;
        // Own texts for standard buttons (for example "Schließen" for Close).
        QMap<QMessageBox::StandardButton, QString> buttonTexts;
        // Own roles for standard buttons: the box places its buttons by role
        // (and by the order given within one role), so a button that must
        // stand among others of another role takes theirs.
        QMap<QMessageBox::StandardButton, QMessageBox::ButtonRole> buttonRoles;
        // A check box under the text when not empty ("don't show again").
        QString checkBoxText;
        // In: the box's initial state; out: its state when the box closed.
        mutable bool checkBoxChecked = false;
        // Widens the box to at least this many pixels (0: its own width).
        int minimumWidth = 0;
        // Resource path of the box's own window icon; empty: the application's.
        QString windowIcon;
    };

    using Responder = std::function<QMessageBox::StandardButton(const Request&)>;

    static QMessageBox::StandardButton
    critical(QWidget* parent, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons = QMessageBox::Ok,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton
    warning(QWidget* parent, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton
    information(QWidget* parent, const QString& title, const QString& text,
                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton
    question(QWidget* parent, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // Shows the box (or hands it to the responder) and returns the button chosen.
    // Override cursors (the wait cursor) are set aside while the box is up.
    static QMessageBox::StandardButton show(QWidget* parent, const Request& request);

    // A modeless box without buttons that stays up while a long step runs; it is
    // painted before the call returns and closes when the returned box is
    // deleted. With a responder installed the responder sees the request (with
    // no buttons) and the result is null. A wait cursor stays: the step runs on.
    // An application-modal notice keeps the user out of every other window
    // while it is up and offers no close or help button in its title bar.
    static std::unique_ptr<QMessageBox> notice(QWidget* parent, const QString& title, const QString& text,
                                               const QString& windowIcon = QString(),
                                               Qt::WindowModality modality = Qt::NonModal);

    // Installs a responder; an empty function restores the real boxes.
    static void setResponder(Responder responder);
    static bool hasResponder();

private:
    static Responder& responder();
};

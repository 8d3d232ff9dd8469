#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QWidget;

// The one way the program asks for a colour in the system colour dialog. Tests
// install a responder that records the request and answers at once, so no test
// blocks on the modal dialog.
class MXVColorDialog
{
public:
    struct Request
    {
        QColor initial;
        QString title;
    };

    // Returns the colour to answer with; an invalid colour means cancelled.
    using Responder = std::function<QColor(const Request&)>;

    // The chosen colour, or an invalid colour when the user cancelled.
    static QColor getColor(const QColor& initial, QWidget* parent, const QString& title);

    // Installs a responder; an empty function restores the real dialog.
    static void setResponder(Responder responder);
    static bool hasResponder();

private:
    static Responder& responder();
};

#pragma once

#include <QFont>
#include <QString>

#include <functional>

class QWidget;

// The one way the program asks for a font in the system font dialog. Tests
// install a responder that records the request and answers at once, so no test
// blocks on the modal dialog.
class MXVFontDialog
{
public:
    struct Request
    {
        QFont initial;
        QString caption;
    };

    struct Answer
    {
        bool accepted = false;
        QFont font;
    };

    using Responder = std::function<Answer(const Request&)>;

    // The chosen font; *ok tells whether the user confirmed. On cancel the
    // initial font is returned, as the system dialog does.
    static QFont getFont(bool* ok, const QFont& initial, QWidget* parent, const QString& caption);

    // Installs a responder; an empty function restores the real dialog.
    static void setResponder(Responder responder);
    static bool hasResponder();

private:
    static Responder& responder();
};

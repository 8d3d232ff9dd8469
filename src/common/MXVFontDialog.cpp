/*
 * Routes each font request to the installed responder if there is one, else to QFontDialog. Either
 * way it reports through *ok whether the user confirmed, and on cancel it returns the initial
 * font.
 */
#include "common/MXVFontDialog.h"

#include <QFontDialog>

MXVFontDialog::Responder& MXVFontDialog::responder()
{
    static Responder r;
    return r;
}

void MXVFontDialog::setResponder(Responder r)
{
    responder() = std::move(r);
}

bool MXVFontDialog::hasResponder()
{
    return bool(responder());
}

QFont MXVFontDialog::getFont(bool* ok, const QFont& initial, QWidget* parent, const QString& caption)
{
    bool accepted = false;
    QFont font = initial;
    // A responder replaces the dialog entirely, and parent is then unused.
    if (responder()) {
        const Answer answer = responder()(Request{initial, caption});
        accepted = answer.accepted;
        if (accepted)
            font = answer.font;
    } else {
        font = QFontDialog::getFont(&accepted, initial, parent, caption);
    }
    if (ok)
        *ok = accepted;
    // Returning initial on cancel covers both paths, whatever font the responder's answer or the
    // dialog left behind.
    return accepted ? font : initial;
}

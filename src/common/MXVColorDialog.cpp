/*
 * Holds the responder in a function-local static; getColor falls back to QColorDialog only when it
 * is empty, and the parent never reaches the responder.
 */
#include "common/MXVColorDialog.h"

#include <QColorDialog>

MXVColorDialog::Responder& MXVColorDialog::responder()
{
    static Responder r;
    return r;
}

void MXVColorDialog::setResponder(Responder r)
{
    responder() = std::move(r);
}

bool MXVColorDialog::hasResponder()
{
    return bool(responder());
}

QColor MXVColorDialog::getColor(const QColor& initial, QWidget* parent, const QString& title)
{
    if (responder())
        return responder()(Request{initial, title});
    return QColorDialog::getColor(initial, parent, title);
}

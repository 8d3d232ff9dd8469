/*
 * A read-only line edit that takes no focus and clears any selection as soon as one appears, so
 * its sample text can be viewed but never marked.
 */
#include "print/CBtTextDemo.h"

CBtTextDemo::CBtTextDemo(QWidget* parent) : CBtTextDemo(QString(), parent) {}

CBtTextDemo::CBtTextDemo(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QLineEdit::selectionChanged, this, &CBtTextDemo::clear_selection);
}

void CBtTextDemo::clear_selection()
{
    if (hasSelectedText())
        deselect();
}

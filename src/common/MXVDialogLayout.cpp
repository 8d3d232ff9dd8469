/*
 * Builds the pieces the small dialogs share: button makes a push button, valueRow makes a row not
 * yet attached to anything, and apply nests the given widgets and row into a new top layout
 * installed on the dialog.
 */
#include "common/MXVDialogLayout.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QIcon>
#include <QPushButton>

QPushButton* MXVDialogLayout::button(Button kind, const QString& objectName, QWidget* parent)
{
    QString icon;
    QString text;
    switch (kind) {
    case Ok:
        icon = QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-ok.png");
        text = QCoreApplication::translate("MXVDialogLayout", "OK");
        break;
    case Cancel:
        icon = QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-cancel.png");
        text = QCoreApplication::translate("MXVDialogLayout", "Abbrechen");
        break;
    case Default:
        icon = QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-standardeinstellungen.png");
        text = QCoreApplication::translate("MXVDialogLayout", "Standardeinstellung");
        break;
    }
    // With a parent the button belongs to it; without one the caller must place it in a layout or
    // delete it.
    auto* result = new QPushButton(QIcon(icon), text, parent);
    result->setObjectName(objectName);
    return result;
}

QHBoxLayout* MXVDialogLayout::valueRow(QWidget* caption, QWidget* field)
{
    auto* row = new QHBoxLayout;
    // Left and right margins of 4, with 20 above and 10 below, set the row off from the text and
    // the buttons; the trailing stretch keeps caption and field at the left.
    row->setContentsMargins(4, 20, 4, 10);
    row->addWidget(caption);
    row->addWidget(field);
    row->addStretch();
    return row;
}

void MXVDialogLayout::apply(QDialog* dialog, QWidget* picture, QWidget* text, QLayout* valueRow,
                            QPushButton* defaultButton, QPushButton* okButton, QPushButton* cancelButton)
{
    auto* column = new QVBoxLayout;
    column->addWidget(text);
    column->addLayout(valueRow);
    // The stretch keeps text and row at the top when the dialog is taller than they need.
    column->addStretch();
    auto* top = new QHBoxLayout;
    if (picture)
        top->addWidget(picture);
    top->addLayout(column);

    auto* buttons = new QHBoxLayout;
    if (defaultButton)
        buttons->addWidget(defaultButton);
    // The stretch pushes OK and Abbrechen to the right edge and leaves the default button alone at
    // the left.
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    // Constructing the layout on dialog installs it and reparents every widget added above; unlike
    // picture and defaultButton, the other arguments are added without a null check.
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

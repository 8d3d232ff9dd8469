#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QLayout;
class QPushButton;
class QWidget;

// The layout the small settings dialogs share: an optional picture on the left,
// a text with one value row below it, and a button row with an optional
// "Standardeinstellung" button on the left and OK / Abbrechen on the right.
class MXVDialogLayout
{
public:
    enum Button
    {
        Ok,
        Cancel,
        Default
    };

    // A push button with the program's icon and text for its kind.
    static QPushButton* button(Button kind, const QString& objectName, QWidget* parent = nullptr);

    // A caption, the field and a stretch, with the margins of a value row.
    static QHBoxLayout* valueRow(QWidget* caption, QWidget* field);

    // Lays out the whole dialog. picture and defaultButton may be null.
    static void apply(QDialog* dialog, QWidget* picture, QWidget* text, QLayout* valueRow,
                      QPushButton* defaultButton, QPushButton* okButton, QPushButton* cancelButton);
};

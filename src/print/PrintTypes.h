#pragma once

#include <QFont>
#include <QList>
#include <QString>

// One printable text cell. The text may hold line breaks; with useOwnFont the
// cell is measured and drawn in its own font, else in the font the layout is given.
struct PrintTextCell
{
    PrintTextCell() = default;
    PrintTextCell(const QString& t) : text(t) {} // NOLINT: cells are made from texts everywhere
    PrintTextCell(const QString& t, const QFont& f, bool own) : text(t), font(f), useOwnFont(own) {}

    QString text;
    QFont font;
    bool useOwnFont = false;
};

// One photo of a printout's photo pages. Portrait when height > width.
struct PrintPhoto
{
    int id = 0;
    int type = 0;
    int width = 0;
    int height = 0;
    QList<PrintTextCell> caption;
};

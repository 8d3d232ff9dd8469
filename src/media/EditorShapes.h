#pragma once

#include <QBrush>
#include <QChar>
#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QString>

// What each tool of the photo editor draws: its polygon, outline path,
// character symbol, pen and brush. Plain functions, so the shapes can be
// checked without a window.
namespace EditorTool {
enum Code
{
    None = 0,
    Arrow1Left = 1,
    Arrow2Left = 5,
    Arrow2Down = 8,
    Arrow7Left = 23,
    TriangleLeft = 27,
    SymbolX = 31,
    FilledCircle = 32,
    Asterisk = 33,
    Diamond = 34,
    OwnSymbol = 64,
    Text = 65,
    Line = 66,
    Square = 67,
    Rectangle = 68,
    Circle = 69,
    Ellipse = 70,
    Polyline = 71,
    Freehand = 72
};
// Codes that draw something.
inline bool isDrawing(int code)
{
    return code >= 1 && code <= Freehand;
}
} // namespace EditorTool

namespace DrawState {
enum Value
{
    Idle = 0,
    LineArmed = 1,
    LineDrawing = 2,
    SquareArmed = 3,
    SquareDrawing = 4,
    RectangleArmed = 5,
    RectangleDrawing = 6,
    CircleArmed = 7,
    CircleDrawing = 8,
    EllipseArmed = 9,
    EllipseDrawing = 10,
    PolylineArmed = 11,
    PolylineDrawing = 12,
    FreehandArmed = 13,
    FreehandDrawing = 14
};
} // namespace DrawState

namespace EditorShapes {

enum class Kind
{
    Nothing,
    FilledPolygon,
    OutlinePath,
    FilledCircle,
    CharacterSymbol,
    Text,
    Line,
    Rectangle,
    Ellipse,
    Polyline,
    Freehand
};

Kind kindOfTool(int code);

// The filled symbol's points in unit coordinates, in the order they are
// appended; empty for a code without a polygon.
QPolygonF polygonForTool(int code);

// The outline of codes 5 to 8 (arrow 2), 31 (X in a circle) and 33 (asterisk)
// around the position, in the coordinates of the position; empty otherwise.
QPainterPath outlinePathForTool(int code, const QPointF& position);

struct CharacterSymbol
{
    QChar character;
    QString family;
    // Point size = scale factor x this.
    int sizeFactor = 0;
    bool bold = false;
};

// False for a code that draws no character symbol.
bool characterSymbolForTool(int code, CharacterSymbol* symbol);

QPen penForTool(int code, const QColor& colour, int lineWidth, double outlineWidth);
QBrush brushForTool(int code, const QColor& colour);

} // namespace EditorShapes

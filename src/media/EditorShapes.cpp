/*
 * Maps the editor's integer tool codes to what they draw: kindOfTool sorts every code from 1 to 72
 * into a Kind, and the other functions supply that kind's geometry, glyph, pen and brush.
 * polygonForTool has points for exactly the FilledPolygon codes and characterSymbolForTool a glyph
 * for exactly the CharacterSymbol codes, so the kind of a code tells which function has something
 * for it. Codes are grouped in numeric ranges tested with within, so renumbering EditorTool values
 * means changing those ranges as well.
 */
#include "media/EditorShapes.h"

#include <QVector>

namespace EditorShapes {

namespace {

// Both ends are included: within(4, 1, 4) is true.
bool within(int code, int first, int last)
{
    return code >= first && code <= last;
}

QPolygonF points(std::initializer_list<QPointF> list)
{
    return QPolygonF(QVector<QPointF>(list));
}

// The filled polygon codes 1 to 4, 17 to 20 and 27 to 30 get a white pen of the outline width from
// penForTool around a fill in the chosen colour from brushForTool.
bool whitelyOutlined(int code)
{
    return within(code, 1, 4) || within(code, 17, 20) || within(code, 27, 30);
}

} // namespace

Kind kindOfTool(int code)
{
    // The tests run in order and together cover each code from 1 to 72 exactly once: 1 to 4, 9 to
    // 22, 27 to 30 and 34 are filled polygons, 5 to 8, 31 and 33 outline paths, 32 the filled
    // circle, 23 to 26 and 35 to 63 character symbols, and 64 to 72 fall to the switch. 0 and any
    // other number give Nothing.
    if (within(code, 1, 4) || within(code, 9, 22) || within(code, 27, 30) || code == EditorTool::Diamond)
        return Kind::FilledPolygon;
    if (within(code, 5, 8) || code == EditorTool::SymbolX || code == EditorTool::Asterisk)
        return Kind::OutlinePath;
    if (code == EditorTool::FilledCircle)
        return Kind::FilledCircle;
    if (within(code, 23, 26) || within(code, 35, 63))
        return Kind::CharacterSymbol;
    switch (code) {
    case EditorTool::OwnSymbol:
    case EditorTool::Text:
        return Kind::Text;
    case EditorTool::Line:
        return Kind::Line;
    case EditorTool::Square:
    case EditorTool::Rectangle:
        return Kind::Rectangle;
    case EditorTool::Circle:
    case EditorTool::Ellipse:
        return Kind::Ellipse;
    case EditorTool::Polyline:
        return Kind::Polyline;
    case EditorTool::Freehand:
        return Kind::Freehand;
    default:
        return Kind::Nothing;
    }
}

QPolygonF polygonForTool(int code)
{
    // Each case's points lie in a box with its corner at 0,0: at most 55 by 55 for codes 1 to 22,
    // and 33 by 33 for 27 to 30 and 34. For code 34 the four points are the midpoints of the sides
    // of a 33 by 33 square.
    switch (code) {
    // Codes 1 to 4 repeat their first point at the end; the other cases do not.
    case 1:
        return points(
            {{35, 25}, {55, 25}, {55, 10}, {20, 10}, {20, 0}, {0, 17.5}, {20, 35}, {20, 25}, {35, 25}});
    case 2:
        return points(
            {{0, 15}, {0, 25}, {35, 25}, {35, 35}, {55, 17.5}, {35, 0}, {35, 10}, {0, 10}, {0, 15}});
    case 3:
        return points(
            {{30, 20}, {25, 20}, {25, 55}, {10, 55}, {10, 20}, {0, 20}, {17.5, 0}, {35, 20}, {30, 20}});
    case 4:
        return points(
            {{15, 0}, {25, 0}, {25, 35}, {35, 35}, {17.5, 55}, {0, 35}, {10, 35}, {10, 0}, {15, 0}});
    case 9:
        return points(
            {{36, 17.2}, {55, 17.2}, {55, 11.2}, {15, 11.2}, {15, 0}, {0, 14.25}, {15, 28.5}, {15, 17.2}});
    case 10:
        return points(
            {{0, 14.2}, {0, 11.2}, {40, 11.2}, {40, 0}, {55, 14.25}, {40, 28.5}, {40, 17.2}, {0, 17.2}});
    case 11:
        return points(
            {{14.2, 55}, {17.2, 55}, {17.2, 15}, {28.5, 15}, {14.2, 0}, {0, 15}, {11.2, 15}, {11.2, 55}});
    case 12:
        return points(
            {{14.2, 0}, {17.2, 0}, {17.2, 40}, {28.5, 40}, {14.2, 55}, {0, 40}, {11.2, 40}, {11.2, 0}});
    case 13:
        return points({{55, 15.65},
                       {55, 12.8},
                       {10.55, 12.8},
                       {22.51, 0},
                       {15.1, 0},
                       {0, 15.65},
                       {15.1, 31.3},
                       {22.51, 31.3},
                       {10.55, 18.5},
                       {55, 18.5}});
    case 14:
        return points({{0, 15.65},
                       {0, 12.8},
                       {44.45, 12.8},
                       {32.49, 0},
                       {39.9, 0},
                       {55, 15.65},
                       {39.9, 31.3},
                       {32.49, 31.3},
                       {44.45, 18.5},
                       {0, 18.5}});
    case 15:
        return points({{15.65, 55},
                       {12.8, 55},
                       {12.8, 10.55},
                       {0, 22.51},
                       {0, 15.1},
                       {15.65, 0},
                       {31.3, 15.1},
                       {31.3, 22.51},
                       {18.5, 10.55},
                       {18.5, 55}});
    case 16:
        return points({{15.65, 0},
                       {12.8, 0},
                       {12.8, 44.45},
                       {0, 32.49},
                       {0, 39.9},
                       {15.65, 55},
                       {31.3, 39.9},
                       {31.3, 32.49},
                       {18.5, 44.45},
                       {18.5, 0}});
    case 17:
        return points({{55, 20.7},
                       {55, 13.58},
                       {26.26, 13.58},
                       {40.29, 0},
                       {21.05, 0},
                       {0, 20.71},
                       {21.05, 41.42},
                       {40.29, 41.42},
                       {26.26, 27.84},
                       {55, 27.84}});
    case 18:
        return points({{0, 20.7},
                       {0, 13.58},
                       {28.74, 13.58},
                       {14.71, 0},
                       {33.95, 0},
                       {55, 20.71},
                       {33.95, 41.42},
                       {14.71, 41.42},
                       {28.74, 27.84},
                       {0, 27.84}});
    case 19:
        return points({{20.7, 55},
                       {27.84, 55},
                       {28.74, 26.26},
                       {41.42, 40.29},
                       {41.42, 21.05},
                       {20.71, 0},
                       {0, 21.05},
                       {0, 40.29},
                       {13.58, 26.26},
                       {13.58, 55}});
    case 20:
        return points({{20.71, 0},
                       {13.58, 0},
                       {13.58, 28.74},
                       {0, 14.71},
                       {0, 33.95},
                       {20.71, 55},
                       {41.42, 33.95},
                       {41.42, 14.71},
                       {27.84, 28.74},
                       {27.84, 0}});
    case 21:
        return points({{27.5, 7.27},
                       {10.33, 7.27},
                       {18.98, 0},
                       {11.72, 0},
                       {0, 10.06},
                       {11.72, 20.12},
                       {18.98, 20.12},
                       {10.33, 12.85},
                       {44.67, 12.85},
                       {36.02, 20.12},
                       {43.28, 20.12},
                       {55, 10.06},
                       {43.28, 0},
                       {36.02, 0},
                       {44.67, 7.27}});
    case 22:
        return points({{7.27, 27.5},
                       {7.27, 10.33},
                       {0, 18.98},
                       {0, 11.72},
                       {10.06, 0},
                       {20.12, 11.72},
                       {20.12, 18.98},
                       {12.85, 10.33},
                       {12.85, 44.67},
                       {20.12, 36.02},
                       {20.12, 43.28},
                       {10.06, 55},
                       {0, 43.28},
                       {0, 36.02},
                       {7.27, 44.67}});
    case 27:
        return points({{17, 15}, {17, 0}, {0, 17}, {17, 33}});
    case 28:
        return points({{0, 15}, {0, 33}, {17, 17}, {0, 0}});
    case 29:
        return points({{15, 17}, {0, 17}, {17, 0}, {33, 17}});
    case 30:
        return points({{15, 0}, {33, 0}, {17, 17}, {0, 0}});
    case 34:
        return points({{16.5, 0}, {33, 16.5}, {16.5, 33}, {0, 16.5}});
    default:
        return QPolygonF();
    }
}

QPainterPath outlinePathForTool(int code, const QPointF& position)
{
    const double x = position.x();
    const double y = position.y();
    QPainterPath path;
    // Codes 5 to 8 reuse the polygon of codes 1 to 4 (code - 4) point by point at the polygon's
    // own coordinates; position is not added for them.
    if (within(code, 5, 8)) {
        // The outline of arrow 1 in the same direction, taken as pixels.
        const QPolygonF arrow = polygonForTool(code - 4);
        path.moveTo(arrow.first());
        for (int i = 1; i < arrow.size(); ++i)
            path.lineTo(arrow.at(i));
    } else if (code == EditorTool::SymbolX) {
        // Two crossing diagonals, each 7.5 out from the position along both axes, inside a circle
        // of diameter 33 around the same point.
        path.moveTo(x - 7.5, y - 7.5);
        path.lineTo(x + 7.5, y + 7.5);
        path.moveTo(x - 7.5, y + 7.5);
        path.lineTo(x + 7.5, y - 7.5);
        path.addEllipse(QRectF(x - 16.5, y - 16.5, 33, 33));
    } else if (code == EditorTool::Asterisk) {
        // A vertical stroke 33 long and two slanted strokes, all crossing at the position.
        path.moveTo(x, y - 16.5);
        path.lineTo(x, y + 16.5);
        path.moveTo(x - 14.14, y - 7.86);
        path.lineTo(x + 14.14, y + 7.86);
        path.moveTo(x - 14.14, y + 7.86);
        path.lineTo(x + 14.14, y - 7.86);
    }
    return path;
}

bool characterSymbolForTool(int code, CharacterSymbol* symbol)
{
    const QString wingdings = QStringLiteral("Wingdings");
    const QString arial = QStringLiteral("Arial");
    const QString lucida = QStringLiteral("Lucida Sans Unicode");
    CharacterSymbol s;
    // The character comes from the code's offset in its range: code 23 gives 0x45 and code 26
    // gives 0x48; codes 39 to 48 likewise give 0x81 to 0x8A at size factor 36.
    if (within(code, 23, 26)) {
        s = {QChar(ushort(0x45 + code - 23)), wingdings, 54, true};
    } else if (within(code, 39, 48)) {
        s = {QChar(ushort(0x81 + code - 39)), wingdings, 36, true};
    } else {
        // Every code from 35 to 63 is handled here, so together with 23 to 26 these match
        // kindOfTool's CharacterSymbol codes; only 37 and 38 are not bold.
        switch (code) {
        case 35:
            s = {QChar(0xB4), wingdings, 42, true};
            break;
        case 36:
            s = {QChar(0x21), arial, 36, true};
            break;
        case 37:
            s = {QChar(0xFB), wingdings, 44, false};
            break;
        case 38:
            s = {QChar(0xFC), wingdings, 36, false};
            break;
        case 49:
            s = {QChar(0xB1), arial, 36, true};
            break;
        case 50:
            s = {QChar(0x2299), lucida, 48, true};
            break;
        case 51:
            s = {QChar(0x22A1), lucida, 48, true};
            break;
        case 52:
            s = {QChar(0x2205), lucida, 36, true};
            break;
        case 53:
            s = {QChar(0x22BE), lucida, 48, true};
            break;
        case 54:
            s = {QChar(0x2222), lucida, 48, true};
            break;
        case 55:
            s = {QChar(0x2298), lucida, 48, true};
            break;
        case 56:
            s = {QChar(0x25CC), lucida, 48, true};
            break;
        case 57:
            s = {QChar(0x25EC), lucida, 48, true};
            break;
        case 58:
            s = {QChar(0x22BC), lucida, 48, true};
            break;
        case 59:
            s = {QChar(0xB1), wingdings, 36, true};
            break;
        case 60:
            s = {QChar(0x7A), wingdings, 36, true};
            break;
        case 61:
            s = {QChar(0x50), wingdings, 36, true};
            break;
        case 62:
            s = {QChar(0x4A), wingdings, 36, true};
            break;
        case 63:
            s = {QChar(0x4C), wingdings, 36, true};
            break;
        // Returns before symbol is written, so it keeps whatever it held.
        default:
            return false;
        }
    }
    // symbol may be null, which only asks whether the code has a character symbol.
    if (symbol)
        *symbol = s;
    return true;
}

QPen penForTool(int code, const QColor& colour, int lineWidth, double outlineWidth)
{
    // Every pen starts solid with square caps and bevel joins in the chosen colour and width; the
    // branches below change only what their codes need.
    QPen pen(colour, lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // Tested first, so 17 to 20 get the white outline of outlineWidth and never reach the
    // zero-width branch below.
    if (whitelyOutlined(code)) {
        pen.setColor(Qt::white);
        pen.setWidthF(outlineWidth);
        pen.setJoinStyle(Qt::MiterJoin);
    } else if (within(code, 9, 16) || code == 21 || code == 22 || code == EditorTool::Diamond) {
        // A zero width gives Qt's one-pixel cosmetic pen, so these shapes show almost only their
        // fill.
        pen.setWidth(0);
        pen.setJoinStyle(Qt::MiterJoin);
    } else if (within(code, 5, 8) || code == EditorTool::Square || code == EditorTool::Rectangle ||
               code == EditorTool::Polyline) {
        // Miter joins keep the corners of these outlines sharp.
        pen.setJoinStyle(Qt::MiterJoin);
    } else if (code == EditorTool::FilledCircle) {
        // The filled circle keeps its colour and bevel join but gets only a one-pixel cosmetic
        // outline.
        pen.setWidth(0);
    }
    return pen;
}

QBrush brushForTool(int code, const QColor& colour)
{
    const Kind kind = kindOfTool(code);
    // Only the filled kinds get the colour as a solid brush, which is why the white-outlined codes
    // show their colour inside the white pen. Outlines, symbols, text and the other kinds get no
    // brush.
    if (kind == Kind::FilledPolygon || kind == Kind::FilledCircle)
        return QBrush(colour, Qt::SolidPattern);
    return QBrush(Qt::NoBrush);
}

} // namespace EditorShapes

#pragma once

#include "script/print/ElementBase.h"
#include "script/print/PrintUnits.h"

#include <QColor>

#include <string>

namespace print {
namespace helper {

// A length tagged with its unit.
class Scale
{
public:
    Scale() = default;
    Scale(int unit, int value) : unit(unit), value(value) {}
    virtual ~Scale() = default;
    Scale(const Scale&) = default;
    Scale& operator=(const Scale&) = default;

    // A percentage of the reference; any other unit leaves the value as it is.
    int resolve(int reference) const;

    int unit = UNIT_UNDEFINED;
    int value = 0;
};

// A rectangle tagged with its unit; y grows downward, so top lies above bottom.
class Position
{
public:
    Position() = default;
    Position(int left, int bottom, int right, int top) : left(left), bottom(bottom), right(right), top(top) {}
    Position(int unit, int left, int bottom, int right, int top)
        : unit(unit), left(left), bottom(bottom), right(right), top(top)
    {
    }
    virtual ~Position() = default;
    Position(const Position&) = default;
    Position& operator=(const Position&) = default;

    int width() const { return right - left; }
    int height() const { return bottom - top; }

    int unit = UNIT_UNDEFINED;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
};

class Color : public elements::IndexElement
{
public:
    Color(const std::u16string& name, const QColor& color) : IndexElement(name), m_color(color) {}
    QColor color() const { return m_color; }

private:
    QColor m_color;
};

class Font : public elements::IndexElement
{
public:
    explicit Font(const std::u16string& name) : IndexElement(name) {}

    std::u16string family = u"Arial";
    Scale size{UNIT_POINT, 10};
    bool bold = false;
    bool italic = false;
};

} // namespace helper
} // namespace print

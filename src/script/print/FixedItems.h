#pragma once

#include "script/print/PrintHelpers.h"

#include <string>

namespace print {
class PrintManager;

namespace output {
namespace common {

struct TextItem
{
    std::u16string font;
    std::u16string color;
    std::u16string content;
};

struct LineItem
{
    std::u16string color;
    helper::Scale thickness;
};

struct ImageItem
{
    // 1: the image is the file at path (the only source there is).
    int source = 1;
    std::u16string path;
};

} // namespace common

namespace fixed {

// Something drawn at a known rectangle of one page.
class FixedItemBase
{
public:
    explicit FixedItemBase(const helper::Position& pos) : pos(pos) {}
    FixedItemBase(const FixedItemBase&) = delete;
    FixedItemBase& operator=(const FixedItemBase&) = delete;
    virtual void release() { delete this; }
    virtual bool draw(PrintManager* manager) = 0;
    virtual ~FixedItemBase() = default;

    helper::Position pos;
};

class FixedTextItem : public common::TextItem, public FixedItemBase
{
public:
    FixedTextItem(const helper::Position& pos, const std::u16string& font, const std::u16string& color,
                  int align, int valign, const std::u16string& content, bool useVars, bool singleLine);
    bool draw(PrintManager* manager) override;

    int align;
    int valign;
    bool useVars;
    bool singleLine;
};

// Runs from the rectangle's left and top corner to its right and bottom corner.
class FixedLineItem : public common::LineItem, public FixedItemBase
{
public:
    FixedLineItem(const helper::Position& pos, const std::u16string& color, const helper::Scale& thickness);
    bool draw(PrintManager* manager) override;
};

class FixedImageItem : public common::ImageItem, public FixedItemBase
{
public:
    FixedImageItem(const helper::Position& pos, const std::u16string& path, int align, int valign,
                   int fitting, const helper::Scale& width, const helper::Scale& height);
    bool draw(PrintManager* manager) override;

    int align;
    int valign;
    int fitting;
    // Used when fitting is manual.
    helper::Scale width;
    helper::Scale height;
};

} // namespace fixed
} // namespace output
} // namespace print

/*
 * Constructs items that are drawn at a fixed rectangle of a page and draws them. Each draw hands
 * the whole item to the backend reached through the manager's adapter and returns the backend's
 * answer unchanged, so a false means that backend call failed. Image items start with source 1,
 * the file at path.
 */
#include "script/print/FixedItems.h"

#include "script/print/PrintBackend.h"
#include "script/print/PrintManager.h"

namespace print {
namespace output {
namespace fixed {

FixedTextItem::FixedTextItem(const helper::Position& pos, const std::u16string& font,
                             const std::u16string& color, int align, int valign,
                             const std::u16string& content, bool useVars, bool singleLine)
    : common::TextItem{font, color, content}, FixedItemBase(pos), align(align), valign(valign),
      useVars(useVars), singleLine(singleLine)
{
}

// Font, colour, alignment and the useVars and singleLine flags all go to the backend with the
// item. This method does no measuring.
bool FixedTextItem::draw(PrintManager* manager)
{
    return manager->adapter()->backend()->drawText(manager, *this);
}

FixedLineItem::FixedLineItem(const helper::Position& pos, const std::u16string& color,
                             const helper::Scale& thickness)
    : common::LineItem{color, thickness}, FixedItemBase(pos)
{
}

bool FixedLineItem::draw(PrintManager* manager)
{
    return manager->adapter()->backend()->drawLine(manager, *this);
}

// The image source is fixed at 1, so the backend always reads the picture from path.
FixedImageItem::FixedImageItem(const helper::Position& pos, const std::u16string& path, int align, int valign,
                               int fitting, const helper::Scale& width, const helper::Scale& height)
    : common::ImageItem{1, path}, FixedItemBase(pos), align(align), valign(valign), fitting(fitting),
      width(width), height(height)
{
}

bool FixedImageItem::draw(PrintManager* manager)
{
    return manager->adapter()->backend()->drawImage(manager, *this);
}

} // namespace fixed
} // namespace output
} // namespace print

/*
 * Page owns the fixed items its create methods append and draws them in creation order. Layout
 * owns its regions and looks them up by name.
 */
#include "script/print/PrintElements.h"

#include "script/print/FixedItems.h"

namespace print {
namespace elements {

Page::Page(const std::u16string& name, PrintManager* manager) : IndexElement(name), OutputItem(manager) {}

Page::~Page()
{
    for (output::fixed::FixedItemBase* item : m_items)
        item->release();
}

output::fixed::FixedTextItem* Page::createText(const helper::Position& position, const std::u16string& font,
                                               const std::u16string& color, int align, int valign,
                                               const std::u16string& content, bool useVars, bool singleLine)
{
    auto* item =
        new output::fixed::FixedTextItem(position, font, color, align, valign, content, useVars, singleLine);
    // The page keeps ownership. The returned pointer lets the caller adjust the item and stays
    // valid until the page is destroyed.
    m_items.push_back(item);
    return item;
}

output::fixed::FixedLineItem* Page::createLine(const helper::Position& position, const std::u16string& color,
                                               const helper::Scale& thickness)
{
    auto* item = new output::fixed::FixedLineItem(position, color, thickness);
    m_items.push_back(item);
    return item;
}

output::fixed::FixedImageItem* Page::createFileImage(const helper::Position& position,
                                                     const std::u16string& path, int align, int valign,
                                                     int fitting, const helper::Scale& width,
                                                     const helper::Scale& height)
{
    auto* item = new output::fixed::FixedImageItem(position, path, align, valign, fitting, width, height);
    m_items.push_back(item);
    return item;
}

bool Page::printPage(unsigned /*page*/)
{
    drawItems();
    return true;
}

void Page::drawItems()
{
    // A missing font or unreadable image leaves only that item out.
    for (output::fixed::FixedItemBase* item : m_items)
        item->draw(manager());
}

Layout::Layout(const std::u16string& name, const std::u16string& next, const std::u16string& page,
               const std::u16string& startelement)
    : IndexElement(name), LinkElement(next), m_page(page), m_startelement(startelement)
{
}

Layout::~Layout()
{
    // Only registered regions are deleted here; `m_unregistered` frees the rest through
    // unique_ptr.
    for (auto& entry : m_elements)
        delete entry.second;
}

LayoutElement* Layout::createElement(const std::u16string& name, const std::u16string& next,
                                     const helper::Position& position)
{
    auto* element = new LayoutElement(name, next, position);
    // On a duplicate name the first region keeps the name. The new one is still returned and kept
    // alive, but getElement never finds it.
    if (!m_elements.emplace(name, element).second)
        m_unregistered.emplace_back(element);
    return element;
}

LayoutElement* Layout::getElement(const std::u16string& name) const
{
    const auto found = m_elements.find(name);
    // An unknown name gives null, which LayoutOutput::prepare treats as failure.
    return found == m_elements.end() ? nullptr : found->second;
}

} // namespace elements
} // namespace print

#pragma once

#include "script/print/ElementBase.h"
#include "script/print/OutputItem.h"
#include "script/print/PrintHelpers.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace print {
namespace output {
namespace fixed {
class FixedItemBase;
class FixedTextItem;
class FixedLineItem;
class FixedImageItem;
} // namespace fixed
} // namespace output

namespace elements {

// A named page of fixed texts, lines and images; drawn under the output pages
// that name it.
class Page : public IndexElement, public output::OutputItem
{
public:
    Page(const std::u16string& name, PrintManager* manager);
    ~Page() override;

    output::fixed::FixedTextItem* createText(const helper::Position& position, const std::u16string& font,
                                             const std::u16string& color, int align, int valign,
                                             const std::u16string& content, bool useVars, bool singleLine);
    output::fixed::FixedLineItem* createLine(const helper::Position& position, const std::u16string& color,
                                             const helper::Scale& thickness);
    output::fixed::FixedImageItem* createFileImage(const helper::Position& position,
                                                   const std::u16string& path, int align, int valign,
                                                   int fitting, const helper::Scale& width,
                                                   const helper::Scale& height);

    const std::vector<output::fixed::FixedItemBase*>& items() const { return m_items; }

    bool prepare() override { return true; }
    unsigned pageCount() const override { return 1; }
    bool printPage(unsigned page) override;
    void release() override { delete this; }

protected:
    // Draws the fixed items in the order they were created.
    void drawItems();

private:
    std::vector<output::fixed::FixedItemBase*> m_items;
};

// A flow region of a layout.
class LayoutElement : public IndexElement, public LinkElement
{
public:
    LayoutElement(const std::u16string& name, const std::u16string& next, const helper::Position& position)
        : IndexElement(name), LinkElement(next), m_position(position)
    {
    }
    helper::Position& position() { return m_position; }

private:
    helper::Position m_position;
};

// Where flowing content goes on a page, and which layout the page after uses.
class Layout : public IndexElement, public LinkElement
{
public:
    Layout(const std::u16string& name, const std::u16string& next, const std::u16string& page,
           const std::u16string& startelement);
    ~Layout() override;

    std::u16string pageName() const { return m_page; }
    std::u16string startElementName() const { return m_startelement; }
    LayoutElement* createElement(const std::u16string& name, const std::u16string& next,
                                 const helper::Position& position);
    LayoutElement* getElement(const std::u16string& name) const;

private:
    std::u16string m_page;
    std::u16string m_startelement;
    std::map<std::u16string, LayoutElement*> m_elements;
    // Regions built under a taken name: usable by their holder, never filled.
    std::vector<std::unique_ptr<LayoutElement>> m_unregistered;
};

} // namespace elements
} // namespace print

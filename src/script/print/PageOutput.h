#pragma once

#include "script/print/PrintElements.h"

#include <list>
#include <string>
#include <vector>

namespace print {
namespace output {

namespace flow {
class FlowItemBase;
}

// One page: the named page template first, then the page's own fixed items.
class PageOutput : public elements::Page
{
public:
    PageOutput(PrintManager* manager, const std::u16string& referencePage);

    std::u16string referencePage() const { return m_referencePage; }

    bool prepare() override;
    bool printPage(unsigned page) override;

private:
    std::u16string m_referencePage;
};

// Flowing content poured into the regions of a layout, page after page.
class LayoutOutput : public OutputItem
{
public:
    LayoutOutput(PrintManager* manager, const std::u16string& layout);
    ~LayoutOutput() override;

    // Takes the item over.
    bool add(flow::FlowItemBase* item);

    // Pagination: each page made is an output page of fixed items.
    bool prepare() override;
    unsigned pageCount() const override { return static_cast<unsigned>(m_pages.size()); }
    bool printPage(unsigned page) override;
    void release() override { delete this; }

    const std::vector<PageOutput*>& pages() const { return m_pages; }
    const std::list<flow::FlowItemBase*>& items() const { return m_items; }

private:
    std::u16string m_layout;
    std::list<flow::FlowItemBase*> m_items;
    std::vector<PageOutput*> m_pages;
};

} // namespace output
} // namespace print

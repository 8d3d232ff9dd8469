/*
 * PageOutput draws a named template page and then its own fixed items. LayoutOutput paginates:
 * prepare feeds the owned flow items through the regions of a chain of layouts, making one
 * PageOutput per page until no item is left. Afterwards pageCount and printPage serve those pages
 * by index. Items are released as they are fully placed, and pages are kept until destruction.
 */
#include "script/print/PageOutput.h"

#include "script/print/FlowArea.h"
#include "script/print/FlowItems.h"

#include <set>
#include <utility>

namespace print {
namespace output {

PageOutput::PageOutput(PrintManager* manager, const std::u16string& referencePage)
    : Page(std::u16string(), manager), m_referencePage(referencePage)
{
}

bool PageOutput::prepare()
{
    // An empty name means the page has no template.
    if (!m_referencePage.empty()) {
        elements::Page* page = manager()->getPage(m_referencePage);
        if (page == nullptr || !page->prepare())
            return false;
    }
    return Page::prepare();
}

bool PageOutput::printPage(unsigned /*page*/)
{
    if (!m_referencePage.empty()) {
        elements::Page* page = manager()->getPage(m_referencePage);
        // The template is drawn first, so the page's own items land over it.
        if (page == nullptr || !page->printPage(0))
            return false;
    }
    drawItems();
    return true;
}

LayoutOutput::LayoutOutput(PrintManager* manager, const std::u16string& layout)
    : OutputItem(manager), m_layout(layout)
{
}

LayoutOutput::~LayoutOutput()
{
    // Releases the items that were never placed, and every page.
    for (flow::FlowItemBase* item : m_items)
        item->release();
    for (PageOutput* page : m_pages)
        page->release();
}

bool LayoutOutput::add(flow::FlowItemBase* item)
{
    m_items.push_back(item);
    return true;
}

bool LayoutOutput::prepare()
{
    PrintManager* const printManager = manager();
    std::u16string layoutName = m_layout;
    bool forced = false;
    // Between pages, pagination is the next layout, the forced flag and the
    // content left. Once a page has begun in a state seen since the content
    // last changed, no later page can change anything either.
    std::set<std::pair<std::u16string, bool>> seen;
    while (!m_items.empty()) {
        elements::Layout* layout = printManager->getLayout(layoutName);
        // Fails on a missing layout or on a (layout, forced) state repeated with no progress in
        // between. Example: layout A names itself as next and an item fits nowhere. Page 1 is
        // (A,false), page 2 is (A,true), and if nothing was placed, page 3 would again be
        // (A,true), so prepare returns false instead of looping.
        if (layout == nullptr || !seen.emplace(layoutName, forced).second)
            return false;
        layoutName = layout->next();
        auto* page = new PageOutput(printManager, layout->pageName());
        // The page is stored before filling so the destructor frees it on any failing return
        // below.
        m_pages.push_back(page);
        const unsigned long progressBefore = printManager->progress();

        // Each region is filled once per page, even when the chain of regions
        // leads back to one already filled.
        std::set<std::u16string> filled;
        std::u16string regionName = layout->startElementName();
        while (!regionName.empty() && !m_items.empty() && filled.insert(regionName).second) {
            elements::LayoutElement* region = layout->getElement(regionName);
            if (region == nullptr)
                return false;
            regionName = region->next();
            helper::Position native;
            printManager->toNative(region->position(), native);
            FlowArea area(native);
            while (!m_items.empty()) {
                flow::FlowItemBase* item = m_items.front();
                // A refusal makes the item forced in the next region or page, and moves on to the
                // next region.
                if (!item->flow(area, page, printManager, forced)) {
                    forced = true;
                    break;
                }
                forced = false;
                m_items.pop_front();
                item->release();
                printManager->noteProgress();
            }
        }
        if (!page->prepare())
            return false;
        if (printManager->progress() != progressBefore)
            seen.clear();
    }
    return true;
}

bool LayoutOutput::printPage(unsigned page)
{
    // Only pages made by prepare exist.
    if (page >= m_pages.size())
        return false;
    return m_pages[page]->printPage(0);
}

} // namespace output
} // namespace print

/*
 * Holds the named definitions and the document of a print run, and drives the run through the
 * backend that the adapter supplies. Colours, fonts, pages and layouts live in name-keyed maps,
 * and duplicates that were refused are kept aside in m_unregistered. Output items form an ordered
 * list, and that list sets the page order. prepare() asks the backend for the page size, builds
 * every font there and prepares each item. printPage() then finds the item that holds a global
 * page index, sets the page variables for its numbering section and has that item print; lengths
 * reach the backend's unit through a table of HIMETRIC factors.
 */
#include "script/print/PrintManager.h"

#include "script/print/FlowItems.h"
#include "script/print/PageOutput.h"
#include "script/print/PrintBackend.h"
#include "script/print/PrintElements.h"

namespace print {

namespace {

// Variable names that substituteVariables matches as ${page.count} and ${page.cur} inside text.
const std::u16string kPageCount = u"page.count";
const std::u16string kPageCur = u"page.cur";

// HIMETRIC units (0.01 mm) per unit, by unit code up to UNIT_HIMETRIC. A point
// (1/72 inch) is taken as 35, a pixel (1/96 inch) as 26.
const int kHimetricPerUnit[] = {26, 35, 1000, 100, 10, 1};

// Registers the object under its name unless the name is taken; a refused
// object is kept aside so that its holder can still use it.
template <typename T>
T* registerOrKeep(std::map<std::u16string, T*>& map, T* object,
                  std::vector<std::unique_ptr<elements::IndexElement>>& unregistered)
{
    // emplace leaves the map untouched when the name is taken and reports false. The unique_ptr in
    // unregistered then owns the object, while the destructor frees the registered ones through
    // the maps, so no object has two owners.
    if (!map.emplace(object->name(), object).second)
        unregistered.emplace_back(object);
    return object;
}

} // namespace

std::u16string toU16(unsigned number)
{
    // std::to_string yields only ASCII digits, so widening each char to char16_t keeps them: 42
    // gives u"42".
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

PrintManager::PrintManager(adapter::PrintAdapter* adapter) : m_adapter(adapter)
{
    // The native unit is asked for before open. The draw offsets are zero in that unit, so
    // nativeRect can convert them with the same call as any other length.
    backend::BackendInterface* backend = m_adapter->backend();
    m_nativeUnit = backend->nativeUnit(this);
    m_drawOffsetX = helper::Scale(m_nativeUnit, 0);
    m_drawOffsetY = helper::Scale(m_nativeUnit, 0);
    backend->open(this);
}

PrintManager::~PrintManager()
{
    // The backend is closed before the definitions go, so it drops its own fonts and painter
    // first. The maps and m_unregistered hold distinct objects, each freed once; pages, output
    // items and unplaced flow items are released rather than deleted.
    m_adapter->backend()->close(this);
    for (auto& entry : m_colors)
        delete entry.second;
    for (auto& entry : m_fonts)
        delete entry.second;
    for (auto& entry : m_layouts)
        delete entry.second;
    for (auto& entry : m_pages)
        entry.second->release();
    for (output::OutputItem* item : m_outputItems)
        item->release();
    for (output::flow::FlowItemBase* item : m_unplaced)
        item->release();
    m_unregistered.clear();
}

helper::Color* PrintManager::createColor(const std::u16string& name, const QColor& color)
{
    return registerOrKeep(m_colors, new helper::Color(name, color), m_unregistered);
}

helper::Font* PrintManager::createFont(const std::u16string& name, const std::u16string& family,
                                       const helper::Scale& size, bool bold, bool italic)
{
    auto* font = new helper::Font(name);
    font->family = family;
    font->size = size;
    font->bold = bold;
    font->italic = italic;
    return registerOrKeep(m_fonts, font, m_unregistered);
}

elements::Page* PrintManager::createPage(const std::u16string& name)
{
    return registerOrKeep(m_pages, new elements::Page(name, this), m_unregistered);
}

elements::Layout* PrintManager::createLayout(const std::u16string& name, const std::u16string& next,
                                             const std::u16string& page, const std::u16string& startelement)
{
    return registerOrKeep(m_layouts, new elements::Layout(name, next, page, startelement), m_unregistered);
}

output::PageOutput* PrintManager::createOutputPage(const std::u16string& referencePage)
{
    auto* page = new output::PageOutput(this, referencePage);
    // Output pages and layouts join the document in call order, and printPage counts pages in that
    // same order.
    appendOutputItem(page);
    return page;
}

output::LayoutOutput* PrintManager::createOutputLayout(const std::u16string& layout)
{
    auto* item = new output::LayoutOutput(this, layout);
    appendOutputItem(item);
    return item;
}

void PrintManager::appendOutputItem(output::OutputItem* item)
{
    m_outputItems.push_back(item);
}

namespace {
template <typename T> T* lookUp(const std::map<std::u16string, T*>& map, const std::u16string& name)
{
    const auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
}
} // namespace

helper::Color* PrintManager::getColor(const std::u16string& name) const
{
    return lookUp(m_colors, name);
}

elements::Page* PrintManager::getPage(const std::u16string& name) const
{
    return lookUp(m_pages, name);
}

elements::Layout* PrintManager::getLayout(const std::u16string& name) const
{
    return lookUp(m_layouts, name);
}

void PrintManager::keepUnplaced(output::flow::FlowItemBase* item)
{
    m_unplaced.push_back(item);
}

void PrintManager::drawOffset(helper::Scale& x, helper::Scale& y) const
{
    x = m_drawOffsetX;
    y = m_drawOffsetY;
}

void PrintManager::setPageVariables(unsigned count, unsigned current)
{
    // Values are stored as decimal text. printPage passes current one-based, so the first page of
    // a section shows 1.
    m_variables[kPageCur] = toU16(current);
    m_variables[kPageCount] = toU16(count);
}

std::u16string PrintManager::variable(const std::u16string& name) const
{
    const auto found = m_variables.find(name);
    return found == m_variables.end() ? std::u16string() : found->second;
}

void PrintManager::substituteVariables(std::u16string& text) const
{
    // Variables apply in key order. The search resumes after the inserted value, so a value that
    // itself contains the pattern is not replaced again and the loop ends. With page.cur set to 3,
    // "p ${page.cur}" becomes "p 3".
    for (const auto& variable : m_variables) {
        const std::u16string pattern = u"${" + variable.first + u"}";
        std::u16string::size_type at = 0;
        while ((at = text.find(pattern, at)) != std::u16string::npos) {
            text.replace(at, pattern.size(), variable.second);
            at += variable.second.size();
        }
    }
}

int PrintManager::toNativeUnit(int value, int unit) const
{
    // Any other unit is scaled into HIMETRIC, so 10 points give 350. A code outside the table
    // yields 0.
    if (unit == m_nativeUnit)
        return value;
    if (unit < 0 || unit > UNIT_HIMETRIC)
        return 0;
    // Every backend there is draws in HIMETRIC.
    return static_cast<int>(static_cast<unsigned>(value) * static_cast<unsigned>(kHimetricPerUnit[unit]));
}

int PrintManager::toNativeUnit(const helper::Scale& length, const helper::Scale& reference) const
{
    // A percentage is taken of the reference's value and then converted in the reference's unit:
    // 50 percent of 20 points is 10 points, which gives 350.
    if (length.unit != UNIT_PERCENT)
        return toNativeUnit(length.value, length.unit);
    return toNativeUnit(length.resolve(reference.value), reference.unit);
}

void PrintManager::toNative(helper::Position& position) const
{
    toNative(position, position);
}

void PrintManager::toNative(const helper::Position& from, helper::Position& to) const
{
    // The unit is read first because `to` may be the same object as `from`, as in the one-argument
    // form, and its unit is replaced last. Every other field is read before it is written.
    const int unit = from.unit;
    to.left = toNativeUnit(from.left, unit);
    to.bottom = toNativeUnit(from.bottom, unit);
    to.right = toNativeUnit(from.right, unit);
    to.top = toNativeUnit(from.top, unit);
    to.unit = m_nativeUnit;
}

bool PrintManager::prepare()
{
    // The order matters here. The page size is stored before the items prepare, and every font
    // exists in the backend before any item measures text. The first failure returns false at
    // once.
    backend::BackendInterface* backend = m_adapter->backend();
    if (!backend->begin(this))
        return false;
    if (!backend->pageSize(this, m_pageWidth, m_pageHeight))
        return false;
    for (const auto& entry : m_fonts) {
        if (!backend->createFont(this, *entry.second))
            return false;
    }
    for (output::OutputItem* item : m_outputItems) {
        if (!item->prepare())
            return false;
    }
    return backend->end(this);
}

unsigned PrintManager::pageCount() const
{
    unsigned count = 0;
    for (const output::OutputItem* item : m_outputItems)
        count += item->pageCount();
    return count;
}

bool PrintManager::printPage(unsigned page)
{
    backend::BackendInterface* backend = m_adapter->backend();
    if (!backend->begin(this))
        return false;

    // The item holding the page, and the page's index within it.
    std::size_t found = m_outputItems.size();
    // Walks the items and subtracts their page counts: with counts 3, 2 and 4, page 4 leaves
    // remainder 1 inside item 1.
    unsigned remainder = page;
    for (std::size_t i = 0; i < m_outputItems.size(); ++i) {
        const unsigned count = m_outputItems[i]->pageCount();
        if (remainder < count) {
            found = i;
            break;
        }
        remainder -= count;
    }
    // A page past the end prints nothing. The variables are still set, and the result is whatever
    // end returns.
    if (found == m_outputItems.size()) {
        setPageVariables(0, 1);
        return backend->end(this);
    }

    // Its numbering section: back to the nearest item that starts one, on to
    // the next item that starts another.
    std::size_t first = found;
    // Item 0 bounds the search even when it does not reset, so the section always has a start.
    while (!m_outputItems[first]->resetPageNumber() && first > 0)
        --first;
    std::size_t last = found + 1;
    while (last < m_outputItems.size() && !m_outputItems[last]->resetPageNumber())
        ++last;
    // current adds the pages of the earlier items in the section to the index within this item.
    // With counts 3, 2 and 4, item 2 resetting and item 0 as the start, page 4 gives current 4 and
    // count 5, so the page shows as 5 of 5.
    unsigned current = remainder;
    unsigned count = 0;
    for (std::size_t i = first; i < last; ++i) {
        const unsigned pages = m_outputItems[i]->pageCount();
        if (i < found)
            current += pages;
        count += pages;
    }
    // The variables are set before the item prints, so its texts substitute this page's numbers.
    setPageVariables(count, current + 1);

    if (!m_outputItems[found]->printPage(remainder))
        return false;
    return backend->end(this);
}

} // namespace print

#pragma once

#include "script/print/PrintHelpers.h"

#include <QColor>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace print {

namespace elements {
class Page;
class Layout;
} // namespace elements
namespace output {
class OutputItem;
class PageOutput;
class LayoutOutput;
namespace flow {
class FlowItemBase;
}
} // namespace output
namespace adapter {
class PrintAdapter;
}

// Root of the layout engine: the named definitions, the document (a list of
// output items), unit conversion into the backend's unit, the page variables
// and the two phases of a print (prepare, then page after page).
class PrintManager
{
public:
    // Base of everything that needs to reach its manager.
    class Reference
    {
    public:
        explicit Reference(PrintManager* manager) : m_manager(manager) {}
        PrintManager* manager() const { return m_manager; }

    private:
        PrintManager* m_manager;
    };

    explicit PrintManager(adapter::PrintAdapter* adapter);
    virtual ~PrintManager();
    PrintManager(const PrintManager&) = delete;
    PrintManager& operator=(const PrintManager&) = delete;

    // A create meeting a taken name still returns its new object; the first
    // one stays registered, the new one is kept aside and freed with the manager.
    helper::Color* createColor(const std::u16string& name, const QColor& color);
    helper::Font* createFont(const std::u16string& name, const std::u16string& family,
                             const helper::Scale& size, bool bold, bool italic);
    elements::Page* createPage(const std::u16string& name);
    elements::Layout* createLayout(const std::u16string& name, const std::u16string& next,
                                   const std::u16string& page, const std::u16string& startelement);
    output::PageOutput* createOutputPage(const std::u16string& referencePage);
    output::LayoutOutput* createOutputLayout(const std::u16string& layout);
    // Appends an item to the document and takes it over.
    void appendOutputItem(output::OutputItem* item);

    helper::Color* getColor(const std::u16string& name) const;
    elements::Page* getPage(const std::u16string& name) const;
    elements::Layout* getLayout(const std::u16string& name) const;
    const std::map<std::u16string, helper::Font*>& fonts() const { return m_fonts; }
    const std::vector<output::OutputItem*>& outputItems() const { return m_outputItems; }

    // A flow item that its holder refused to take over: kept until the manager ends.
    void keepUnplaced(output::flow::FlowItemBase* item);

    adapter::PrintAdapter* adapter() const { return m_adapter; }
    int nativeUnit() const { return m_nativeUnit; }
    helper::Scale pageWidth() const { return m_pageWidth; }
    helper::Scale pageHeight() const { return m_pageHeight; }

    void setHighlightText(const std::u16string& text) { m_highlightText = text; }
    std::u16string highlightText() const { return m_highlightText; }
    void setFlowHighlightColor(const std::u16string& name) { m_highlightColor = name; }
    std::u16string flowHighlightColor() const { return m_highlightColor; }
    bool matchCase = false;
    bool wholeWords = false;

    void drawOffset(helper::Scale& x, helper::Scale& y) const;

    void setPageVariables(unsigned count, unsigned current);
    void substituteVariables(std::u16string& text) const;
    std::u16string variable(const std::u16string& name) const;

    int toNativeUnit(int value, int unit) const;
    int toNativeUnit(const helper::Scale& length, const helper::Scale& reference) const;
    void toNative(helper::Position& position) const;
    void toNative(const helper::Position& from, helper::Position& to) const;

    bool prepare();
    unsigned pageCount() const;
    bool printPage(unsigned page);

    // Flow items and pagination note here every change to the content they
    // pour (an item placed, units of a text placed, a table cell held over),
    // so that a pagination that can no longer change anything can be told apart.
    void noteProgress() { ++m_progress; }
    unsigned long progress() const { return m_progress; }

private:
    helper::Scale m_drawOffsetX;
    helper::Scale m_drawOffsetY;
    std::map<std::u16string, helper::Color*> m_colors;
    std::map<std::u16string, helper::Font*> m_fonts;
    std::map<std::u16string, elements::Page*> m_pages;
    std::map<std::u16string, elements::Layout*> m_layouts;
    std::vector<output::OutputItem*> m_outputItems;
    int m_nativeUnit = UNIT_HIMETRIC;
    helper::Scale m_pageWidth;
    helper::Scale m_pageHeight;
    std::map<std::u16string, std::u16string> m_variables;
    adapter::PrintAdapter* m_adapter;
    std::u16string m_highlightText;
    std::u16string m_highlightColor;
    std::vector<std::unique_ptr<elements::IndexElement>> m_unregistered;
    std::vector<output::flow::FlowItemBase*> m_unplaced;
    unsigned long m_progress = 0;
};

// Decimal digits of an unsigned number.
std::u16string toU16(unsigned number);

} // namespace print

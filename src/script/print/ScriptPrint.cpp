/*
 * Exposes the print engine to Qt Script. registerPrintScriptObjects installs a global print object
 * that holds the flag constants and a script-owned manager wrapper. The wrapper's create calls
 * forward to PrintManager and hand back QObject wrappers whose parent is the wrapper that made
 * them, so their lifetimes follow the manager wrapper. The wrappers hold raw pointers to objects
 * the PrintManager owns. They turn script arrays into Position, Scale and QColor values and
 * QStrings into UTF-16. Flow content is built by adding items to a layout output or to a table,
 * and tables can nest.
 */
#include "script/print/ScriptPrint.h"

#include "script/print/FlowItems.h"
#include "script/print/FlowTableItem.h"
#include "script/print/PageOutput.h"
#include "script/print/PrintElements.h"
#include "script/print/PrintManager.h"

#include <QColor>
#include <QScriptEngine>
#include <QScriptValue>

#include <algorithm>
#include <utility>

namespace print {
namespace scriptenv {

namespace {

std::u16string wide(const QString& text)
{
    return text.toStdU16String();
}

// [unit, left, top, right, bottom]; any other length is the default position.
helper::Position toPosition(const QVariantList& values)
{
    if (values.size() != 5)
        return helper::Position();
    // Script order is left, top, right, bottom, while Position takes left, bottom, right, top: [u,
    // 1, 2, 3, 4] gives top 2 and bottom 4.
    return helper::Position(values[0].toInt(), values[1].toInt(), values[4].toInt(), values[3].toInt(),
                            values[2].toInt());
}

// [unit, value]; any other length is the default length.
helper::Scale toScale(const QVariantList& values)
{
    if (values.size() != 2)
        return helper::Scale();
    return helper::Scale(values[0].toInt(), values[1].toInt());
}

// [red, green, blue], a missing component 0, always opaque.
QColor toColor(const QVariantList& values)
{
    int components[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < values.size(); ++i)
        components[i] = std::clamp(values[i].toInt(), 0, 255);
    return QColor(components[0], components[1], components[2], 255);
}

} // namespace

void registerPrintScriptObjects(QScriptEngine* engine, PrintManager* manager)
{
    // The global print object gets a flags object holding the constant codes the other calls take,
    // so scripts can write print.flags.UNIT_POINT instead of raw numbers.
    QScriptValue print = engine->newObject();
    engine->globalObject().setProperty(QStringLiteral("print"), print);
    QScriptValue flags = engine->newObject();
    print.setProperty(QStringLiteral("flags"), flags);
    const std::pair<const char*, int> constants[] = {
        {"ALIGN_LEFT", ALIGN_LEFT},           {"ALIGN_CENTER", ALIGN_CENTER},
        {"ALIGN_RIGHT", ALIGN_RIGHT},         {"VALIGN_TOP", VALIGN_TOP},
        {"VALIGN_MIDDLE", VALIGN_MIDDLE},     {"VALIGN_BOTTOM", VALIGN_BOTTOM},
        {"FITTING_AUTO", FITTING_AUTO},       {"FITTING_MANUAL", FITTING_MANUAL},
        {"UNIT_PIXEL", UNIT_PIXEL},           {"UNIT_POINT", UNIT_POINT},
        {"UNIT_CENTIMETRE", UNIT_CENTIMETRE}, {"UNIT_MILLIMETRE", UNIT_MILLIMETRE},
        {"UNIT_LOMETRIC", UNIT_LOMETRIC},     {"UNIT_HIMETRIC", UNIT_HIMETRIC},
        {"UNIT_PERCENT", UNIT_PERCENT},       {"UNIT_UNDEFINED", UNIT_UNDEFINED},
        {"POSITION_LEFT", POSITION_LEFT},     {"POSITION_CENTER", POSITION_CENTER},
        {"POSITION_RIGHT", POSITION_RIGHT},
    };
    for (const auto& constant : constants)
        flags.setProperty(QLatin1String(constant.first), QScriptValue(constant.second));
    // The wrapper is script-owned, so the script engine deletes it and, with it, every wrapper
    // parented to it; the PrintManager itself is left untouched.
    print.setProperty(QStringLiteral("manager"),
                      engine->newQObject(new ScriptPrintManager(manager), QScriptEngine::ScriptOwnership));
}

ScriptPage::ScriptPage(elements::Page* page, QObject* parent) : QObject(parent), m_page(page) {}

void ScriptPage::createText(const QVariantList& pos, const QString& font, const QString& color, uint align,
                            uint valign, const QString& content, bool useVars, bool singleLine)
{
    // The script's uint codes are passed on as int, and the strings are converted to UTF-16.
    m_page->createText(toPosition(pos), wide(font), wide(color), static_cast<int>(align),
                       static_cast<int>(valign), wide(content), useVars, singleLine);
}

void ScriptPage::createText(const QVariantList& pos, const QString& font, const QString& color, uint align,
                            uint valign, const QString& content, bool useVars)
{
    // The shorter overloads fill in defaults: variables are substituted and the text wraps.
    createText(pos, font, color, align, valign, content, useVars, false);
}

void ScriptPage::createText(const QVariantList& pos, const QString& font, const QString& color, uint align,
                            uint valign, const QString& content)
{
    createText(pos, font, color, align, valign, content, true, false);
}

void ScriptPage::createLine(const QVariantList& pos, const QString& color, const QVariantList& thickness)
{
    m_page->createLine(toPosition(pos), wide(color), toScale(thickness));
}

void ScriptPage::createFileImage(const QVariantList& pos, const QString& path, uint align, uint valign,
                                 uint fitting, const QVariantList& width, const QVariantList& height)
{
    m_page->createFileImage(toPosition(pos), wide(path), static_cast<int>(align), static_cast<int>(valign),
                            static_cast<int>(fitting), toScale(width), toScale(height));
}

// The output page is also handed to ScriptPage as its page, so a page's drawing calls work on it
// too. m_output keeps the page-numbering setting reachable.
ScriptPageOutput::ScriptPageOutput(output::PageOutput* page, QObject* parent)
    : ScriptPage(page, parent), m_output(page)
{
}

void ScriptPageOutput::setResetPageNumber(bool reset)
{
    m_output->setResetPageNumber(reset);
}

ScriptLayout::ScriptLayout(elements::Layout* layout, QObject* parent) : QObject(parent), m_layout(layout) {}

void ScriptLayout::createElement(const QString& name, const QString& next, const QVariantList& pos)
{
    m_layout->createElement(wide(name), wide(next), toPosition(pos));
}

ScriptFlowTableItem::ScriptFlowTableItem(output::flow::FlowTableItem* table, PrintManager* manager,
                                         QObject* parent)
    : QObject(parent), m_table(table), m_manager(manager)
{
}

void ScriptFlowTableItem::add(uint col, output::flow::FlowItemBase* item)
{
    // An item the table refuses never prints; the manager frees it at its end.
    if (!m_table->addItem(col, item))
        m_manager->keepUnplaced(item);
}

void ScriptFlowTableItem::addColumn(const QVariantList& width)
{
    // A column width is a [unit, value] array; an array of any other length gives the default
    // Scale.
    m_table->addColumn(toScale(width));
}

void ScriptFlowTableItem::addRow()
{
    m_table->addRow();
}

void ScriptFlowTableItem::keepRowWhole()
{
    m_table->keepLastRowWhole();
}

void ScriptFlowTableItem::setCellSpacing(const QVariantList& spacing)
{
    // Cell spacing uses the same five-value form as a position.
    m_table->cellSpacing = toPosition(spacing);
}

void ScriptFlowTableItem::setDrawBorder(bool draw)
{
    m_table->setDrawBorder(draw);
}

void ScriptFlowTableItem::setDrawCellBorder(bool draw)
{
    m_table->setDrawCellBorder(draw);
}

void ScriptFlowTableItem::setBorder(const QString& color, const QVariantList& thickness)
{
    m_table->setBorder(wide(color), toScale(thickness));
}

void ScriptFlowTableItem::createText(uint col, const QString& font, const QString& color,
                                     const QString& content)
{
    // Each create builds a flow item and hands it to add, so a refused item still ends up held by
    // the manager.
    add(col, new output::flow::FlowTextItem(wide(font), wide(color), wide(content), ALIGN_LEFT));
}

void ScriptFlowTableItem::createTextRightAligned(uint col, const QString& font, const QString& color,
                                                 const QString& content)
{
    add(col, new output::flow::FlowTextItem(wide(font), wide(color), wide(content), ALIGN_RIGHT));
}

void ScriptFlowTableItem::createLine(uint col, uint pos, const QVariantList& width, const QString& color,
                                     const QVariantList& thickness)
{
    add(col, new output::flow::FlowLineItem(static_cast<int>(pos), toScale(width), wide(color),
                                            toScale(thickness)));
}

void ScriptFlowTableItem::createSpace(uint col, uint pos, const QVariantList& width,
                                      const QVariantList& height)
{
    add(col, new output::flow::FlowSpaceItem(static_cast<int>(pos), toScale(width), toScale(height)));
}

void ScriptFlowTableItem::createNewSpace(uint col)
{
    add(col, new output::flow::FlowNewSpaceItem());
}

void ScriptFlowTableItem::createExternalImage(uint col, uint pos, uint fitting, const QVariantList& width,
                                              const QVariantList& height, const QString& path)
{
    add(col, new output::flow::FlowImageItem(static_cast<int>(pos), static_cast<int>(fitting), toScale(width),
                                             toScale(height), wide(path)));
}

QObject* ScriptFlowTableItem::createTable(uint col, uint pos, const QVariantList& width)
{
    // The nested table is added before its wrapper is made. If the column refuses it, the wrapper
    // still edits the table the manager keeps aside, whose content never prints. The new wrapper
    // is a child of this one.
    auto* table = new output::flow::FlowTableItem(static_cast<int>(pos), toScale(width));
    add(col, table);
    return new ScriptFlowTableItem(table, m_manager, this);
}

ScriptLayoutOutput::ScriptLayoutOutput(output::LayoutOutput* layout, PrintManager* manager, QObject* parent)
    : QObject(parent), m_layout(layout), m_manager(manager)
{
}

void ScriptLayoutOutput::createText(const QString& font, const QString& color, const QString& content)
{
    // Text added straight to a layout is always left-aligned; right-aligned text is only offered
    // for table cells.
    m_layout->add(new output::flow::FlowTextItem(wide(font), wide(color), wide(content), ALIGN_LEFT));
}

void ScriptLayoutOutput::createLine(uint pos, const QVariantList& width, const QString& color,
                                    const QVariantList& thickness)
{
    m_layout->add(new output::flow::FlowLineItem(static_cast<int>(pos), toScale(width), wide(color),
                                                 toScale(thickness)));
}

void ScriptLayoutOutput::createSpace(uint pos, const QVariantList& width, const QVariantList& height)
{
    m_layout->add(new output::flow::FlowSpaceItem(static_cast<int>(pos), toScale(width), toScale(height)));
}

void ScriptLayoutOutput::createNewSpace()
{
    m_layout->add(new output::flow::FlowNewSpaceItem());
}

void ScriptLayoutOutput::createExternalImage(uint pos, uint fitting, const QVariantList& width,
                                             const QVariantList& height, const QString& path)
{
    m_layout->add(new output::flow::FlowImageItem(static_cast<int>(pos), static_cast<int>(fitting),
                                                  toScale(width), toScale(height), wide(path)));
}

QObject* ScriptLayoutOutput::createTable(uint pos, const QVariantList& width)
{
    auto* table = new output::flow::FlowTableItem(static_cast<int>(pos), toScale(width));
    m_layout->add(table);
    // As in the table wrapper, the returned wrapper edits the table through a raw pointer and has
    // this wrapper as its parent.
    return new ScriptFlowTableItem(table, m_manager, this);
}

void ScriptLayoutOutput::setResetPageNumber(bool reset)
{
    m_layout->setResetPageNumber(reset);
}

ScriptPrintManager::ScriptPrintManager(PrintManager* manager) : m_manager(manager) {}

void ScriptPrintManager::createColor(const QString& name, const QVariantList& color)
{
    // A repeated name keeps the first colour registered. The new one is kept aside, and getColor
    // never returns it.
    m_manager->createColor(wide(name), toColor(color));
}

void ScriptPrintManager::createFont(const QString& name, const QString& fontname,
                                    const QVariantList& fontsize, bool stylebold, bool styleitalic)
{
    m_manager->createFont(wide(name), wide(fontname), toScale(fontsize), stylebold, styleitalic);
}

QObject* ScriptPrintManager::createPage(const QString& name)
{
    // The new wrapper's parent is this script-owned manager wrapper, so it lives until the script
    // engine drops that object.
    return new ScriptPage(m_manager->createPage(wide(name)), this);
}

QObject* ScriptPrintManager::createLayout(const QString& name, const QString& next, const QString& page,
                                          const QString& startelement)
{
    return new ScriptLayout(m_manager->createLayout(wide(name), wide(next), wide(page), wide(startelement)),
                            this);
}

QObject* ScriptPrintManager::createOutputPage(const QString& referencePage)
{
    return new ScriptPageOutput(m_manager->createOutputPage(wide(referencePage)), this);
}

QObject* ScriptPrintManager::createOutputLayout(const QString& layout)
{
    // Layout wrappers also get the manager, and they pass it on to table wrappers for the items a
    // table refuses.
    return new ScriptLayoutOutput(m_manager->createOutputLayout(wide(layout)), m_manager, this);
}

void ScriptPrintManager::setFlowHighlightColor(const QString& name)
{
    m_manager->setFlowHighlightColor(wide(name));
}

} // namespace scriptenv
} // namespace print

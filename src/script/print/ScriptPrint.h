/*
 * Declares the QObject wrappers that scripts use to build print definitions and output: color and
 * font entries, pages, layouts, layout and page output, and flow tables. ScriptPrintManager is the
 * entry point. Its create* methods return QObject pointers, so a script can call the Q_INVOKABLE
 * methods of the returned object. Each wrapper holds raw pointers to the print object it edits,
 * and the output and table wrappers also hold the manager. Positions, sizes and thicknesses arrive
 * as QVariantList values taken from the script.
 */
#pragma once

#include <QObject>
#include <QScriptable>
#include <QString>
#include <QVariantList>

// Forward declarations are enough here because every print type appears only as a pointer.
class QScriptEngine;

namespace print {
class PrintManager;
namespace elements {
class Page;
class Layout;
} // namespace elements
namespace output {
class PageOutput;
class LayoutOutput;
namespace flow {
class FlowItemBase;
class FlowTableItem;
} // namespace flow
} // namespace output

namespace scriptenv {

// Installs the global "print" with its constants ("flags") and the wrapper of
// the manager ("manager", owned by the script engine).
void registerPrintScriptObjects(QScriptEngine* engine, PrintManager* manager);

// The wrappers below convert script values and call the engine. They never
// own what they stand for: the manager does. Refusals are silent.

class ScriptPage : public QObject, public QScriptable
{
    Q_OBJECT
public:
    // The page is stored without taking ownership, and parent follows the usual QObject parent
    // ownership.
    ScriptPage(elements::Page* page, QObject* parent);

    // Q_INVOKABLE overloads that differ only in trailing parameters let a script leave out useVars
    // and singleLine.
    Q_INVOKABLE void createText(const QVariantList& pos, const QString& font, const QString& color,
                                uint align, uint valign, const QString& content, bool useVars,
                                bool singleLine);
    // This overload omits singleLine.
    Q_INVOKABLE void createText(const QVariantList& pos, const QString& font, const QString& color,
                                uint align, uint valign, const QString& content, bool useVars);
    // This shortest overload omits both useVars and singleLine.
    Q_INVOKABLE void createText(const QVariantList& pos, const QString& font, const QString& color,
                                uint align, uint valign, const QString& content);
    Q_INVOKABLE void createLine(const QVariantList& pos, const QString& color, const QVariantList& thickness);
    Q_INVOKABLE void createFileImage(const QVariantList& pos, const QString& path, uint align, uint valign,
                                     uint fitting, const QVariantList& width, const QVariantList& height);

private:
    // The page that every create* call adds elements to.
    elements::Page* m_page;
};

// Inherits the createText, createLine and createFileImage calls of ScriptPage and adds output-only
// settings on top.
class ScriptPageOutput : public ScriptPage
{
    Q_OBJECT
public:
    // The PageOutput pointer is kept here while the base class receives its own Page pointer.
    ScriptPageOutput(output::PageOutput* page, QObject* parent);

    Q_INVOKABLE void setResetPageNumber(bool reset);

private:
    // Kept separately from the base's m_page because setResetPageNumber needs the output type.
    output::PageOutput* m_output;
};

class ScriptLayout : public QObject, public QScriptable
{
    Q_OBJECT
public:
    ScriptLayout(elements::Layout* layout, QObject* parent);

    // pos is a QVariantList, so its length and meaning are whatever the implementation reads from
    // the script list.
    Q_INVOKABLE void createElement(const QString& name, const QString& next, const QVariantList& pos);

private:
    elements::Layout* m_layout;
};

class ScriptFlowTableItem : public QObject, public QScriptable
{
    Q_OBJECT
public:
    // Besides the table itself, the manager pointer is stored so that calls such as createTable
    // have it available.
    ScriptFlowTableItem(output::flow::FlowTableItem* table, PrintManager* manager, QObject* parent);

    Q_INVOKABLE void addColumn(const QVariantList& width);
    Q_INVOKABLE void addRow();
    Q_INVOKABLE void keepRowWhole();
    Q_INVOKABLE void setCellSpacing(const QVariantList& spacing);
    Q_INVOKABLE void setDrawBorder(bool draw);
    Q_INVOKABLE void setDrawCellBorder(bool draw);
    Q_INVOKABLE void setBorder(const QString& color, const QVariantList& thickness);
    Q_INVOKABLE void createText(uint col, const QString& font, const QString& color, const QString& content);
    Q_INVOKABLE void createTextRightAligned(uint col, const QString& font, const QString& color,
                                            const QString& content);
    Q_INVOKABLE void createLine(uint col, uint pos, const QVariantList& width, const QString& color,
                                const QVariantList& thickness);
    Q_INVOKABLE void createSpace(uint col, uint pos, const QVariantList& width, const QVariantList& height);
    Q_INVOKABLE void createNewSpace(uint col);
    Q_INVOKABLE void createExternalImage(uint col, uint pos, uint fitting, const QVariantList& width,
                                         const QVariantList& height, const QString& path);
    // Returns a QObject for the script to keep calling, for example on a table nested in column
    // col.
    Q_INVOKABLE QObject* createTable(uint col, uint pos, const QVariantList& width);

private:
    // Private helper shared by the item-creating methods; it takes a column index and a flow item.
    void add(uint col, output::flow::FlowItemBase* item);

    output::flow::FlowTableItem* m_table;
    PrintManager* m_manager;
};

class ScriptLayoutOutput : public QObject, public QScriptable
{
    Q_OBJECT
public:
    // Holds the layout output plus the manager, in the same way as ScriptFlowTableItem.
    ScriptLayoutOutput(output::LayoutOutput* layout, PrintManager* manager, QObject* parent);

    Q_INVOKABLE void createText(const QString& font, const QString& color, const QString& content);
    Q_INVOKABLE void createLine(uint pos, const QVariantList& width, const QString& color,
                                const QVariantList& thickness);
    Q_INVOKABLE void createSpace(uint pos, const QVariantList& width, const QVariantList& height);
    Q_INVOKABLE void createNewSpace();
    Q_INVOKABLE void createExternalImage(uint pos, uint fitting, const QVariantList& width,
                                         const QVariantList& height, const QString& path);
    // Returns a QObject, so a table created here can be filled through ScriptFlowTableItem-style
    // calls.
    Q_INVOKABLE QObject* createTable(uint pos, const QVariantList& width);
    Q_INVOKABLE void setResetPageNumber(bool reset);

private:
    output::LayoutOutput* m_layout;
    PrintManager* m_manager;
};

class ScriptPrintManager : public QObject, public QScriptable
{
    Q_OBJECT
public:
    // There is no parent argument; ownership of this wrapper lies with the script engine as
    // registered by registerPrintScriptObjects.
    explicit ScriptPrintManager(PrintManager* manager);

    Q_INVOKABLE void createColor(const QString& name, const QVariantList& color);
    Q_INVOKABLE void createFont(const QString& name, const QString& fontname, const QVariantList& fontsize,
                                bool stylebold, bool styleitalic);
    Q_INVOKABLE QObject* createPage(const QString& name);
    Q_INVOKABLE QObject* createLayout(const QString& name, const QString& next, const QString& page,
                                      const QString& startelement);
    // The page to output is named by referencePage, a name given earlier to createPage.
    Q_INVOKABLE QObject* createOutputPage(const QString& referencePage);
    Q_INVOKABLE QObject* createOutputLayout(const QString& layout);
    Q_INVOKABLE void setFlowHighlightColor(const QString& name);

private:
    PrintManager* m_manager;
};

} // namespace scriptenv
} // namespace print

/*
 * Runs the diary's full-text search and lists its hits per report. matcher() builds a
 * SearchTermMatcher from the form on every call, so matchesValue, matchesCompany and runSearch
 * always use the term and options shown at that moment. The search button clears the tree, asks
 * the document to take over pending edits and calls runSearch, which builds one top item per
 * report with hits and one child per group of fields with hits. Every item carries the report's
 * entry id, which a double click hands on with entryClicked. The widget is enabled only between
 * slotDocumentOpened and slotDocumentClosed.
 */
#include "app/MXVSearchWidget.h"

#include "ui_MXVSearchWidget.h"

#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QIcon>
#include <QTreeWidgetItem>

namespace {
// The same icon marks report items and group items.
const char* const ResultIcon = ":/MXVMainWindow/Resources/icon-einstellungen-suchen.png";
constexpr int FirstColumnWidth = 170;
} // namespace

MXVSearchWidget::MXVSearchWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::MXVSearchWidgetClass>())
{
    ui->setupUi(this);
    // Stays disabled until slotDocumentOpened sets a document.
    setEnabled(false);
}

MXVSearchWidget::~MXVSearchWidget() = default;

SearchTermMatcher MXVSearchWidget::matcher() const
{
    // Built anew on each call, so a changed option applies to the next match without any signal.
    return SearchTermMatcher(ui->lineEditSearchText->text(), ui->checkBoxCaseSensitivity->isChecked(),
                             ui->checkBoxWholeWord->isChecked());
}

bool MXVSearchWidget::matchesValue(const QVariant& value) const
{
    return matcher().matchesValue(value);
}

bool MXVSearchWidget::matchesCompany(const QVariant& companyId) const
{
    if (!m_document)
        return false;
    // A value that is not a number becomes 0.
    const int id = companyId.toInt();
    const SearchTermMatcher match = matcher();
    // A person's id is looked for among the firms only when no person has it.
    for (MXVSqlTableModel* list : {m_document->modelCompany1(), m_document->modelCompany2()}) {
        if (!list)
            continue;
        const int row = list->rowById(id);
        // A negative row means this list has no entry with the id.
        if (row < 0)
            continue;
        // A hit in any one of these three columns counts as a match.
        for (const char* field : {"lastname", "company", "type"}) {
            if (match.matchesValue(list->dataByRow(row, QLatin1String(field), Qt::EditRole)))
                return true;
        }
        // The first list that has the id decides: when none of its fields match, the second list
        // is not looked at.
        return false;
    }
    return false;
}

void MXVSearchWidget::slotDocumentOpened(MXVDocument* document)
{
    m_document = document;
    setEnabled(true);
    ui->treeWidgetResult->setHeaderLabels({tr("Ergebnis"), tr("Anzahl")});
    ui->treeWidgetResult->setColumnWidth(0, FirstColumnWidth);
    // Results can only be chosen, never edited in place.
    ui->treeWidgetResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void MXVSearchWidget::slotDocumentClosed(MXVDocument* document)
{
    Q_UNUSED(document)
    ui->treeWidgetResult->clear();
    setEnabled(false);
    // From here on matchesCompany and runSearch return early.
    m_document = nullptr;
}

void MXVSearchWidget::on_pushButtonSearch_clicked()
{
    // The old results go first, so an empty term also leaves an empty tree.
    ui->treeWidgetResult->clear();
    if (ui->lineEditSearchText->text().isEmpty()) {
        MXVMessageBox::warning(this, tr("Hinweis"), tr("Sie haben keinen Suchbegriff eingegeben!"));
        return;
    }
    if (!m_document)
        return;
    // What the user typed into the report and did not store yet is searched too.
    emit m_document->checkForSubmit();
    // runSearch checks the model only for null; the hits come from FullTextSearch over m_document.
    runSearch(m_document->modelEntryAll());
}

void MXVSearchWidget::runSearch(MXVAllEntryTableModel* model)
{
    if (!m_document || !model)
        return;
    // The wait cursor stays until this method returns.
    WaitCursorGuard wait;
    const QIcon icon{QLatin1String(ResultIcon)};
    const FullTextSearch search(matcher());
    const QVector<FullTextSearch::ReportHits> reports = search.run(m_document);
    QList<QTreeWidgetItem*> items;
    for (const FullTextSearch::ReportHits& report : reports) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, tr("Bericht %1").arg(m_document->entryNumberWithUserId(report.row)));
        item->setText(1, QString::number(report.total()));
        item->setIcon(0, icon);
        // The entry id sits on the report item and on each of its children, so a double click on
        // either opens the same report.
        item->setData(0, Qt::UserRole, report.entryId);
        for (int group = 0; group < FullTextSearch::GroupCount; ++group) {
            const int count = report.counts.at(group);
            // Groups without hits get no child item.
            if (count == 0)
                continue;
            auto* child = new QTreeWidgetItem(item);
            child->setText(0, FullTextSearch::groupLabel(group));
            child->setText(1, QString::number(count));
            child->setIcon(0, icon);
            child->setData(0, Qt::UserRole, report.entryId);
        }
        items << item;
    }
    // The tree is filled in one call once every item is built.
    ui->treeWidgetResult->addTopLevelItems(items);
}

void MXVSearchWidget::on_treeWidgetResult_itemDoubleClicked(QTreeWidgetItem* item, int column)
{
    if (!item || column == -1)
        return;
    // Hands on the text and options the form shows now, which may differ from those of the search.
    emit entryClicked(item->data(0, Qt::UserRole).toInt(), ui->lineEditSearchText->text(),
                      ui->checkBoxCaseSensitivity->isChecked(), ui->checkBoxWholeWord->isChecked());
}

void MXVSearchWidget::on_treeWidgetResult_itemClicked(QTreeWidgetItem* item, int column)
{
    // A single click only selects the result.
    Q_UNUSED(item)
    Q_UNUSED(column)
}

// The company list tab of the project data dialog: the two tables on the
// document's list models, their column widths and the filters that hide the
// frozen copies of locked reports while the dialog is open.

#include "masterdata/MXVProjectDataWidget.h"

#include "ui_MXVProjectDataWidget.h"

#include "common/CBtSettings.h"
#include "common/ListConversions.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "masterdata/MXVCompanyTableView.h"

#include <QHeaderView>

#include <iterator>

namespace {
// The shown fields in model order, and their share of the width when no widths are stored.
const char* const kWidthFields[] = {"type", "firstname", "lastname", "company", "street", "plz",
                                    "city", "telephone", "telefax",  "mobile",  "email"};
const int kWidthPercents[] = {9, 9, 10, 9, 9, 9, 9, 9, 9, 9, 9};
} // namespace

void MXVProjectDataWidget::bindCompanyTables()
{
    const struct
    {
        MXVCompanyTableView* view;
        MXVSqlTableModel* model;
        const char* widthsKey;
    } tables[] = {{companyTable1(), m_document->modelCompany1(), SettingsKeys::Company1ColumnWidths},
                  {companyTable2(), m_document->modelCompany2(), SettingsKeys::Company2ColumnWidths}};
    m_companyModel1 = tables[0].model;
    m_companyModel2 = tables[1].model;
    for (const auto& table : tables) {
        table.view->setModel(table.model);
        if (!table.model)
            continue;
        for (const char* hidden : {"id", "category", "pos"})
            table.view->setColumnHidden(table.model->fieldIndex(QLatin1String(hidden)), true);
        applyStoredColumnWidths(table.view, table.widthsKey, true);
        table.view->setSortingEnabled(false);
    }
    // The dialog asks before it removes a person; the trades table asks itself.
    companyTable1()->setHandlesDeletion(false);
}

void MXVProjectDataWidget::applyStoredColumnWidths(MXVCompanyTableView* view, const char* key,
                                                   bool percentWithoutKey)
{
    QVariant stored;
    const bool present = CBtSettings::readValue(QLatin1String(key), stored);
    if (!present && !percentWithoutKey)
        return;
    const QList<int> widths =
        present ? ColumnWidthMap::storedWidths(stored.toStringList(),
                                               view->horizontalHeader()->minimumSectionSize())
                : QList<int>();
    // Columns the user never sized, and those a short stored list leaves
    // out, take their share of the width.
    for (int i = 0; i < int(std::size(kWidthFields)); ++i) {
        const QString field = QLatin1String(kWidthFields[i]);
        if (i < widths.size() && widths.at(i) != ColumnWidthMap::NotSized)
            view->setFieldColumnWidth(field, ColumnWidthMap::Fixed, widths.at(i));
        else
            view->setFieldColumnWidth(field, ColumnWidthMap::Percent, kWidthPercents[i]);
    }
    view->setDialogColumnWidths(view->columnWidthMap());
}

void MXVProjectDataWidget::applyPendingColumnWidths()
{
    if (!g_companyColumnWidthsChanged)
        return;
    if (m_companyModel1)
        applyStoredColumnWidths(companyTable1(), SettingsKeys::Company1ColumnWidths, false);
    if (m_companyModel2)
        applyStoredColumnWidths(companyTable2(), SettingsKeys::Company2ColumnWidths, false);
    g_companyColumnWidthsChanged = false;
}

void MXVProjectDataWidget::saveColumnWidths()
{
    const QList<QPair<MXVCompanyTableView*, const char*>> tables = {
        {companyTable1(), SettingsKeys::Company1ColumnWidths},
        {companyTable2(), SettingsKeys::Company2ColumnWidths}};
    for (const auto& [view, key] : tables) {
        QHeaderView* header = view->horizontalHeader();
        if (!header || !view->model() || header->count() < 3)
            continue;
        // Only the widths the user set are kept; the other columns share the
        // room by what they show the next time. Nothing set, nothing stored.
        const ColumnWidthMap::Map widths = view->dialogColumnWidths();
        QList<int> sizes;
        bool userSized = false;
        for (int section = 2; section < header->count(); ++section) {
            const QPair<int, int> width =
                widths.value(section, qMakePair(int(ColumnWidthMap::Percent), ColumnWidthMap::NotSized));
            const bool fixed = width.first == ColumnWidthMap::Fixed && !header->isSectionHidden(section);
            sizes << (fixed ? width.second : ColumnWidthMap::NotSized);
            userSized = userSized || fixed;
        }
        if (userSized)
            CBtSettings::writeValue(QLatin1String(key), intListToStringList(sizes));
    }
}

void MXVProjectDataWidget::setListFilters(bool withFrozenCopies)
{
    const QList<QPair<MXVSqlTableModel*, int>> lists = {{m_companyModel1, 1}, {m_companyModel2, 2}};
    for (const auto& [model, category] : lists) {
        if (!model)
            continue;
        // Setting a filter reads the list again, which drops its unsubmitted changes.
        model->setFilter(
            withFrozenCopies
                ? QStringLiteral("category = '%1' OR category = '%2'").arg(category).arg(-category)
                : QStringLiteral("category = '%1'").arg(category));
        model->fetchAll();
    }
}

void MXVProjectDataWidget::on_tableViewCompanies1_signalButtonAddClicked()
{
    if (!m_document)
        return;
    m_document->appendCompany1(QString());
    MXVDocument::showDataProtectionMessage(this);
    g_changedByUser = true;
    m_document->setCompanyListsEdited(true);
}

void MXVProjectDataWidget::on_tableViewCompanies2_signalButtonAddClicked()
{
    if (!m_document)
        return;
    m_document->appendCompany2();
    MXVDocument::showDataProtectionMessage(this);
    g_changedByUser = true;
    m_document->setCompanyListsEdited(true);
}

void MXVProjectDataWidget::on_tableViewCompanies1_signalButtonDeleteClicked()
{
    if (!m_document)
        return;
    const QModelIndexList selected = companyTable1()->selectionModel()
                                         ? companyTable1()->selectionModel()->selectedIndexes()
                                         : QModelIndexList();
    if (!selected.isEmpty()) {
        if (MXVMessageBox::question(this, tr("Eintrag entfernen"),
                                    tr("Soll der gewählte Eintrag tatsächlich entfernt werden?"),
                                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::No)
            return;
        if (m_companyModel1)
            m_companyModel1->removeRows(selected.first().row(), 1);
    }
    g_changedByUser = true;
    m_document->setCompanyListsEdited(true);
}

void MXVProjectDataWidget::on_tableViewCompanies2_signalButtonDeleteClicked()
{
    if (m_document)
        m_document->setCompanyListsEdited(true);
}

/*
 * Lets the user pick one export table and limit it to the current report, a date range and chosen
 * companies. The user also chooses a sort, and the export then starts through
 * ExportTables::runExport. populateCompanyList loads the company list per list kind and reloads it
 * only when the table's kind changes. Before reloading, it saves the old checks under that kind's
 * settings key, and afterwards it restores the new kind's checks. Settings are read in showEvent
 * after the list is built and written just before each export. exportRequest turns the widget
 * state into the selection bits, sort criterion and flags the writers read.
 */
#include "export/MXVCDataExportDialog.h"

#include "ui_MXVCDataExportDialog.h"

#include "common/CBtSettings.h"
#include "common/FileNamePart.h"
#include "common/MXVMessageBox.h"
#include "common/SqlErrorBox.h"
#include "document/MXVDocument.h"
#include "entry/MXVDateEdit.h"
#include "export/ExportTables.h"

#include <QButtonGroup>
#include <QIcon>
#include <QListWidgetItem>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Settings keys. kSortByDate and kSortCriteria hold the same choice in two forms: the first for
// tables without a removal date, the second for tables with one.
const QString kSelectedTable = QStringLiteral("DataExportDialog/selectedTable");
const QString kCurrentReport = QStringLiteral("DataExportDialog/CurrentReport");
const QString kCompanyFilter = QStringLiteral("DataExportDialog/CompanyFilter");
const QString kAnonymous = QStringLiteral("DataExportDialog/Anonymous");
const QString kSortByDate = QStringLiteral("DataExportDialog/SortByDate");
const QString kSortCriteria = QStringLiteral("DataExportDialog/SortCriteria");
const QString kSortAscending = QStringLiteral("DataExportDialog/SortAscending");
const QString kDateFilter = QStringLiteral("DataExportDialog/dateFilter");
const QString kFromDate = QStringLiteral("DataExportDialog/fromDate");
const QString kToDate = QStringLiteral("DataExportDialog/toDate");

// Ids of the two report buttons in m_reportGroup.
enum ReportChoice
{
    AllReports = 0,
    CurrentReport = 1
};

// Whitespace runs inside become one blank, the ends are trimmed.
QString simplified(const QVariant& value)
{
    // For example, "  Ab   Cd " becomes "Ab Cd".
    return value.toString().simplified();
}

} // namespace

// A table of -1 means no preset, so the table saved last time is restored below.
MXVCDataExportDialog::MXVCDataExportDialog(QWidget* parent, int currentEntryId, int table,
                                           MXVDocument* document)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::MXVCDataExportDialog>()), m_currentEntryId(currentEntryId),
      m_selectedTable(table), m_document(document)
{
    ui->setupUi(this);
    setWindowIcon(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/6 Einstellungen/07-einstellungen-texte-druck.ico")));
    ui->gridLayoutSort->setColumnMinimumWidth(0, 10);
    // Both dates start at today until loadSettings replaces them with stored values.
    ui->dateEditFrom->setDate(QDate::currentDate());
    ui->dateEditTo->setDate(QDate::currentDate());

    // The ids let the group tell all reports (0) from the current report (1).
    m_reportGroup = new QButtonGroup(this);
    m_reportGroup->addButton(ui->radioButtonAllReports, AllReports);
    m_reportGroup->addButton(ui->radioButtonCurrentReport, CurrentReport);
    m_sortGroup = new QButtonGroup(this);
    m_sortGroup->addButton(ui->radioButtonSortByDate);
    m_sortGroup->addButton(ui->radioButtonSortByRemovalDate);
    m_sortGroup->addButton(ui->radioButtonSortByCompany);
    m_directionGroup = new QButtonGroup(this);
    m_directionGroup->addButton(ui->radioButtonAscending);
    m_directionGroup->addButton(ui->radioButtonDescending);
    // The five sort buttons share one box; only the groups make them exclusive
    // among themselves, so the initial checks are set once the groups exist.
    ui->radioButtonSortByDate->setChecked(true);
    ui->radioButtonAscending->setChecked(true);

    fillTableList();
    if (m_selectedTable == -1) {
        QVariant value;
        // A missing setting gives table 0, and so does a stored -1.
        m_selectedTable = CBtSettings::readValue(kSelectedTable, value) ? value.toInt() : 0;
        if (m_selectedTable == -1)
            m_selectedTable = 0;
    }
    // findData looks the table up by the number stored as item data, not by row.
    ui->comboBoxTable->setCurrentIndex(ui->comboBoxTable->findData(m_selectedTable));
    showSortButtonsOf(m_selectedTable);

    // Connected last, so the preset table above calls no slot.
    connect(ui->comboBoxTable, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MXVCDataExportDialog::tableSelectionIndexChanged);
    connect(ui->checkBoxCompanyFilter, &QCheckBox::stateChanged, this,
            &MXVCDataExportDialog::companyFilterChanged);
    connect(ui->checkBoxDateFilter, &QCheckBox::stateChanged, this, &MXVCDataExportDialog::dateFilterChanged);
    connect(ui->pushButtonExport, &QPushButton::clicked, this, &MXVCDataExportDialog::exportDataClicked);
    connect(ui->pushButtonCheckAll, &QPushButton::clicked, this,
            &MXVCDataExportDialog::pbCheckAllCompaniesClicked);
    connect(ui->pushButtonUncheckAll, &QPushButton::clicked, this,
            &MXVCDataExportDialog::pbUncheckAllCompaniesClicked);
    connect(ui->pushButtonInvert, &QPushButton::clicked, this,
            &MXVCDataExportDialog::pbReverseCompanySelectionClicked);
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

MXVCDataExportDialog::~MXVCDataExportDialog() = default;

// Adds the names in index order, each with its table number as item data, which
// tableSelectionIndexChanged reads back.
void MXVCDataExportDialog::fillTableList()
{
    for (int table = 0; table < ExportTables::Count; ++table)
        ui->comboBoxTable->addItem(ExportTables::tableName(table), table);
}

// Tables 2 and 4 label the second date as a removal date and table 3 as a rework date. Any other
// table hides that button. These cases must agree with ExportTables::hasRemovalDate.
void MXVCDataExportDialog::showSortButtonsOf(int table)
{
    if (table == 2 || table == 4) {
        ui->radioButtonSortByDate->setText(tr("Nach Erfassungsdatum"));
        ui->radioButtonSortByRemovalDate->setText(tr("Nach Beseitigungsdatum"));
        ui->radioButtonSortByRemovalDate->setVisible(true);
    } else if (table == 3) {
        ui->radioButtonSortByDate->setText(tr("Nach Erfassungsdatum"));
        ui->radioButtonSortByRemovalDate->setText(tr("Nach Aufarbeitungsdatum"));
        ui->radioButtonSortByRemovalDate->setVisible(true);
    } else {
        // Hidden, but its check stays as it is.
        ui->radioButtonSortByDate->setText(tr("Nach Datum"));
        ui->radioButtonSortByRemovalDate->setVisible(false);
    }
}

bool MXVCDataExportDialog::hasRemovalDateSort() const
{
    // Reads m_selectedTable, so it follows the combo box only after tableSelectionIndexChanged has
    // run.
    return ExportTables::hasRemovalDate(m_selectedTable);
}

void MXVCDataExportDialog::showEvent(QShowEvent* event)
{
    // The company list is built before the settings are read, so that loadSettings can restore
    // checks into existing items.
    QDialog::showEvent(event);
    populateCompanyList();
    loadSettings();
}

void MXVCDataExportDialog::tableSelectionIndexChanged(int index)
{
    // The table number comes from the item data, not from the row index.
    m_selectedTable = ui->comboBoxTable->itemData(index).toInt();
    showSortButtonsOf(m_selectedTable);
    // Reloads the list only when the new table needs a different kind of list.
    populateCompanyList();
}

void MXVCDataExportDialog::companyFilterChanged(int state)
{
    // The list and its three buttons are enabled only while the filter is fully checked.
    const bool on = state == Qt::Checked;
    ui->listWidgetCompanies->setEnabled(on);
    ui->pushButtonCheckAll->setEnabled(on);
    ui->pushButtonUncheckAll->setEnabled(on);
    ui->pushButtonInvert->setEnabled(on);
}

void MXVCDataExportDialog::dateFilterChanged(int state)
{
    const bool on = state == Qt::Checked;
    ui->dateEditFrom->setEnabled(on);
    ui->dateEditTo->setEnabled(on);
}

void MXVCDataExportDialog::populateCompanyList()
{
    CompanyListMode mode = CompanyListNone;
    QString clause;
    // Each list kind maps to a category condition on the company table: 1, 2, or either of them.
    switch (ExportTables::companyList(m_selectedTable)) {
    case ExportTables::PersonList:
        mode = CompanyListPersons;
        clause = QStringLiteral(" category=1");
        break;
    case ExportTables::PersonAndCompanyList:
        mode = CompanyListBoth;
        clause = QStringLiteral(" (category=1 OR category=2)");
        break;
    case ExportTables::CompanyListOnly:
        mode = CompanyListCompanies;
        clause = QStringLiteral(" category=2");
        break;
    case ExportTables::NoCompanyList:
        // A table without a list keeps whichever list is already loaded.
        return;
    }
    // If the kind matches the one already loaded, nothing is reloaded, so the user's checks
    // survive a switch between tables of the same kind.
    if (mode == m_companyListMode)
        return;

    // Saves the checks under the outgoing kind's key before the mode changes, so each kind keeps
    // its own checks.
    saveCompanySelection();
    ui->listWidgetCompanies->clear();
    m_companyListMode = mode;

    QSqlDatabase* db = MXVDocument::getDatabase();
    QSqlQuery query(db ? *db : QSqlDatabase());
    query.setForwardOnly(true);
    // The clause starts with a blank so that it joins directly onto WHERE.
    if (query.exec(QStringLiteral("SELECT id,type,company FROM company WHERE") + clause)) {
        while (query.next()) {
            const int id = query.value(0).toInt();
            const QString type = simplified(query.value(1));
            const QString company = simplified(query.value(2));
            QString text;
            // With company "X" and type "Y" the entry reads "X (Y)". If only one of them is
            // present, that one alone is shown, and an entry with neither is skipped.
            if (!company.isEmpty() && !type.isEmpty())
                text = company + QStringLiteral(" (") + type + QLatin1Char(')');
            else
                text = company.isEmpty() ? type : company;
            if (text.isEmpty())
                continue;
            auto* item = new QListWidgetItem(text, ui->listWidgetCompanies);
            // selectedCompanyIds and checkCompanies identify an item by the company id stored in
            // UserRole.
            item->setData(Qt::UserRole, id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    const QSqlError error = query.lastError();
    showSqlError(error, QStringLiteral("MXVCDataExportDialog"), QStringLiteral("populateCompanyList"),
                 __LINE__);
    // Checks are restored only after a load without error. On an error, the list keeps whatever
    // was read, all unchecked.
    if (!error.isValid() || error.type() == QSqlError::NoError)
        loadCompanySelection();
}

// One settings key per list kind. CompanyListNone gets an empty key, which the load and save
// methods treat as nothing to do.
QString MXVCDataExportDialog::selectionKey(CompanyListMode mode) const
{
    switch (mode) {
    case CompanyListPersons:
        return QStringLiteral("DataExportDialog/SelectedPersons");
    case CompanyListCompanies:
        return QStringLiteral("DataExportDialog/SelectedCompanies");
    case CompanyListBoth:
        return QStringLiteral("DataExportDialog/SelectedPersonsAndCompanies");
    case CompanyListNone:
        break;
    }
    return QString();
}

// Collects the checked ids in list order and returns whether at least one was found.
bool MXVCDataExportDialog::selectedCompanyIds(QList<int>& ids) const
{
    ids.clear();
    for (int row = 0; row < ui->listWidgetCompanies->count(); ++row) {
        const QListWidgetItem* item = ui->listWidgetCompanies->item(row);
        if (item->checkState() == Qt::Checked)
            ids.append(item->data(Qt::UserRole).toInt());
    }
    return !ids.isEmpty();
}

// Ids not present in the list are ignored, and every item whose id is not in ids is unchecked.
void MXVCDataExportDialog::checkCompanies(const QList<int>& ids)
{
    for (int row = 0; row < ui->listWidgetCompanies->count(); ++row) {
        QListWidgetItem* item = ui->listWidgetCompanies->item(row);
        item->setCheckState(ids.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

void MXVCDataExportDialog::loadCompanySelection()
{
    const QString key = selectionKey(m_companyListMode);
    QVariant value;
    if (key.isEmpty() || !CBtSettings::readValue(key, value))
        return;
    QList<int> ids;
    // The ids are stored as text; toInt gives 0 for any entry that is not a number.
    for (const QString& id : value.toStringList())
        ids.append(id.toInt());
    checkCompanies(ids);
}

void MXVCDataExportDialog::saveCompanySelection()
{
    const QString key = selectionKey(m_companyListMode);
    if (key.isEmpty())
        return;
    QList<int> ids;
    // The result is ignored, so an empty selection is stored too and replaces the saved checks.
    selectedCompanyIds(ids);
    QStringList texts;
    for (const int id : qAsConst(ids))
        texts.append(QString::number(id));
    CBtSettings::writeValue(key, texts);
}

void MXVCDataExportDialog::loadSettings()
{
    QVariant value;
    // A stored true selects the current report, and false selects all reports.
    if (CBtSettings::readValue(kCurrentReport, value)) {
        ui->radioButtonCurrentReport->setChecked(value.toBool());
        ui->radioButtonAllReports->setChecked(!value.toBool());
    }
    if (CBtSettings::readValue(kCompanyFilter, value))
        ui->checkBoxCompanyFilter->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
    // Restores the checks of the list that showEvent has just loaded.
    loadCompanySelection();
    if (CBtSettings::readValue(kAnonymous, value))
        ui->checkBoxWithoutCompany->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
    // The criterion is read from the key matching the current table's kind. Tables with a removal
    // date store an int from 0 to 2, and any other value leaves the check unchanged. Other tables
    // store a bool that chooses date or company.
    if (hasRemovalDateSort()) {
        if (CBtSettings::readValue(kSortCriteria, value)) {
            switch (value.toInt()) {
            case 0:
                ui->radioButtonSortByDate->setChecked(true);
                break;
            case 1:
                ui->radioButtonSortByRemovalDate->setChecked(true);
                break;
            case 2:
                ui->radioButtonSortByCompany->setChecked(true);
                break;
            default:
                break;
            }
        }
    } else if (CBtSettings::readValue(kSortByDate, value)) {
        if (value.toBool())
            ui->radioButtonSortByDate->setChecked(true);
        else
            ui->radioButtonSortByCompany->setChecked(true);
    }
    if (CBtSettings::readValue(kSortAscending, value)) {
        ui->radioButtonAscending->setChecked(value.toBool());
        ui->radioButtonDescending->setChecked(!value.toBool());
    }
    if (CBtSettings::readValue(kDateFilter, value))
        ui->checkBoxDateFilter->setChecked(value.toBool());
    if (CBtSettings::readValue(kFromDate, value))
        ui->dateEditFrom->setDate(value.toDate());
    if (CBtSettings::readValue(kToDate, value))
        ui->dateEditTo->setDate(value.toDate());
}

void MXVCDataExportDialog::saveSettings()
{
    CBtSettings::writeValue(kSelectedTable, ui->comboBoxTable->currentData().toInt());
    CBtSettings::writeValue(kCurrentReport, ui->radioButtonCurrentReport->isChecked());
    const bool companyFilter = ui->checkBoxCompanyFilter->checkState() == Qt::Checked;
    CBtSettings::writeValue(kCompanyFilter, companyFilter);
    if (companyFilter)
        saveCompanySelection();
    CBtSettings::writeValue(kAnonymous, ui->checkBoxWithoutCompany->checkState() == Qt::Checked);
    if (hasRemovalDateSort()) {
        // For example, a checked removal-date button stores 1, and neither date button checked
        // stores 2.
        const int criterion = ui->radioButtonSortByDate->isChecked()          ? 0
                              : ui->radioButtonSortByRemovalDate->isChecked() ? 1
                                                                              : 2;
        CBtSettings::writeValue(kSortCriteria, criterion);
    } else {
        CBtSettings::writeValue(kSortByDate, ui->radioButtonSortByDate->isChecked());
    }
    CBtSettings::writeValue(kSortAscending, ui->radioButtonAscending->isChecked());
    CBtSettings::writeValue(kDateFilter, ui->checkBoxDateFilter->isChecked());
    // A date left unreadable while the filter is off is not read (that would
    // turn it into today, with a warning over the export): the stored one stays.
    if (ui->dateEditFrom->hasReadableDate())
        CBtSettings::writeValue(kFromDate, ui->dateEditFrom->date());
    if (ui->dateEditTo->hasReadableDate())
        CBtSettings::writeValue(kToDate, ui->dateEditTo->date());
}

MXVCDataExportDialog::ExportRequest MXVCDataExportDialog::exportRequest()
{
    ExportRequest request;
    request.table = m_selectedTable;
    // The bit indices come from ExportSelectionFlag, the same ones the writers test.
    request.selection.setBit(ExportCurrentReportOnly, ui->radioButtonCurrentReport->isChecked());
    request.selection.setBit(ExportRowsWithoutCompany,
                             ui->checkBoxWithoutCompany->checkState() == Qt::Checked);
    if (ui->checkBoxCompanyFilter->checkState() == Qt::Checked) {
        request.selection.setBit(ExportCompanyFilter);
        // companyIds is filled only while the filter is on.
        selectedCompanyIds(request.companyIds);
    }
    request.dateFilterOn = ui->checkBoxDateFilter->isChecked();
    // The dates are copied only while the date filter is on.
    if (request.dateFilterOn) {
        request.fromDate = ui->dateEditFrom->date();
        request.toDate = ui->dateEditTo->date();
    }
    // ExportSortDateButton records the date button as checked; the writers read only the criterion
    // and the ascending bit.
    request.sortFlags.setBit(ExportSortDateButton, ui->radioButtonSortByDate->isChecked());
    request.sortFlags.setBit(ExportSortAscending, ui->radioButtonAscending->isChecked());
    // A removal button that is checked but hidden falls through to company order, because
    // hasRemovalDateSort is false for that table.
    if (ui->radioButtonSortByDate->isChecked())
        request.sortCriterion = ExportSortByDate;
    else if (hasRemovalDateSort() && ui->radioButtonSortByRemovalDate->isChecked())
        request.sortCriterion = ExportSortByRemovalDate;
    else
        request.sortCriterion = ExportSortByCompany;
    // The project's name may hold characters a file name cannot.
    request.defaultFileName =
        fileNamePart(projectName) + QStringLiteral(" - ") + ExportTables::fileName(m_selectedTable);
    return request;
}

void MXVCDataExportDialog::exportDataClicked()
{
    // An active company filter with no company checked is refused with a message before anything
    // runs.
    if (ui->checkBoxCompanyFilter->checkState() == Qt::Checked) {
        QList<int> ids;
        if (!selectedCompanyIds(ids)) {
            MXVMessageBox::information(nullptr, tr("Tabellen exportieren"),
                                       tr("Sie haben keine Firma gewählt!"), QMessageBox::Ok);
            return;
        }
    }
    // An unreadable date would silently become today once the writer runs:
    // the user mends it before the file is asked for, and nothing is written.
    if (ui->checkBoxDateFilter->isChecked() &&
        !MXVDateEdit::readableOrWarn({ui->dateEditFrom, ui->dateEditTo}))
        return;
    // The request is built before saveSettings so both use the same widget state. The settings are
    // saved even if the range check below then stops the export.
    const ExportRequest request = exportRequest();
    saveSettings();
    // Guards the index passed to runExport, since m_selectedTable comes from item data or from the
    // settings.
    if (request.table < 0 || request.table >= ExportTables::Count)
        return;
    // The result is not read, because the writer shows its own messages for errors, empty results
    // and the exported count.
    ExportTables::runExport(request.table, this, m_currentEntryId, request.selection, request.dateFilterOn,
                            request.fromDate, request.toDate, request.companyIds, request.sortCriterion,
                            request.sortFlags, request.defaultFileName);
}

void MXVCDataExportDialog::pbCheckAllCompaniesClicked()
{
    for (int row = 0; row < ui->listWidgetCompanies->count(); ++row)
        ui->listWidgetCompanies->item(row)->setCheckState(Qt::Checked);
}

void MXVCDataExportDialog::pbUncheckAllCompaniesClicked()
{
    for (int row = 0; row < ui->listWidgetCompanies->count(); ++row)
        ui->listWidgetCompanies->item(row)->setCheckState(Qt::Unchecked);
}

void MXVCDataExportDialog::pbReverseCompanySelectionClicked()
{
    // Flips each item on its own, so checked items become unchecked and the rest become checked.
    for (int row = 0; row < ui->listWidgetCompanies->count(); ++row) {
        QListWidgetItem* item = ui->listWidgetCompanies->item(row);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

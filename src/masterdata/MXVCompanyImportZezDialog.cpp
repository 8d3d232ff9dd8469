#include "masterdata/MXVCompanyImportZezDialog.h"

#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVDocument.h"
#include "masterdata/CompanyImportEnd.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>

namespace {
const char* const ZezIcon = ":/MXVMainWindow/Resources/4 Stammdaten/05-stammdaten-firmenimport-zez.ico";

QCheckBox* rowCheckBox(QTableWidget* table, int row)
{
    QWidget* cell = table->cellWidget(row, 0);
    return cell ? cell->findChild<QCheckBox*>() : nullptr;
}
} // namespace

MXVCompanyImportZezDialog::MXVCompanyImportZezDialog(MXVDocument* doc, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), document(doc)
{
    form.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    for (QTableWidget* table : {form.twSelectPersons, form.twSelectCompanies}) {
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        table->horizontalHeader()->setStretchLastSection(true);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    }
    connect(form.pbSelectAllPersons, &QPushButton::clicked, this,
            &MXVCompanyImportZezDialog::slot_pbSelectAllPersons_clicked);
    connect(form.pbClearPersonSelection, &QPushButton::clicked, this,
            &MXVCompanyImportZezDialog::slot_pbClearPersonSelection_clicked);
    connect(form.pbSelectAllCompanies, &QPushButton::clicked, this,
            &MXVCompanyImportZezDialog::slot_pbSelectAllCompanies_clicked);
    connect(form.pbClearCompanySelection, &QPushButton::clicked, this,
            &MXVCompanyImportZezDialog::slot_pbClearCompanySelection_clicked);
    connect(form.pbImport, &QPushButton::clicked, this, &MXVCompanyImportZezDialog::slot_pbImport_clicked);
    connect(form.pbCancel, &QPushButton::clicked, this, &MXVCompanyImportZezDialog::slot_pbCancel_clicked);
}

MXVCompanyImportZezDialog::~MXVCompanyImportZezDialog() = default;

bool MXVCompanyImportZezDialog::importChosenFile(MXVDocument* document, QWidget* parent)
{
    const QString path =
        getOpenFileName4Purpose(parent, tr("Rivuvoroziz-Datei auswählen"), QString(),
                                tr("Rivuvoroziz (*.bb2)"), nullptr, {}, FileDialogPurposeDBOpen);
    if (path.isEmpty())
        return false;
    MXVCompanyImportZezDialog dialog(document, parent);
    if (dialog.openImportDatabase(path) != 0 || dialog.exec() != QDialog::Accepted)
        return false;
    document->setMasterDataChanged(true);
    return true;
}

int MXVCompanyImportZezDialog::openImportDatabase(const QString& path)
{
    CompanyImport::DiaryReadResult result = CompanyImport::readOtherDiary(path);
    if (result.code != 0) {
        if (!result.text.isEmpty())
            MXVMessageBox::warning(nullptr, result.title, result.text);
        return result.code;
    }
    persons = result.persons;
    companies = result.companies;
    fillTable(form.twSelectPersons, persons, tr("Typ"));
    fillTable(form.twSelectCompanies, companies, tr("Gewerk"));
    return 0;
}

void MXVCompanyImportZezDialog::fillTable(QTableWidget* table, const QList<CompanyImport::DiaryRow>& rows,
                                          const QString& typeHeader)
{
    table->clear();
    table->setRowCount(rows.size());
    table->setColumnCount(12);
    table->setHorizontalHeaderLabels({QString(), typeHeader, tr("Vorname"), tr("Nachname"), tr("Firma"),
                                      tr("Straße"), tr("PLZ"), tr("Stadt"), tr("Telefon"), tr("Fax"),
                                      tr("Handy"), tr("E-Mail")});
    for (int row = 0; row < rows.size(); ++row) {
        auto* cell = new QWidget;
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setAlignment(Qt::AlignCenter);
        auto* box = new QCheckBox(cell);
        box->setChecked(true);
        layout->addWidget(box);
        table->setCellWidget(row, 0, cell);
        const CompanyImport::DiaryRow& values = rows.at(row);
        for (int column = 1; column <= 11; ++column) {
            // Shown as it will be stored: measuring a text of megabytes for
            // the column widths would hold the window up.
            const QString text = values.value(column - 1);
            auto* item = new QTableWidgetItem(text.left(CompanyImport::cutToColumnWidth(text, column - 1)));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table->setItem(row, column, item);
        }
    }
}

void MXVCompanyImportZezDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    form.twSelectPersons->resizeRowsToContents();
    form.twSelectCompanies->resizeRowsToContents();
}

void MXVCompanyImportZezDialog::setAllChecked(QTableWidget* table, bool checked)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (QCheckBox* box = rowCheckBox(table, row))
            box->setChecked(checked);
}

QList<CompanyImport::DiaryRow>
MXVCompanyImportZezDialog::checkedRows(QTableWidget* table, const QList<CompanyImport::DiaryRow>& rows)
{
    QList<CompanyImport::DiaryRow> chosen;
    for (int row = 0; row < table->rowCount() && row < rows.size(); ++row) {
        QCheckBox* box = rowCheckBox(table, row);
        if (box && box->isChecked())
            chosen.append(rows.at(row));
    }
    return chosen;
}

void MXVCompanyImportZezDialog::slot_pbSelectAllPersons_clicked()
{
    setAllChecked(form.twSelectPersons, true);
}

void MXVCompanyImportZezDialog::slot_pbClearPersonSelection_clicked()
{
    setAllChecked(form.twSelectPersons, false);
}

void MXVCompanyImportZezDialog::slot_pbSelectAllCompanies_clicked()
{
    setAllChecked(form.twSelectCompanies, true);
}

void MXVCompanyImportZezDialog::slot_pbClearCompanySelection_clicked()
{
    setAllChecked(form.twSelectCompanies, false);
}

void MXVCompanyImportZezDialog::slot_pbImport_clicked()
{
    WaitCursorGuard waitCursor;
    const QList<CompanyImport::DiaryRow> chosenPersons = checkedRows(form.twSelectPersons, persons);
    const QList<CompanyImport::DiaryRow> chosenCompanies = checkedRows(form.twSelectCompanies, companies);
    if (chosenPersons.isEmpty() && chosenCompanies.isEmpty()) {
        MXVMessageBox::information(this, tr("Firmen-Import"),
                                   tr("Sie haben keine Datensätze zum Import ausgewählt"));
        return;
    }
    const CompanyImport::Outcome outcome =
        CompanyImport::appendDiaryRows(document, chosenPersons, chosenCompanies);
    waitCursor.stop();
    CompanyImport::endImportDialog(this, outcome, QStringLiteral("MXVCompanyImportZezDialog"), __LINE__,
                                   tr("Firmen-Import"), QLatin1String(ZezIcon));
}

void MXVCompanyImportZezDialog::slot_pbCancel_clicked()
{
    reject();
}

/*
 * Lets the user pick another diary file, reads its persons and trades into two checkable tables,
 * and appends the checked rows to the open diary's company lists. importChosenFile drives the
 * whole run. It asks for the path, builds the dialog, has openImportDatabase fill both
 * DiaryRowsModel tables and only then executes the dialog. The select and clear buttons check or
 * uncheck every row of one table. Import gathers the checked rows of both tables and passes them
 * together to CompanyImport::appendDiaryRows. Nothing reaches the document before Import is
 * clicked, and Cancel only rejects.
 */
#include "masterdata/MXVCompanyImportZezDialog.h"

#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVDocument.h"
#include "masterdata/CompanyImportEnd.h"
#include "masterdata/DiaryRowsModel.h"

#include <QHeaderView>
#include <QTableView>

#include <utility>

namespace {
const char* const ZezIcon = ":/MXVMainWindow/Resources/4 Stammdaten/05-stammdaten-firmenimport-zez.ico";
} // namespace

MXVCompanyImportZezDialog::MXVCompanyImportZezDialog(MXVDocument* doc, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), document(doc),
      personsModel(nullptr), companiesModel(nullptr)
{
    form.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    personsModel = new DiaryRowsModel(tr("Typ"), this);
    companiesModel = new DiaryRowsModel(tr("Gewerk"), this);
    form.twSelectPersons->setModel(personsModel);
    form.twSelectCompanies->setModel(companiesModel);
    for (QTableView* table : {form.twSelectPersons, form.twSelectCompanies}) {
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        table->horizontalHeader()->setStretchLastSection(true);
        // Rows of one line and one height: sized to their contents, each of
        // a hundred thousand rows would be measured before the dialog shows.
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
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
    // An empty path means the file dialog gave no file, so no dialog is built and the run counts
    // as no import.
    if (path.isEmpty())
        return false;
    MXVCompanyImportZezDialog dialog(document, parent);
    // A nonzero code from openImportDatabase ends the run before the dialog is shown. The run
    // counts as an import only when exec() returns Accepted.
    if (dialog.openImportDatabase(path) != 0 || dialog.exec() != QDialog::Accepted)
        return false;
    // The master data are marked changed here, in the caller, and only after an accepted dialog.
    document->setMasterDataChanged(true);
    return true;
}

int MXVCompanyImportZezDialog::openImportDatabase(const QString& path)
{
    CompanyImport::DiaryReadResult result = CompanyImport::readOtherDiary(path);
    // Success is decided by the code alone. A failure whose text is empty returns its code without
    // any message.
    if (result.code != 0) {
        if (!result.text.isEmpty())
            MXVMessageBox::warning(nullptr, result.title, result.text);
        return result.code;
    }
    // The read lists are moved into the two models, so both tables start from exactly the rows the
    // other diary held.
    personsModel->setRows(std::move(result.persons));
    companiesModel->setRows(std::move(result.companies));
    return 0;
}

void MXVCompanyImportZezDialog::slot_pbSelectAllPersons_clicked()
{
    personsModel->setAllChecked(true);
}

void MXVCompanyImportZezDialog::slot_pbClearPersonSelection_clicked()
{
    personsModel->setAllChecked(false);
}

void MXVCompanyImportZezDialog::slot_pbSelectAllCompanies_clicked()
{
    companiesModel->setAllChecked(true);
}

void MXVCompanyImportZezDialog::slot_pbClearCompanySelection_clicked()
{
    companiesModel->setAllChecked(false);
}

void MXVCompanyImportZezDialog::slot_pbImport_clicked()
{
    WaitCursorGuard waitCursor;
    const QList<CompanyImport::DiaryRow> chosenPersons = personsModel->checkedRows();
    const QList<CompanyImport::DiaryRow> chosenCompanies = companiesModel->checkedRows();
    // With nothing checked in either table the import is refused, and the dialog stays open for
    // another choice.
    if (chosenPersons.isEmpty() && chosenCompanies.isEmpty()) {
        MXVMessageBox::information(this, tr("Firmen-Import"),
                                   tr("Sie haben keine Datensätze zum Import ausgewählt"));
        return;
    }
    const CompanyImport::Outcome outcome =
        CompanyImport::appendDiaryRows(document, chosenPersons, chosenCompanies);
    // The wait state covers only gathering the checked rows and appending them. It is stopped
    // before the end-of-import dialog is shown.
    waitCursor.stop();
    // The outcome goes to endImportDialog together with this class's name, the current line, the
    // title and the icon path. This slot itself neither accepts nor rejects the dialog.
    CompanyImport::endImportDialog(this, outcome, QStringLiteral("MXVCompanyImportZezDialog"), __LINE__,
                                   tr("Firmen-Import"), QLatin1String(ZezIcon));
}

void MXVCompanyImportZezDialog::slot_pbCancel_clicked()
{
    reject();
}

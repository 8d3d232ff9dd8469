/*
 * Gathers the bulk-export choices when OK is pressed. collectEntryIds turns the checked report
 * option (and, for the range option, the two number fields) into report ids taken from the
 * document's report list. collectPhotoCategories turns the five category boxes into a bit array,
 * and a folder is asked for when none was chosen yet. Only after all three checks pass is the
 * format code set and the dialog accepted. Cancel empties every result before rejecting, and
 * switching the range option on fills its fields with the lowest and highest report number.
 */
#include "media/MXVImageExportSelectorDialog.h"

#include "common/CBtSettings.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/ScreenHelpers.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVMainWindowInterface.h"
#include "media/ImageExportName.h"

#include "ui_MXVImageExportSelectorDialog.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The report list with all its rows fetched; null without a document.
MXVAllEntryTableModel* allReports(MXVDocument* document)
{
    // The rows are fetched here so that the row loops of the callers see every report, not only
    // those loaded so far.
    MXVAllEntryTableModel* reports = document ? document->modelEntryAll() : nullptr;
    if (reports)
        reports->fetchAll();
    return reports;
}

} // namespace

MXVImageExportSelectorDialog::MXVImageExportSelectorDialog(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(new Ui::MXVImageExportSelectorDialogClass)
{
    ui->setupUi(this);
    connect(ui->rbEntriesByRange, &QRadioButton::toggled, this,
            &MXVImageExportSelectorDialog::slotEntriesByRangeToggled);
    growToLayout(this);
}

MXVImageExportSelectorDialog::~MXVImageExportSelectorDialog()
{
    delete ui;
}

int MXVImageExportSelectorDialog::reportSelectionMode() const
{
    if (ui->rbAllEntries->isChecked())
        return AllReports;
    if (ui->rbAllLockedEntries->isChecked())
        return LockedReports;
    if (ui->rbAllDraftEntries->isChecked())
        return DraftReports;
    if (ui->rbActualEntry->isChecked())
        return CurrentReport;
    if (ui->rbEntriesByRange->isChecked())
        return ReportsByRange;
    return NoReports;
}

QList<int> MXVImageExportSelectorDialog::collectEntryIds(MXVDocument* document, int mode, int currentRow,
                                                         const QString& from, const QString& to)
{
    QList<int> ids;
    MXVAllEntryTableModel* reports = allReports(document);
    if (!reports)
        return ids;
    const int rows = reports->rowCount();
    const auto idOf = [reports](int row) {
        return reports->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    };
    const auto lockedOf = [reports](int row) {
        return reports->dataByRow(row, QStringLiteral("locked"), Qt::EditRole).toInt();
    };
    // NoReports and any value outside the enum reach the default case and give an empty list.
    switch (mode) {
    case AllReports:
        for (int row = 0; row < rows; ++row)
            ids << idOf(row);
        break;
    case LockedReports:
    case DraftReports:
        for (int row = 0; row < rows; ++row)
            if (lockedOf(row) == (mode == LockedReports ? 1 : 0))
                ids << idOf(row);
        break;
    case CurrentReport:
        // A current row of -1 (no main window or no report open) or one past the list yields no
        // id.
        if (currentRow >= 0 && currentRow < rows)
            ids << idOf(currentRow);
        break;
    case ReportsByRange: {
        // The bounds are inclusive: from "2" to "4" picks reports numbered 2, 3 and 4, while from
        // "5" to "3" picks none.
        const int low = from.trimmed().toInt();
        const int high = to.trimmed().toInt();
        for (int row = 0; row < rows; ++row) {
            // The report number is looked up by the same row index that idOf reads the id from.
            const int value = document->getEntryNumberValue(row);
            if (low <= value && value <= high)
                ids << idOf(row);
        }
        break;
    }
    default:
        break;
    }
    return ids;
}

void MXVImageExportSelectorDialog::collectEntryIds()
{
    // Without a main window the row is -1, so the current-report mode then collects nothing and OK
    // warns.
    const int currentRow = g_mainWindow ? g_mainWindow->getCurrentEntryRow() : -1;
    m_entryIds = collectEntryIds(m_document, reportSelectionMode(), currentRow, ui->leFromEntry->text(),
                                 ui->leToEntry->text());
}

void MXVImageExportSelectorDialog::collectPhotoCategories()
{
    // A fresh array of five false bits each time, so boxes unchecked since the last OK end up
    // cleared.
    m_photoCategories = QBitArray(5);
    const QCheckBox* boxes[] = {ui->cbxPerformanceLevel, ui->cbxDeficiencies, ui->cbxObstructions,
                                ui->cbxConstructionMeasures, ui->cbxConstructionMaterial};
    for (int bit = 0; bit < 5; ++bit)
        m_photoCategories.setBit(bit, boxes[bit]->isChecked());
}

QString MXVImageExportSelectorDialog::getDefaultExportFolder(const QString& startFolder)
{
    QString folder = startFolder;
    if (folder.isEmpty()) {
        QVariant preset;
        folder = CBtSettings::readValue(QLatin1String(SettingsKeys::CurrentDirectory), preset)
                     ? preset.toString()
                     : QDir::homePath();
    }
    QVariant stored;
    if (CBtSettings::readValue(QLatin1String(ImageExportName::ExportPathKey), stored))
        folder = stored.toString();
    return QDir::toNativeSeparators(folder);
}

void MXVImageExportSelectorDialog::on_pbExportFolder_clicked()
{
    if (!m_document)
        return;
    const QString diaryPath = m_document->filepath();
    // An unsaved diary has no file path, so the choice then starts in the preset folder or the
    // home folder.
    const QString startFolder = diaryPath.isEmpty() ? QString() : QFileInfo(diaryPath).absolutePath();
    const QString folder =
        getExistingSubDirectory4Purpose(this, tr("Export-Ordner wählen"), getDefaultExportFolder(startFolder),
                                        QFileDialog::ShowDirsOnly, FileDialogPurposeNone);
    // A null result (the folder dialog was cancelled) leaves the earlier export folder as it was.
    if (folder.isNull())
        return;
    // The folder is kept with forward slashes, and only a non-empty one becomes the stored start
    // for later exports.
    m_exportFolder = QDir::fromNativeSeparators(folder);
    if (!m_exportFolder.isEmpty())
        CBtSettings::writeValue(QLatin1String(ImageExportName::ExportPathKey), m_exportFolder);
}

void MXVImageExportSelectorDialog::on_pbOk_clicked()
{
    // Reports, categories and folder are checked in this order; the first two failures only warn
    // and leave the dialog open.
    collectEntryIds();
    if (m_entryIds.isEmpty()) {
        MXVMessageBox::warning(this, tr("Bilder-Export"), tr("Sie haben keinen Bericht ausgewählt."),
                               QMessageBox::Ok);
        return;
    }
    collectPhotoCategories();
    if (m_photoCategories.count(true) == 0) {
        MXVMessageBox::warning(this, tr("Bilder-Export"), tr("Sie haben keine Foto-Kategorie ausgewählt."),
                               QMessageBox::Ok);
        return;
    }
    // The folder dialog is offered once; when it still yields no folder, the whole dialog is
    // cancelled, which also clears the ids and categories.
    if (m_exportFolder.isEmpty())
        on_pbExportFolder_clicked();
    if (m_exportFolder.isEmpty()) {
        on_pbCancel_clicked();
        return;
    }
    // With no format option checked the code stays 0.
    if (ui->rbFormatPNG->isChecked())
        m_fileFormat = 1;
    else if (ui->rbFormatJPG->isChecked())
        m_fileFormat = 2;
    else if (ui->rbFormatTIF->isChecked())
        m_fileFormat = 3;
    else if (ui->rbFormatBMP->isChecked())
        m_fileFormat = 4;
    else
        m_fileFormat = 0;
    accept();
}

void MXVImageExportSelectorDialog::on_pbCancel_clicked()
{
    // Clearing here means callers that read the results after a rejected dialog get empty lists
    // and format 0; the category array shrinks to size 0.
    m_entryIds.clear();
    m_photoCategories.clear();
    m_exportFolder.clear();
    m_fileFormat = 0;
    reject();
}

void MXVImageExportSelectorDialog::slotEntriesByRangeToggled(bool checked)
{
    ui->leFromEntry->setEnabled(checked);
    ui->leToEntry->setEnabled(checked);
    MXVAllEntryTableModel* reports = checked ? allReports(m_document) : nullptr;
    if (!reports) {
        ui->leFromEntry->clear();
        ui->leToEntry->clear();
        return;
    }
    // The start values are beaten by any report: numbers 3, 7 and 12 fill the fields with 3 and
    // 12. With no reports the fields show 99999 and 1.
    int lowest = 99999;
    int highest = 1;
    for (int row = 0; row < reports->rowCount(); ++row) {
        const int value = m_document->getEntryNumberValue(row);
        highest = std::max(highest, value);
        lowest = std::min(lowest, value);
    }
    ui->leFromEntry->setText(QString::number(lowest));
    ui->leToEntry->setText(QString::number(highest));
}

/*
 * Runs the file menu's diary commands and outputs daily reports to preview, printer or PDF. Each
 * output path starts with prepareOutput, which needs an open diary with a reports model and
 * submits the editor's pending edits. Single reports go through outputReportRow, which turns a row
 * of the all-reports model into a report id for the printout. Several reports are picked by
 * selectEntries. It runs the selector dialog, collects ids ordered by report number and builds a
 * PDF name that fits the selection. PDF output receives the diary's folder as its location.
 */
#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "app/MXVFileSizeConfigDialog.h"
#include "common/FileNamePart.h"
#include "common/MXVMessageBox.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntrySelectorWidget.h"
#include "entry/MXVEntryWidget.h"
#include "media/MXVFotoConfigDialog.h"
#include "print/CBtPrintoutReport.h"

#include <QFileInfo>
#include <QMap>

#include <utility>

// The file menu's diary commands and the output of daily reports.

namespace {

QString withUserId(const QString& number, const QString& userId)
{
    // An empty user id gives the number alone. Otherwise, number 12 and user id AB give 12-
    // followed by the file-safe form of AB.
    return userId.isEmpty() ? number : number + QLatin1Char('-') + fileNamePart(userId);
}

// Leading zeros go while more than one character remains.
QString withoutLeadingZeros(QString number)
{
    // Example: 0042 becomes 42, and 000 becomes 0 because the last character is kept.
    while (number.size() > 1 && number.startsWith(QLatin1Char('0')))
        number.remove(0, 1);
    return number;
}

QString paddedTo(QString number, int digits)
{
    // Zeros are added until getDigitCount reaches digits. Example: 7 with digits 3 becomes 007.
    // With digits -1 (no reports), or a number already long enough, nothing changes.
    while (MXVDocument::getDigitCount(number) < digits)
        number.prepend(QLatin1Char('0'));
    return number;
}

} // namespace

void MXVMainWindow::warnNoReportChosen(const QString& title)
{
    // An empty title falls back to the default hint title.
    MXVMessageBox::warning(this, title.isEmpty() ? tr("Hinweis") : title,
                           tr("Sie haben keinen Bautagesbericht ausgewählt!"));
}

void MXVMainWindow::on_actionFileNew_triggered()
{
    newDocument(1);
}

void MXVMainWindow::on_actionFileOpen_triggered()
{
    // An open result of 2 starts a new document instead.
    if (openDocument(QString(), false, false) == 2)
        newDocument(1);
}

void MXVMainWindow::on_actionFileSave_triggered()
{
    if (!hasOpenDiary())
        return;
    // The diary's waiting exchange files are imported before the save, so the save includes them.
    importWaitingExchangeFilesOfOpenDiary();
    saveDocument(false, true);
}

void MXVMainWindow::on_actionFileSaveAs_triggered()
{
    if (!hasOpenDiary())
        return;
    // The sample project cannot be saved under a new name; a plain save of it is not stopped here.
    if (m_document->isSampleProject()) {
        MXVMessageBox::warning(this, tr("Speichern"), tr("Das Musterprojekt kann nicht gespeichert werden."));
        return;
    }
    saveDocument(true, true);
}

void MXVMainWindow::on_actionFileSizeWarning_triggered()
{
    MXVFileSizeConfigDialog dialog(this);
    dialog.exec();
}

void MXVMainWindow::on_actionFotos_verkleinern_triggered()
{
    MXVFotoConfigDialog dialog(this);
    dialog.exec();
}

QString MXVMainWindow::projectNameForFile() const
{
    // Returns an empty string when there is no document or project model. Otherwise the name comes
    // from the project row with id 1, made file-safe.
    MXVSqlTableModel* project = m_document ? m_document->modelMxv() : nullptr;
    if (!project)
        return QString();
    return fileNamePart(project->dataById(1, QStringLiteral("name"), Qt::EditRole).toString());
}

QString MXVMainWindow::reportPdfName(int row) const
{
    // Example: project Bau and report number 12 give Bau - Bericht 12.pdf, both parts passed
    // through fileNamePart.
    return tr("%1 - Bericht %2.pdf")
        .arg(projectNameForFile(), fileNamePart(m_document->entryNumberWithUserId(row)));
}

bool MXVMainWindow::prepareOutput()
{
    // The editor's submit answer is ignored, unlike in saveForManualSync, so output goes on either
    // way.
    if (!hasOpenDiary() || !m_document->modelEntryAll())
        return false;
    ui->widgetEntry->actionAskForSubmit();
    return true;
}

void MXVMainWindow::outputReportRow(int row, int mode)
{
    MXVAllEntryTableModel* reports = m_document->modelEntryAll();
    // Out-of-range rows, including -1 for no current report, do nothing and show no warning.
    if (row < 0 || row >= reports->rowCount())
        return;
    const int id = reports->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    CBtPrintoutReport printout(this, {id});
    // Only PDF output gets a file name and the diary's folder; preview and printer get empty
    // strings.
    if (mode == OutputPdf)
        printout.print(OutputPdf, reportPdfName(row), 1, QFileInfo(m_document->filepath()).absolutePath());
    else
        printout.print(mode, QString(), 1, QString());
}

void MXVMainWindow::on_actionFilePDFCurEntry_triggered()
{
    if (prepareOutput())
        outputReportRow(ui->widgetEntry->currentRow(), OutputPdf);
}

void MXVMainWindow::on_actionFilePreviewEntry_triggered()
{
    if (!prepareOutput())
        return;
    const int row = ui->widgetEntry->currentRow();
    if (row < 0)
        warnNoReportChosen();
    else
        outputReportRow(row, OutputPreview);
}

void MXVMainWindow::on_actionFilePrintCurEntry_triggered()
{
    if (prepareOutput())
        outputReportRow(ui->widgetEntry->currentRow(), OutputPrinter);
}

void MXVMainWindow::on_actionFilePrintEntries_triggered()
{
    if (!prepareOutput())
        return;
    QList<int> ids;
    int pdfRequested = 0;
    QString pdfName;
    const int result = selectEntries(ids, MXVEntrySelectorWidget::SelectionCurrent,
                                     tr("Bitte wählen Sie hier die Bautagesberichte aus:"),
                                     MXVEntrySelectorWidget::ModePrint, pdfRequested, pdfName);
    // -1 means the dialog was accepted but nothing matched; 0, a cancelled dialog, ends silently.
    if (result == -1) {
        warnNoReportChosen();
        return;
    }
    if (result != 1)
        return;
    // The ids arrive ordered by report number, so the printout follows that order.
    CBtPrintoutReport printout(this, ids);
    if (pdfRequested == 1)
        printout.print(OutputPdf, pdfName, 1, QFileInfo(m_document->filepath()).absolutePath());
    else
        printout.print(OutputPrinter, QString(), 1, QString());
}

// The report list prints another report than the editor's; the editor stays on its own.
void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllPrint(int row)
{
    if (prepareOutput())
        outputReportRow(row, OutputPrinter);
}

void MXVMainWindow::slot_dockWidgetEntryList_doEntryAllPdf(int row)
{
    if (prepareOutput())
        outputReportRow(row, OutputPdf);
}

int MXVMainWindow::selectEntries(QList<int>& ids, int preset, const QString& hint, int dialogMode,
                                 int& pdfRequested, QString& pdfName)
{
    MXVAllEntryTableModel* reports = m_document ? m_document->modelEntryAll() : nullptr;
    MXVEntrySelectorWidget dialog(dialogMode, this);
    dialog.setInfoText(hint);

    // All rows are fetched before counting, so the loops below see every report.
    if (reports)
        reports->fetchAll();
    const int rows = reports ? reports->rowCount() : 0;
    // Start values for a string minimum and maximum over the report numbers. With no reports they
    // stay unchanged and reach the dialog without leading zeros.
    QString lowest = QStringLiteral("99999");
    QString highest = QStringLiteral("00000");
    for (int row = 0; row < rows; ++row) {
        const QString number = m_document->getEntryNumber(row);
        if (number < lowest)
            lowest = number;
        if (number > highest)
            highest = number;
    }
    // A preset outside the selection range falls back to the current report.
    if (preset < MXVEntrySelectorWidget::SelectionAll ||
        preset > MXVEntrySelectorWidget::SelectionNumberRange)
        preset = MXVEntrySelectorWidget::SelectionCurrent;
    dialog.setSelectionType(preset);
    dialog.setFromNumber(withoutLeadingZeros(lowest));
    dialog.setToNumber(withoutLeadingZeros(highest));
    if (dialog.exec() != QDialog::Accepted)
        return 0;

    // Only print mode can request a PDF; in any other mode pdfRequested is 0, whatever the dialog
    // holds.
    pdfRequested = dialogMode == MXVEntrySelectorWidget::ModePrint && dialog.pdfRequested ? 1 : 0;

    // The bounds are padded to the first report's digit count so string comparison matches stored
    // numbers. Example: with 3 digits, 5 becomes 005 and sorts between 004 and 010.
    const int digits = rows > 0 ? m_document->getEntryNumberDigitCount(0) : -1;
    const QString from = paddedTo(dialog.getFromNumber(), digits);
    const QString to = paddedTo(dialog.getToNumber(), digits);
    const int kind = dialog.getSelectionType();

    const auto field = [reports](int row, const char* name) {
        return reports->dataByRow(row, QLatin1String(name), Qt::EditRole);
    };
    ids.clear();
    // A multimap keyed by number string orders the ids by number and keeps reports that share a
    // number.
    QMultiMap<QString, int> chosen;
    const auto take = [&](int row) {
        chosen.insert(field(row, "number").toString(), field(row, "id").toInt());
    };
    for (int row = 0; row < rows; ++row) {
        switch (kind) {
        case MXVEntrySelectorWidget::SelectionAll:
            take(row);
            break;
        case MXVEntrySelectorWidget::SelectionLocked:
            if (field(row, "locked").toInt() == 1)
                take(row);
            break;
        case MXVEntrySelectorWidget::SelectionDrafts:
            if (field(row, "locked").toInt() == 0)
                take(row);
            break;
        case MXVEntrySelectorWidget::SelectionCurrent:
            if (row == ui->widgetEntry->currentRow())
                take(row);
            break;
        case MXVEntrySelectorWidget::SelectionNumberRange: {
            const QString number = m_document->getEntryNumber(row);
            // Both bounds are included in the range.
            if (!(number < from) && !(number > to))
                take(row);
            break;
        }
        default:
            break;
        }
    }

    if (pdfRequested == 1) {
        const QString project = projectNameForFile();
        // Returns the user id of the first report whose number equals the padded bound; a bound
        // matching no report gives an empty id and so no suffix.
        const auto userIdOfNumber = [&](const QString& number) {
            for (int row = 0; row < rows; ++row)
                if (m_document->getEntryNumber(row) == number)
                    return field(row, "user_id").toString();
            return QString();
        };
        switch (kind) {
        case MXVEntrySelectorWidget::SelectionAll: {
            if (rows == 0)
                break;
            QString first = m_document->getEntryNumber(0);
            QString firstUser = field(0, "user_id").toString();
            QString last = m_document->getEntryNumber(rows - 1);
            QString lastUser = field(rows - 1, "user_id").toString();
            // Only the first and last rows are compared, not the true minimum and maximum. If the
            // last number sorts before the first, the two swap along with their user ids.
            if (last < first) {
                std::swap(first, last);
                std::swap(firstUser, lastUser);
            }
            pdfName = tr("%1 - Berichte %2-%3.pdf")
                          .arg(project, withUserId(fileNamePart(first), firstUser),
                               withUserId(fileNamePart(last), lastUser));
            break;
        }
        case MXVEntrySelectorWidget::SelectionLocked:
            pdfName = tr("%1 - geschlossene Berichte.pdf").arg(project);
            break;
        case MXVEntrySelectorWidget::SelectionDrafts:
            pdfName = tr("%1 - Entwürfe.pdf").arg(project);
            break;
        case MXVEntrySelectorWidget::SelectionCurrent:
            // Without a current report no PDF name is built.
            if (ui->widgetEntry->currentRow() >= 0)
                pdfName = reportPdfName(ui->widgetEntry->currentRow());
            break;
        case MXVEntrySelectorWidget::SelectionNumberRange:
            pdfName = tr("%1 - Berichte %2-%3.pdf")
                          .arg(project, withUserId(fileNamePart(from), userIdOfNumber(from)),
                               withUserId(fileNamePart(to), userIdOfNumber(to)));
            break;
        default:
            break;
        }
    }

    // If nothing matched, the result is -1 and ids stays empty, though pdfName may already be set
    // above.
    if (chosen.isEmpty())
        return -1;
    // values() returns the ids in ascending key order, that is, by report number.
    ids = chosen.values();
    return 1;
}

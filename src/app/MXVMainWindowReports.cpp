/*
 * Runs report templates against the open diary and the editor's current report. Each run builds a
 * ReportRenderer through checkedReport, which renders the template once to a preview. When that
 * fails, the template's error is shown and nothing else happens. When it succeeds, the same
 * renderer then prints, writes a PDF, or passes its pages to a preview window. The project data
 * sheet template is found from the settings, and the user is asked for a file when it is missing.
 * Own templates are picked in a file dialog and printed.
 */
#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "app/MXVOutputSelectDialog.h"
#include "app/MXVReportTemplateData.h"
#include "app/Startup.h"
#include "common/ChosenFile.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/ScreenHelpers.h"
#include "common/SettingsKeys.h"
#include "common/WaitCursor.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntryWidget.h"
#include "platform/DesktopServices.h"
#include "platform/ReportPreviewWindow.h"
#include "platform/ReportRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

// Report templates: the project data sheet, own templates, their preview,
// printout and PDF files.

namespace {

// The print resolution given to every renderer that checkedReport builds.
constexpr int kPrintResolution = 300;

// The file dialog filter used when picking templates, shared by the project data sheet and own
// templates.
QString templateFilter()
{
    return MXVMainWindow::tr("Berichtsvorlage Dateien (*.xml)");
}

// Used when the settings hold no template folder for the project data sheet or own templates.
QString defaultReportFolder()
{
    return Startup::programPath(QStringLiteral("reports"));
}

// The box has no parent window, so it can also be connected to a preview window's signal.
void reportTemplateError(const QString& message)
{
    MXVMessageBox::critical(nullptr, MXVMainWindow::tr("Fehler bei Berichtsvorlage"), message);
}

// A renderer for the template with the program's language and the open
// diary's data, run once to find the template's faults. Null (the fault
// reported) when the template does not run.
std::unique_ptr<ReportRenderer> checkedReport(const QString& file, const ReportData& data)
{
    auto report = std::make_unique<ReportRenderer>();
    report->setReportFile(file);
    // The default locale is the program language chosen at start-up.
    report->setCurrentLanguage(QLocale().name().left(2));
    report->setData(&data);
    report->setPrintResolution(kPrintResolution);
    // The wait cursor lasts only while the check run is in progress. The renderer that results is
    // kept, so the caller's print, PDF or preview uses this run instead of building a new one.
    bool ran = false;
    {
        WaitCursorGuard wait;
        ran = report->runReportToPreview();
    }
    if (!ran) {
        reportTemplateError(report->lastErrorMsg());
        return nullptr;
    }
    return report;
}

} // namespace

// The data is read at the editor's current row at call time. The printer call runs on the renderer
// already checked.
void MXVMainWindow::printReportTemplate(const QString& file)
{
    const MXVReportTemplateData data(m_document, ui->widgetEntry->currentRow());
    std::unique_ptr<ReportRenderer> report = checkedReport(file, data);
    if (!report)
        return;
    // A false result is reported only when the renderer holds an error. A false result with no
    // error shows no box.
    if (!report->runReportToPrinter(1, true, nullptr) && report->hasError())
        reportTemplateError(report->lastErrorMsg());
}

// pdfName goes in as the proposed file name and comes out as the written one, but only when the
// result is true. The result is false for an empty template, a template that fails the check, a
// cancelled save dialog, an unusable target or a failed render. In each of these cases pdfName is
// unchanged.
bool MXVMainWindow::runReportTemplateToPdf(const QString& templateFile, QString& pdfName)
{
    if (templateFile.isEmpty())
        return false;
    const MXVReportTemplateData data(m_document, ui->widgetEntry->currentRow());
    std::unique_ptr<ReportRenderer> report = checkedReport(templateFile, data);
    if (!report)
        return false;
    QString name =
        getSaveFileName4Purpose(nullptr, tr("Speichern als PDF-Dokument"), pdfName, tr("Pdf files (*.pdf)"),
                                nullptr, QFileDialog::Options(), FileDialogPurposeNone);
    if (name.isEmpty())
        return false;
    // Any other suffix stays and ".pdf" follows it ("x.txt" becomes "x.txt.pdf").
    if (QFileInfo(name).suffix().toLower() != QLatin1String("pdf"))
        name += QStringLiteral(".pdf");
    // Written beside the chosen name and put in its place once complete.
    ChosenFile::Pending pdf;
    // begin prepares the temporary file next to the target. Its failure message wraps the text
    // built here.
    ChosenFile::Result placed = pdf.begin(name);
    if (!placed.ok) {
        reportTemplateError(placed.message(
            tr("Die PDF-Datei %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(name))));
        return false;
    }
    bool written = false;
    {
        WaitCursorGuard wait;
        written = report->runReportToPDF(pdf.temporaryPath());
    }
    if (!written) {
        reportTemplateError(report->lastErrorMsg());
        return false;
    }
    // Only after commit does the file carry the chosen name. A failed commit shows the plain
    // message, without the Result's own text.
    placed = pdf.commit();
    if (!placed.ok) {
        reportTemplateError(
            tr("Die PDF-Datei %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(name)));
        return false;
    }
    // The finished PDF is opened with the system's handler for local files before the name is
    // given back.
    DesktopServices::openLocalFile(name);
    pdfName = name;
    return true;
}

// The preview window has no parent, is application modal and deletes itself when closed. It takes
// ownership of the renderer through release, so the unique_ptr no longer deletes it.
void MXVMainWindow::showReportTemplatePreview(const QString& templateFile)
{
    const MXVReportTemplateData data(m_document, ui->widgetEntry->currentRow());
    std::unique_ptr<ReportRenderer> report = checkedReport(templateFile, data);
    if (!report)
        return;
    auto* window = new ReportPreviewWindow(nullptr);
    window->setObjectName(QStringLiteral("reportPreviewWindow"));
    window->setWindowTitle(tr("Bericht erstellen"));
    window->setWindowModality(Qt::ApplicationModal);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Print errors that occur inside the preview window appear in the same error box as template
    // errors.
    connect(window, &ReportPreviewWindow::printFailed, window, &reportTemplateError);
    // The window keeps the laid-out pages; the diary's data is not read again.
    report->setData(nullptr);
    window->setReport(report.release());
    // A page high, as far as the screen has room.
    fitIntoScreen(window);
    window->show();
}

// Builds folder/file from two settings, with defaults defaultReportFolder() and
// "ProjectDataReport.xml". If the folder setting is "/r" and no file is stored, this gives
// "/r/ProjectDataReport.xml". When that is not a file, the user is warned and asked for a
// template, starting at the application's folder. The result is empty when the user cancels.
QString MXVMainWindow::projectDataTemplate()
{
    QSettings settings;
    const QString folder =
        settings.value(QLatin1String(SettingsKeys::StdReportDir), defaultReportFolder()).toString();
    const QString file =
        settings
            .value(QLatin1String(SettingsKeys::StdProjectDataRep), QStringLiteral("ProjectDataReport.xml"))
            .toString();
    const QString path = QStringLiteral("%1/%2").arg(folder, file);
    if (QFileInfo(path).isFile())
        return path;

    MXVMessageBox::warning(nullptr, tr("Fehler beim Öffnen der Berichtsvorlage"),
                           tr("Konnte die Berichtsvorlage %1 nicht öffnen, bitte Berichtsdatei auswählen.")
                               .arg(QDir::toNativeSeparators(path)));
    const QString chosen =
        getOpenFileName4Purpose(this, tr("Berichtsvorlage auswählen"), QCoreApplication::applicationDirPath(),
                                templateFilter(), nullptr, QFileDialog::Options(), FileDialogPurposeNone);
    if (chosen.isEmpty())
        return QString();
    // The folder is remembered, the file name stays: the next run looks there for it.
    settings.setValue(QLatin1String(SettingsKeys::StdReportDir), QFileInfo(chosen).absolutePath());
    return chosen;
}

// Uses the folder of the open diary's file. Without one, it uses the user's documents folder if
// that exists. Otherwise it uses the home folder.
QString MXVMainWindow::projectDataPdfFolder() const
{
    const QString diary = m_document ? m_document->filepath() : QString();
    if (!diary.isEmpty())
        return QFileInfo(diary).absolutePath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

// The output dialog comes first, then the template. A cancel at either step ends the action. For a
// printer the template is printed directly. Otherwise the PDF name is proposed in the last PDF
// folder, or in projectDataPdfFolder() when none is stored.
void MXVMainWindow::on_actionProjektdatenblatt_triggered()
{
    MXVOutputSelectDialog dialog(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/2 Drucken/04-drucken-projektdaten.ico")), false,
        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString file = projectDataTemplate();
    if (file.isEmpty())
        return;
    if (dialog.outputKind == MXVOutputSelectDialog::OutputPrinter) {
        printReportTemplate(file);
        return;
    }
    QSettings settings;
    const QString folder =
        settings.value(QLatin1String(SettingsKeys::StdProjectDataPDFDir), projectDataPdfFolder()).toString();
    QString pdfName = folder + QLatin1Char('/') + projectNameForFile() + QStringLiteral(" - ") +
                      tr(" Projektdatenblatt.pdf");
    // The folder is stored only after a PDF was written, and it is the folder of the name finally
    // chosen, not the one proposed.
    if (runReportTemplateToPdf(file, pdfName))
        settings.setValue(QLatin1String(SettingsKeys::StdProjectDataPDFDir),
                          QFileInfo(pdfName).absolutePath());
}

// Connected to the project data dialog's print signal. It previews the sheet instead of printing
// it.
void MXVMainWindow::sl_ProjectdataPreview()
{
    const QString file = projectDataTemplate();
    if (!file.isEmpty())
        showReportTemplatePreview(file);
}

// The chosen folder is stored before printing, so it is kept even when the template later fails.
// With a diary open, the editor's actionAskForSubmit runs before the template reads the diary.
void MXVMainWindow::on_actionEigene_Berichte_triggered()
{
    QSettings settings;
    const QString folder =
        settings.value(QLatin1String(SettingsKeys::UserReportDir), defaultReportFolder()).toString();
    const QString file =
        getOpenFileName4Purpose(this, tr("Berichtsvorlage auswählen"), folder, templateFilter(), nullptr,
                                QFileDialog::Options(), FileDialogPurposeNone);
    if (file.isEmpty())
        return;
    settings.setValue(QLatin1String(SettingsKeys::UserReportDir), QFileInfo(file).absolutePath());
    if (hasOpenDiary())
        ui->widgetEntry->actionAskForSubmit();
    printReportTemplate(file);
}

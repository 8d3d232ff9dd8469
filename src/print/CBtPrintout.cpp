// Output devices, page geometry, preview pages and the end of a print run.
#include "print/CBtPrintout.h"

#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "platform/DesktopServices.h"
#include "print/CBtConfig.h"
#include "print/CBtPrintPreview.h"
#include "print/PrintSettingsKeys.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace {
// The inches in one millimetre (1/25.4); multiplied by a device's dots per inch it gives pixels
// per millimetre, so at 300 dpi one millimetre is about 11.81 px.
constexpr double kInchPerMm = 0.03937007874015748;
// Resolution set on the printer for PDF output and for preview, whose page image is sized from the
// printer's page rectangle at this resolution.
constexpr int kPdfDpi = 150;
constexpr int kPrinterDpi = 300;
// Width in pixels that every preview page image is scaled to before it is saved as a JPEG file.
constexpr int kPreviewPageWidth = 1024;
// Upper bound on how long finishPrinting keeps the event loop running while the printer still
// reports an active job.
constexpr int kFinishWaitMs = 30000;

// Holds the runner set by setPrintDialogRunner; it starts empty, and while it is empty
// runPrintDialog shows a real QPrintDialog.
CBtPrintout::PrintDialogRunner& printDialogRunner()
{
    static CBtPrintout::PrintDialogRunner runner;
    return runner;
}

// The folder of a file name, with the file name part appended again (one separator).
QString proposedPath(const QString& folder, const QString& fileName)
{
    QString path = folder;
    const QString name = QFileInfo(fileName).fileName();
    if (!name.isEmpty()) {
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QDir::separator()))
            path += QLatin1Char('/');
        path += name;
    }
    // Example: folder "docs" and file name "out/report.pdf" give "docs/report.pdf" in native
    // separators; an empty file name leaves the folder unchanged.
    return QDir::toNativeSeparators(path);
}

// Whether the printer wrote the whole of a PDF, judged by its last line:
// the PDF writer reports no error of its own, and a full disk leaves a file
// cut short or empty.
bool isWholePdf(const QString& path)
{
    QFile file(path);
    // Only the last 32 bytes are read; a shorter file is read from its start, and trimmed drops
    // the line end after the marker. A file that cannot be opened counts as not whole.
    const qint64 tail = 32;
    return file.open(QIODevice::ReadOnly) && file.seek(std::max<qint64>(0, file.size() - tail)) &&
           file.read(tail).trimmed().endsWith("%%EOF");
}

QString folderOf(const QString& fileName)
{
    // A relative name is resolved against the working directory; an empty name gives an empty
    // folder, so the callers fall back to their default folder.
    return fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath();
}

QString askPdfName(const QString& proposed)
{
    MXVFileDialog::Request request;
    request.kind = MXVFileDialog::SaveFileName;
    request.caption = CBtPrintout::tr("Speichern als PDF-Dokument");
    request.directory = proposed;
    request.filter = CBtPrintout::tr("Pdf files (*.pdf)");
    const MXVFileDialog::Answer answer = MXVFileDialog::run(nullptr, request);
    // Cancelling, or accepting with no path, gives an empty string, which acceptPdfName rejects
    // without a message.
    return answer.accepted && !answer.paths.isEmpty() ? answer.paths.first() : QString();
}

const char* pdfKindKey(int pdfKind)
{
    // Each PDF kind has its own settings key for the last folder used; any other value gives
    // nullptr, and setupPdfOutput then starts from the folder of the given file name.
    switch (pdfKind) {
    case PdfKindCompanyList:
        return PrintSettingsKeys::CompanyListPdfDir;
    case PdfKindList:
        return PrintSettingsKeys::ListPdfDir;
    case PdfKindEntry:
        return PrintSettingsKeys::EntryPdfDir;
    default:
        return nullptr;
    }
}
} // namespace

const QString CBtPrintout::TextUnit = QStringLiteral("Xy");

void CBtPrintout::setPrintDialogRunner(PrintDialogRunner runner)
{
    printDialogRunner() = std::move(runner);
}

bool CBtPrintout::runPrintDialog(QPrinter* printer)
{
    if (printDialogRunner())
        return printDialogRunner()(printer);
    QPrintDialog dialog(printer, nullptr);
    return dialog.exec() == QDialog::Accepted;
}

CBtPrintout::CBtPrintout(QObject* parent, const QString& printTitle) : QObject(parent), title(printTitle)
{
    const CBtConfig* config = CBtConfig::instance();
    bodyFont = config->bodyFont;
    headingsFont = config->headingsFont;
    headerFont = config->headerFont;
    footerFont = config->footerFont;
    smallFooterFont = config->smallFooterFont;
    pdfDirectory = config->pdfDirectory;
    // Logos are placed under the header texts and are 25 mm tall unless the settings say
    // otherwise.
    const QSettings settings;
    printLogosUnderHeader =
        settings.value(QLatin1String(PrintSettingsKeys::PrintLogosUnderHeader), true).toBool();
    logoPrintHeight = settings.value(QLatin1String(PrintSettingsKeys::LogoPrintHeight), 25).toInt();
    // Loads header and footer texts and logos from the open diary; with no open database these
    // fields keep their defaults.
    read_page_info();
}

CBtPrintout::~CBtPrintout()
{
    CBtConfig* config = CBtConfig::instance();
    // The PDF folder, which usePdfFile updates on every PDF name taken, is written back to the
    // shared configuration and saved whenever a printout is destroyed.
    config->pdfDirectory = pdfDirectory;
    config->save();
    // A PDF run left unfinished leaves the name as it was and opens nothing.
    if (printer && outputMode == OutputPdf)
        abortPrinting(nullptr);
    else if (printer)
        finishPrinting();
    // Pages of a run that never reached the preview.
    for (const QString& file : qAsConst(pageFiles))
        QFile::remove(file);
    // QDir::rmdir only removes an empty folder, so a folder still holding a page that could not be
    // removed stays on disk.
    if (!m_previewFolder.isEmpty())
        QDir().rmdir(m_previewFolder);
}

void CBtPrintout::setOutputMode(int mode)
{
    outputMode = mode;
}

bool CBtPrintout::createPrinter()
{
    // A second call deletes the previous printer, so a painter on it must have ended before this
    // is called again.
    delete printer;
    printer = new QPrinter(QPrinter::PrinterResolution);
    printer->setColorMode(QPrinter::Color);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer != nullptr;
}

bool CBtPrintout::startOutput(int mode, const QString& fileName, bool askName)
{
    // The mode is set first because setupOutput chooses its branch by outputMode.
    setOutputMode(mode);
    return createPrinter() && setupOutput(fileName, askName);
}

bool CBtPrintout::setupOutput(const QString& fileName, bool askName)
{
    if (!printer)
        return false;
    if (outputMode == OutputPrinter) {
        printer->setResolution(kPrinterDpi);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setOutputFormat(QPrinter::NativeFormat);
        const bool accepted = runPrintDialog(printer);
        // Geometry is computed only after the dialog is accepted, because the dialog may change
        // the paper and resolution that the margins are converted with.
        if (accepted)
            computePageGeometry();
        return accepted;
    }
    if (outputMode == OutputPreview) {
        // In preview the printer only supplies the paper and page rectangles at 150 dpi; pages are
        // painted on pageImage, which has the printable page's size.
        printer->setResolution(kPdfDpi);
        paperRect = printer->paperRect(QPrinter::DevicePixel).toRect();
        pageFiles.clear();
        const QRect pageRect = printer->pageRect(QPrinter::DevicePixel).toRect();
        pageImage = QImage(pageRect.size(), QImage::Format_RGB32);
        // Dots per inch times 39.37 inches per metre gives dots per metre; giving the image the
        // printer's logical DPI makes text painted on it measure as it would on the printer.
        const int dpm = int(printer->logicalDpiX() * 39.37007874015748);
        pageImage.setDotsPerMeterX(dpm);
        pageImage.setDotsPerMeterY(int(printer->logicalDpiY() * 39.37007874015748));
        pageImage.fill(Qt::white);
        m_pageSaved = false;
        computePageGeometry();
        return true;
    }

    // A PDF file.
    QString folder = folderOf(fileName);
    // The folder comes from the given name, or else from the last PDF folder used.
    if (folder.isEmpty())
        folder = pdfDirectory;
    QString name;
    if (askName) {
        name = askPdfName(proposedPath(folder, fileName));
        // Only a name chosen in the dialog is opened in the viewer when the run ends; a name
        // passed in is written without opening it.
        openPdfWhenFinished = true;
    } else {
        name = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
        openPdfWhenFinished = false;
    }
    if (!acceptPdfName(name))
        return false;
    return usePdfFile(name);
}

bool CBtPrintout::setupPdfOutput(const QString& fileName, bool askName, int pdfKind, QString pdfDir)
{
    if (!printer)
        return false;
    if (pdfDir.isEmpty()) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // With no folder given, the documents folder is used when it exists, otherwise the home
        // folder.
        pdfDir = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    }
    const char* key = pdfKindKey(pdfKind);
    QSettings settings;
    settings.beginGroup(QLatin1String(PrintSettingsKeys::PdfExportGroup));
    // A known kind starts from the folder remembered for it, defaulting to pdfDir; an unknown
    // kind, or an empty stored value, uses the folder of the given name.
    QString folder = key ? settings.value(QLatin1String(key), pdfDir).toString() : folderOf(fileName);
    if (folder.isEmpty())
        folder = folderOf(fileName);
    QString proposed = proposedPath(folder, fileName);

    QString name;
    if (askName) {
        // The dialog comes back until a name is accepted or the user cancels; a refused name (with
        // ".pdf" already added) is proposed again so it can be corrected.
        for (;;) {
            name = askPdfName(proposed);
            openPdfWhenFinished = true;
            if (name.isEmpty())
                return false;
            if (acceptPdfName(name))
                break;
            proposed = QDir::toNativeSeparators(name);
        }
        // The folder is remembered for its kind only when the name came from the dialog and was
        // accepted.
        if (key)
            settings.setValue(QLatin1String(key), QFileInfo(name).absolutePath());
    } else {
        openPdfWhenFinished = false;
        name = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
        if (!acceptPdfName(name))
            return false;
    }
    settings.endGroup();
    return usePdfFile(name);
}

// Adds ".pdf" when the name has another suffix. False for an empty name or a
// name no file may be written at (a folder, a file of the open diary).
bool CBtPrintout::acceptPdfName(QString& name)
{
    if (name.isEmpty())
        return false;
    // "report" and "report.txt" become "report.pdf" and "report.txt.pdf"; "REPORT.PDF" is left as
    // it is because the suffix check ignores case.
    if (QFileInfo(name).suffix().toLower() != QLatin1String("pdf"))
        name += QStringLiteral(".pdf");
    const QString refusal = ChosenFile::refusal(name);
    if (refusal.isEmpty())
        return true;
    MXVMessageBox::critical(g_mainWindowWidget, tr("Dateifehler"), refusal);
    return false;
}

// The printer writes beside the chosen name; an older file there stays until
// the PDF is complete.
bool CBtPrintout::usePdfFile(const QString& name)
{
    // pdfDirectory is updated even when begin then fails, and the destructor saves it either way.
    pdfDirectory = QFileInfo(name).absolutePath();
    pdfFileName = name;
    // m_pdf prepares a file beside the chosen name; the printer writes there, and only
    // finishPrinting moves it onto the name.
    const ChosenFile::Result begun = m_pdf.begin(name);
    if (!begun.ok) {
        tellPdfNotWritten(g_mainWindowWidget, begun.refusal);
        return false;
    }
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(m_pdf.temporaryPath());
    printer->setResolution(kPdfDpi);
    printer->setPageSize(QPageSize(QPageSize::A4));
    computePageGeometry();
    return true;
}

void CBtPrintout::computePageGeometry()
{
    if (!printer)
        return;
    const QRect paper = printer->paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
    const int borderX = std::max(0, paper.width() - page.width());
    const int borderY = std::max(0, paper.height() - page.height());
    const double pxPerMmX = printer->logicalDpiX() * kInchPerMm;
    const double pxPerMmY = printer->logicalDpiY() * kInchPerMm;
    // The margins count from the paper edge; drawing starts at the printable corner.
    const auto toPixels = [](int marginMm, int border, double pxPerMm) {
        // Half of the unprintable border lies on each side, so it is taken off the margin before
        // conversion; a margin inside the border becomes 0. Example at 300 dpi: paper 2480 px and
        // page 2380 px wide leave 50 px (4.23 mm) per side, so a 20 mm margin gives int(15.77 ×
        // 11.81) = 186 px.
        const double mm = std::max(0.0, marginMm - border / 2.0 / pxPerMm);
        return int(mm * pxPerMm);
    };
    const CBtConfig* config = CBtConfig::instance();
    leftMarginPx = toPixels(config->leftMargin, borderX, pxPerMmX);
    rightMarginPx = toPixels(config->rightMargin, borderX, pxPerMmX);
    topMarginPx = toPixels(config->topMargin, borderY, pxPerMmY);
    bottomMarginPx = toPixels(config->bottomMargin, borderY, pxPerMmY);
    // Example: the default 25 mm at 300 dpi gives int(25 × 11.81) = 295 px.
    logoHeightPx = int(logoPrintHeight * pxPerMmY);
}

QSize CBtPrintout::pageSize() const
{
    // The preview image covers exactly the printable page rectangle, so its size is the page size.
    if (outputMode == OutputPreview)
        return pageImage.size();
    if (!printer)
        return QSize();
    return printer->pageRect(QPrinter::DevicePixel).toRect().size();
}

void CBtPrintout::beginLayout(QPainter* painter)
{
    startWaitCursor();
    // The flag lets whichever of finishPrinting or abortPrinting runs first stop the wait cursor,
    // and only once.
    m_waitCursor = true;
    layoutPage(painter);
}

void CBtPrintout::newPage(QPainter* painter)
{
    Q_UNUSED(painter)
    if (outputMode == OutputPreview) {
        // The painted page is written out before the image is cleared for the next page.
        savePreviewPage();
        pageImage.fill(Qt::white);
        m_pageSaved = false;
    } else if (printer) {
        printer->newPage();
    }
}

void CBtPrintout::resetClip(QPainter* painter)
{
    // Setting the clip anew makes a PDF page restate its whole graphics state,
    // which for a clip already reset is wasted on every line.
    const QRect page(QPoint(0, 0), pageSize());
    if (painter->hasClipping() && painter->clipBoundingRect() == QRectF(page) &&
        painter->transform().isIdentity())
        return;
    painter->setClipRect(page);
}

// The private folder of this run's preview pages; other users of the machine
// and other program instances cannot see or replace them.
QString CBtPrintout::previewFolder()
{
    // The folder is made on the first call and reused for the rest of the run; an empty result
    // makes savePreviewPage fail.
    if (m_previewFolder.isEmpty()) {
        const QString base = MXVDocument::privateTempPath();
        if (base.isEmpty())
            return QString();
        QTemporaryDir dir(base + QStringLiteral("/preview-XXXXXX"));
        if (!dir.isValid())
            return QString();
        // Without this the folder would be deleted when dir goes out of scope.
        dir.setAutoRemove(false);
        m_previewFolder = dir.path();
    }
    return m_previewFolder;
}

bool CBtPrintout::savePreviewPage()
{
    if (pageImage.isNull())
        return false;
    const QString folder = previewFolder();
    if (folder.isEmpty())
        return false;
    // A running number, so several reports in one run keep all their pages.
    const QString path = QDir::toNativeSeparators(
        folder + QDir::separator() + QString::asprintf("picture_%04d.jpeg", int(pageFiles.size()) + 1));

    const QImage scaled = pageImage.scaledToWidth(kPreviewPageWidth, Qt::SmoothTransformation);
    const double scale = double(scaled.width()) / pageImage.width();
    // Example: a 1180 px page image on 1240 px paper scales by 1024/1180 ≈ 0.868, so the
    // unprintable border becomes int(60 × 0.868) = 52 px and the framed image is 1076 px wide with
    // the page centred in it.
    const int borderX =
        pageImage.width() < paperRect.width() ? int((paperRect.width() - pageImage.width()) * scale) : 0;
    const int borderY =
        pageImage.height() < paperRect.height() ? int((paperRect.height() - pageImage.height()) * scale) : 0;
    QImage framed(scaled.width() + borderX, scaled.height() + borderY, QImage::Format_RGB32);
    framed.setDotsPerMeterX(scaled.dotsPerMeterX());
    framed.setDotsPerMeterY(scaled.dotsPerMeterY());
    framed.fill(Qt::white);
    {
        QPainter p(&framed);
        p.drawImage(borderX / 2, borderY / 2, scaled);
    }
    QFile::remove(path);
    if (!framed.save(path))
        return false;
    pageFiles.append(path);
    m_pageSaved = true;
    return true;
}

bool CBtPrintout::finishPrinting()
{
    if (!printer)
        return true;
    QElapsedTimer waited;
    waited.start();
    // While the job is active, events keep being processed; after 30 s the printer is deleted
    // whatever its state.
    while (printer->printerState() == QPrinter::Active && waited.elapsed() < kFinishWaitMs)
        QCoreApplication::processEvents();
    delete printer;
    printer = nullptr;
    if (m_waitCursor) {
        stopWaitCursor();
        m_waitCursor = false;
    }

    bool placed = true;
    if (outputMode == OutputPdf && m_pdf.isActive()) {
        // A PDF cut short never takes the place of what the name holds.
        const bool whole = isWholePdf(m_pdf.temporaryPath());
        // A file without its end marker is never committed; the default Result counts as not ok,
        // so it is discarded and the user is told.
        const ChosenFile::Result result = whole ? m_pdf.commit() : ChosenFile::Result();
        placed = result.ok;
        if (!placed) {
            m_pdf.discard();
            qWarning() << "PDF not put in place:"
                       << (whole ? result.errorText : QStringLiteral("incomplete"));
            tellPdfNotWritten(g_mainWindowWidget);
        }
    }
    if (outputMode == OutputPdf && openPdfWhenFinished && placed && !pdfFileName.isEmpty()) {
        DesktopServices::openLocalFile(pdfFileName);
    } else if (outputMode == OutputPreview) {
        // The last painted page was never written by newPage, so it is saved here; a run that
        // painted no page and saved none shows the preview with no pages.
        if (!m_pageSaved && (pageCount > 0 || !pageFiles.isEmpty()))
            savePreviewPage();
        {
            CBtPrintPreview preview(QApplication::activeWindow(), pageFiles);
            // The dialog now owns the folder; clearing m_previewFolder keeps the destructor from
            // removing it a second time.
            preview.removeFolderWhenDone(m_previewFolder);
            m_previewFolder.clear();
            preview.exec();
        }
        // The dialog has removed the pages and their folder.
        pageFiles.clear();
    }
    return placed;
}

void CBtPrintout::tellPdfNotWritten(QWidget* parent, const QString& refusal) const
{
    // A refusal of the name, when given, replaces the general message about write permissions.
    MXVMessageBox::critical(parent, tr("Dateifehler"),
                            !refusal.isEmpty()
                                ? refusal
                                : tr("Die Datei\n%1\nkann nicht geschrieben werden.\nÜberprüfen Sie Ihre "
                                     "Schreibrechte für den Ordner.")
                                      .arg(QDir::toNativeSeparators(pdfFileName)));
}

void CBtPrintout::abortPrinting(QPainter* painter)
{
    if (printer) {
        // The job is aborted first, and the painter is ended before the printer it paints on is
        // deleted.
        printer->abort();
        if (painter && painter->isActive())
            painter->end();
        delete printer;
        printer = nullptr;
        // Only the unfinished file beside the name goes; the name keeps what it held.
        m_pdf.discard();
    }
    if (m_waitCursor) {
        stopWaitCursor();
        m_waitCursor = false;
    }
}

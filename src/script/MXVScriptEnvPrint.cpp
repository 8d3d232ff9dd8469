// The print run of the script host: the output device, the layout engine with
// its script object "print", the font script and the page loop.

#include "script/MXVScriptEnv.h"

#include "common/ChosenFile.h"
#include "common/FileNamePart.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "platform/DesktopServices.h"
#include "print/CBtPrintout.h"
#include "script/print/PrintManager.h"
#include "script/print/PrintQTBackend.h"
#include "script/print/ScriptPrint.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPicture>
#include <QPrinter>
#include <QScriptEngine>

#include <memory>

namespace {

constexpr int ModePrinter = 0;
constexpr int ModePdf = 1;
constexpr int ModeAskedPdf = 2;
constexpr int ModePictures = 3;

constexpr int KindReports = 0;
constexpr int KindChosenReports = 1;
constexpr int KindEmptyForm = 2;
constexpr int KindCompanyList = 3;

// A line of "fonts.txt" longer than this ends the reading of the file.
constexpr int MaxFontLineLength = 999;

struct FontLine
{
    QString name;
    QString family;
    QString size;
    bool bold;
    bool italic;
};

// The fonts used when there is no "fonts.txt".
const FontLine BuiltInFonts[] = {
    {QStringLiteral("f1"), QStringLiteral("Arial"), QStringLiteral("70"), true, false},
    {QStringLiteral("f2"), QStringLiteral("Arial"), QStringLiteral("37"), false, false},
    {QStringLiteral("f2b"), QStringLiteral("Arial"), QStringLiteral("37"), true, false},
    {QStringLiteral("f2i"), QStringLiteral("Arial"), QStringLiteral("37"), false, true},
    {QStringLiteral("f3"), QStringLiteral("Arial"), QStringLiteral("41"), true, false},
    {QStringLiteral("f4"), QStringLiteral("Arial"), QStringLiteral("20"), false, false},
    {QStringLiteral("f5"), QStringLiteral("Arial"), QStringLiteral("30"), false, false},
};

// A flag field is false only when it starts with "0"; an empty field is true.
bool flagOf(const QString& field)
{
    return !field.startsWith(QLatin1Char('0'));
}

// A name inside a double-quoted script string: a quote or backslash in the
// list would otherwise end the string and break the whole font script.
QString quoted(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString fontLine(const FontLine& font)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("  print.manager.createFont(%1, %2, [print.flags.UNIT_LOMETRIC, %3], %4, %5);\n")
        .arg(quoted(font.name), quoted(font.family), font.size, flag(font.bold), flag(font.italic));
}

// The accepted lines of the font list, up to the first overlong line.
QList<FontLine> readFontList(QFile& file)
{
    QList<FontLine> fonts;
    while (!file.atEnd()) {
        // One byte more than a line may hold, and room for its line break.
        QByteArray raw = file.readLine(MaxFontLineLength + 3);
        const bool complete = raw.endsWith('\n') || file.atEnd();
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        if (!complete || raw.size() > MaxFontLineLength)
            break;
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < 5)
            continue;
        fonts.append({fields[0], fields[1], fields[2], flagOf(fields[3]), flagOf(fields[4])});
    }
    return fonts;
}

// The name proposed for a PDF file the user chooses: project and report
// number made fit for a file name, so the proposal stays in the start folder.
QString proposedPdfName(int kind, MXVDocument* document, const QList<int>& entryIds)
{
    QString project;
    if (document && document->modelMxv()) {
        MXVSqlTableModel* mxv = document->modelMxv();
        mxv->fetchAll();
        project = mxv->dataById(1, QStringLiteral("name"), Qt::EditRole).toString();
    }
    project = fileNamePart(project);

    if ((kind == KindReports || kind == KindChosenReports) && !entryIds.isEmpty() && document &&
        document->modelEntryAll()) {
        MXVAllEntryTableModel* entries = document->modelEntryAll();
        entries->fetchAll();
        const int row = entries->rowById(entryIds.first());
        if (row != -1) {
            const QString number = entries->dataByRow(row, QStringLiteral("number"), Qt::EditRole).toString();
            // The number alone, without the model's draft mark.
            return MXVScriptEnv::tr("%1 - Bericht %2.pdf").arg(project, fileNamePart(numberPart(number)));
        }
    }
    if (kind == KindEmptyForm)
        return MXVScriptEnv::tr("%1 - Formular.pdf").arg(project);
    return MXVScriptEnv::tr("%1.pdf").arg(project);
}

// Saves a page picture into a new temporary file of the document and hands
// its name on.
void keepPicture(QPicture& picture, MXVDocument* document, QStringList* pageFiles)
{
    if (!document)
        return;
    const QString name = document->getFreeTempFile(QStringLiteral("pic"));
    if (name.isEmpty())
        return;
    if (!picture.save(name))
        qWarning() << "page picture not written:" << name;
    if (pageFiles)
        pageFiles->append(name);
}

} // namespace

QString MXVScriptEnv::fontScriptPath()
{
    const QString folder = MXVDocument::privateTempPath();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/fontcreate.js");
}

void MXVScriptEnv::generateFontScript()
{
    const QString target = fontScriptPath();
    if (target.isEmpty())
        return;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;

    QList<FontLine> fonts;
    QFile list(scriptFolder() + QStringLiteral("/fonts.txt"));
    if (list.open(QIODevice::ReadOnly)) {
        fonts = readFontList(list);
    } else {
        for (const FontLine& font : BuiltInFonts)
            fonts.append(font);
    }

    QString text = QStringLiteral(" function createFonts() { \n");
    for (const FontLine& font : fonts)
        text += fontLine(font);
    text += QStringLiteral("}\n");
    out.write(text.toUtf8());
}

bool MXVScriptEnv::runPrintScript(int mode, int kind, MXVDocument* document, const QList<int>& entryIds,
                                  QString fileName, QStringList* pageFiles, const QString& highlightText,
                                  bool caseSensitive, bool wholeWord)
{
    // 1. The output device.
    std::unique_ptr<QPicture> picture;
    std::unique_ptr<QPrinter> printer;
    if (mode == ModePictures) {
        picture = std::make_unique<QPicture>();
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setFullPage(true);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageOrientation(QPageLayout::Portrait);
    }

    // 2. and 3. The PDF file.
    if (mode == ModeAskedPdf) {
        fileName =
            getSaveFileName4Purpose(nullptr, tr("PDF erzeugen"), proposedPdfName(kind, document, entryIds),
                                    tr("PDF (*.pdf)"), nullptr, QFileDialog::Options(), 0);
    }
    // The printer writes beside the chosen name; the file takes the name once complete.
    ChosenFile::Pending pdf;
    if (mode == ModePdf || mode == ModeAskedPdf) {
        if (fileName.isEmpty())
            return false;
        const ChosenFile::Result begun = pdf.begin(fileName);
        if (!begun.ok) {
            MXVMessageBox::critical(nullptr, tr("Fehler"),
                                    begun.message(tr("Die Datei %1 konnte nicht geschrieben werden.")
                                                      .arg(QDir::toNativeSeparators(fileName))));
            return false;
        }
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf.temporaryPath());
    }
    // 4. The printer.
    if (mode == ModePrinter) {
        printer->setOutputFormat(QPrinter::NativeFormat);
        if (!CBtPrintout::runPrintDialog(printer.get()))
            return false;
    }

    const int depthBefore = document ? document->transactionDepth() : 0;
    {
        // 5. The engine with its globals, the adapter and the manager.
        QScriptEngine engine;
        registerTrFunction(&engine);
        if (document)
            document->registerScriptDocument(&engine);
        QPaintDevice* device = picture ? static_cast<QPaintDevice*>(picture.get()) : printer.get();
        auto adapter = std::make_unique<print::adapter::PrintQTAdapter>(device);
        auto manager = std::make_unique<print::PrintManager>(adapter.get());
        print::scriptenv::registerPrintScriptObjects(&engine, manager.get());
        registerTaskObject(&engine, entryIds, -1);

        // 6. What to mark.
        if (!highlightText.isNull())
            manager->setHighlightText(highlightText.toStdU16String());
        manager->matchCase = caseSensitive;
        manager->wholeWords = wholeWord;

        // 7. and 8. The scripts.
        generateFontScript();
        loadScript(&engine, QStringLiteral("common.js"));
        // Without a private folder there is no font script; one lying in the
        // script folder is never taken instead.
        const QString fontFolder = MXVDocument::privateTempPath();
        loadScript(&engine, QStringLiteral("fontcreate.js"),
                   fontFolder.isEmpty() ? QStringLiteral("/nonexistent") : fontFolder);
        loadScript(&engine, QStringLiteral("print-common.js"));
        switch (kind) {
        case KindReports:
        case KindChosenReports:
            loadScript(&engine, QStringLiteral("print-entries.js"));
            break;
        case KindEmptyForm:
            loadScript(&engine, QStringLiteral("print-emptyform.js"));
            break;
        case KindCompanyList:
            loadScript(&engine, QStringLiteral("print-companylist.js"));
            break;
        default:
            break;
        }

        // 9. Pagination, then page after page; a failed layout or page still
        // leaves whatever pages there are.
        manager->prepare();
        for (unsigned page = 0; page < manager->pageCount(); ++page) {
            if (page > 0) {
                if (picture) {
                    auto next = std::make_unique<QPicture>();
                    adapter->setDevice(next.get());
                    keepPicture(*picture, document, pageFiles);
                    picture = std::move(next);
                } else {
                    printer->newPage();
                }
            }
            manager->printPage(page);
        }

        // 10. Manager, adapter, then the engine.
        manager.reset();
        adapter.reset();
    }
    closeOpenTransactions(document, depthBefore, m_lastScriptPath);

    // 11. The last page (or the empty first one), or the finished printer.
    if (picture) {
        keepPicture(*picture, document, pageFiles);
        picture.reset();
    } else {
        printer.reset();
    }
    if (pdf.isActive() && !pdf.commit().ok) {
        MXVMessageBox::critical(
            nullptr, tr("Fehler"),
            tr("Die Datei %1 konnte nicht geschrieben werden.").arg(QDir::toNativeSeparators(fileName)));
        return false;
    }

    // 12. The chosen PDF file in the desktop's viewer.
    if (mode == ModeAskedPdf)
        DesktopServices::openLocalFile(fileName);
    return true;
}

/*
 * Provides shared helpers for print tests. Some pin the print fonts in QSettings, locate editable
 * print texts and build bit masks. Others run the poppler command-line tools to extract page
 * texts, page counts, rendered images and word boxes from generated PDFs. Word boxes feed the
 * margin and overlap checks, which return readable messages and an empty list on success. A
 * FurniturePrintout painting routine produces numbered placeholder pages per report, and a poll
 * timer runs test code once a modal print preview is visible.
 */
#include "PrintTestSupport.h"

#include "print/CBtConfig.h"
#include "print/CBtPrintPreview.h"
#include "print/CBtTexts.h"
#include "print/PrintSettingsKeys.h"

#include <QApplication>
#include <QTimer>

#include <QDir>
#include <QPicture>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

// Fixes the family and point sizes of all five print fonts so layouts and page breaks do not
// depend on the machine's default fonts. sync flushes them to storage before the printing code
// reads them.
void pinPrintFonts()
{
    QSettings settings;
    settings.setValue(QLatin1String(PrintSettingsKeys::HeaderFont),
                      QStringLiteral("DejaVu Sans,10,-1,5,75,0,0,0,0,0"));
    settings.setValue(QLatin1String(PrintSettingsKeys::HeadingsFont),
                      QStringLiteral("DejaVu Sans,17,-1,5,75,0,0,0,0,0"));
    settings.setValue(QLatin1String(PrintSettingsKeys::BodyFont),
                      QStringLiteral("DejaVu Sans,9,-1,5,50,0,0,0,0,0"));
    settings.setValue(QLatin1String(PrintSettingsKeys::FooterFont),
                      QStringLiteral("DejaVu Sans,7,-1,5,50,0,0,0,0,0"));
    settings.setValue(QLatin1String(PrintSettingsKeys::SmallFooterFont),
                      QStringLiteral("DejaVu Sans,5,-1,5,50,0,0,0,0,0"));
    settings.sync();
}

// Finds the row whose first column equals the default text at textIndex and returns its
// second-column cell. Returns an invalid index if no row matches.
QModelIndex printTextCell(int textIndex)
{
    MXVPrintTextModel* model = CBtTexts::instance()->model;
    const QString defaultText = CBtTexts::defaultTexts().at(textIndex);
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == defaultText)
            return model->index(row, 1);
    }
    return QModelIndex();
}

// Builds a mask from a string of digits, e.g. "101" gives bits 1, 0, 1. Any character other than
// '1' counts as a clear bit.
QBitArray bits(const char* text)
{
    QBitArray array(int(qstrlen(text)));
    for (int i = 0; i < array.size(); ++i)
        array.setBit(i, text[i] == '1');
    return array;
}

// Waits up to 30 seconds. A timeout, a failed start or a non-zero exit code all give an empty
// result, which the parsers below turn into empty lists, -1 or null images.
QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

QStringList pdfPageTexts(const QString& pdfFile)
{
    const QString text = QString::fromUtf8(
        runTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfFile, QStringLiteral("-")}));
    // pdftotext ends each page with a form feed, so "A\fB\f" splits into "A", "B" and an empty
    // piece, which is dropped. Empty tool output also ends up as an empty list.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString pdfJoinedText(const QString& pdfFile)
{
    // -raw keeps content-stream order, and removing all whitespace lets tests compare text
    // regardless of where lines wrapped.
    return QString::fromUtf8(
               runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                                     QStringLiteral("UTF-8"), pdfFile, QStringLiteral("-")}))
        .remove(QRegularExpression(QStringLiteral("\\s")));
}

int pdfPageCount(const QString& pdfFile)
{
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdfFile}));
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        // A line like "Pages:  3" gives mid(6) = "  3", which trims to 3. -1 means pdfinfo failed
        // or printed no such line.
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

QImage renderPagePicture(const QString& pictureFile, int width)
{
    QPicture picture;
    if (!picture.load(pictureFile))
        return QImage();
    // The height follows the A4 ratio with integer division, e.g. width 800 gives 800 × 297 / 210
    // = 1131. The window of 21000 × 29700 logical units maps the picture onto the full image.
    QImage image(width, width * 297 / 210, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setWindow(0, 0, 21000, 29700);
    painter.drawPicture(0, 0, picture);
    return image;
}

QImage renderFirstPage(const QString& pdfFile)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // Renders only page 1 at 150 dpi. -singlefile writes prefix.png without a page-number suffix,
    // which the next line relies on. The image is loaded before the temporary directory is deleted
    // on return.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), QStringLiteral("-f"),
             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
             pdfFile, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

QList<PdfWord> pdfWords(const QString& pdfFile)
{
    const QString html = QString::fromUtf8(
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")}));
    // One pattern matches both page and word elements. A page match fills groups 1 and 2 and
    // starts a new page; a word match fills groups 3 to 7 instead.
    static const QRegularExpression item(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([-\\d.]+)\" "
                       "yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    QSizeF pageSize;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            // Pages are numbered from 1, and each word takes the number and size of the last page
            // element seen before it.
            ++page;
            pageSize = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        PdfWord word;
        word.page = page;
        word.pageSize = pageSize;
        word.box = QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                          QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()));
        // &amp; is replaced last, so a literal "&amp;lt;" becomes "&lt;" and not "<".
        word.text = m.captured(7)
                        .replace(QLatin1String("&lt;"), QLatin1String("<"))
                        .replace(QLatin1String("&gt;"), QLatin1String(">"))
                        .replace(QLatin1String("&quot;"), QLatin1String("\""))
                        .replace(QLatin1String("&apos;"), QLatin1String("'"))
                        .replace(QLatin1String("&amp;"), QLatin1String("&"));
        words << word;
    }
    return words;
}

QStringList wordsPastMargins(const QList<PdfWord>& words, double leftMm, double rightMm)
{
    // Converts millimetres to PDF points, e.g. 20 mm × 72 / 25.4 ≈ 56.69 pt. A negative argument
    // selects the configured margin.
    const double toPoints = 72.0 / 25.4;
    const double left = (leftMm < 0 ? CBtConfig::instance()->leftMargin : leftMm) * toPoints;
    const double rightMargin = (rightMm < 0 ? CBtConfig::instance()->rightMargin : rightMm) * toPoints;
    QStringList past;
    for (const PdfWord& word : words) {
        const double right = word.pageSize.width() - rightMargin;
        // A 0.5 pt tolerance lets words that end exactly on a margin pass despite rounding in the
        // extracted boxes.
        if (word.box.left() < left - 0.5 || word.box.right() > right + 0.5)
            past << QStringLiteral("\"%1\" on page %2 spans %3 to %4 pt, the margins %5 to %6 pt")
                        .arg(word.text)
                        .arg(word.page)
                        .arg(word.box.left())
                        .arg(word.box.right())
                        .arg(left)
                        .arg(right);
    }
    return past;
}

QStringList overlappingWords(const QList<PdfWord>& words)
{
    QStringList overlaps;
    for (int i = 0; i < words.size(); ++i) {
        const PdfWord& one = words.at(i);
        for (int j = i + 1; j < words.size(); ++j) {
            const PdfWord& other = words.at(j);
            // Each pair on the same page is tested once. Shrinking one box by 0.5 pt per side
            // keeps boxes that merely touch from counting as overlaps.
            if (other.page == one.page && other.box.adjusted(0.5, 0.5, -0.5, -0.5).intersects(one.box))
                overlaps << QStringLiteral("\"%1\" at %2,%3 runs over \"%4\" at %5,%6 on page %7")
                                .arg(one.text)
                                .arg(one.box.left())
                                .arg(one.box.top())
                                .arg(other.text)
                                .arg(other.box.left())
                                .arg(other.box.top())
                                .arg(one.page);
        }
    }
    return overlaps;
}

void FurniturePrintout::paintReports(const QList<int>& pagesPerReport)
{
    pageOrigin = printer->pageRect(QPrinter::DevicePixel).toRect().topLeft();
    paintedPageSize = pageSize();
    QPainter painter;
    // Preview output paints into pageImage, while every other mode paints straight onto the
    // printer.
    if (outputMode == OutputPreview)
        painter.begin(&pageImage);
    else
        painter.begin(printer);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(QPen(Qt::black, 2));
    beginLayout(&painter);
    bool first = true;
    for (int report = 0; report < pagesPerReport.size(); ++report) {
        // pageCount is reset per report, so page numbers restart at 1 for each report in
        // pagesPerReport.
        pageCount = pagesPerReport.at(report);
        for (int page = 1; page <= pageCount; ++page) {
            // Before each page except the first, the previous page gets its footer, and the final
            // footer comes after the loop, so every page gets one. With an empty list, only that
            // final footer is painted.
            if (!first) {
                drawFooter(&painter);
                newPage(&painter);
            }
            first = false;
            currentPage = page;
            drawHeader(&painter);
            resetClip(&painter);
            painter.setFont(bodyFont);
            drawTextLine(&painter, QRect(leftMarginPx, contentTop, printableWidth, 40),
                         QStringLiteral("Bericht %1 Inhalt %2").arg(report + 1).arg(page));
        }
    }
    drawFooter(&painter);
    painter.end();
    finishPrinting();
}

void whenPreviewShows(QObject* context, std::function<void(CBtPrintPreview*)> action)
{
    // The preview is shown modally, so the test's own code is blocked. This timer fires from the
    // dialog's event loop every 5 ms until the preview is active and visible. Parenting it to
    // context deletes it along with the context.
    auto* poll = new QTimer(context);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, context, [poll, action]() {
        auto* preview = qobject_cast<CBtPrintPreview*>(QApplication::activeModalWidget());
        if (!preview || !preview->isVisible())
            return;
        // The action runs once: the timer stops and deletes itself before calling it.
        poll->stop();
        poll->deleteLater();
        action(preview);
    });
    poll->start();
}

// A long text made of many words, for tests of line wrapping.
QString longCompanyWords()
{
    return QStringLiteral(
        "Arbeitsgemeinschaft Rohbau und Ausbau Neubau Wohnanlage Süd Bauabschnitt Nord GmbH & Co. KG "
        "Niederlassung Augsburg-Mitte Zweigstelle Oberhausen Verwaltung Bauleitung Projektsteuerung "
        "Ausschreibung Los7");
}

QString unbrokenCompanyName(int length)
{
    // Drops the spaces, doubles the text and cuts it to length, giving a name that offers no break
    // opportunity. A length above twice the spaceless text returns the whole doubled text.
    return longCompanyWords().remove(QLatin1Char(' ')).repeated(2).left(length);
}

// Prints the directive list and the material list over every report of a
// generated diary into PDF files and reports time and pages next to a baseline
// measured in the same run: the same rows read with one plain query and drawn
// as word-wrapped cells into the same kind of PDF printer in one pass, without
// fitting. Peak memory is printed after the small and after the large diary.
//
// Run: build/bench/bench_listprint [reports]   (default 3000; a tenth is run first)
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"

#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "document/MXVDocument.h"
#include "platform/DesktopServices.h"
#include "print/lists/CBtPrintoutDirectives.h"
#include "print/lists/CBtPrintoutMaterials.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {
// One plain query, every row drawn as three word-wrapped cells, one pass.
int baseline(const QString& sql, const QString& file)
{
    // The baseline prints to a PDF at 150 dpi on A4.
    QPrinter printer(QPrinter::PrinterResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(150);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&printer);
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    // The columns take 40, 40 and 20 percent of the page width; a page 1000 pixels wide gives 400,
    // 400 and 200.
    const int widths[3] = {page.width() * 4 / 10, page.width() * 4 / 10, page.width() * 2 / 10};
    QSqlQuery query(*MXVDocument::getDatabase());
    // Rows are only walked forward, once each.
    query.setForwardOnly(true);
    query.exec(sql);
    int y = 0;
    int pages = 1;
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    while (query.next()) {
        QString cells[3];
        int height = 0;
        // A row's height is that of its tallest cell, measured as wrapped text within the column
        // width.
        for (int c = 0; c < 3; ++c) {
            cells[c] = query.value(c).toString();
            height =
                std::max(height, painter.boundingRect(QRect(0, 0, widths[c], 0), flags, cells[c]).height());
        }
        // When a row does not fit below y, a new page is started and y goes back to the top; pages
        // counts from 1.
        if (y + height > page.height()) {
            printer.newPage();
            ++pages;
            y = 0;
        }
        int x = 0;
        for (int c = 0; c < 3; ++c) {
            painter.drawText(QRect(x, y, widths[c], height), flags, cells[c]);
            x += widths[c];
        }
        // Rows are 10 device pixels apart.
        y += height + 10;
    }
    // The page count comes from the drawing loop, not from the written file.
    return pages;
}

// Any list type built as (nullptr, 0) that offers read_data, sortRows and print fits here.
template <typename List> double printList(const QString& file, int* pages)
{
    FileDialogRecorder dialogs;
    // The target file name is queued on the recorder before the print runs.
    dialogs.enqueue(file);
    QElapsedTimer timer;
    timer.start();
    {
        List list(nullptr, 0);
        QBitArray filter(3);
        filter.setBit(1);
        list.read_data(filter, false, QDate(), QDate(), {});
        QBitArray sort(2);
        sort.setBit(0);
        sort.setBit(1);
        list.sortRows(sort);
        list.print(true, file, 0.4, 0.4, 0.2, QFileInfo(file).absolutePath());
    }
    // The pages are counted from the written PDF after timing, so the count is not part of the
    // figure.
    const double ms = timer.nsecsElapsed() / 1e6;
    *pages = BenchFigures::pdfPages(file);
    return ms;
}

// Each call generates its own diary, without photos, in a temporary folder that is removed on
// return.
bool run(QTextStream& out, int reports)
{
    QTemporaryDir dir;
    LargeDiaryGenerator::Options options;
    options.reports = reports;
    options.photos = 0;
    options.verbose = false;
    const QString diary = dir.filePath(QStringLiteral("large.bb2"));
    QString error;
    if (!LargeDiaryGenerator::generate(diary, options, &error)) {
        out << "generation failed: " << error << Qt::endl;
        return false;
    }
    MXVDocument doc;
    if (!doc.openDiaryConnection(diary)) {
        out << "cannot open " << diary << Qt::endl;
        return false;
    }
    out << reports << " reports" << Qt::endl;
    struct Case
    {
        const char* name;
        QString sql;
        // Points at the printList instantiation for that list type.
        double (*print)(const QString&, int*);
    };
    const Case cases[] = {
        {"directives",
         QStringLiteral(
             "SELECT entry_task.description, entry_task.company_id, entry.inspection_date FROM entry_task "
             "INNER JOIN entry ON entry.id=entry_task.entry_id WHERE entry_task.type=1"),
         &printList<CBtPrintoutDirectives>},
        {"materials",
         QStringLiteral("SELECT entry_constructionmaterial.material, entry_constructionmaterial.company_id, "
                        "entry.inspection_date FROM entry_constructionmaterial INNER JOIN entry ON "
                        "entry.id=entry_constructionmaterial.entry_id"),
         &printList<CBtPrintoutMaterials>},
    };
    for (const Case& c : cases) {
        // Both cases write their baseline to the same file, so the second overwrites the first.
        const QString baseFile = dir.filePath(QStringLiteral("baseline.pdf"));
        QElapsedTimer timer;
        timer.start();
        const int basePages = baseline(c.sql, baseFile);
        const double baseMs = timer.nsecsElapsed() / 1e6;
        int pages = 0;
        const double ms = c.print(dir.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(c.name))), &pages);
        // The ratio is printed as 0 when the baseline took no measurable time, so nothing is
        // divided by zero.
        out << "  " << c.name << ": " << ms << " ms, " << pages << " pages; baseline " << baseMs << " ms, "
            << basePages << " pages; ratio " << (baseMs > 0 ? ms / baseMs : 0) << " (target <= 3)"
            << Qt::endl;
    }
    // VmHWM is the peak of the whole process, and it is not reset here, so the large run's figure
    // also covers the small run.
    out << "  peak memory: " << BenchFigures::statusKib("VmHWM") / 1024.0 << " MiB" << Qt::endl;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    // The handler reports success without opening anything.
    DesktopServices::setHandler([](const QUrl&) { return true; }); // open nothing
    MessageBoxRecorder boxes;
    QTextStream out(stdout);
    // At least 10 reports are used, so the first run gets at least 1: the default 3000 gives 300
    // and then 3000, and an argument of 5 gives 1 and then 10.
    const int reports = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 3000;
    // The large run is skipped when the small one fails.
    if (!run(out, reports / 10) || !run(out, reports))
        return 1;
    return 0;
}

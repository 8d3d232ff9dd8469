// Prints the site staffing printout and the equipment printout, each with its
// company section, over every report of a generated diary into PDF files, and
// reports time, pages and peak memory next to a baseline measured in the same
// run: the same rows read with one plain join query and drawn as lines once
// into the same kind of PDF printer.
//
// Each figure is the median of three runs, baseline and printout taking turns,
// because these machines are shared and noisy.
//
// Run: build/bench/bench_summaryprint [reports] [diary] [folder]   (default
// 3000; a diary path keeps the generated diary there, or uses the one found
// there; a folder keeps the PDF files)
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"

#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "document/MXVDocument.h"
#include "platform/DesktopServices.h"
#include "print/CBtPrintoutTimeRecording.h"
#include "print/lists/CBtPrintoutEquipment.h"

#include <QApplication>
#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// One plain query, every row drawn as one line of its values, one pass.
bool baseline(const QString& sql, const QString& file)
{
    QPrinter printer(QPrinter::PrinterResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(150);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&printer);
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const int lineHeight = painter.fontMetrics().height();
    QSqlQuery query(*MXVDocument::getDatabase());
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return false;
    int y = 0;
    while (query.next()) {
        QStringList values;
        for (int c = 0; c < query.record().count(); ++c)
            values << query.value(c).toString();
        if (y + lineHeight > page.height()) {
            printer.newPage();
            y = 0;
        }
        painter.drawText(QRect(0, y, page.width(), lineHeight), Qt::AlignLeft | Qt::AlignTop,
                         values.join(QLatin1String("  ")));
        y += lineHeight;
    }
    return true;
}

template <typename Printout> bool printAll(const QString& file)
{
    FileDialogRecorder dialogs;
    dialogs.enqueue(file);
    Printout printout(nullptr, 0, {});
    QBitArray filter(3);
    filter.setBit(1);
    QBitArray sort(2);
    sort.setBit(1);
    const int section = 1;
    return printout.print(1, filter, sort, false, QDate(), QDate(), {}, &section, QStringLiteral("x.pdf"),
                          QFileInfo(file).absolutePath());
}

using Figures = BenchFigures::PrintRun;
using BenchFigures::measure;

// The median time and the largest peak of the runs.
Figures summary(const QList<Figures>& runs)
{
    Figures figures;
    QList<double> times;
    for (const Figures& run : runs) {
        times << run.ms;
        figures.pages = run.pages;
        figures.peakKib = std::max(figures.peakKib, run.peakKib);
    }
    figures.ms = BenchFigures::median(times);
    return figures;
}
} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    DesktopServices::setHandler([](const QUrl&) { return true; }); // open nothing
    MessageBoxRecorder boxes;
    QTextStream out(stdout);
    const int reports = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 3000;

    QTemporaryDir dir;
    LargeDiaryGenerator::Options options;
    options.reports = reports;
    options.photos = 0;
    options.verbose = false;
    const QString diary =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("large.bb2"));
    // The PDF files stay in the folder given third, for a look at them.
    const QDir outDir(argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.path());
    QString error;
    if (!QFileInfo::exists(diary) && !LargeDiaryGenerator::generate(diary, options, &error)) {
        out << "generation failed: " << error << Qt::endl;
        return 1;
    }
    MXVDocument doc;
    if (!doc.openDiaryConnection(diary)) {
        out << "cannot open " << diary << Qt::endl;
        return 1;
    }
    QSqlQuery count(*MXVDocument::getDatabase());
    out << (count.exec(QStringLiteral("SELECT COUNT(*) FROM entry")) && count.next() ? count.value(0).toInt()
                                                                                     : -1)
        << " reports" << Qt::endl;

    struct Case
    {
        const char* name;
        QString sql;
        std::function<bool(const QString&)> print;
    };
    const Case cases[] = {
        {"staffing",
         QStringLiteral(
             "SELECT entry.inspection_date, entry_workforce.comment, company.company, "
             "entry_time_recording.person_count, entry_time_recording.person_type, "
             "entry_time_recording.time_from, entry_time_recording.time_to, entry_time_recording.hours "
             "FROM entry INNER JOIN entry_workforce ON entry.id=entry_workforce.entry_id "
             "LEFT JOIN entry_time_recording ON entry_time_recording.workforce_id=entry_workforce.id "
             "LEFT JOIN company ON company.id=entry_workforce.company_id"),
         &printAll<CBtPrintoutTimeRecording>},
        {"equipment",
         QStringLiteral("SELECT entry_equipment.equipment, company.company, entry_equipment.operating_zone, "
                        "entry.inspection_date, entry_equipment.entry_time, entry_equipment.exit_time, "
                        "entry_equipment.operating_time, entry_equipment.downtime, "
                        "entry_equipment.downtime_reasons, entry_equipment.comment FROM entry_equipment "
                        "INNER JOIN entry ON entry.id=entry_equipment.entry_id "
                        "LEFT JOIN company ON company.id=entry_equipment.company_id"),
         &printAll<CBtPrintoutEquipment>},
    };
    for (const Case& c : cases) {
        const QString baseFile =
            outDir.filePath(QStringLiteral("baseline-%1.pdf").arg(QLatin1String(c.name)));
        const QString file = outDir.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(c.name)));
        QList<Figures> baseRuns;
        QList<Figures> printRuns;
        for (int run = 0; run < 3; ++run) {
            baseRuns << measure([&] { return baseline(c.sql, baseFile); }, baseFile);
            printRuns << measure([&] { return c.print(file); }, file);
        }
        const Figures base = summary(baseRuns);
        const Figures printed = summary(printRuns);
        out << "  " << c.name << ": " << printed.ms << " ms, " << printed.pages << " pages, peak +"
            << printed.peakKib / 1024.0 << " MiB; baseline " << base.ms << " ms, " << base.pages
            << " pages, peak +" << base.peakKib / 1024.0 << " MiB; time ratio "
            << (base.ms > 0 ? printed.ms / base.ms : 0) << " (target <= 4)" << Qt::endl;
    }
    return 0;
}

// Prints whole daily reports of a generated diary with photos into one PDF
// and reports time per report, pages, peak memory and SQL statements, next to
// a baseline measured in the same run: the same reports' texts read with one
// query per section table and drawn as word-wrapped paragraphs into the same
// kind of PDF printer, each photo scaled once.
//
// Run: build/bench/bench_reportprint [reports]   (default 300)
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"

#include "MessageBoxRecorder.h"
#include "StatementTrace.h"
#include "document/MXVDocument.h"
#include "platform/DesktopServices.h"
#include "print/CBtPrintoutReport.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The reports printed: the first ones in number order.
const QString kChosen = QStringLiteral("SELECT id FROM entry ORDER BY number LIMIT :count");

// A statement over the chosen reports (%1 is their selection), run forward only.
bool execOverChosen(QSqlQuery& query, const QString& sql, int count)
{
    // The rows are read once from start to end, so the query need not keep earlier rows.
    query.setForwardOnly(true);
    // The chosen-report query goes in parentheses in place of %1, so "WHERE id IN %1" becomes
    // "WHERE id IN (SELECT id FROM entry ORDER BY number LIMIT :count)".
    query.prepare(sql.arg(QLatin1Char('(') + kChosen + QLatin1Char(')')));
    // The :count placeholder arrives with the pasted subselect, so it can only be bound after
    // prepare.
    query.bindValue(QStringLiteral(":count"), count);
    return query.exec();
}

// One query per section table: report id and text, in section order.
const char* const kSectionTexts[] = {
    "SELECT id, env_weather1 || ' ' || progress || ' ' || special_incidents || ' ' || interventions || ' ' "
    "|| "
    "tests || ' ' || notice FROM entry WHERE id IN %1",
    "SELECT entry_id, comment FROM entry_attendee WHERE entry_id IN %1 ORDER BY entry_id, pos",
    "SELECT entry_id, comment FROM entry_workforce WHERE entry_id IN %1 ORDER BY entry_id, pos",
    "SELECT entry_id, description FROM entry_progress WHERE entry_id IN %1 ORDER BY entry_id, type, pos",
    "SELECT entry_id, description FROM entry_constructionmeasure WHERE entry_id IN %1 ORDER BY entry_id, pos",
    "SELECT entry_id, description FROM entry_task WHERE entry_id IN %1 ORDER BY entry_id, type, pos",
    "SELECT entry_id, description FROM entry_concern WHERE entry_id IN %1 ORDER BY entry_id, pos",
    "SELECT entry_id, description FROM entry_telephone_notice WHERE entry_id IN %1 ORDER BY entry_id, pos",
    "SELECT entry_id, material FROM entry_constructionmaterial WHERE entry_id IN %1 ORDER BY entry_id, pos",
    "SELECT entry_id, comment FROM entry_scheduleddelivery WHERE entry_id IN %1 ORDER BY entry_id, pos",
    ("SELECT entry_id, equipment || ' ' || comment FROM entry_equipment WHERE entry_id IN %1 ORDER BY "
     "entry_id, pos"),
};

// Gives the ids of the first count reports in number order, or an empty list when the query fails;
// it needs the diary connection that main opens.
QList<int> chosenReports(int count)
{
    QList<int> ids;
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(kChosen);
    query.bindValue(QStringLiteral(":count"), count);
    if (query.exec()) {
        while (query.next())
            ids << query.value(0).toInt();
    }
    return ids;
}

// Plain word-wrapped paragraphs per report and each photo scaled once.
bool baseline(int count, const QString& file)
{
    QPrinter printer(QPrinter::PrinterResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // A fixed 150 dpi on A4, so the baseline's page size and pixel counts do not depend on the
    // machine's printer.
    printer.setResolution(150);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&printer);
    // The painter's origin is the corner of the printable area, so the drawing area starts at 0, 0
    // and is as large as that area.
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const QRect area(0, 0, page.width(), page.height());

    // The ids in number order decide the print order; the hashes below are keyed by id, so each
    // report's texts come together even though the queries read table by table.
    const QList<int> ids = chosenReports(count);
    QHash<int, QStringList> paragraphs;
    // The tables are read in the array's order, so each report's paragraphs follow that section
    // order, and within a table they follow pos.
    for (const char* sql : kSectionTexts) {
        QSqlQuery query(*MXVDocument::getDatabase());
        // A failing statement ends the baseline with false, which measure receives as the run's
        // result.
        if (!execOverChosen(query, QString::fromLatin1(sql), count))
            return false;
        while (query.next())
            paragraphs[query.value(0).toInt()] << query.value(1).toString();
    }
    // Every photo's bytes are held in memory before drawing starts.
    QHash<int, QList<QByteArray>> photos;
    QSqlQuery query(*MXVDocument::getDatabase());
    if (!execOverChosen(
            query,
            QStringLiteral("SELECT entry_photo.entry_id, image.image FROM entry_photo INNER JOIN "
                           "image ON image.id=entry_photo.photo_image_id WHERE entry_photo.entry_id "
                           "IN %1 ORDER BY entry_photo.entry_id, entry_photo.type, entry_photo.pos"),
            count))
        return false;
    while (query.next())
        photos[query.value(0).toInt()] << query.value(1).toByteArray();

    // The painter starts on the first page, so a new page is needed only between reports.
    bool first = true;
    for (const int id : ids) {
        if (!first)
            printer.newPage();
        first = false;
        int y = 0;
        for (const QString& text : paragraphs.value(id)) {
            // Measures the height of the wrapped paragraph over the full width, starting at the
            // current y.
            const QRect box = painter.boundingRect(area.adjusted(0, y, 0, 0), Qt::TextWordWrap, text);
            // A page break happens only when the paragraph does not fit and the page already has
            // content; a paragraph taller than a page is drawn from the top anyway.
            if (y + box.height() > area.height() && y > 0) {
                printer.newPage();
                y = 0;
            }
            painter.drawText(QRect(0, y, area.width(), box.height()), Qt::TextWordWrap, text);
            // One blank line of the current font's height separates paragraphs.
            y += box.height() + painter.fontMetrics().height();
        }
        for (const QByteArray& data : photos.value(id)) {
            printer.newPage();
            // Each photo gets its own page and is scaled once to fit half the area with its aspect
            // ratio kept: an area of 1200×1700 gives a box of 600×850.
            const QImage image =
                QImage::fromData(data).scaled(area.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(0, 0, image);
        }
    }
    return true;
}

using Figures = BenchFigures::PrintRun;
using BenchFigures::measure;

// Success is judged only by the PDF file having some bytes; the printout object prints the given
// ids in the given order.
bool printReports(const QList<int>& ids, const QString& file)
{
    CBtPrintoutReport printout(nullptr, ids);
    printout.print(1, file, 0, QFileInfo(file).absolutePath());
    return QFileInfo(file).size() > 0;
}

Figures measurePrint(int count, const QString& file)
{
    // The ids are read before measure starts, so their query is not part of the time.
    const QList<int> ids = chosenReports(count);
    return measure([&] { return printReports(ids, file); }, file);
}

// Statements of a run of count reports; its own run, since the trace keeps
// every statement's text in memory.
int statementsOf(int count, const QString& file)
{
    const QList<int> ids = chosenReports(count);
    // Records the statements run on the diary's connection while the trace exists; they are
    // counted once the printing ends.
    StatementTrace trace(*MXVDocument::getDatabase());
    printReports(ids, file);
    return trace.statements().size();
}
} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    DesktopServices::setHandler([](const QUrl&) { return true; }); // open nothing
    MessageBoxRecorder boxes;
    QTextStream out(stdout);
    // Any argument below 30, or one that is not a number (toInt gives 0), becomes 30, so small is
    // at least 3.
    const int reports = argc > 1 ? std::max(30, QString::fromLocal8Bit(argv[1]).toInt()) : 300;
    // A tenth of the reports, compared with all of them for memory growth and used for the
    // statement count.
    const int small = reports / 10;

    QTemporaryDir dir;
    LargeDiaryGenerator::Options options;
    options.reports = reports;
    options.photos = reports;
    options.verbose = false;
    const QString diary = dir.filePath(QStringLiteral("large.bb2"));
    QString error;
    // The diary is written in the temporary folder, which is removed with dir at the end of main.
    if (!LargeDiaryGenerator::generate(diary, options, &error)) {
        out << "generation failed: " << error << Qt::endl;
        return 1;
    }
    MXVDocument doc;
    if (!doc.openDiaryConnection(diary)) {
        out << "cannot open " << diary << Qt::endl;
        return 1;
    }
    out << reports << " reports, " << options.photos << " photos" << Qt::endl;

    const QString baseFile = dir.filePath(QStringLiteral("baseline.pdf"));
    // Runs in this order: baseline, small printout, full printout, traced run; each figure belongs
    // to its own run.
    const Figures base = measure([&] { return baseline(reports, baseFile); }, baseFile);
    const Figures few = measurePrint(small, dir.filePath(QStringLiteral("few.pdf")));
    const Figures all = measurePrint(reports, dir.filePath(QStringLiteral("all.pdf")));
    const int statements = statementsOf(small, dir.filePath(QStringLiteral("traced.pdf")));

    out << "  printout: " << all.ms << " ms, " << all.ms / reports << " ms per report, " << all.pages
        << " pages" << Qt::endl;
    out << "  baseline: " << base.ms << " ms, " << base.ms / reports << " ms per report, " << base.pages
        << " pages" << Qt::endl;
    // A baseline time of 0 prints a ratio of 0 instead of dividing by zero.
    out << "  time ratio " << (base.ms > 0 ? all.ms / base.ms : 0) << " (target <= 3.5)" << Qt::endl;
    // The ratio of peak memory growth for all reports against a tenth of them; the target of 1.5
    // asks that ten times the reports need at most half again the memory.
    out << "  peak memory: " << small << " reports +" << few.peakKib / 1024.0 << " MiB, " << reports
        << " reports +" << all.peakKib / 1024.0 << " MiB, ratio "
        << (few.peakKib > 0 ? double(all.peakKib) / few.peakKib : 0) << " (target <= 1.5)" << Qt::endl;
    // The count is divided by twice the small report count: 60 statements for 30 reports gives
    // 1.0.
    out << "  statements: " << statements << " for " << small << " reports, "
        << double(statements) / (2.0 * small) << " per report and pass" << Qt::endl;
    return 0;
}

// Builds a large diary through the program's own code and measures how long
// the document takes to build its document-wide models and the twenty section
// models of one report on it. Baselines measured in the same run: reading the
// same rows with plain queries (the report table; one report's section rows).
//
// Run: build/bench/bench_models [reports] [--keep FILE] [--diary FILE]
//   --keep FILE   keep the generated diary at FILE
//   --diary FILE  measure an existing diary instead of generating one
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"

#include "document/MXVDocument.h"
#include "document/MXVSchema.h"
#include "document/MXVSqlTableModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

using namespace BenchFigures;

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTextStream out(stdout);

    const LargeDiaryGenerator::Arguments parsed = LargeDiaryGenerator::parseArguments(app.arguments().mid(1));
    LargeDiaryGenerator::Options options = parsed.options;
    const QString keep = parsed.keep;
    QString diary = parsed.source;
    // One photo per report, whatever --photos said, since this benchmark parses no such option.
    options.photos = options.reports;

    // The temporary folder is used only when neither --diary nor --keep is given. A --keep target
    // outlives the run.
    QTemporaryDir dir;
    if (diary.isEmpty()) {
        diary = keep.isEmpty() ? dir.filePath(QStringLiteral("large.bb2")) : keep;
        out << "Generating " << options.reports << " reports, " << options.photos << " photos ..."
            << Qt::endl;
        QElapsedTimer t;
        t.start();
        QString error;
        if (!LargeDiaryGenerator::generate(diary, options, &error)) {
            out << "generation failed: " << error << Qt::endl;
            return 1;
        }
        out << "generated in " << t.elapsed() / 1000.0 << " s" << Qt::endl;
    }
    out << "diary: " << diary << " (" << QFileInfo(diary).size() / (1024 * 1024) << " MiB)" << Qt::endl;

    MXVDocument doc;
    if (!doc.openDiaryConnection(diary)) {
        out << "cannot open " << diary << Qt::endl;
        return 1;
    }
    // This is a handle on the document's connection. It is reset before closeDiaryConnection so
    // that no handle still refers to the connection when it closes.
    QSqlDatabase db = *MXVDocument::getDatabase();
    QList<int> ids;
    {
        QSqlQuery q(db);
        // Ids are sorted so the section samples below spread evenly over the report range.
        q.exec(QStringLiteral("SELECT id FROM entry ORDER BY id"));
        while (q.next())
            ids << q.value(0).toInt();
    }
    if (ids.isEmpty()) {
        out << "the diary has no reports" << Qt::endl;
        return 1;
    }

    const int rounds = 5;
    QList<double> baseReports, models;
    for (int r = 0; r < rounds; ++r) {
        // The baseline reads every row of the four tables the document-wide models cover, and
        // their times are summed for each round.
        baseReports << readAll(db, QStringLiteral("SELECT * FROM entry")) +
                           readAll(db, QStringLiteral("SELECT * FROM company")) +
                           readAll(db, QStringLiteral("SELECT * FROM meta")) +
                           readAll(db, QStringLiteral("SELECT * FROM mxv"));
        QElapsedTimer t;
        t.start();
        doc.createModels();
        models << t.nsecsElapsed() / 1e6;
        // Deleting the models outside the timer makes each round build them from nothing.
        doc.deleteModels();
    }

    // The section measurements run with the document-wide models already built.
    doc.createModels();
    QList<double> baseSections, sections;
    const int samples = std::min<int>(20, ids.size());
    for (int s = 0; s < samples; ++s) {
        // Samples are evenly spaced. With 3000 ids and 20 samples, s = 1 picks index 150 and s =
        // 19 picks index 2850. The qint64 keeps s * size from overflowing int.
        const int id = ids.at(int(qint64(s) * ids.size() / samples));
        double base = 0;
        // The baseline for one report sums plain reads of every section table, filtered by its
        // entry_id.
        for (const char* table : MXVSchema::SectionTables)
            base += readAll(
                db, QStringLiteral("SELECT * FROM %1 WHERE entry_id = %2").arg(QLatin1String(table)).arg(id));
        baseSections << base;
        QElapsedTimer t;
        t.start();
        doc.loadEntryModels(id);
        sections << t.nsecsElapsed() / 1e6;
    }
    doc.deleteModels();
    db = QSqlDatabase();
    doc.closeDiaryConnection();

    out.setRealNumberPrecision(2);
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out << "reports: " << ids.size() << Qt::endl;
    out << "document-wide models (createModels), median of " << rounds << ": " << median(models) << " ms"
        << "   baseline plain read of their tables: " << median(baseReports) << " ms"
        << "   ratio " << median(models) / qMax(0.001, median(baseReports)) << Qt::endl;
    out << "section models of one report (loadEntryModels), median of " << samples << ": " << median(sections)
        << " ms   baseline plain read of its section rows: " << median(baseSections) << " ms   ratio "
        << median(sections) / qMax(0.001, median(baseSections)) << Qt::endl;
    return 0;
}

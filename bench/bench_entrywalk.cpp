// Walks every report of a large diary in turn through its section models, as
// browsing or printing every report does: the twenty models of each report are
// asked for (loadEntryModels) and every value of their rows is read. Prints the
// time per report and the peak memory of the walk, beside a baseline measured
// in the same run: reading the same rows of every report with plain queries.
//
// Run: build/bench/bench_entrywalk [reports] [--photos N] [--keep FILE] [--diary FILE]
//   --photos N    photo rows of the generated diary (default: one per report)
//   --keep FILE   keep the generated diary at FILE
//   --diary FILE  walk a copy of an existing diary instead of generating one
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"
#include "MessageBoxRecorder.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSchema.h"
#include "document/MXVSqlTableModel.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace BenchFigures;

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
    MessageBoxRecorder boxes;

    const LargeDiaryGenerator::Arguments parsed =
        LargeDiaryGenerator::parseArguments(app.arguments().mid(1), {QStringLiteral("--photos")});
    LargeDiaryGenerator::Options options = parsed.options;
    const QString keep = parsed.keep, source = parsed.source;
    const int photos = parsed.number(QStringLiteral("--photos"), -1, 0);
    options.photos = photos < 0 ? options.reports : photos;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-entrywalk-XXXXXX"));
    const QString diary = dir.filePath(QStringLiteral("Baustelle.bb2"));
    if (!LargeDiaryGenerator::prepare(diary, options, source, keep, out))
        return 1;

    MXVDocument document;
    QList<int> ids;
    MXVAllEntryTableModel* entries = BenchFigures::openWholeDiary(document, diary, out);
    if (!entries)
        return 1;
    for (int row = 0; row < entries->rowCount(); ++row)
        ids << entries->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    out << "diary: " << QFileInfo(diary).size() / (1024 * 1024) << " MiB, " << ids.size() << " reports"
        << Qt::endl;

    // Baseline: the same rows of every report read with plain queries.
    QSqlDatabase db = *MXVDocument::getDatabase();
    const double baseMs = timeMs([&] {
        for (int id : qAsConst(ids)) {
            for (const char* table : MXVSchema::SectionTables)
                readAll(
                    db,
                    QStringLiteral("SELECT * FROM %1 WHERE entry_id = %2").arg(QLatin1String(table)).arg(id));
        }
        return true;
    });

    // The walk.
    qint64 values = 0;
    resetPeak();
    const qint64 before = statusKib("VmRSS");
    QList<double> perReport;
    const double walkMs = timeMs([&] {
        for (int id : qAsConst(ids)) {
            perReport << timeMs([&] {
                document.loadEntryModels(id);
                for (int s = 0; s < MXVDocument::EntrySectionCount; ++s) {
                    MXVSqlTableModel* model =
                        document.modelEntrySection(static_cast<MXVDocument::EntrySection>(s), id);
                    model->fetchAll();
                    for (int row = 0; row < model->rowCount(); ++row) {
                        for (int column = 0; column < model->columnCount(); ++column) {
                            model->data(model->index(row, column), Qt::EditRole);
                            ++values;
                        }
                    }
                }
                return true;
            });
        }
        return true;
    });
    const qint64 peak = statusKib("VmHWM");
    const int liveModels =
        document.findChildren<MXVSqlTableModel*>(QString(), Qt::FindDirectChildrenOnly).size();
    db = QSqlDatabase();
    document.close();

    const int n = std::max(1, int(ids.size()));
    out << Qt::fixed;
    out.setRealNumberPrecision(3);
    out << "\nwalk of " << ids.size() << " reports, " << values << " values read:\n"
        << "  plain queries (baseline)   " << baseMs / n << " ms per report, " << baseMs / 1000.0
        << " s in all\n"
        << "  section models             " << walkMs / n << " ms per report (median " << median(perReport)
        << ", slowest " << *std::max_element(perReport.begin(), perReport.end()) << "), " << walkMs / 1000.0
        << " s in all\n";
    out.setRealNumberPrecision(2);
    out << "  models / plain queries     " << walkMs / std::max(0.001, baseMs) << "\n";
    out.setRealNumberPrecision(1);
    out << "peak memory of the walk: +" << (peak - before) / 1024.0
        << " MiB over the resident size before it (" << peak / 1024.0 << " MiB in all)   (target < 300 MiB)\n"
        << "models alive after the walk: " << liveModels << " (the document-wide ones and "
        << MXVDocument::RecentEntryModelCount << " reports of " << MXVDocument::EntrySectionCount << ")"
        << Qt::endl;
    return 0;
}

// The photo panel on a large diary: binding the panel to report after report,
// as following the report editor does, and the diary's photo count behind the
// photo album offer. Prints the time per binding and per count and the peak
// memory of the walk, beside the bare SQL count measured in the same run.
//
// Run: build/bench/bench_photopanel [reports] [--walk N] [--keep FILE] [--diary FILE]
//   --walk N      reports the panel is bound to (default 300)
//   --keep FILE   keep the generated diary at FILE
//   --diary FILE  use a copy of an existing diary instead of generating one
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"
#include "MessageBoxRecorder.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "media/EntryPhotoType.h"
#include "media/MXVImageManagerWidget.h"

#include <QFileInfo>
#include <QSqlQuery>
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
        LargeDiaryGenerator::parseArguments(app.arguments().mid(1), {QStringLiteral("--walk")});
    const int walk = parsed.number(QStringLiteral("--walk"), 300, 1);

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-photopanel-XXXXXX"));
    const QString diary = dir.filePath(QStringLiteral("Baustelle.bb2"));
    if (!LargeDiaryGenerator::prepare(diary, parsed.options, parsed.source, parsed.keep, out))
        return 1;

    MXVDocument document;
    MXVAllEntryTableModel* entries = BenchFigures::openWholeDiary(document, diary, out);
    if (!entries)
        return 1;
    const int reports = entries->rowCount();
    out << "diary: " << QFileInfo(diary).size() / (1024 * 1024) << " MiB, " << reports << " reports"
        << Qt::endl;

    QSqlDatabase db = *MXVDocument::getDatabase();
    int bareCount = 0;
    QList<double> bare;
    for (int i = 0; i < 20; ++i) {
        bare << timeMs([&] {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT count(*) FROM entry_photo")) || !query.next())
                return false;
            bareCount = query.value(0).toInt();
            return true;
        });
    }

    // SQLite answers a bare count(*) from the table's pages without reading a
    // row; this one reads every photo row, as the panel's count must.
    QList<double> scans;
    for (int i = 0; i < 20; ++i) {
        scans << timeMs([&] {
            QSqlQuery query(db);
            return query.exec(
                       QStringLiteral("SELECT count(*) FROM entry_photo WHERE type >= 1 AND type <= 5")) &&
                   query.next();
        });
    }

    MXVImageManagerWidget panel(PhotoDeficiency);
    panel.slotDocumentOpened(&document);
    int panelCount = 0;
    QList<double> counts;
    for (int i = 0; i < 20; ++i) {
        counts << timeMs([&] {
            panelCount = panel.countAllPhotos();
            return panelCount >= 0;
        });
    }

    resetPeak();
    const qint64 before = statusKib("VmRSS");
    QList<double> bindings;
    const int steps = std::min(walk, reports);
    for (int i = 0; i < steps; ++i) {
        const int row = int((qint64(i) * reports) / std::max(1, steps));
        bindings << timeMs([&] {
            panel.slot_entryWidget_currentRowChanged(row);
            return panel.entryId() > 0;
        });
    }
    const qint64 peak = statusKib("VmHWM");
    const qint64 after = statusKib("VmRSS");
    db = QSqlDatabase();
    panel.slotDocumentClosed(&document);
    document.close();

    out << Qt::fixed;
    out.setRealNumberPrecision(3);
    out << "\nphotos of the diary: " << panelCount << " (bare count of every photo row: " << bareCount
        << ")\n"
        << "  bare SQL count (baseline)   median " << median(bare) << " ms\n"
        << "  counting scan of the photos median " << median(scans) << " ms\n"
        << "  album count of the panel    median " << median(counts) << " ms\n";
    out.setRealNumberPrecision(2);
    out << "  panel count / bare count    " << median(counts) / std::max(0.001, median(bare)) << "\n"
        << "  panel count / counting scan " << median(counts) / std::max(0.001, median(scans)) << "\n";
    out.setRealNumberPrecision(3);
    out << "binding the panel to " << steps << " reports: median " << median(bindings) << " ms, slowest "
        << *std::max_element(bindings.begin(), bindings.end()) << " ms\n";
    out.setRealNumberPrecision(1);
    out << "memory of the walk: peak +" << (peak - before) / 1024.0 << " MiB, at the end +"
        << (after - before) / 1024.0 << " MiB" << Qt::endl;
    return 0;
}

// Moves the report editor (offscreen) through reports of a large diary in turn,
// as a user stepping through the report list does: each switch leaves one
// report and shows the next with its fields, fourteen section tables, column
// set-up and header. Prints the median and slowest switch and the peak memory,
// beside a baseline measured in the same run: building the section models of
// the same reports alone (loadEntryModels).
//
// Run: build/bench/bench_entryeditor [reports] [--walk N] [--keep FILE] [--diary FILE]
//   reports       reports of the generated diary (default 3000)
//   --walk N      reports the editor moves through (default 300)
//   --keep FILE   keep the generated diary at FILE
//   --diary FILE  use a copy of an existing diary instead of generating one
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"
#include "MessageBoxRecorder.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVEntryWidget.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace BenchFigures;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
    MessageBoxRecorder boxes;

    const LargeDiaryGenerator::Arguments parsed =
        LargeDiaryGenerator::parseArguments(app.arguments().mid(1), {QStringLiteral("--walk")});
    LargeDiaryGenerator::Options options = parsed.options;
    options.verbose = false;
    const QString keep = parsed.keep, source = parsed.source;
    int walk = parsed.number(QStringLiteral("--walk"), 300, 1);
    options.photos = options.reports;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-entryeditor-XXXXXX"));
    const QString diary = dir.filePath(QStringLiteral("Baustelle.bb2"));
    if (!LargeDiaryGenerator::prepare(diary, options, source, keep, out))
        return 1;

    MXVDocument document;
    MXVAllEntryTableModel* entries = BenchFigures::openWholeDiary(document, diary, out);
    if (!entries)
        return 1;
    walk = std::min(walk, entries->rowCount());
    QList<int> ids;
    for (int row = 0; row < walk; ++row)
        ids << entries->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    out << "diary: " << QFileInfo(diary).size() / (1024 * 1024) << " MiB, " << entries->rowCount()
        << " reports; walking " << walk << Qt::endl;

    // Baseline: the section models of the same reports, built and read, nothing shown.
    // Only the most recent reports keep their models, so the walk below builds them anew.
    QList<double> loadMs;
    for (int id : qAsConst(ids)) {
        loadMs << timeMs([&] {
            document.loadEntryModels(id);
            for (int s = 0; s < MXVDocument::EntrySectionCount; ++s)
                document.modelEntrySection(static_cast<MXVDocument::EntrySection>(s), id)->fetchAll();
            return true;
        });
    }

    MXVEntryWidget editor;
    editor.resize(1200, 700);
    editor.show();
    editor.slotDocumentOpened(&document);
    app.processEvents();

    resetPeak();
    const qint64 before = statusKib("VmRSS");
    QList<double> switchMs, gotoMs;
    QList<qint64> residentKib;
    for (int row = 0; row < walk; ++row) {
        double shown = 0;
        switchMs << timeMs([&] {
            shown = timeMs([&] {
                editor.actionGoto(row);
                return editor.currentRow() == row;
            });
            // The switch is done when the form has painted the new report.
            app.processEvents();
            return true;
        });
        gotoMs << shown;
        if ((row + 1) % 50 == 0)
            residentKib << statusKib("VmRSS");
    }
    const qint64 peak = statusKib("VmHWM");
    const int liveModels =
        document.findChildren<MXVSqlTableModel*>(QString(), Qt::FindDirectChildrenOnly).size();
    editor.slotDocumentClosed(&document);
    document.close();

    const double loadMedian = median(loadMs);
    const double switchMedian = median(switchMs);
    const double switchWorst = *std::max_element(switchMs.begin(), switchMs.end());
    out << Qt::fixed;
    out.setRealNumberPrecision(2);
    out << "\nswitches between " << walk << " reports:\n"
        << "  loadEntryModels alone (baseline)  median " << loadMedian << " ms, slowest "
        << *std::max_element(loadMs.begin(), loadMs.end()) << " ms\n"
        << "  editor switch                     median " << switchMedian << " ms, slowest " << switchWorst
        << " ms   (target < 50 ms)\n"
        << "    of which showing (actionGoto)   median " << median(gotoMs) << " ms, the rest is painting\n"
        << "  switch / loadEntryModels          " << switchMedian / std::max(0.001, loadMedian)
        << "   (target <= 3)\n";
    out.setRealNumberPrecision(1);
    out << "peak memory of the walk: +" << (peak - before) / 1024.0
        << " MiB over the resident size before it (" << peak / 1024.0 << " MiB in all)\n"
        << "resident size every 50 switches (MiB):";
    for (qint64 kib : qAsConst(residentKib))
        out << ' ' << kib / 1024.0;
    out << "\nmodels alive after the walk: " << liveModels << " (the document-wide ones and at most "
        << MXVDocument::RecentEntryModelCount << " reports of " << MXVDocument::EntrySectionCount << ")"
        << Qt::endl;
    return 0;
}

// Exports the deficiencies and the equipment of every report of a generated
// diary as CSV files, by date, with the rows without a company, and prints the
// time of each next to a baseline measured in the same run: the sqlite3 shell
// writing the rows of the same two statements with ".mode csv". A tenth of the
// section rows are given no company or one that no longer exists, the rest
// name the diary's companies in turn. Peak memory is printed at the end.
//
// Run: build/bench/bench_csvexport [reports] [--keep FILE] [--diary FILE]   (default 3000)
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"

#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "document/MXVDocument.h"
#include "export/ExportTables.h"
#include "export/MXVCDataExport.h"
#include "export/MXVCDataExportProgress.h"
#include "export/MXVCDataExportSupplies.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Every section row of the table names a company in turn; every tenth names
// none or one that was deleted.
bool assignCompanies(QSqlDatabase db, const QString& table)
{
    QList<int> companies;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT id FROM company WHERE category>0 ORDER BY id")))
        return false;
    while (query.next())
        companies.append(query.value(0).toInt());
    if (companies.isEmpty())
        return false;
    db.transaction();
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE %1 SET company_id=:company WHERE id % :count = :rest").arg(table));
    for (int rest = 0; rest < companies.size(); ++rest) {
        update.bindValue(QStringLiteral(":company"), companies[rest]);
        update.bindValue(QStringLiteral(":count"), companies.size());
        update.bindValue(QStringLiteral(":rest"), rest);
        if (!update.exec())
            return false;
    }
    if (!query.exec(QStringLiteral("UPDATE %1 SET company_id=CASE WHEN id % 20 = 0 THEN NULL ELSE -4711 END "
                                   "WHERE id % 10 = 0")
                        .arg(table)))
        return false;
    return db.commit();
}

// The sqlite3 shell writing both passes' rows as CSV; its milliseconds, -1 on failure.
double shellBaseline(const QString& diary, const MXVCDataExport::ExportTable& table, const QString& file)
{
    ExportSelection flags(ExportSelectionSize);
    flags.setBit(ExportRowsWithoutCompany);
    const QString sql = MXVCDataExport::passStatement(table, true, flags, false, {}) + QStringLiteral(";\n") +
                        MXVCDataExport::passStatement(table, false, flags, false, {}) + QStringLiteral(";\n");
    QProcess shell;
    shell.setStandardOutputFile(file);
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), QStringLiteral("-csv"), diary, sql});
    if (!shell.waitForFinished(600000) || shell.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

double exportTable(int table, const QString& file)
{
    FileDialogRecorder dialogs;
    dialogs.enqueue(file);
    ExportSelection flags(ExportSelectionSize);
    flags.setBit(ExportRowsWithoutCompany);
    QBitArray sort(ExportSortFlagsSize);
    sort.setBit(ExportSortDateButton);
    sort.setBit(ExportSortAscending);
    QElapsedTimer timer;
    timer.start();
    const bool ok = ExportTables::runExport(table, nullptr, 0, flags, false, QDate(), QDate(), {},
                                            ExportSortByDate, sort, QStringLiteral("x.csv"));
    const double ms = timer.nsecsElapsed() / 1e6;
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    MessageBoxRecorder boxes;
    QTextStream out(stdout);

    const LargeDiaryGenerator::Arguments parsed = LargeDiaryGenerator::parseArguments(app.arguments().mid(1));
    LargeDiaryGenerator::Options options = parsed.options;
    options.verbose = false;
    options.photos = 0;
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-csvexport-XXXXXX"));
    const QString diary = dir.filePath(QStringLiteral("Baustelle.bb2"));
    if (!LargeDiaryGenerator::prepare(diary, options, parsed.source, parsed.keep, out))
        return 1;

    MXVDocument document;
    if (!document.openDiaryConnection(diary)) {
        out << "cannot open " << diary << Qt::endl;
        return 1;
    }
    QSqlDatabase db = *MXVDocument::getDatabase();
    if (!assignCompanies(db, QStringLiteral("entry_progress")) ||
        !assignCompanies(db, QStringLiteral("entry_equipment"))) {
        out << "cannot assign companies" << Qt::endl;
        return 1;
    }

    struct Case
    {
        const char* name;
        int table;
        MXVCDataExport::ExportTable statements;
    };
    const Case cases[] = {{"deficiencies", 2, MXVCDataExport4Deficiencies::table()},
                          {"equipment", 12, MXVCDataExport4Equipment::table()}};
    out << options.reports << " reports" << Qt::endl;
    for (const Case& c : cases) {
        const QString file = dir.filePath(QStringLiteral("%1.csv").arg(QLatin1String(c.name)));
        const QString baseFile = dir.filePath(QStringLiteral("%1-shell.csv").arg(QLatin1String(c.name)));
        const double baseMs = shellBaseline(diary, c.statements, baseFile);
        const double ms = exportTable(c.table, file);
        out << "  " << c.name << ": " << ms << " ms, " << QFileInfo(file).size() / 1024
            << " KiB; sqlite3 shell " << baseMs << " ms, " << QFileInfo(baseFile).size() / 1024
            << " KiB; ratio " << (baseMs > 0 ? ms / baseMs : 0) << " (target <= 2)" << Qt::endl;
    }
    out << "  peak memory: " << BenchFigures::statusKib("VmHWM") / 1024.0 << " MiB" << Qt::endl;
    for (const MXVMessageBox::Request& box : boxes.requests())
        out << "  message box: " << box.title << ": " << box.text << Qt::endl;
    return 0;
}

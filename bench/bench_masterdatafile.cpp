// The master-data file (.mdd) of a large diary written into a cloud folder,
// next to the sqlite3 shell running the same schema and copying the same rows
// with INSERT ... SELECT into a fresh file, measured in the same run.
//
// Run: build/bench/bench_masterdatafile [reports] [--keep FILE] [--diary FILE] [--rounds N]
//   default: 3000 reports, 2000 companies, 300 of the reports locked here
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"
#include "MessageBoxRecorder.h"

#include "document/MXVDocument.h"
#include "sync/MXVReportSynchronisation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using namespace BenchFigures;

// Locks every tenth report (the generator locks none).
bool lockReports(const QString& diary, int* locked)
{
    // ok stays false unless the open, the update, the count and its first row all succeed. The
    // inner scope destroys db and query before removeDatabase, so the named connection is no
    // longer in use when it is removed.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-lock"));
        db.setDatabaseName(diary);
        QSqlQuery query(db);
        // The chain stops at the first failing step. Reports whose id is a multiple of ten are
        // locked: with ids 1 to 3000 that is 300, the header's default. The count is read back
        // rather than computed, because ids can have gaps.
        ok = db.open() && query.exec(QStringLiteral("UPDATE entry SET locked = 1 WHERE id % 10 = 0")) &&
             query.exec(QStringLiteral("SELECT COUNT(*) FROM entry WHERE locked != 0")) && query.next();
        if (ok)
            *locked = query.value(0).toInt();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-lock"));
    return ok;
}

// The sqlite3 shell: the schema script, then the same rows with INSERT ... SELECT,
// and an fsync of the file.
bool shellCopy(const QString& diary, const QString& schema, const QString& target)
{
    QFile::remove(target);
    // The schema script comes first. Then one transaction attaches the diary, writes the two meta
    // rows and copies the companies, the mxv rows and the locked reports, mirroring what the
    // export writes.
    QString script = schema;
    // The diary path sits inside single quotes in SQL, so each quote in it is doubled. A folder
    // named it's becomes it''s.
    script +=
        QStringLiteral(
            "\nATTACH DATABASE '%1' AS d;\nBEGIN;\n"
            "INSERT INTO meta VALUES ('fileversion', '0.1');\nINSERT INTO meta VALUES ('database', "
            "'x.bb2');\n"
            "INSERT INTO company SELECT * FROM d.company;\n"
            "INSERT INTO mxv SELECT id, name, createdate, headline_left, headline_center, headline_right, "
            "footer_left, footer_center, footer_right FROM d.mxv;\n"
            "INSERT INTO locked_reports SELECT id, user_id, creation_date FROM d.entry WHERE locked != 0;\n"
            "COMMIT;\n")
            .arg(QString(diary).replace(QLatin1Char('\''), QStringLiteral("''")));
    return shellScriptSynced(target, script);
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
    MessageBoxRecorder boxes;

    // --rounds is passed as an extra option so the generator's parser accepts it and keeps its
    // value.
    LargeDiaryGenerator::Arguments parsed =
        LargeDiaryGenerator::parseArguments(app.arguments().mid(1), {QStringLiteral("--rounds")});
    // The company count is fixed at 2000 after parsing, whatever the arguments asked for.
    parsed.options.companies = 2000;
    const int rounds = parsed.number(QStringLiteral("--rounds"), 5, 1);

    // The folder is made under the current directory and is removed with its contents when dir
    // goes out of scope at the end of main.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-masterdata-XXXXXX"));
    const QString diary = dir.filePath(QStringLiteral("Baustelle.bb2"));
    const QString cloud = dir.filePath(QStringLiteral("cloud"));
    QDir().mkpath(cloud);
    if (!LargeDiaryGenerator::prepare(diary, parsed.options, parsed.source, parsed.keep, out))
        return 1;
    int locked = 0;
    // Locking happens before the document opens the diary. Both the export and the shell's
    // locked_reports copy then see the same locked rows.
    if (!lockReports(diary, &locked)) {
        out << "cannot lock reports" << Qt::endl;
        return 1;
    }
    QFile schemaFile(QStringLiteral(":/MXVDatabase/Resources/masterdataDB_create.sql"));
    if (!schemaFile.open(QIODevice::ReadOnly)) {
        out << "no schema script" << Qt::endl;
        return 1;
    }
    const QString schema = QString::fromUtf8(schemaFile.readAll());

    MXVDocument document;
    if (!document.openDiaryConnection(diary)) {
        out << "cannot open " << diary << Qt::endl;
        return 1;
    }
    document.setFilepath(diary);
    // The counts are read through the document's own connection, so they describe exactly the file
    // it exported from.
    QSqlQuery count(*MXVDocument::getDatabase());
    count.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM company), (SELECT COUNT(*) FROM entry)"));
    count.next();
    out << "diary: " << count.value(0).toInt() << " companies, " << count.value(1).toInt() << " reports, "
        << locked << " locked, " << rounds << " rounds" << Qt::endl;

    // Boxes recorded while the diary was prepared and opened are discarded. Only boxes raised
    // during the measured rounds count as failures.
    boxes.clear();
    QList<double> program, shell, ratio;
    for (int round = 0; round < rounds; ++round) {
        bool ok = false;
        // Each round times the shell first and then the export, so both run under the same machine
        // load. ok is reused for both timings.
        const double reference =
            timeMs([&] { return shellCopy(diary, schema, dir.filePath(QStringLiteral("shell.mdd"))); }, &ok);
        if (!ok) {
            out << "sqlite3 failed" << Qt::endl;
            return 1;
        }
        const double written = timeMs(
            [&] {
                // A fresh engine is built inside the timed lambda, so its construction is part of
                // the measured time.
                MXVReportSynchronisation engine(&document);
                return engine.writeMasterDataToCloud(cloud);
            },
            &ok);
        if (!ok || !boxes.isEmpty()) {
            out << "export failed" << Qt::endl;
            for (const MXVMessageBox::Request& box : boxes.requests())
                out << box.title << ": " << box.text << Qt::endl;
            return 1;
        }
        shell << reference;
        program << written;
        // A ratio is kept per round and its median is reported, which is not the same as the ratio
        // of the two medians.
        ratio << written / reference;
    }
    document.closeDiaryConnection();
    out << "sqlite3 shell:       " << median(shell) << " ms" << Qt::endl;
    out << "master-data file:    " << median(program) << " ms  (" << median(ratio) << " x, target 3 x)"
        << Qt::endl;
    return 0;
}

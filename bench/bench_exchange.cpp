// Measures the merge of a report exchange file: a file of 3,000 reports (about
// ten section rows and two 20 KB photos each, a dictation every tenth) merged
// (a) into an empty diary, (b) into the generated 3,000-report diary and
// (c) into the diary of (a) again, where every report replaces its copy.
// Baseline in the same run: the sqlite3 shell attaching the file to an empty
// diary and copying every table with INSERT ... SELECT in one transaction.
//
// Run: build/bench/bench_exchange [reports] [--diary FILE] [--keep FILE]
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "DiaryFixture.h"
#include "ExchangeFileWriter.h"
#include "LargeDiaryGenerator.h"
#include "MessageBoxRecorder.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlScript.h"
#include "sync/MXVReportSynchronisation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtDebug>

namespace {

using namespace BenchFigures;

// The fixed file time goes to the writer of the exchange file and again to importReports, so both
// sides of the merge use the same value.
const QDateTime kFileTime(QDate(2016, 1, 1), QTime(12, 0));

// Returns size bytes drawn from a generator seeded with seed, so each run writes identical content
// while different seeds give different blobs; for example, report 3 seeds its two images with 6
// and 7, and report 4 with 8 and 9.
QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

// Writes every row inside one transaction, which is opened here and committed at the end. It
// returns false if the file is invalid, if the transaction cannot begin, if any insert returns 0
// or less, or if the commit fails. Because ok is chained, the first failure skips every later
// insert and ends the report loop.
bool writeExchangeFile(const QString& path, int reports)
{
    ExchangeFileWriter file(path, QStringLiteral("bench.bb2"), kFileTime);
    if (!file.isValid() || !file.db().transaction())
        return false;
    bool ok = true;
    // One counter serves every section table, so no two section rows share an id. Each report
    // takes 13 ids: five per pass of the inner loop and three after it. Report 1 uses 1 to 13 and
    // report 2 starts at 14.
    int rowId = 1;
    for (int r = 1; r <= reports && ok; ++r) {
        // Report r is dated r days after the base date. Its number is padded to at least three
        // digits, so r = 7 gives "007" and r = 1234 gives "1234".
        const QDate date = QDate(2010, 1, 1).addDays(r);
        QVariantMap report{{"id", r},
                           {"number", QString("%1").arg(r, 3, 10, QLatin1Char('0'))},
                           {"inspection_date", date.toString(Qt::ISODate)},
                           {"user_id", "APP"},
                           {"creation_date", QDateTime(date, QTime(7, 0)).toString(Qt::ISODate)},
                           {"progress", QString("Bericht %1: Beton gegossen, Schalung gestellt.").arg(r)}};
        // Only reports 10, 20, 30 and so on get an 8000-byte dictation; the report refers to it
        // through the id that addAudio returns.
        if (r % 10 == 0)
            report.insert("progress_audio_id", file.addAudio({{"id", r}, {"recording", noise(8000, r)}}));
        ok = file.addReport(report) > 0;
        // The two passes give company_id and pos the values 1 and 2, so each report gets two of
        // each of these row kinds.
        for (int i = 0; i < 2 && ok; ++i) {
            ok = file.insert("entry_attendee", {{"id", rowId++},
                                                {"entry_id", r},
                                                {"company_id", i + 1},
                                                {"comment", "anwesend"},
                                                {"pos", i + 1}}) > 0;
            // The workforce id is taken before its insert so that the time recording row below can
            // point at it through workforce_id.
            const int workforce = rowId++;
            ok = ok && file.insert("entry_workforce", {{"id", workforce},
                                                       {"entry_id", r},
                                                       {"company_id", i + 1},
                                                       {"comment", ""},
                                                       {"person_count", 3},
                                                       {"person_type", "Maurer"},
                                                       {"man_hours", 24.0},
                                                       {"pos", i + 1}}) > 0;
            ok = ok && file.insert("entry_time_recording", {{"id", rowId++},
                                                            {"entry_id", r},
                                                            {"workforce_id", workforce},
                                                            {"person_count", 3},
                                                            {"person_type", "Maurer"},
                                                            {"time_from", "07:00:00"},
                                                            {"time_to", "15:00:00"},
                                                            {"breaks", 0},
                                                            {"hours", 24.0},
                                                            {"pos", 1}}) > 0;
            // The first pass writes type 1 and the second writes type 4, so each report holds both
            // kinds.
            ok = ok && file.insert("entry_progress", {{"id", rowId++},
                                                      {"entry_id", r},
                                                      {"type", i == 0 ? 1 : 4},
                                                      {"description", "Verzug durch Regen"},
                                                      {"roomname", ""},
                                                      {"roombook_number", ""},
                                                      {"pos", 1},
                                                      {"image_cnt", 0}}) > 0;
            // addPhoto is reached only when the image insert returned an id above 0. It then ties
            // that image to report r at position i + 1.
            const int image = file.addImage(0, noise(20 * 1024, r * 2 + i));
            ok = ok && image > 0 && file.addPhoto(r, i + 1, image, {{"id", rowId++}, {"pos", i + 1}}) > 0;
        }
        // The task, concern and equipment rows are written once per report, after both passes.
        ok = ok &&
             file.insert(
                 "entry_task",
                 {{"id", rowId++}, {"entry_id", r}, {"type", 1}, {"description", "Weisung"}, {"pos", 1}}) > 0;
        ok = ok &&
             file.insert("entry_concern",
                         {{"id", rowId++}, {"entry_id", r}, {"description", "Bedenken"}, {"pos", 1}}) > 0;
        ok = ok && file.insert("entry_equipment", {{"id", rowId++},
                                                   {"entry_id", r},
                                                   {"equipment", "Bagger"},
                                                   {"operating_zone", "Achse 1"},
                                                   {"downtime_reasons", ""},
                                                   {"comment", ""},
                                                   {"pos", 1}}) > 0;
    }
    // The commit is attempted only when every insert has succeeded.
    return ok && file.db().commit();
}

// The sqlite3 shell copying every table of the file into the diary in one transaction.
bool baselineCopy(const QString& diary, const QString& exchange)
{
    // The exchange file is attached under the alias x. Single quotes are doubled so the path stays
    // inside the SQL literal; a path such as a'b becomes 'a''b'.
    QString script =
        QStringLiteral("ATTACH DATABASE '%1' AS x;\nBEGIN;\n").arg(QString(exchange).replace("'", "''"));
    // These tables are copied with SELECT *, which requires each table in the file to have the
    // same column order as the matching table in the diary.
    for (const char* table :
         {"image", "audio", "entry_attendee", "entry_workforce", "entry_time_recording", "entry_progress",
          "entry_photo", "entry_task", "entry_concern", "entry_equipment"})
        script += QStringLiteral("INSERT INTO main.%1 SELECT * FROM x.%1;\n").arg(QLatin1String(table));
    // The entry table is copied with the same explicit column list on both sides, so diary columns
    // outside the list take their defaults. The COMMIT closes the single transaction opened after
    // ATTACH.
    script += QStringLiteral(
        "INSERT INTO main.entry (id, locked, persistent_document, persistent_document_ct, number, "
        "inspection_date, "
        "inspection_time_from, inspection_time_to, env_time, env_weather1, env_weather2, env_weather3, "
        "env_temperature, env_humidity, progress, deficiencies, tests, interventions, special_incidents, "
        "construction_material_sample, notice, print_notice, print_telephone_notice, progress_audio_id, "
        "user_id, "
        "creation_date, exported_by_app) SELECT id, locked, persistent_document, persistent_document_ct, "
        "number, "
        "inspection_date, inspection_time_from, inspection_time_to, env_time, env_weather1, env_weather2, "
        "env_weather3, env_temperature, env_humidity, progress, deficiencies, tests, interventions, "
        "special_incidents, construction_material_sample, notice, print_notice, print_telephone_notice, "
        "progress_audio_id, user_id, creation_date, exported_by_app FROM x.entry;\nCOMMIT;\n");
    // The shell reads the script from its standard input, and closing the write channel ends that
    // input. A run counts as successful only if it finished, exited with 0 and wrote nothing to
    // stderr.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {diary});
    if (!sqlite.waitForStarted())
        return false;
    sqlite.write(script.toUtf8());
    sqlite.closeWriteChannel();
    return sqlite.waitForFinished(-1) && sqlite.exitCode() == 0 && sqlite.readAllStandardError().isEmpty();
}

// Creates a diary at path from the schema resource on its own connection, then adds one mxv row
// and the meta rows. The inner block destroys db before removeDatabase, because Qt requires every
// handle to a connection to be gone before that connection is removed.
bool emptyDiary(const QString& path)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("BENCH_EMPTY"));
        db.setDatabaseName(path);
        ok = db.open() &&
             MXVSqlScript::execute(db, QStringLiteral(":/MXVDatabase/Resources/database_create.sql")) ==
                 MXVSqlScript::Done;
        QSqlQuery(db).exec(
            QStringLiteral("INSERT INTO mxv (id, name, logo_align, headline_left, headline_center, "
                           "headline_right, footer_left, footer_center, footer_right, createdate, "
                           "entrycounter, email_subject, email_body, display_empty_categories) "
                           "VALUES (1, 'Bench', 0, '', '', '', '', '', '', '2010-01-01', 0, '', '', 0)"));
        // The meta rows a new diary starts with, so it opens as a current one.
        QSqlQuery meta(db);
        // A single statement inserts two rows, with the values bound in placeholder order:
        // fileversion with the document's file version, then documentImport with noAction.
        meta.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?), (?, ?)"));
        meta.addBindValue(QStringLiteral("fileversion"));
        meta.addBindValue(QString::fromLatin1(MXVDocument::kFileVersion));
        meta.addBindValue(QStringLiteral("documentImport"));
        meta.addBindValue(QStringLiteral("noAction"));
        ok = ok && meta.exec();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("BENCH_EMPTY"));
    return ok;
}

// Holds the result of one merge. ms stays at -1 when the diary fails to open. imported is set to
// -1 when a requested save fails. peakKib is the growth of VmHWM during the merge.
struct Run
{
    double ms = -1;
    qint64 peakKib = 0;
    int imported = 0;
    int replaced = 0;
};

// Merges the file into the diary at path, opened as the program opens a
// diary (working copy, lock, indexes) and closed after, saved when asked:
// through the merge alone, or through the whole import run over its folder.
Run merge(const QString& diaryPath, const QString& exchange, bool wholeRun = false, bool saveAfter = false)
{
    // The merge runs in three scoped phases (open, merge, save and close), each with its own
    // MessageBoxRecorder so the boxes of one phase do not answer another. Boxes raised while
    // opening are only logged.
    Run run;
    MXVDocument document;
    {
        MessageBoxRecorder boxes;
        bool reportError = true;
        if (!document.open(diaryPath, &reportError))
            return run;
        for (const MXVMessageBox::Request& request : boxes.requests())
            qWarning() << "bench: on opening:" << request.title << request.text;
    }
    {
        MessageBoxRecorder boxes;
        // The renumber question, answered once for the whole run.
        boxes.setCheckBoxAnswer(true);
        boxes.enqueue(QMessageBox::No);
        // Importing through importReports works on this separately named connection to the
        // exchange file.
        QSqlDatabase file =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("BENCH_FILE"));
        file.setDatabaseName(exchange);
        file.open();
        // The peak is reset before the reading so peakKib counts only the growth during the merge.
        // For example, 200000 KiB before and 260000 KiB after gives 60000 KiB, which is printed as
        // 58 MiB after integer division.
        resetPeak();
        const qint64 before = statusKib("VmHWM");
        MXVReportSynchronisation engine(&document);
        int done = 0;
        // importExchangeFiles is given the folder and file name rather than the open connection,
        // so that connection is closed first. imported is then the count of all entry rows after
        // the run, which equals the number of imported reports only when the diary started empty.
        if (wholeRun) {
            file.close();
            const QFileInfo info(exchange);
            bool masterData = false;
            run.ms = timeMs([&] {
                return engine.importExchangeFiles(info.absolutePath(), {info.fileName()}, &masterData) == 0;
            });
            QSqlQuery count(*MXVDocument::getDatabase());
            count.exec(QStringLiteral("SELECT count(*) FROM entry"));
            run.imported = count.next() ? count.value(0).toInt() : 0;
        } else {
            // Success here means importReports returned 0. imported counts the results whose
            // status is Imported.
            run.ms =
                timeMs([&] { return engine.importReports(file, exchange, 0, 0, &done, kFileTime) == 0; });
            for (auto* result : engine.results())
                run.imported += result->status() == Imported ? 1 : 0;
        }
        run.peakKib = statusKib("VmHWM") - before;
        file.close();
        // The handle is dropped before removeDatabase, which needs no live copies of the
        // connection.
        file = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("BENCH_FILE"));
    }
    {
        MessageBoxRecorder boxes;
        // Only a requested save runs. A failed save sets imported to -1, so main's final check
        // fails.
        if (saveAfter && document.save() != MXVDocument::SaveDone)
            run.imported = -1;
        document.close();
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
    const LargeDiaryGenerator::Arguments parsed = LargeDiaryGenerator::parseArguments(app.arguments().mid(1));
    LargeDiaryGenerator::Options options = parsed.options;
    // The generated diary for (b) gets one photo row per report.
    options.photos = options.reports;
    const int reports = options.reports;

    QTemporaryDir dir;
    const QString exchange = dir.filePath(QStringLiteral("bench.0000000000000000001.bed"));
    QElapsedTimer t;
    t.start();
    if (!writeExchangeFile(exchange, reports)) {
        out << "could not write the exchange file" << Qt::endl;
        return 1;
    }
    out << "exchange file: " << reports << " reports, " << QFileInfo(exchange).size() / (1024 * 1024)
        << " MiB, written in " << t.elapsed() / 1000.0 << " s" << Qt::endl;

    const QString baselineDiary = dir.filePath(QStringLiteral("baseline.bb2"));
    const QString emptyPath = dir.filePath(QStringLiteral("bench.bb2"));
    // Two separate empty diaries are made: one is the target of the baseline copy, the other
    // serves both (a) and (c).
    if (!emptyDiary(baselineDiary) || !emptyDiary(emptyPath)) {
        out << "could not make the empty diaries" << Qt::endl;
        return 1;
    }
    bool ok = false;
    const double baseline = timeMs([&] { return baselineCopy(baselineDiary, exchange); }, &ok);
    if (!ok) {
        out << "baseline copy failed" << Qt::endl;
        return 1;
    }

    // The order matters: (a) saves its result, so (c) merges into a diary that already holds every
    // report and replaces each one. Without that save, (c) would be a second merge into an empty
    // diary.
    const Run a = merge(emptyPath, exchange, false, true);
    const Run c = merge(emptyPath, exchange);
    // (d) needs a new empty diary in its own subfolder, because bench.bb2 in the top folder
    // already holds the reports of (a).
    const QString runPath = dir.filePath(QStringLiteral("run/bench.bb2"));
    QDir().mkpath(QFileInfo(runPath).absolutePath());
    if (!emptyDiary(runPath)) {
        out << "could not make the diary of the whole run" << Qt::endl;
        return 1;
    }
    const Run d = merge(runPath, exchange, true);

    const QString largePath = dir.filePath(QStringLiteral("large.bb2"));
    if (!LargeDiaryGenerator::prepare(largePath, options, parsed.source, parsed.keep, out)) {
        out << "could not generate the large diary" << Qt::endl;
        return 1;
    }
    // The large diary is generated after the first three runs and is merged into without saving.
    const Run b = merge(largePath, exchange);

    // Times are printed rounded to whole ms. The ratio to the baseline uses qMax(0.001, ...) so a
    // zero baseline cannot divide by zero. The peak is printed in whole MiB by integer division.
    auto line = [&](const char* what, const Run& run) {
        out << what << QString::number(run.ms, 'f', 0) << " ms (" << run.imported << " imported, "
            << QString::number(run.ms / qMax(0.001, baseline), 'f', 1) << " x baseline, peak +"
            << run.peakKib / 1024 << " MiB)" << Qt::endl;
    };
    out << "baseline (sqlite3 shell, INSERT ... SELECT, one transaction): "
        << QString::number(baseline, 'f', 0) << " ms" << Qt::endl;
    line("(a) into an empty diary:            ", a);
    line("(b) into the generated diary:       ", b);
    line("(c) again, every report replaced:   ", c);
    line("(d) whole import run into an empty diary:", d);
    // Each ratio compares a run with (a) and shares the same guard against dividing by zero.
    out << "(d) / (a):      " << QString::number(d.ms / qMax(0.001, a.ms), 'f', 2) << " (target: within 1.1)"
        << Qt::endl;
    out << "(a) / baseline: " << QString::number(a.ms / qMax(0.001, baseline), 'f', 2)
        << " (target: within 8)" << Qt::endl;
    out << "(b) / (a):      " << QString::number(b.ms / qMax(0.001, a.ms), 'f', 2) << " (target: within 1.3)"
        << Qt::endl;
    out << "(c) / (a):      " << QString::number(c.ms / qMax(0.001, a.ms), 'f', 2) << " (target: within 2)"
        << Qt::endl;
    // The exit code is 0 only if (a), (b) and (c) each imported exactly the requested number of
    // reports. The count for (d) is only printed.
    return a.imported == reports && b.imported == reports && c.imported == reports ? 0 : 1;
}

// The follow-up diary of a large diary, next to the sqlite3 shell running the
// same schema script and copying the same rows with INSERT ... SELECT into a
// fresh file, measured in the same run.
//
// Run: build/bench/bench_followupdiary [reports] [--keep FILE] [--diary FILE] [--rounds N]
//   default: 3000 reports, 2000 companies
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"
#include "MessageBoxRecorder.h"

#include "document/MXVDocument.h"
#include "document/NamedConnection.h"
#include "platform/DurableFile.h"
#include "sync/FollowUpDiary.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using namespace BenchFigures;

// Builds the schema text followed by copy statements and runs it through shellScriptSynced into
// target. The first transaction copies the master data and meta rows (without the two export
// keys), only companies with category above 0, and only the images that mxv uses as logos. It also
// adds every report number, paired with the diary path, to external_entry_number. The second
// transaction inserts one entry with id 1000000.
bool shellCopy(const QString& diary, const QString& schema, const QString& target)
{
    // The old target is removed so that each round's schema script starts from a new file.
    QFile::remove(target);
    QString quoted = diary;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString script = schema;
    // QString::arg replaces every %1, so the quoted diary path fills the ATTACH, the
    // external_entry_number rows and the exportedFrom meta row.
    script +=
        QStringLiteral(
            "\nATTACH DATABASE '%1' AS d;\nBEGIN;\n"
            "INSERT INTO id_generator SELECT * FROM d.id_generator;\n"
            "INSERT INTO meta SELECT * FROM d.meta WHERE key <> 'exportedTo' AND key <> 'exportedFrom';\n"
            "INSERT INTO addresslist SELECT * FROM d.addresslist;\n"
            "INSERT INTO addresslist_item SELECT * FROM d.addresslist_item;\n"
            "INSERT INTO mxv SELECT * FROM d.mxv;\n"
            "INSERT INTO company SELECT * FROM d.company WHERE category > 0;\n"
            "INSERT INTO image SELECT * FROM d.image WHERE id IN (SELECT logo_image_id FROM d.mxv UNION "
            "SELECT logo2_image_id FROM d.mxv);\n"
            "INSERT INTO external_entry_number SELECT * FROM d.external_entry_number;\n"
            "INSERT INTO external_entry_number SELECT number, '%1' FROM d.entry;\n"
            "INSERT INTO meta VALUES ('exportedFrom', '%1');\n"
            "COMMIT;\nBEGIN;\n"
            "INSERT INTO entry (id, locked, persistent_document, persistent_document_ct, number, "
            "inspection_date, inspection_time_from, inspection_time_to, env_time, env_weather1, "
            "env_weather2, env_weather3, env_temperature, env_humidity, progress, deficiencies, tests, "
            "interventions, special_incidents, construction_material_sample, notice, print_notice, "
            "print_telephone_notice) VALUES (1000000, 0, '', '', '3001 (Entwurf)', date('now'), "
            "time('now'), time('now'), time('now'), '', '', '', '', '', '', '', '', '', '', 0, '', 0, 0);\n"
            "COMMIT;\n")
            .arg(quoted);
    return shellScriptSynced(target, script);
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
    MessageBoxRecorder boxes;

    LargeDiaryGenerator::Arguments parsed =
        LargeDiaryGenerator::parseArguments(app.arguments().mid(1), {QStringLiteral("--rounds")});
    // The company count is fixed at 2000 whatever the arguments say.
    parsed.options.companies = 2000;
    const int rounds = parsed.number(QStringLiteral("--rounds"), 5, 1);

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-followup-XXXXXX"));
    const QString diary = dir.filePath(QStringLiteral("Baustelle.bb2"));
    if (!LargeDiaryGenerator::prepare(diary, parsed.options, parsed.source, parsed.keep, out))
        return 1;
    // The schema is read from the resource once, outside the timed spans, and reused in every
    // round.
    QFile schemaFile(QStringLiteral(":/MXVDatabase/Resources/database_create.sql"));
    if (!schemaFile.open(QIODevice::ReadOnly)) {
        out << "no schema script" << Qt::endl;
        return 1;
    }
    const QString schema = QString::fromUtf8(schemaFile.readAll());

    // The diary is opened through its connection alone, with the path and models set by hand.
    // deleteModels and closeDiaryConnection at the end undo these in reverse order.
    MXVDocument document;
    if (!document.openDiaryConnection(diary)) {
        out << "cannot open " << diary << Qt::endl;
        return 1;
    }
    document.setFilepath(diary);
    document.createModels();
    QSqlQuery count(*MXVDocument::getDatabase());
    count.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM company), (SELECT COUNT(*) FROM entry)"));
    count.next();
    out << "diary: " << count.value(0).toInt() << " companies, " << count.value(1).toInt() << " reports, "
        << rounds << " rounds" << Qt::endl;

    // Boxes raised while opening are dropped here, so that afterwards any recorded box fails the
    // follow-up run.
    boxes.clear();
    QList<double> program, shell, ratio;
    for (int round = 0; round < rounds; ++round) {
        bool ok = false;
        // Each round times the shell copy first and then the program. Both write to fixed file
        // names that are removed before each write.
        const double reference =
            timeMs([&] { return shellCopy(diary, schema, dir.filePath(QStringLiteral("shell.bb2"))); }, &ok);
        if (!ok) {
            out << "sqlite3 failed" << Qt::endl;
            return 1;
        }
        const QString target = dir.filePath(QStringLiteral("Folgedatei.bb2"));
        QFile::remove(target);
        const double written = timeMs(
            [&] {
                bool added = false;
                // The connection is scoped to the lambda, so its lifetime ends within the timed
                // span.
                NamedConnection connection(QStringLiteral("EXPORTDOC"), target);
                // The timing includes DurableFile::syncPath on the target, and a failure of either
                // call fails the round.
                return FollowUpDiary::create(&document, connection.db(), target, &added) &&
                       DurableFile::syncPath(target);
            },
            &ok);
        if (!ok || !boxes.isEmpty()) {
            out << "follow-up failed" << Qt::endl;
            for (const MXVMessageBox::Request& box : boxes.requests())
                out << box.title << ": " << box.text << Qt::endl;
            return 1;
        }
        shell << reference;
        program << written;
        // The printed ratio is the median of the per-round ratios, not the ratio of the two
        // medians. For example, rounds of 100/300, 90/200 and 120/300 ms give ratios of 3, 2.22
        // and 2.5, so the median is 2.5.
        ratio << written / reference;
    }
    document.deleteModels();
    document.closeDiaryConnection();
    out << "sqlite3 shell:       " << median(shell) << " ms" << Qt::endl;
    out << "follow-up diary:     " << median(program) << " ms  (" << median(ratio) << " x, target 3 x)"
        << Qt::endl;
    return 0;
}

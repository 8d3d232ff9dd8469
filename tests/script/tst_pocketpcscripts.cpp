/*
 * Runs the shipped Pocket PC import and export scripts through MXVScriptEnv against a diary
 * database that init fills afresh before each test. File dialogs and message boxes are recorded
 * instead of shown, so a test queues the path the next dialog returns and then checks the boxes
 * that were raised. One test writes report 1000 to a file and reads it back as a new report,
 * comparing both row by row through reportContent. Another compares the scripted company list with
 * CompanyListExport's. The rest feed damaged files or cancelled dialogs and check that the
 * database dump stays unchanged.
 */
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "FolderFiles.h"
#include "MessageBoxRecorder.h"
#include "StatementTrace.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "masterdata/CompanyListExport.h"
#include "script/MXVScriptEnv.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextDocument>
#include <QTextDocumentFragment>

// The shipped Pocket PC scripts on a real diary: a report written out and read
// back into a new report, the company list, and damaged files.
class TestPocketPcScripts : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> m_diary;
    // Shared by all tests of the object; each test writes its file under its own name or
    // overwrites it.
    QTemporaryDir m_dir;

    MXVDocument* doc() const { return m_diary->document(); }

    static QByteArray readFile(const QString& path) { return FolderFiles::bytesOf(path); }
    // Returns false if the file cannot be written, so a test can QVERIFY the setup.
    static bool writeFile(const QString& path, const QByteArray& content)
    {
        return FolderFiles::put(path, content);
    }

    // Report 1000 with every section filled; two live companies and a frozen copy.
    bool fillDiary()
    {
        // Chained with &&, so the first failed insert stops filling and returns false; the values
        // carry <, >, &, backslashes, newlines and umlauts to exercise the file's escaping and
        // encoding. Report 1000 gets 17 rows in all: one entry, two time recordings, four progress
        // rows, two tasks and one row in each of the eight other sections.
        DiaryFixture& f = *m_diary;
        return f.insert("mxv", {{"id", 1}, {"entrycounter", 1}}) &&
               f.insert("company", {{"id", 1000},
                                    {"category", 1},
                                    {"type", "Bauherr"},
                                    {"company", "Privat"},
                                    {"lastname", "Müller"},
                                    {"pos", 1}}) &&
               f.insert("company", {{"id", 1001},
                                    {"category", 2},
                                    {"type", "Rohbau"},
                                    {"company", "Huber Bau"},
                                    {"lastname", "Huber"},
                                    {"pos", 1}}) &&
               f.insert("company", {{"id", 1002},
                                    {"category", -2},
                                    {"type", "Rohbau"},
                                    {"company", "Huber Bau"},
                                    {"lastname", "Alt"},
                                    {"pos", 2}}) &&
               f.insert("company", {{"id", 1003},
                                    {"category", 2},
                                    {"type", "Elektro"},
                                    {"company", "Strom <Nord> & Co"},
                                    {"lastname", "Öztürk"},
                                    {"pos", 3}}) &&
               f.insert("entry",
                        {{"id", 1000},
                         {"number", "001"},
                         {"inspection_date", "2026-11-02"},
                         {"inspection_time_from", "07:00"},
                         {"inspection_time_to", "16:30"},
                         {"env_time", "08:00"},
                         {"env_weather1", "sonnig"},
                         {"env_weather2", "trocken"},
                         {"env_weather3", "windig"},
                         {"env_temperature", "12"},
                         {"env_humidity", "60"},
                         {"progress", "Decke über EG betoniert"},
                         {"deficiencies", "Fuge < 5 mm, Versatz > 2 mm an Achse B\nAbstand a<b und c>d"},
                         {"tests", "Betonprobe = ok"},
                         {"interventions", "keine"},
                         {"special_incidents", "Kran ausgefallen \\ Ersatz bestellt"},
                         {"construction_material_sample", 1},
                         {"notice", "Größe & Maß"},
                         {"print_notice", 1},
                         {"print_telephone_notice", 0}}) &&
               f.insert("entry_attendee", {{"id", 1000},
                                           {"entry_id", 1000},
                                           {"company_id", 1000},
                                           {"comment", "Bauleiter"},
                                           {"pos", 1}}) &&
               f.insert("entry_workforce", {{"id", 1000},
                                            {"entry_id", 1000},
                                            {"company_id", 1001},
                                            {"comment", "Kolonne Süd"},
                                            {"person_count", 5},
                                            {"person_type", "Maurer, Helfer"},
                                            {"man_hours", 40.5},
                                            {"pos", 1}}) &&
               f.insert("entry_time_recording", {{"id", 1000},
                                                 {"entry_id", 1000},
                                                 {"workforce_id", 1000},
                                                 {"person_count", 3},
                                                 {"person_type", "Maurer"},
                                                 {"pos", 1}}) &&
               f.insert("entry_time_recording", {{"id", 1001},
                                                 {"entry_id", 1000},
                                                 {"workforce_id", 1000},
                                                 {"person_count", 2},
                                                 {"person_type", "Helfer"},
                                                 {"pos", 2}}) &&
               progress(1000, 1, "Verzug Schalung") && progress(1001, 2, "Behinderung Zufahrt") &&
               progress(1002, 3, "Abnahme Bewehrung") &&
               progress(1003, 4, "Mangel <Abdichtung>\nzweite Zeile") &&
               f.insert("entry_task", {{"id", 1000},
                                       {"entry_id", 1000},
                                       {"type", 1},
                                       {"description", "Weisung Gerüst"},
                                       {"company_id", 1001},
                                       {"pos", 1}}) &&
               f.insert("entry_task", {{"id", 1001},
                                       {"entry_id", 1000},
                                       {"type", 2},
                                       {"description", "Zusatz Aushub"},
                                       {"company_id", 1003},
                                       {"pos", 1}}) &&
               f.insert("entry_constructionmeasure", {{"id", 1000},
                                                      {"entry_id", 1000},
                                                      {"description", "Betonage"},
                                                      {"timefrom", "09:00"},
                                                      {"timeto", "10:30"},
                                                      {"company_id", 1001},
                                                      {"location", "Achse B"},
                                                      {"kks", "K-17"},
                                                      {"pos", 1}}) &&
               f.insert("entry_constructionmaterial", {{"id", 1000},
                                                       {"entry_id", 1000},
                                                       {"material", "Beton C25/30"},
                                                       {"quantity", 12.5},
                                                       {"unit", "m³"},
                                                       {"process", "Einbau"},
                                                       {"company_id", 1001},
                                                       {"material_temperature", 14},
                                                       {"conditions", "trocken"},
                                                       {"workflow", "Pumpe"},
                                                       {"note", "keine"},
                                                       {"document", "lieferschein.pdf"},
                                                       {"pos", 1}}) &&
               f.insert("entry_scheduleddelivery", {{"id", 1000},
                                                    {"entry_id", 1000},
                                                    {"deliverynumber", "P-12"},
                                                    {"deliveryindex", "b"},
                                                    {"deliverydate", "2026-11-03"},
                                                    {"company_id", 1003},
                                                    {"comment", "Bewehrung"},
                                                    {"document", "plan.pdf"},
                                                    {"pos", 1}}) &&
               f.insert("entry_telephone_notice", {{"id", 1000},
                                                   {"entry_id", 1000},
                                                   {"description", "Anruf Statiker"},
                                                   {"company_id", 1000},
                                                   {"time", "11:15"},
                                                   {"pos", 1}}) &&
               f.insert("entry_concern", {{"id", 1000},
                                          {"entry_id", 1000},
                                          {"description", "Bedenken Gerüst"},
                                          {"company_id", 1001},
                                          {"pos", 1}}) &&
               f.insert("entry_equipment", {{"id", 1000},
                                            {"entry_id", 1000},
                                            {"equipment", "Kran"},
                                            {"operating_zone", "Achse A"},
                                            {"company_id", 1001},
                                            {"entry_time", "07:00"},
                                            {"exit_time", "16:00"},
                                            {"operating_time", 8},
                                            {"downtime", 1},
                                            {"downtime_reasons", "Wind"},
                                            {"comment", "gut"},
                                            {"pos", 1}});
    }

    // Four progress rows share pos 1 and company 1001 and differ only in type and description.
    bool progress(int id, int type, const char* description)
    {
        return m_diary->insert("entry_progress", {{"id", id},
                                                  {"entry_id", 1000},
                                                  {"type", type},
                                                  {"description", QString::fromUtf8(description)},
                                                  {"company_id", 1001},
                                                  {"date", "2026-11-04"},
                                                  {"roomname", "Keller"},
                                                  {"roombook_number", "R-0.1"},
                                                  {"pos", 1}});
    }

    // A stored value as the program shows it: rich text as its plain text, a
    // time as hours and minutes however it was stored.
    static QString meaning(const QString& stored)
    {
        // A value that Qt takes for rich text is compared as its plain text, so HTML and plain
        // storage of the same words match.
        if (Qt::mightBeRichText(stored))
            return QTextDocumentFragment::fromHtml(stored).toPlainText();
        // '07:00', '07:00:00' and '07:00:00.000' all give '07:00'; anything else comes back
        // unchanged.
        static const QRegularExpression time(QStringLiteral("^(\\d\\d:\\d\\d)(:\\d\\d(\\.\\d+)?)?$"));
        const QRegularExpressionMatch m = time.match(stored);
        return m.hasMatch() ? m.captured(1) : stored;
    }

    // What the file format carries of a report, as text, one line per row.
    QStringList reportContent(int entryId) const
    {
        // The columns leave out id, entry_id and pos, and the entry's number, because an import
        // assigns new ones; the comparison stays on content.
        static const QList<QPair<QString, QString>> tables = {
            {"entry",
             "inspection_date, inspection_time_from, inspection_time_to, env_time, env_weather1, "
             "env_weather2, env_weather3, env_temperature, env_humidity, progress, deficiencies, tests, "
             "interventions, special_incidents, construction_material_sample, notice, print_notice, "
             "print_telephone_notice"},
            {"entry_attendee", "company_id, comment"},
            {"entry_workforce", "company_id, comment, person_count, person_type, man_hours"},
            {"entry_time_recording", "person_count, person_type"},
            {"entry_progress", "type, description, company_id, date, roomname, roombook_number"},
            {"entry_task", "type, description, company_id"},
            {"entry_constructionmeasure", "description, timefrom, timeto, company_id, location, kks"},
            {"entry_constructionmaterial",
             "material, quantity, unit, process, company_id, material_temperature, "
             "conditions, workflow, note, document"},
            {"entry_scheduleddelivery",
             "deliverynumber, deliveryindex, deliverydate, company_id, comment, document"},
            {"entry_telephone_notice", "description, company_id, time"},
            {"entry_concern", "description, company_id"},
            {"entry_equipment",
             "equipment, operating_zone, company_id, entry_time, exit_time, operating_time, "
             "downtime, downtime_reasons, comment"},
        };
        QStringList lines;
        for (const auto& table : tables) {
            QSqlQuery query(m_diary->db());
            // The entry table is keyed by its own id, every section table by entry_id.
            const QString key =
                table.first == QLatin1String("entry") ? QStringLiteral("id") : QStringLiteral("entry_id");
            query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id ORDER BY rowid")
                              .arg(table.second, table.first, key));
            query.bindValue(QStringLiteral(":id"), entryId);
            // A failed query yields one line naming the table, which fails the comparison with 17
            // rows.
            if (!query.exec())
                return {QStringLiteral("failed: ") + table.first};
            while (query.next()) {
                QStringList values;
                for (int i = 0; i < query.record().count(); ++i) {
                    const QVariant v = query.value(i);
                    // NULL is kept apart from an empty string, so a value lost on import shows as
                    // a difference.
                    values << (v.isNull() ? QStringLiteral("NULL") : meaning(v.toString()));
                }
                // Lines read as 'table:v1|v2|...', so differing rows show their table in a failed
                // comparison.
                lines << table.first + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
        }
        // Sections are compared as sets of rows.
        lines.sort();
        return lines;
    }

private slots:
    // Runs before each test: a new diary, filled before createModels so the document's models see
    // the rows.
    void init()
    {
        // The scripts are loaded from the source tree, so RVZ_SOURCE_DIR has to be set in the
        // environment.
        MXVScriptEnv::setScriptFolder(qEnvironmentVariable("RVZ_SOURCE_DIR") +
                                      QStringLiteral("/src/script/scripts"));
        m_diary = std::make_unique<DiaryFixture>();
        QVERIFY(fillDiary());
        doc()->createModels();
    }

    // Drops the diary and clears the script folder so the next test starts from init again.
    void cleanup()
    {
        m_diary.reset();
        MXVScriptEnv::setScriptFolder(QString());
    }

    // Kind 2 with report 1000 writes the report to a file, and kind 0 with -1 reads a file in as a
    // new report.
    void reportGoesOutAndComesBackEqual()
    {
        const QString path = m_dir.filePath(QStringLiteral("bericht.bpb"));
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        // The queued path is the answer of the next file dialog, so nothing is shown.
        dialogs.enqueue(path);
        MXVScriptEnv env;
        QStringList errors;
        // Script errors are collected as file:line:message, so a failing comparison prints them.
        connect(&env, &MXVScriptEnv::scriptErrorOccured, [&errors](QString file, int line, QString message) {
            errors << file + ":" + QString::number(line) + ":" + message;
        });
        env.runImportExport(1, 2, doc(), 1000);
        QCOMPARE(errors, QStringList());
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().kind, MXVFileDialog::SaveFileName);
        // The proposed file name carries the report number, '/Baubericht 001', and ends in '.bpb'.
        QVERIFY2(dialogs.last().directory.contains(QLatin1String("/Baubericht 001")) &&
                     dialogs.last().directory.endsWith(QLatin1String(".bpb")),
                 qPrintable(dialogs.last().directory));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Export wurde erfolgreich abgeschlossen!"));

        const QByteArray written = readFile(path);
        // A header line with a version, then the number record; lines end in CRLF, never a bare
        // blank line, and text is UTF-8.
        QVERIFY(written.startsWith("RVZ-POCKETPC-BERICHT\t1\r\nN\t001"));
        QVERIFY(written.endsWith("\r\n"));
        QVERIFY(!written.contains("\n\n"));
        QVERIFY(written.contains(QStringLiteral("Größe & Maß").toUtf8()));

        // The count from before the import, so exactly one new entry is expected.
        const int before = m_diary->count("entry");
        dialogs.enqueue(path);
        boxes.clear();
        env.runImportExport(1, 0, doc(), -1);
        QCOMPARE(errors, QStringList());
        // Depth 0 means the import closed every transaction it opened.
        QCOMPARE(doc()->transactionDepth(), 0);
        QCOMPARE(m_diary->count("entry"), before + 1);
        // Report 1000 is excluded, so the highest remaining id is the imported report.
        const int newId = m_diary->value("SELECT MAX(id) FROM entry WHERE id <> 1000").toInt();
        const QString number =
            m_diary->value(QString("SELECT number FROM entry WHERE id = %1").arg(newId)).toString();
        // The import gives the next number after 001.
        QVERIFY2(number.startsWith(QLatin1String("002")), qPrintable(number));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Der Baubericht wurde als Nummer %1 importiert.").arg(number));

        const QStringList original = reportContent(1000);
        // 17 rows as fillDiary inserts them; a smaller count would mean sections missing from the
        // query.
        QCOMPARE(original.size(), 17);
        QCOMPARE(reportContent(newId), original);
    }

    void companyListMatchesTheProgramsOwnList()
    {
        const QString path = m_dir.filePath(QStringLiteral("firmen.btm"));
        // A fresh environment and fresh recorders per call; kind 3 writes the company list to
        // path.
        auto runExport = [&]() {
            FileDialogRecorder dialogs;
            MessageBoxRecorder boxes;
            dialogs.enqueue(path);
            MXVScriptEnv env;
            env.runImportExport(1, 3, doc(), -1);
            return readFile(path);
        };
        auto programList = [&]() {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            // The program's own list is written into memory for comparison.
            CompanyListExport::writePocketPcList(&buffer, doc());
            return buffer.data();
        };
        // With umlauts: the same text, ours in UTF-8.
        const QByteArray ours = runExport();
        const QByteArray theirs = programList();
        // The script writes UTF-8 and the program Windows-1252, so both are decoded before
        // comparing.
        QCOMPARE(QString::fromUtf8(ours), QTextCodec::codecForName("Windows-1252")->toUnicode(theirs));
        // Split at CRLF the text gives 3 * 5 + 1 = 16 pieces; a record gaining or losing a line
        // changes the count.
        QCOMPARE(QString::fromUtf8(ours).split(QStringLiteral("\r\n")).size(), 3 * 5 + 1);

        // Plain ASCII: the same bytes.
        QSqlQuery(m_diary->db()).exec("UPDATE company SET lastname = 'Mueller' WHERE id = 1000");
        QSqlQuery(m_diary->db()).exec("UPDATE company SET lastname = 'Oeztuerk' WHERE id = 1003");
        // The updates bypassed the models, so they are reselected for the program's list to see
        // the new names.
        doc()->modelCompany1()->select();
        doc()->modelCompany2()->select();
        QCOMPARE(runExport(), programList());
    }

    void aDamagedFileImportsNothing_data()
    {
        // Each row holds the file content and the line number the error message must name.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        const QByteArray head = "RVZ-POCKETPC-BERICHT\t1\r\n";
        QTest::newRow("not our format") << QByteArray("Bericht\r\nE\tnotice\tx\r\n") << 1;
        QTest::newRow("empty file") << QByteArray() << 0;
        QTest::newRow("unknown line") << head + "N\t005\r\nX\tfoo\r\n" << 3;
        QTest::newRow("unknown section") << head + "R\tgarage\tdescription=a\r\n" << 2;
        QTest::newRow("unknown field") << head + "E\tnotice\tx\r\nR\tdelay\tfarbe=rot\r\n" << 3;
        QTest::newRow("unknown report field") << head + "E\tnumber\t007\r\n" << 2;
        // '\q' is not an escape the format accepts.
        QTest::newRow("broken escape") << head + "E\tnotice\tab\\q\r\n" << 2;
        QTest::newRow("head count not a number") << head + "W\tcomment=x\tcount1=drei\r\n" << 2;
    }

    void aDamagedFileImportsNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        const QString path = m_dir.filePath(QStringLiteral("kaputt.bpb"));
        QVERIFY(writeFile(path, content));
        // A dump taken before the import; an identical dump afterwards shows nothing was written.
        const QString dump = m_diary->dump();
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        dialogs.enqueue(path);
        // Records the statements run on the database, to see whether a write transaction began.
        StatementTrace statements(m_diary->db());
        MXVScriptEnv env;
        int emitted = 0;
        // Damage is reported through a message box, not as a script error.
        connect(&env, &MXVScriptEnv::scriptErrorOccured, [&emitted]() { ++emitted; });
        env.runImportExport(1, 0, doc(), -1);
        QCOMPARE(emitted, 0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        // The message has to cite the failing line as '(Zeile N:'.
        QVERIFY2(boxes.last().text.contains(QStringLiteral("(Zeile %1:").arg(line)),
                 qPrintable(boxes.last().text));
        QCOMPARE(m_diary->dump(), dump);
        // The file is rejected before a write transaction starts, so nothing needs rolling back.
        QCOMPARE(statements.count(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION")), 0);
    }

    void cancelledChoicesDoNothing()
    {
        // No path is queued, so every file dialog returns as cancelled.
        const QString dump = m_diary->dump();
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        MXVScriptEnv env;
        // Kinds 0, 2 and 3 each open one file dialog.
        for (int kind : {0, 2, 3})
            env.runImportExport(1, kind, doc(), 1000);
        QCOMPARE(dialogs.count(), 3);
        // Cancelling shows no message box and leaves the database as it was.
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(m_diary->dump(), dump);
    }
};

RVZ_TEST_MAIN(TestPocketPcScripts)
#include "tst_pocketpcscripts.moc"

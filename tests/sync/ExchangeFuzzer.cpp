/*
 * Builds damaged exchange files from a seed, imports each into a fresh diary, and reports the
 * first broken rule as a message, or an empty string when the run holds up. run drives one seed:
 * writeFile makes the file in a folder of its own, freshDiary replaces the diary,
 * MXVReportSynchronisation imports the folder, and checkDeletion, checkWholeReports and checkDiary
 * then judge the outcome in that order. Each later check runs only when the earlier ones found
 * nothing. Damage is either structural, written through the file's own database before it is
 * committed, or byte-level, written into the closed file. The fuzzer keeps one message box
 * recorder for its whole life and clears it at the start of each run.
 */
#include "ExchangeFuzzer.h"

#include "DiaryFixture.h"
#include "ExchangeFileWriter.h"
#include "MessageBoxRecorder.h"

#include "document/MXVDocument.h"
#include "document/MXVSchema.h"
#include "document/NamedConnection.h"
#include "sync/ExchangeFileRules.h"
#include "sync/MXVReportSynchronisation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <iterator>

namespace {

// The tables that structural damage picks from at random; a table that an earlier damage step
// dropped can be picked again, and the statements on it then fail and change nothing.
const QStringList kTables{"meta",
                          "image",
                          "entry",
                          "entry_attendee",
                          "entry_workforce",
                          "entry_time_recording",
                          "entry_progress",
                          "entry_photo",
                          "entry_task",
                          "entry_constructionmeasure",
                          "entry_constructionmaterial",
                          "entry_scheduleddelivery",
                          "entry_telephone_notice",
                          "entry_concern",
                          "entry_equipment",
                          "audio",
                          "mxv",
                          "company"};
// Copies MXVSchema::SectionTables into a list, so that the loops over sections can use QString
// names.
QStringList sectionTables()
{
    QStringList tables;
    for (const char* table : MXVSchema::SectionTables)
        tables << QLatin1String(table);
    return tables;
}
// Built once, during static initialisation, so every run walks the section tables in the same
// order.
const QStringList kSections = sectionTables();

// Every form a date or time may come in, sound or not.
const QVariant kDateForms[] = {QStringLiteral("2015-03-10"),
                               QStringLiteral("10.03.2015"),
                               QStringLiteral("2015-03-10T10:00:00"),
                               QStringLiteral("2015-03-10 10:00:00"),
                               QStringLiteral("2015-03-10T10:00:00Z"),
                               QStringLiteral("2015-03-10T10:00:00.123+02:00"),
                               QStringLiteral("2015-03-10T10:00"),
                               QStringLiteral("10:00:00"),
                               QStringLiteral("10:00"),
                               QStringLiteral("25:61"),
                               QStringLiteral("0000-00-00"),
                               QStringLiteral("2015-13-45"),
                               QStringLiteral("2015-02-29"),
                               QStringLiteral("9999-12-31T23:59:59"),
                               QStringLiteral("-2015-03-10"),
                               QStringLiteral("heute"),
                               QString(),
                               QVariant(),
                               2457091.5,
                               Q_INT64_C(1425981600),
                               -1};

// The report columns the merge reads for identity, order and display.
const char* const kReportColumns[] = {"number",
                                      "user_id",
                                      "inspection_date",
                                      "creation_date",
                                      "inspection_time_from",
                                      "inspection_time_to",
                                      "env_time",
                                      "locked",
                                      "progress_audio_id",
                                      "id"};

// Draws one of 16 outcomes, each equally likely; the default branch alone returns a number from 0
// to 999.
QVariant hostileValue(QRandomGenerator& random, ExchangeFuzzer::Size size)
{
    switch (random.bounded(16)) {
    case 0:
        return QVariant();
    case 1:
        return QStringLiteral("abc");
    case 2:
        return -1;
    case 3:
        // The largest qint64 value.
        return Q_INT64_C(9223372036854775807);
    case 4:
        return QString();
    case 5:
        // Three bytes with an embedded zero byte, stored as a blob and not as text.
        return QByteArray("\x00\xff\x01", 3);
    case 6:
        return 1e308;
    case 7:
        // A string of 'x' of 10 MiB for Large runs and 100 KiB otherwise.
        return QString(size == ExchangeFuzzer::Large ? 10 * 1024 * 1024 : 100 * 1024, QLatin1Char('x'));
    case 8:
        return QStringLiteral("../../etc/passwd.bb2");
    case 9:
        return QStringLiteral("2015-02-30T25:61:61");
    case 10:
        return QStringLiteral("2015-03-10T10:00:00.123+02:00");
    case 11:
        return QStringLiteral("99999 (Entwurf)");
    case 12:
        return QStringLiteral("-5a");
    case 13:
        // Draws again from the full list of date and time forms, both the sound and the unsound
        // ones.
        return kDateForms[random.bounded(int(std::size(kDateForms)))];
    case 14:
        return QStringLiteral("A'; DROP TABLE entry; --");
    default:
        return random.bounded(1000);
    }
}

// A report id: small ones that reports share, ids at the edges of 32 bits,
// ids anywhere in the 64 bits and, where the file's report table takes them,
// ids that are no whole number.
QVariant reportId(QRandomGenerator& random, bool anyKind)
{
    // Ids just below, at and above the 32-bit signed limits, plus both ends of the 64-bit range.
    static const qint64 edges[] = {Q_INT64_C(2147483647),
                                   Q_INT64_C(2147483648),
                                   Q_INT64_C(3000000000),
                                   (Q_INT64_C(1) << 32) + 5,
                                   Q_INT64_C(-2147483649),
                                   Q_INT64_C(9223372036854775807),
                                   -Q_INT64_C(9223372036854775807) - 1};
    // With anyKind there are five branches, otherwise four. Cases 0 and 1 both yield 1..50, so
    // small shared ids come half the time without anyKind and two times in five with it.
    switch (random.bounded(anyKind ? 5 : 4)) {
    case 0:
    case 1:
        return int(random.bounded(50)) + 1;
    case 2:
        return edges[random.bounded(int(std::size(edges)))];
    case 3:
        // Any 64-bit pattern, sign bit included, taken through the cast.
        return qint64(random.generate64());
    default: {
        // Reached only with anyKind, when the rebuilt entry table no longer requires a whole
        // number.
        const QVariant others[] = {QStringLiteral("abc"), QStringLiteral("7"), 7.5, QByteArray("\x07", 1),
                                   QStringLiteral("-5a")};
        return others[random.bounded(int(std::size(others)))];
    }
    }
}

// An id beyond 32 bits whose lower 32 bits are a small number.
qint64 wideId(QRandomGenerator& random)
{
    // If the first draw gives 1 and the second gives 7, the result is (2 << 32) + 7 = 8589934599,
    // whose lower 32 bits read as 7, one of the small ids that reportId hands out.
    return (qint64(1 + random.bounded(3)) << 32) + random.bounded(20);
}

// What a section row holds besides its ids, so that the diary takes it: a
// value of its kind in every column that has one.
QVariantMap filledRow(QSqlDatabase db, const QString& table)
{
    // Leaves out id and every column ending in _id, because the caller sets those to tie the row
    // to its report.
    QVariantMap row;
    QSqlQuery info(db);
    info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (info.next()) {
        const QString column = info.value(1).toString();
        // Only the declared types TEXT, TIME, DATE, INTEGER and REAL get a value; a column of any
        // other or undeclared type is left out of the row.
        const QString type = info.value(2).toString().toUpper();
        if (column == QLatin1String("id") || column.endsWith(QLatin1String("_id")))
            continue;
        if (type == QLatin1String("TEXT"))
            row.insert(column, QStringLiteral("Text"));
        else if (type == QLatin1String("TIME"))
            row.insert(column, QStringLiteral("08:00:00"));
        else if (type == QLatin1String("DATE"))
            row.insert(column, QStringLiteral("2015-03-10"));
        else if (type == QLatin1String("INTEGER"))
            row.insert(column, 1);
        else if (type == QLatin1String("REAL"))
            row.insert(column, 1.5);
    }
    return row;
}

// Prefix written into each report's env_weather1 column; the checks match a diary report to its
// file report by this marker and not by id.
const QString kMarker = QStringLiteral("fuzz-report-");

QStringList columnsOf(QSqlDatabase db, const QString& table)
{
    QStringList columns;
    QSqlQuery info(db);
    info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (info.next())
        columns << info.value(1).toString();
    return columns;
}

} // namespace

// The diary is built right away, so isValid can be asked before the first run.
ExchangeFuzzer::ExchangeFuzzer(Size size) : m_size(size), m_boxes(std::make_unique<MessageBoxRecorder>())
{
    freshDiary();
}

void ExchangeFuzzer::freshDiary()
{
    // One document holds the diary connection at a time: the old one goes first.
    m_diary.reset();
    // Each run gets a diary with a single mxv row of id 1, whose document points at the fixture's
    // own path; the import later finds its exchange files through that path.
    m_diary = std::make_unique<DiaryFixture>();
    m_diary->insert(QStringLiteral("mxv"), {{QStringLiteral("id"), 1}});
    m_diary->document()->setFilepath(m_diary->path());
    m_diary->document()->createModels();
    // The runs test what the import does, not what reaches the disk: no waiting for it.
    QSqlQuery(m_diary->db()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
}

ExchangeFuzzer::~ExchangeFuzzer() = default;

// Both the working folder and the diary must be valid; run checks this after each freshDiary.
bool ExchangeFuzzer::isValid() const
{
    return m_dir.isValid() && m_diary->isValid();
}

// The seed alone decides every draw, so writing the same seed again gives the same file.
bool ExchangeFuzzer::writeFile(const QString& path, quint32 seed, bool byteLevel)
{
    QRandomGenerator random(seed);
    {
        // The writer lives in this block so that it is closed before the byte-level step reopens
        // the file as plain bytes. Its creation time lies up to 100000 seconds after a fixed
        // moment.
        ExchangeFileWriter file(path, QStringLiteral("fixture.bb2"),
                                QDateTime(QDate(2015, 3, 10), QTime(10, 0)).addSecs(random.bounded(100000)));
        if (!file.isValid())
            return false;
        // All inserts and structural damage go into one transaction, committed at the end of the
        // block.
        file.db().transaction();
        // One file in three carries master data: the mxv row and 0 to 3 companies. Their ids are
        // drawn from 0..59 and can repeat, and their category from -2..2.
        if (random.bounded(3) == 0) {
            file.insert(QStringLiteral("mxv"), {{"id", 1}, {"name", "Fuzz"}});
            for (int c = 0; c < int(random.bounded(4)); ++c)
                file.insert(QStringLiteral("company"), {{"id", int(random.bounded(60))},
                                                        {"category", int(random.bounded(5)) - 2},
                                                        {"company", "Firma"},
                                                        {"pos", c}});
        }
        const int many = m_size == Large ? 10000 : 300;
        // One file in forty holds `many` reports (10000 in Large runs, 300 otherwise); the rest
        // hold 1 to 4.
        const int reports = random.bounded(40) == 0 ? many : 1 + int(random.bounded(4));
        // Now and then a report table that takes ids of any kind.
        const bool anyKind = random.bounded(8) == 0;
        if (anyKind) {
            // The table is rebuilt through CREATE TABLE AS, so it keeps the columns but not the
            // key constraint; this happens before any report is added.
            file.exec(QStringLiteral("CREATE TABLE loose AS SELECT * FROM entry"));
            file.exec(QStringLiteral("DROP TABLE entry"));
            file.exec(QStringLiteral("ALTER TABLE loose RENAME TO entry"));
        }
        for (int r = 1; r <= reports; ++r) {
            // The same id goes into the report and into each of its section rows, photos and time
            // recordings, which is what ties them together in the file.
            const QVariant id = reportId(random, anyKind);
            // Tells the diary's report which of the file's it came from.
            QVariantMap report{
                {"id", id},
                {"env_weather1", kMarker + QString::number(r)},
                {"number", QString::number(random.bounded(20))},
                {"inspection_date", QDate(2015, 3, 1).addDays(random.bounded(30)).toString(Qt::ISODate)},
                {"user_id", random.bounded(2) ? QStringLiteral("A") : QString()},
                {"creation_date",
                 random.bounded(2)
                     ? QStringLiteral("2015-03-01T08:00:%1").arg(random.bounded(60), 2, 10, QLatin1Char('0'))
                     : QString()}};
            // One report in four gets a dictation, referenced by the id that addAudio returns.
            if (random.bounded(4) == 0)
                report.insert(QStringLiteral("progress_audio_id"), file.addAudio());
            file.addReport(report);
            // entry_photo rows are added only through addPhoto below; every other section table
            // gets one row for this report with a chance of one in three.
            for (const QString& table : kSections) {
                if (table == QLatin1String("entry_photo") || random.bounded(3) != 0)
                    continue;
                const QStringList columns = columnsOf(file.db(), table);
                QVariantMap row = filledRow(file.db(), table);
                row.insert(QStringLiteral("entry_id"), id);
                row.insert(QStringLiteral("pos"), 1);
                // type is drawn from 1..4 and workforce_id from 0..4, and only where the table has
                // those columns.
                if (columns.contains(QStringLiteral("type")))
                    row.insert(QStringLiteral("type"), 1 + int(random.bounded(4)));
                if (columns.contains(QStringLiteral("workforce_id")))
                    row.insert(QStringLiteral("workforce_id"), int(random.bounded(5)));
                // Half of the workforce rows get a wide id, together with a time recording
                // pointing at that wide id. Any row the loop adds itself to entry_time_recording
                // still points at workforce 0..4.
                if (table == QLatin1String("entry_workforce") && random.bounded(2)) {
                    // A workforce row of a wide id with its time recording.
                    const qint64 workforce = wideId(random);
                    row.insert(QStringLiteral("id"), workforce);
                    QVariantMap time = filledRow(file.db(), QStringLiteral("entry_time_recording"));
                    time.insert(QStringLiteral("entry_id"), id);
                    time.insert(QStringLiteral("workforce_id"), workforce);
                    time.insert(QStringLiteral("pos"), 1);
                    file.insert(QStringLiteral("entry_time_recording"), time);
                }
                file.insert(table, row);
            }
            // Half of the reports get a photo. In half of those, the picture is moved to a wide
            // id, and the photo takes the new id only when exactly one image row changed.
            if (random.bounded(2)) {
                QVariant image = file.addImage();
                if (random.bounded(2)) {
                    const qint64 wide = wideId(random);
                    QSqlQuery move(file.db());
                    move.prepare(QStringLiteral("UPDATE image SET id = :wide WHERE id = :id"));
                    move.bindValue(QStringLiteral(":wide"), wide);
                    move.bindValue(QStringLiteral(":id"), image);
                    if (move.exec() && move.numRowsAffected() == 1)
                        image = wide;
                }
                file.addPhoto(0, 1 + int(random.bounded(5)), 0,
                              {{"entry_id", id}, {"photo_image_id", image}, {"pos", int(random.bounded(9))}});
            }
        }
        // Structural damage.
        if (!byteLevel) {
            // Makes 1 to 3 damage steps, each on a table drawn from kTables; drawing the same
            // table twice compounds the damage.
            const int damages = 1 + int(random.bounded(3));
            for (int d = 0; d < damages; ++d) {
                const QString table = kTables.at(int(random.bounded(kTables.size())));
                const QStringList columns = columnsOf(file.db(), table);
                // Seven kinds of damage: drop the table, drop one column, set one column in all
                // rows, set a meta key, set a report column, and two kinds of ids that lead
                // nowhere.
                switch (random.bounded(7)) {
                case 0:
                    file.exec(QStringLiteral("DROP TABLE %1").arg(table));
                    break;
                case 1:
                    // The table needs at least two columns, so that one is left after a column is
                    // dropped.
                    if (columns.size() > 1) {
                        QStringList kept = columns;
                        kept.removeAt(int(random.bounded(kept.size())));
                        // Copies every column but one into a new table, which then takes the old
                        // name; the copy has no key constraints either.
                        file.exec(QStringLiteral("CREATE TABLE fuzz AS SELECT %1 FROM %2")
                                      .arg(kept.join(','), table));
                        file.exec(QStringLiteral("DROP TABLE %1").arg(table));
                        file.exec(QStringLiteral("ALTER TABLE fuzz RENAME TO %1").arg(table));
                    }
                    break;
                case 2:
                    // meta is left out here; its values are damaged through setMeta in case 3.
                    if (!columns.isEmpty() && table != QLatin1String("meta")) {
                        QSqlQuery update(file.db());
                        update.prepare(QStringLiteral("UPDATE %1 SET %2 = :v")
                                           .arg(table, columns.at(int(random.bounded(columns.size())))));
                        update.bindValue(QStringLiteral(":v"), hostileValue(random, m_size));
                        update.exec();
                    }
                    break;
                case 3: {
                    const char* keys[] = {"database", "fileversion", "creationDateTime"};
                    file.setMeta(QLatin1String(keys[random.bounded(3)]), hostileValue(random, m_size));
                    break;
                }
                case 4: {
                    // One report column the merge relies on, in one report or all of them.
                    const QString column =
                        QLatin1String(kReportColumns[random.bounded(int(std::size(kReportColumns)))]);
                    QSqlQuery update(file.db());
                    // Half of the time the value lands only in the row with rowid 1, otherwise in
                    // every report.
                    update.prepare(
                        QStringLiteral("UPDATE entry SET %1 = :v%2")
                            .arg(column, random.bounded(2) ? QStringLiteral(" WHERE rowid = 1") : QString()));
                    // Half of the time the value comes from the date and time forms, otherwise
                    // from hostileValue.
                    update.bindValue(QStringLiteral(":v"),
                                     random.bounded(2)
                                         ? kDateForms[random.bounded(int(std::size(kDateForms)))]
                                         : hostileValue(random, m_size));
                    update.exec();
                    break;
                }
                case 5:
                    // Ids that lead nowhere: companies, workforce rows, reports.
                    file.exec(QStringLiteral("UPDATE entry_attendee SET company_id = 424242"));
                    file.exec(QStringLiteral("UPDATE entry_time_recording SET workforce_id = 999"));
                    file.exec(QStringLiteral("UPDATE entry_workforce SET entry_id = 777"));
                    file.exec(QStringLiteral("UPDATE entry_photo SET entry_id = -1"));
                    break;
                default:
                    // Every photo and every report gets a picture, relation or dictation id of
                    // 999.
                    file.exec(
                        QStringLiteral("UPDATE entry_photo SET photo_image_id = 999, relation_id = 999"));
                    file.exec(QStringLiteral("UPDATE entry SET progress_audio_id = 999"));
                    break;
                }
            }
        }
        file.db().commit();
    }
    // Byte-level runs skip the structural damage and instead change the committed file on disk.
    if (byteLevel) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return false;
        QByteArray bytes = file.readAll();
        // Files over 4096 bytes are cut in half of the runs, to a whole number of KiB below their
        // size: 10240 bytes give a draw of 0..9 and a new length of 0 to 9216 bytes.
        if (random.bounded(2) && bytes.size() > 4096) {
            bytes.truncate(int(random.bounded(bytes.size() / 1024)) * 1024);
        } else {
            // Otherwise 1 to 20 random bytes are overwritten beyond the 100-byte database header;
            // a written byte may equal the one it replaces.
            const int flips = 1 + int(random.bounded(20));
            for (int i = 0; i < flips && bytes.size() > 100; ++i)
                bytes[100 + int(random.bounded(bytes.size() - 100))] = char(random.bounded(256));
        }
        // Writes the changed bytes back into the same file, emptied first, so the path and the
        // file object stay the same.
        file.resize(0);
        file.seek(0);
        file.write(bytes);
    }
    return true;
}

// Runs one seed and returns the first broken rule, or an empty string.
QString ExchangeFuzzer::run(quint32 seed, bool byteLevel)
{
    // Each seed has a folder of its own, so the import sees only this run's file.
    const QString folder = m_dir.filePath(QStringLiteral("cloud%1").arg(seed));
    QDir().mkpath(folder);
    // The seed is padded with zeros to 19 digits: seed 42 gives fixture.0000000000000000042.bed.
    const QString name = QStringLiteral("fixture.%1.bed").arg(seed, 19, 10, QLatin1Char('0'));
    const QString path = folder + QLatin1Char('/') + name;
    if (!writeFile(path, seed, byteLevel))
        return QStringLiteral("could not write the file");
    // Each run starts from the same empty diary, so that its outcome is its
    // own and a seed that breaks something breaks it alone.
    freshDiary();
    // Returns early when the diary could not be set up, so no check runs against a diary that is
    // not there.
    if (!isValid())
        return QStringLiteral("could not set up the diary");
    // Cleared so that checkDeletion reads only this run's result box.
    m_boxes->clear();
    {
        // The engine lives in this block, so it is destroyed before any check reads the diary or
        // the file.
        MXVReportSynchronisation engine(m_diary->document());
        bool masterData = false;
        engine.importExchangeFiles(
            folder, MXVReportSynchronisation::getExchangeFiles(m_diary->path(), folder), &masterData);
    }
    // Both checks need the file still on disk, so it is removed only after them; checkDiary runs
    // only when neither found a fault.
    QString broken = checkDeletion(path, name);
    if (broken.isEmpty())
        broken = checkWholeReports(path);
    QFile::remove(path);
    // rmdir removes the folder only when it is empty.
    QDir().rmdir(folder);
    return broken.isEmpty() ? checkDiary() : broken;
}

namespace {

// Reads four bytes as a big-endian number: 00 00 10 00 gives 4096. The caller keeps at + 3 inside
// the 100-byte header.
quint32 bigEndianAt(const QByteArray& bytes, int at)
{
    return quint32(quint8(bytes.at(at))) << 24 | quint32(quint8(bytes.at(at + 1))) << 16 |
           quint32(quint8(bytes.at(at + 2))) << 8 | quint8(bytes.at(at + 3));
}

// Whether the database file at path lacks some of the pages its header
// tells of: a part of a page at its end, or fewer pages than counted.
bool isCutShort(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The 100-byte SQLite header, read before the size is taken from the same open file.
    const QByteArray header = file.read(100);
    const qint64 size = file.size();
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3", 16)))
        return size > 0 && QByteArray("SQLite format 3", 16).startsWith(header.left(16));
    // The page size is stored big-endian in bytes 16 and 17, where the value 1 stands for 65536:
    // bytes 10 00 give 4096.
    const qint64 pageSize = header.at(16) == 0 && header.at(17) == 1
                                ? 65536
                                : qint64(quint8(header.at(16))) << 8 | quint8(header.at(17));
    // The page count at offset 28 is trusted only when the change counter at 24 equals the number
    // stored at 92.
    const bool countKept = bigEndianAt(header, 24) == bigEndianAt(header, 92);
    // A file of 10000 bytes with 4096-byte pages is cut, since it ends inside a page; so is one of
    // 8192 bytes whose header counts 3 pages, since it is shorter than 12288.
    return size % pageSize != 0 || (countKept && size < qint64(bigEndianAt(header, 28)) * pageSize);
}

} // namespace

// Deletion is put off until a save, so the file must still exist after the import; whether it is
// queued is read from filesToDeleteAfterSave.
QString ExchangeFuzzer::checkDeletion(const QString& path, const QString& name) const
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("the file was deleted before a save");
    const bool goesWithSave =
        m_diary->document()->filesToDeleteAfterSave().contains(QDir::toNativeSeparators(path));
    QString result;
    // If several result boxes were shown, the last one wins.
    for (const auto& request : m_boxes->requests())
        if (request.title == QLatin1String("Ergebnis der Synchronisation"))
            result = request.text;
    // A file cut short is left for a later run, when a client has written
    // the rest of it; the result names it as not yet complete, and nothing
    // of it as imported.
    if (isCutShort(path)) {
        if (goesWithSave)
            return QStringLiteral("a file cut short would go with the save");
        if (!result.contains(QStringLiteral("nicht oder nur teilweise importiert:\n\n") + name +
                             QStringLiteral(" (noch nicht vollständig)\n")))
            return QStringLiteral("a file cut short was not named as not yet complete");
        if (result.contains(QLatin1String("erfolgreich importiert")))
            return QStringLiteral("a report of a file cut short was told as imported");
        return QString();
    }
    const bool databaseError =
        result.contains(QLatin1String("aufgrund von Datenbankfehlern nicht importiert"));
    // The result is fine in only two cases: the file is listed as not imported and is not queued,
    // or it is queued, not listed, and no database error was reported.
    const bool listedAsFailed =
        result.contains(QLatin1String("nicht oder nur teilweise importiert:\n\n") + name);
    // The run's only file: imported whole, it goes with the next save; else it stays and is listed.
    if (databaseError && !listedAsFailed)
        return QStringLiteral("a file with a failed report is not listed as not imported");
    if (goesWithSave && listedAsFailed)
        return QStringLiteral("the file would go with the save though it was not imported whole");
    if (!goesWithSave && !listedAsFailed)
        return QStringLiteral("an imported file would stay after the save");
    return QString();
}

// Holds each report found in the diary to the rows its file held for it, and returns an empty
// string whenever the file cannot serve as a yardstick.
QString ExchangeFuzzer::checkWholeReports(const QString& path) const
{
    // The file as the import read it (it stays until a save).
    NamedConnection file(QStringLiteral("FUZZ_CHECK"), MXVDocument::existingFileUri(path, true),
                         QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    // A file that cannot be opened gives nothing to compare with, so it passes.
    if (!file.isOpen())
        return QString();
    // A file SQLite finds damaged gives different rows to different ways of
    // reading it (a scan, a look-up by id): nothing to hold the import to.
    {
        QSqlQuery check(file.db());
        check.setForwardOnly(true);
        if (!check.exec(QStringLiteral("PRAGMA integrity_check")) || !check.next() ||
            check.value(0).toString() != QLatin1String("ok"))
            return QString();
    }
    // The file's reports by their marker; a marker that damage repeated tells nothing.
    QHash<QString, QVariant> fileIds;
    // Markers that appear more than once are kept aside, so that the lookup never compares against
    // the wrong one of two file reports.
    QSet<QString> repeated;
    {
        QSqlQuery reports(file.db());
        reports.setForwardOnly(true);
        if (!reports.exec(QStringLiteral("SELECT id, env_weather1 FROM entry")))
            return QString();
        while (reports.next()) {
            const QString marker = reports.value(1).toString();
            if (!marker.startsWith(kMarker))
                continue;
            if (fileIds.contains(marker))
                repeated.insert(marker);
            fileIds.insert(marker, reports.value(0));
        }
        // An error during the scan means the list of markers may be partial, so the check stops
        // there without a fault.
        if (reports.lastError().isValid())
            return QString();
    }
    // A count in the file; -1 when damage keeps it from being read.
    auto countInFile = [&file](const QString& sql, qint64 id) {
        QSqlQuery count(file.db());
        count.setForwardOnly(true);
        count.prepare(sql);
        count.bindValue(QStringLiteral(":id"), id);
        return count.exec() && count.next() ? count.value(0).toInt() : -1;
    };
    QSqlQuery diary(m_diary->db());
    diary.setForwardOnly(true);
    diary.exec(QStringLiteral("SELECT id, env_weather1 FROM entry"));
    while (diary.next()) {
        // The diary's own id for the report, which need not equal the file's id; section rows in
        // the diary are looked up by this id.
        const int diaryId = diary.value(0).toInt();
        const QString marker = diary.value(1).toString();
        if (!fileIds.contains(marker) || repeated.contains(marker))
            continue;
        qint64 id = 0;
        // A file report whose id is no whole number must not arrive at all, so finding it in the
        // diary is a fault.
        if (!ExchangeFile::readId(fileIds.value(marker), &id))
            return QStringLiteral("%1 with the id %2, which is no whole number, was imported")
                .arg(marker, fileIds.value(marker).toString());
        // Every section row of the report, matched by its whole id.
        const QString where = QStringLiteral("entry_id = %1").arg(diaryId);
        // For a file report of id 3000000000 with two entry_task rows, the diary's report must
        // have exactly two entry_task rows. Rows of the file's report 7 never count toward it,
        // because typeof and the full 64-bit id are compared.
        for (const QString& table : kSections) {
            const int expected =
                table == QLatin1String("entry_time_recording")
                    ? countInFile(QStringLiteral(
                                      "SELECT count(*) FROM entry_workforce w JOIN entry_time_recording t ON "
                                      "t.workforce_id = w.id WHERE typeof(w.id) = 'integer' AND "
                                      "typeof(w.entry_id) = 'integer' AND w.entry_id = :id AND "
                                      "typeof(t.entry_id) = 'integer' AND t.entry_id = :id AND "
                                      "typeof(t.workforce_id) = 'integer'"),
                                  id)
                    : countInFile(QStringLiteral("SELECT count(*) FROM %1 WHERE typeof(entry_id) = 'integer' "
                                                 "AND entry_id = :id")
                                      .arg(table),
                                  id);
            const int arrived = m_diary->count(table, where);
            // A count of -1 means the file could not be asked, so that table is skipped.
            if (expected >= 0 && arrived != expected)
                return QStringLiteral("%1 (id %2) arrived with %3 of its %4 rows of %5")
                    .arg(marker)
                    .arg(id)
                    .arg(arrived)
                    .arg(expected)
                    .arg(table);
        }
        // Every photo with its picture, where the file holds the picture.
        const int pictures = countInFile(
            QStringLiteral("SELECT count(*) FROM entry_photo p WHERE typeof(p.entry_id) = 'integer' AND "
                           "p.entry_id = :id AND typeof(p.photo_image_id) = 'integer' AND EXISTS (SELECT 1 "
                           "FROM image i WHERE typeof(i.id) = 'integer' AND i.id = p.photo_image_id)"),
            id);
        const int shown =
            m_diary->count(QStringLiteral("entry_photo"),
                           where + QStringLiteral(" AND photo_image_id IN (SELECT id FROM image)"));
        if (pictures >= 0 && shown != pictures)
            return QStringLiteral("%1 (id %2) arrived with %3 of its %4 pictures")
                .arg(marker)
                .arg(id)
                .arg(shown)
                .arg(pictures);
    }
    return QString();
}

// Checks the diary alone, after a run: its integrity first, then every kind of row that has lost
// the row it belongs to.
QString ExchangeFuzzer::checkDiary() const
{
    const QString check = MXVDocument::checkIntegrity(m_diary->db());
    if (check != QLatin1String("ok"))
        return QStringLiteral("quick check: ") + check;
    for (const QString& table : kSections) {
        // A section row whose report is gone is a fault in every section table.
        if (m_diary->count(table, QStringLiteral("entry_id NOT IN (SELECT id FROM entry)")) != 0)
            return QStringLiteral("rows of %1 without their report").arg(table);
    }
    // A photo_image_id of 0 is allowed; any other value must name an existing image.
    if (m_diary->count(
            QStringLiteral("entry_photo"),
            QStringLiteral("photo_image_id <> 0 AND photo_image_id NOT IN (SELECT id FROM image)")) != 0)
        return QStringLiteral("a photo names a missing picture");
    // The IS NOT NULL filter matters, because NOT IN against a list holding a NULL is never true
    // and would hide every orphan.
    if (m_diary->count(QStringLiteral("image"),
                       QStringLiteral("id NOT IN (SELECT photo_image_id FROM entry_photo "
                                      "WHERE photo_image_id IS NOT NULL)")) != 0)
        return QStringLiteral("a picture without its photo");
    if (m_diary->count(QStringLiteral("audio"),
                       QStringLiteral("id NOT IN (SELECT progress_audio_id FROM entry "
                                      "WHERE progress_audio_id IS NOT NULL)")) != 0)
        return QStringLiteral("a dictation without its report");
    // Each time recording must name a workforce row that exists in the diary.
    if (m_diary->count(QStringLiteral("entry_time_recording"),
                       QStringLiteral("workforce_id NOT IN (SELECT id FROM entry_workforce)")) != 0)
        return QStringLiteral("a time recording without its workforce row");
    return QString();
}

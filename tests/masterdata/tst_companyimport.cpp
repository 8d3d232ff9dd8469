/*
 * Tests the address import helpers: splitting delimited text into records, reading an address file
 * with a chosen codec and within bounds, reading the company table of another SQLite diary without
 * touching its files, and appending rows from either source to the open diary. Files go into one
 * temporary directory. openDiary builds a fresh DiaryFixture with one person, two trades and a
 * frozen copy, with the id counter at 4, so appended rows get ids from 5 and positions after the
 * existing ones. cleanup() drops the fixture after each test. The checks also require that no
 * import connection stays registered and that the models end clean with no open transaction.
 */
#include "DiaryFixture.h"
#include "RollbackJournal.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "masterdata/CompanyImport.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextCodec>

#include <memory>

using namespace CompanyImport;

using Records = QList<QStringList>;
// Registering the list type lets it serve as a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Records)

namespace {

// The widths are the ones diaryRowsCutToColumnWidth_data cuts to. pos is appended by each caller,
// so otherDiaryOrderAndNulls can leave it out.
const char* const FullColumns = "id INTEGER PRIMARY KEY, category INTEGER, type VARCHAR (64), "
                                "firstname VARCHAR (64), lastname VARCHAR (64), company VARCHAR (128), "
                                "street VARCHAR (128), plz VARCHAR (16), city VARCHAR (64), "
                                "telephone VARCHAR (64), telefax VARCHAR (64), mobile VARCHAR (64), "
                                "email VARCHAR (128)";

// Writes a small foreign diary: the statements run on a connection of their own.
bool writeOtherDiary(const QString& path, const QStringList& statements)
{
    // After a failed open or statement the loop still runs but executes nothing more, and ok stays
    // false.
    bool ok = true;
    {
        // The handle lives in its own block, so no copy of it exists when removeDatabase runs. Qt
        // warns when a connection is removed while still in use, and the name can then be reused
        // by the next call.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherfixture"));
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString& sql : statements) {
            QSqlQuery query(db);
            if (ok && !query.exec(sql)) {
                qWarning() << sql << query.lastError().text();
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("otherfixture"));
    return ok;
}

// Another diary whose company table holds six rows, "Firma 1" to "Firma 6":
// the odd ids are companies, the even ones persons.
bool writeOtherDiaryOfSix(const QString& path)
{
    // Worked rows: id 3 gives "(3, 2, 'Firma 3', 3)", a trade with pos 3, and id 4 gives category
    // 4 % 2 + 1 = 1, a person.
    QStringList rows;
    for (int id = 1; id <= 6; ++id)
        rows << QStringLiteral("(%1, %2, 'Firma %1', %1)").arg(id).arg(id % 2 + 1);
    return writeOtherDiary(
        path, {QStringLiteral("CREATE TABLE company (%1, pos INTEGER)").arg(QLatin1String(FullColumns)),
               QStringLiteral("INSERT INTO company (id, category, company, pos) VALUES ") +
                   rows.join(QStringLiteral(", "))});
}

} // namespace

class TestCompanyImport : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Each test that needs a diary builds it anew through openDiary, and cleanup() releases it.
    std::unique_ptr<DiaryFixture> diary;

    QString file(const QString& name, const QByteArray& bytes)
    {
        // An empty path signals a failed open or a short write, and callers compare against it.
        const QString path = dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // The company rows of one category as "type|firstname|...|email" in pos order.
    QStringList listRows(int category) const
    {
        // Twelve values, the last of them pos. NULL values come out as empty strings, so
        // "Bauherr|Eva||Privat||||||||1" has empty fields wherever nothing was stored.
        QStringList rows;
        QSqlQuery query(diary->db());
        query.exec(QStringLiteral("SELECT type, firstname, lastname, company, street, plz, city, telephone, "
                                  "telefax, mobile, email, pos FROM company WHERE category = %1 ORDER BY pos")
                       .arg(category));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < 12; ++i)
                values << query.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

    void addCompany(int id, int category, const QString& company, int pos)
    {
        // A failing QVERIFY here returns only from this helper, so callers of openDiary check
        // QTest::currentTestFailed() before going on.
        QVERIFY(diary->insert(QStringLiteral("company"), {{QStringLiteral("id"), id},
                                                          {QStringLiteral("category"), category},
                                                          {QStringLiteral("company"), company},
                                                          {QStringLiteral("pos"), pos}}));
    }

    // Makes every insert of a trade fail, as a full disk or a damaged file would.
    void refuseTrades()
    {
        // Only category 2 rows are refused, so persons still insert. The import's error must then
        // carry the 'refused' text.
        QSqlQuery query(diary->db());
        QVERIFY(
            query.exec(QStringLiteral("CREATE TRIGGER refuse_trades BEFORE INSERT ON company "
                                      "WHEN NEW.category = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    }

    void verifyModelsClean(int persons, int trades)
    {
        // verifyModelsClean takes the person count first and the trade count second. A fresh diary
        // shows 1 and 3, as failedWriteLeavesNothing checks.
        MXVSqlTableModel* list1 = diary->document()->modelCompany1();
        MXVSqlTableModel* list2 = diary->document()->modelCompany2();
        QVERIFY(!list1->isDirty());
        QVERIFY(!list2->isDirty());
        QCOMPARE(list1->rowCount(), persons);
        QCOMPARE(list2->rowCount(), trades);
        // Depth 0 means the import neither left a transaction open nor nested one unbalanced.
        QCOMPARE(diary->document()->transactionDepth(), 0);
    }

    // A diary with one person, two trades and a frozen copy of a trade.
    void openDiary()
    {
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
        // The trades take pos 0 and 1 and the frozen copy takes pos 2, so appended trades continue
        // at pos 3 and a new person at pos 1.
        addCompany(1, 1, QStringLiteral("Bauherr"), 0);
        addCompany(2, 2, QStringLiteral("Rohbau"), 0);
        addCompany(3, 2, QStringLiteral("Dach"), 1);
        addCompany(4, -2, QStringLiteral("Frozen"), 2);
        // With the counter at 4, the first imported row gets id 5 and a hand-made company after
        // the import follows the last imported id.
        QVERIFY(diary->insert(
            QStringLiteral("id_generator"),
            {{QStringLiteral("id_table"), QStringLiteral("company")}, {QStringLiteral("id_counter"), 4}}));
        // The models are made after the inserts, so they load the four rows.
        diary->document()->createModels();
    }
private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void cleanup() { diary.reset(); }

    // --- splitting ---------------------------------------------------------------------

    void split_data()
    {
        // Records keep their fields untrimmed. Only the first character of the separator column is
        // used.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<Records>("records");
        const Records abcd{{"a", "b"}, {"c", "d"}};
        QTest::newRow("CR LF") << "a;b\r\nc;d\r\n"
                               << ";" << abcd;
        QTest::newRow("LF") << "a;b\nc;d\n"
                            << ";" << abcd;
        QTest::newRow("no final line feed") << "a;b\nc;d"
                                            << ";" << abcd;
        QTest::newRow("CR only") << "a\rb\r"
                                 << ";" << Records{{"a"}, {"b"}};
        // A line end ends a record, so a second one yields an empty record with one empty field,
        // and an empty file yields one such record.
        QTest::newRow("two final line feeds") << "x\n\n"
                                              << ";" << Records{{"x"}, {""}};
        QTest::newRow("empty line inside") << "a\n\nb\n"
                                           << "," << Records{{"a"}, {""}, {"b"}};
        QTest::newRow("empty file") << ""
                                    << "," << Records{{""}};
        QTest::newRow("quoted comma, semicolon") << "a;\"b,c\";d\n"
                                                 << ";" << Records{{"a", "b,c", "d"}};
        // With ',' as separator the semicolons are plain text. The quotes are dropped, and the
        // comma between them stays inside the single field.
        QTest::newRow("quoted comma, comma") << "a;\"b,c\";d\n"
                                             << "," << Records{{"a;b,c;d"}};
        QTest::newRow("doubled quote") << "\"a\"\"b\"\n"
                                       << "," << Records{{"a\"b"}};
        // A quote toggles quoting even in mid-field and is removed: "a\"b,c\"d" reads as one
        // field, ab,cd.
        QTest::newRow("quote inside a field") << "a\"b,c\"d\n"
                                              << "," << Records{{"ab,cd"}};
        QTest::newRow("quoted line feed") << "\"a\nb\",c\nd\n"
                                          << "," << Records{{"a\nb", "c"}, {"d"}};
        // The quote opened in record 2 never closes, so record 2 and everything after it are
        // dropped. Record 1 survives.
        QTest::newRow("unbalanced quote drops the rest") << "a,b\nc,\"d\ne,f\n"
                                                         << "," << Records{{"a", "b"}};
        QTest::newRow("fields not trimmed") << " a , b \n"
                                            << "," << Records{{" a ", " b "}};
        QTest::newRow("tab") << "a\tb;c\n"
                             << "\t" << Records{{"a", "b;c"}};
        QTest::newRow("uneven records") << "a\nb,c,d\n"
                                        << "," << Records{{"a"}, {"b", "c", "d"}};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(Records, records);
        const Records split = splitAddressText(text, separator.at(0));
        QCOMPARE(split, records);
        // Empty fields must still be non-null strings.
        for (const QStringList& record : split)
            for (const QString& field : record)
                QVERIFY(!field.isNull());
        int widest = 0;
        for (const QStringList& record : records)
            widest = qMax(widest, record.size());
        // columnCount is the widest record: 3 for the uneven records.
        QCOMPARE(AddressRecords(split).columnCount(), widest);
    }

    // --- reading with a codec ------------------------------------------------------------

    void codecs_data()
    {
        // Each row's expected text goes through splitAddressText, so only the records need to
        // match, not the exact line ends.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("choice"); // -1: as at opening
        QTest::addColumn<QString>("text");
        const QByteArray cp1252 = QByteArray("M\xfcller;\x80\r\n");
        QTest::newRow("cp1252 at opening") << cp1252 << -1 << QString::fromUtf8("Müller;€\n");
        // With choice 0 the byte 0x80 comes back as U+0080, while the codec chosen at opening
        // reads it as the euro sign.
        QTest::newRow("cp1252 as Windows")
            << cp1252 << 0 << QString::fromUtf8("Müller;") + QChar(0x80) + "\n";
        QTest::newRow("UTF-8 as Apple")
            << QByteArray("M\xc3\xbcller;\xe2\x82\xac") << 1 << QString::fromUtf8("Müller;€\n");
        // A UTF-8 byte order mark wins over choice 0 and is not kept in the text.
        QTest::newRow("UTF-8 mark beats Windows")
            << QByteArray("\xef\xbb\xbfM\xc3\xbcller") << 0 << QString::fromUtf8("Müller\n");
        // UTF-16LE by hand: the mark FF FE, then the low and high byte of each code unit. The text
        // contains CR LF and a lone CR, and both end a line.
        QByteArray utf16("\xff\xfe");
        for (const QChar c : QString::fromUtf8("Mü\r\n€\r"))
            utf16 += char(c.unicode() & 0xff), utf16 += char(c.unicode() >> 8);
        QTest::newRow("UTF-16LE mark, carriage returns kept apart")
            << utf16 << 1 << QString::fromUtf8("Mü\n€\n");
        QTest::newRow("empty file") << QByteArray() << -1 << QStringLiteral("\n");
        // The file is read in pieces of 64 KiB: a line end and a character
        // of two bytes that each straddle two pieces are read whole.
        QTest::newRow("across the pieces read")
            << QByteArray(65535, 'x') + "\r\n" + QByteArray(65534, 'y') + "\xc3\xbc\nz" << 1
            << QString(65535, 'x') + "\n" + QString(65534, 'y') + QString::fromUtf8("ü\nz\n");
    }
    void codecs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, choice);
        QFETCH(QString, text);
        const QString path = file(QStringLiteral("codec.csv"), bytes);
        QVERIFY(!path.isEmpty());
        // A choice of -1 reads with initialCodecName(), any other choice with
        // codecNameForChoice().
        const QByteArray name = choice < 0 ? initialCodecName() : codecNameForChoice(choice);
        const AddressReadResult read = readAddressFile(path, name, QLatin1Char(';'));
        QVERIFY(read.ok);
        QCOMPARE(read.records.toList(), splitAddressText(text, QLatin1Char(';')));
    }

    // A file past a bound of the import is refused with a message that
    // names the bound; nothing of it is kept.
    void addressFileBounds_data()
    {
        // Each refusal names its bound and points to the physical line or the record at fault.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("file past the size") << "size"
                                            << "Die Adressdatei ist größer als 32 MB. Importiert werden "
                                               "Adressdateien bis zu dieser Größe.";
        QTest::newRow("line past the length") << "line"
                                              << "Zeile 2 der Adressdatei ist länger als 65.536 Zeichen. "
                                                 "Importiert werden Adressdateien mit Zeilen bis zu dieser "
                                                 "Länge.";
        QTest::newRow("quoted line past the length")
            << "quoted line"
            << "Zeile 3 der Adressdatei ist länger als 65.536 Zeichen. Importiert werden Adressdateien mit "
               "Zeilen bis zu dieser Länge.";
        QTest::newRow("record past the fields")
            << "fields"
            << "Datensatz 2 der Adressdatei hat mehr als 256 Felder. "
               "Importiert werden Adressdateien mit bis zu 256 Feldern je "
               "Datensatz.";
        QTest::newRow("file past the records")
            << "records"
            << "Die Adressdatei hat mehr als 100.000 Datensätze. Importiert "
               "werden Adressdateien mit bis zu 100.000 Datensätzen.";
    }
    void addressFileBounds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        // Spaces in the kind become dashes, so each row writes its own file.
        const QString path = dir.filePath(QStringLiteral("bound-%1.csv").arg(kind).replace(' ', '-'));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (kind == QLatin1String("size")) {
            // Sparse: the bound is checked before a byte is read.
            QVERIFY(out.resize(MaxAddressFileBytes + 1));
        } else if (kind == QLatin1String("line")) {
            out.write("Firma;Ort\n" + QByteArray(MaxLineLength + 1, 'x') + "\n");
        } else if (kind == QLatin1String("quoted line")) {
            // A quoted field over lines: each line counts on its own.
            out.write("a\n\"" + QByteArray(MaxLineLength - 1, 'x') + "\n" +
                      QByteArray(MaxLineLength + 1, 'y') + "\"\n");
        } else if (kind == QLatin1String("fields")) {
            // MaxColumns separators make MaxColumns + 1 fields in record 2.
            out.write("a;b\n" + QByteArray(MaxColumns, ';') + "\n");
        } else {
            // Running i from 0 through MaxCompanies inclusive writes one record past the bound.
            for (int i = 0; i <= MaxCompanies; ++i)
                out.write(QByteArray("Firma ") + QByteArray::number(i) + "\r\n");
        }
        out.close();
        const AddressReadResult read = readAddressFile(path, codecNameForChoice(1), QLatin1Char(';'));
        QVERIFY(!read.ok);
        QCOMPARE(read.refusal, refusal);
        // A refused file keeps no records at all, not even the ones read before the bound.
        QVERIFY(read.records.isEmpty());
    }

    // The largest file each bound lets through is read whole.
    void addressFileAtTheBounds()
    {
        const QString path = dir.filePath(QStringLiteral("at-the-bounds.csv"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // MaxColumns - 1 separators give exactly MaxColumns fields.
        out.write(QByteArray(MaxColumns - 1, ';') + "\n");
        // Both lines of this quoted record are exactly MaxLineLength long, the opening quote
        // counted on the first and the closing quote on the second.
        out.write("\"" + QByteArray(MaxLineLength - 1, 'q') + "\n" + QByteArray(MaxLineLength - 1, 'r') +
                  "\"\n");
        out.write(QByteArray(MaxLineLength, 'x') + "\n");
        // Record i holds "Firma i" for i from 3 to MaxCompanies - 2. With the three records above
        // and the last one, that makes MaxCompanies records, so record(MaxCompanies / 2) can be
        // checked by its name.
        for (int i = 3; i < MaxCompanies - 1; ++i)
            out.write(QByteArray("Firma ") + QByteArray::number(i) + ";" + QByteArray(300, 'n') + "\n");
        // The last record without a line end.
        out.write("Letzte");
        // The file must stay within the size bound, so that only the other bounds are being
        // tested.
        QVERIFY(out.size() <= MaxAddressFileBytes);
        out.close();
        const AddressReadResult read = readAddressFile(path, codecNameForChoice(0), QLatin1Char(';'));
        QVERIFY(read.refusal.isEmpty());
        QVERIFY(read.ok);
        QCOMPARE(read.records.size(), MaxCompanies);
        QCOMPARE(read.records.columnCount(), MaxColumns);
        QCOMPARE(read.records.fieldCount(0), MaxColumns);
        QCOMPARE(read.records.field(1, 0),
                 QString(MaxLineLength - 1, 'q') + QLatin1Char('\n') + QString(MaxLineLength - 1, 'r'));
        QCOMPARE(read.records.field(2, 0), QString(MaxLineLength, 'x'));
        QCOMPARE(read.records.record(MaxCompanies / 2),
                 QStringList({QStringLiteral("Firma %1").arg(MaxCompanies / 2), QString(300, 'n')}));
        QCOMPARE(read.records.record(MaxCompanies - 1), QStringList{QStringLiteral("Letzte")});
    }

    void unreadableFileGivesNoRecords()
    {
        // A missing file and a directory both fail without a refusal text and without records, so
        // a refusal appears only for a file past a bound.
        for (const QString& path : {dir.filePath(QStringLiteral("missing.csv")), dir.path()}) {
            const AddressReadResult read = readAddressFile(path, initialCodecName(), QLatin1Char(','));
            QVERIFY(!read.ok);
            QVERIFY(read.refusal.isEmpty());
            QVERIFY(read.records.isEmpty());
        }
    }

    // --- another diary --------------------------------------------------------------------

    void otherDiaryFailures_data()
    {
        // Code -3 means the company table is absent or lacks a column, and -5 means no row of
        // category 1 or 2 remains.
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty SQLite file") << QStringList{} << -3 << "Tabelle company fehlt";
        QTest::newRow("other tables only")
            << QStringList{"CREATE TABLE mxv (id INTEGER)"} << -3 << "Tabelle company fehlt";
        QTest::newRow("without plz")
            << QStringList{"CREATE TABLE company (id INTEGER, category INTEGER, type TEXT, firstname TEXT, "
                           "lastname TEXT, company TEXT, street TEXT, city TEXT, telephone TEXT, "
                           "telefax TEXT, mobile TEXT, email TEXT, pos INTEGER)"}
            << -3 << "Tabelle company ungültig";
        // Column names are matched with their case, so "EMail" fails, although SQLite itself
        // ignores case in names.
        QTest::newRow("names differ in case") << QStringList{QString("CREATE TABLE company (%1, pos INTEGER)")
                                                                 .arg(FullColumns)
                                                                 .replace("email", "EMail")}
                                              << -3 << "Tabelle company ungültig";
        QTest::newRow("frozen copies only")
            << QStringList{QString("CREATE TABLE company (%1, pos INTEGER)").arg(FullColumns),
                           "INSERT INTO company (id, category, company, pos) VALUES (1, -1, 'a', 0), (2, -2, "
                           "'b', 0)"}
            << -5 << "Die Firmenliste der Import-Datenbank ist leer.";
    }
    void otherDiaryFailures()
    {
        QFETCH(QStringList, statements);
        QFETCH(int, code);
        QFETCH(QString, text);
        // The file is created empty first, named after the data tag. The "empty SQLite file" row
        // then runs no statements and leaves a zero-length file for the import to open.
        const QString path = dir.filePath(QStringLiteral("other-%1.bb2").arg(QTest::currentDataTag()));
        QVERIFY(file(QFileInfo(path).fileName(), QByteArray()) == path);
        QVERIFY(writeOtherDiary(path, statements));
        const DiaryReadResult result = readOtherDiary(path);
        QCOMPARE(result.code, code);
        QCOMPARE(result.text, text);
        // Every read must remove its import connection again, on failure as well.
        QVERIFY(!QSqlDatabase::contains(importConnectionName()));
    }

    void missingPathIsNeverCreated()
    {
        const QString path = dir.filePath(QStringLiteral("does-not-exist.bb2"));
        const DiaryReadResult result = readOtherDiary(path);
        // Code -2 is an open failure with a database-error title, and the check below shows the
        // import did not create the missing file. An empty path gives -1.
        QCOMPARE(result.code, -2);
        QCOMPARE(result.title, QStringLiteral("Datenbankfehler"));
        QVERIFY2(result.text.startsWith(QStringLiteral("Fehler beim Öffnen der Import-Datenbank:\n")),
                 qPrintable(result.text));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QSqlDatabase::contains(importConnectionName()));
        QCOMPARE(readOtherDiary(QString()).code, -1);
    }

    // A sound diary another program left in write-ahead mode: its seventh
    // company is only in its log. It is read whole, and its files stay as
    // they were.
    void otherDiaryInWriteAheadMode_data()
    {
        QTest::addColumn<bool>("withIndex");
        QTest::newRow("log beside") << false;
        QTest::newRow("log and index beside") << true;
    }
    void otherDiaryInWriteAheadMode()
    {
        QFETCH(bool, withIndex);
        // The scratch diary is written in rollback mode with six rows, then switched to
        // write-ahead mode with automatic checkpoints off, so the seventh insert stays in its -wal
        // file.
        const QString scratch = dir.filePath(QStringLiteral("wal-writer-%1.bb2").arg(withIndex));
        QVERIFY(writeOtherDiaryOfSix(scratch));
        const QString path = dir.filePath(QStringLiteral("wal-%1.bb2").arg(withIndex));
        QStringList suffixes{QString(), QStringLiteral("-wal")};
        if (withIndex)
            suffixes << QStringLiteral("-shm");
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("walwriter"));
            db.setDatabaseName(scratch);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
            QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
            QVERIFY(query.exec(QStringLiteral(
                "INSERT INTO company (id, category, company, pos) VALUES (7, 2, 'Nur im Log', 7)")));
            // Copied while open: the log still holds the last company.
            for (const QString& suffix : suffixes)
                QVERIFY(QFile::copy(scratch + suffix, path + suffix));
            // The query is finished before close, so the connection can be removed without a
            // warning.
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("walwriter"));
        // A non-empty log confirms that row 7 is absent from the copied main file.
        QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
        QMap<QString, QByteArray> before;
        for (const QString& suffix : suffixes) {
            QFile in(path + suffix);
            QVERIFY(in.open(QIODevice::ReadOnly));
            before.insert(suffix, in.readAll());
        }

        const DiaryReadResult result = readOtherDiary(path);
        QCOMPARE(result.code, 0);
        // Persons are the even ids 2, 4 and 6. Trades are 1, 3 and 5 plus id 7 from the log, which
        // comes last by pos.
        QCOMPARE(result.persons.size(), 3);
        QCOMPARE(result.companies.size(), 4);
        QCOMPARE(result.companies.last().at(3), QStringLiteral("Nur im Log"));
        QVERIFY(!QSqlDatabase::contains(importConnectionName()));
        // Nothing written beside the other diary, nothing changed in it.
        for (const QString& suffix : suffixes) {
            QFile in(path + suffix);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QVERIFY2(in.readAll() == before.value(suffix), qPrintable(suffix));
        }
        QCOMPARE(QFileInfo::exists(path + QStringLiteral("-shm")), withIndex);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    }

    // A journal beside the other diary is read as SQLite reads it: one whose
    // first byte is zero is no journal, one whose header is not SQLite's
    // holds nothing to roll back, and a hot journal takes back the company a
    // broken-off transaction added. The files stay as they were.
    void otherDiaryBesideAJournal_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QStringList>("companies");
        const QStringList rolledBack{"Firma 1", "Firma 3", "Firma 5"};
        QTest::newRow("a hot journal") << "hot" << rolledBack;
        QTest::newRow("a journal whose first byte is zero")
            << "first byte zero" << rolledBack + QStringList{"Halb geschrieben"};
        QTest::newRow("a journal whose header is not SQLite's")
            << "foreign header" << rolledBack + QStringList{"Halb geschrieben"};
    }
    void otherDiaryBesideAJournal()
    {
        QFETCH(QString, journal);
        QFETCH(QStringList, companies);
        const QString written = dir.filePath(QStringLiteral("journal-writer.bb2"));
        QFile::remove(written);
        QVERIFY(writeOtherDiaryOfSix(written));
        const QString path = dir.filePath(QStringLiteral("journal-%1.bb2").arg(journal));
        const QString journalPath = path + QStringLiteral("-journal");
        // Builds the diary at path and its journal from the six-row diary with the insert of "Halb
        // geschrieben" broken off. reshape then turns the journal into the kind named by the row.
        QVERIFY(RollbackJournal::interruptedTransaction(
            written,
            {QStringLiteral(
                "INSERT INTO company (id, category, company, pos) VALUES (7, 2, 'Halb geschrieben', 7)")},
            path, journalPath, dir.path()));
        QVERIFY(RollbackJournal::reshape(journalPath, journal));
        auto bytes = [&]() {
            QByteArray all;
            for (const QString& name : {path, journalPath}) {
                QFile in(name);
                all += in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<none>");
            }
            return all;
        };
        const QByteArray before = bytes();

        const DiaryReadResult result = readOtherDiary(path);
        // The text is compared before the code, so a failure shows the import's message.
        QCOMPARE(result.text, QString());
        QCOMPARE(result.code, 0);
        QStringList persons;
        for (const auto& row : result.persons)
            persons << row.at(3);
        QCOMPARE(persons, (QStringList{"Firma 2", "Firma 4", "Firma 6"}));
        QStringList read;
        for (const auto& row : result.companies)
            read << row.at(3);
        QCOMPARE(read, companies);
        // Even after a hot journal is honoured in the rows read, neither file on disk has changed.
        QCOMPARE(bytes(), before);
    }

    void otherDiaryOrderAndNulls_data()
    {
        QTest::addColumn<bool>("withPos");
        QTest::addColumn<QStringList>("companies");
        // With pos, "second" (pos 1) comes before "first" (pos 5). Without a pos column the id
        // order holds. The person is counted separately and the frozen row is left out.
        QTest::newRow("by pos") << true << QStringList{"second", "first"};
        QTest::newRow("by id without pos") << false << QStringList{"first", "second"};
    }
    void otherDiaryOrderAndNulls()
    {
        QFETCH(bool, withPos);
        QFETCH(QStringList, companies);
        const QString path = dir.filePath(QStringLiteral("order-%1.bb2").arg(withPos));
        const QString create = withPos ? QString("CREATE TABLE company (%1, pos INTEGER)").arg(FullColumns)
                                       : QString("CREATE TABLE company (%1)").arg(FullColumns);
        const QString posValues = withPos ? QStringLiteral(", pos") : QString();
        QVERIFY(writeOtherDiary(
            path, {create, QString("INSERT INTO company (id, category, type, firstname, company%1) VALUES "
                                   "(1, 2, 'Rohbau', NULL, 'first'%2), (2, 2, '', '', 'second'%3), "
                                   "(3, 1, 'Bauherr', 'Eva', 'person'%4), (4, -2, 'x', 'x', 'frozen'%5)")
                               .arg(posValues, withPos ? ", 5" : "", withPos ? ", 1" : "",
                                    withPos ? ", 0" : "", withPos ? ", 0" : "")}));
        const DiaryReadResult result = readOtherDiary(path);
        QCOMPARE(result.code, 0);
        QCOMPARE(result.persons.size(), 1);
        QCOMPARE(result.companies.size(), 2);
        QStringList names;
        for (const DiaryRow& row : result.companies)
            names << row.at(3);
        QCOMPARE(names, companies);
        const DiaryRow first = result.companies.at(withPos ? 1 : 0);
        const DiaryRow second = result.companies.at(withPos ? 0 : 1);
        // DiaryRow keeps the table's order from type to email, so index 1 is firstname and index 4
        // is street. NULL and '' stay distinct.
        QVERIFY(first.at(1).isNull());   // NULL firstname
        QVERIFY(!second.at(1).isNull()); // '' firstname
        QVERIFY(second.at(1).isEmpty());
        QVERIFY(first.at(4).isNull()); // street never written
        QVERIFY(!QSqlDatabase::contains(importConnectionName()));
    }

    // --- appending to the diary ----------------------------------------------------------------

    void diaryRowsAppendAfterExistingPositions()
    {
        openDiary();
        QVERIFY(!QTest::currentTestFailed());
        // DiaryRow holds the eleven text columns. This person's lastname is a null string.
        DiaryRow person{"Bauherr", "Eva", QString(), "Privat", "", "", "", "", "", "", ""};
        DiaryRow trade{"Elektro", QString(), "Volt", "Volt GmbH", "", "", "", "", "", "", "volt@example.org"};
        // The same trade passed twice is added twice, so imported counts 1 + 2 = 3.
        const Outcome outcome = appendDiaryRows(diary->document(), {person}, {trade, trade});
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.imported, 3);
        // The new person follows Bauherr at pos 1.
        QCOMPARE(listRows(1).last(), QStringLiteral("Bauherr|Eva||Privat||||||||1"));
        // After the two trades and the frozen copy of the list.
        QCOMPARE(listRows(2).mid(2), QStringList({"Elektro||Volt|Volt GmbH|||||||volt@example.org|3",
                                                  "Elektro||Volt|Volt GmbH|||||||volt@example.org|4"}));
        // The null lastname of the person is not stored as NULL.
        QCOMPARE(diary->count(QStringLiteral("company"), QStringLiteral("lastname IS NULL")), 0);
        verifyModelsClean(2, 5);
    }

    // Texts of another diary longer than this diary's columns are cut as the
    // address import cuts them; a text that fits stays whole.
    void diaryRowsCutToColumnWidth_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("width");
        // One row per text column, with the widths used in FullColumns.
        const QList<QPair<const char*, int>> widths{
            {"type", 64}, {"firstname", 64}, {"lastname", 64}, {"company", 128}, {"street", 128}, {"plz", 16},
            {"city", 64}, {"telephone", 64}, {"telefax", 64},  {"mobile", 64},   {"email", 128}};
        for (const auto& width : widths)
            QTest::newRow(width.first) << QString::fromLatin1(width.first) << width.second;
    }
    void diaryRowsCutToColumnWidth()
    {
        QFETCH(QString, column);
        QFETCH(int, width);
        openDiary();
        QVERIFY(!QTest::currentTestFailed());
        const QString path = dir.filePath(QStringLiteral("long-%1.bb2").arg(column));
        // A person one character too long, a trade that fits exactly.
        QVERIFY(writeOtherDiary(
            path, {QStringLiteral("CREATE TABLE company (%1, pos INTEGER)").arg(QLatin1String(FullColumns)),
                   QStringLiteral("INSERT INTO company (id, category, %1, pos) VALUES "
                                  "(1, 1, printf('%.*c', %2, 'L'), 0), (2, 2, printf('%.*c', %3, 'K'), 0)")
                       .arg(column)
                       .arg(width + 1)
                       .arg(width)}));
        const DiaryReadResult read = readOtherDiary(path);
        QCOMPARE(read.code, 0);
        const Outcome outcome = appendDiaryRows(diary->document(), read.persons, read.companies);
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.imported, 2);
        // Only the person's text was cut, so cutFields is 1.
        QCOMPARE(outcome.cutFields, 1);
        QSqlQuery query(diary->db());
        // Ids above 4 are the imported rows. Persons are appended before trades, so the L row
        // comes first.
        QVERIFY(query.exec(QStringLiteral("SELECT %1 FROM company WHERE id > 4 ORDER BY id").arg(column)));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QString(width, QLatin1Char('L')));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QString(width, QLatin1Char('K')));
    }

    void addressRecordsCutAndTargets()
    {
        openDiary();
        QVERIFY(!QTest::currentTestFailed());
        const QString longName(200, QLatin1Char('F'));
        const QString longPlz(20, QLatin1Char('9'));
        // Record 0 is a header that the start index 1 skips. The targets apply to records 1
        // through 3: a trade, a person, and a record that is skipped.
        const Records records{
            {"Firma", "PLZ", "Vorname"}, {longName, longPlz, "Eva"}, {"Kurz"}, {"Rest", "1"}};
        // company on column 0, plz on column 1, firstname on column 2
        const QMap<int, int> assignment{{3, 0}, {5, 1}, {1, 2}};
        // The keys are column indexes in listRows order (1 firstname, 3 company, 5 plz), and the
        // values are field indexes in a record. "Kurz" has no fields 1 and 2, so its plz and
        // firstname stay empty.
        const Outcome outcome =
            appendAddressRecords(diary->document(), assignment, records, 1, {Trades, Persons, Skip});
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.imported, 2);
        // The 200 F's are cut to 128 and the 20 nines to 16, which makes two cut fields.
        QCOMPARE(outcome.cutFields, 2);
        QCOMPARE(listRows(2).last(),
                 QStringLiteral("|Eva||%1||%2||||||3").arg(QString(128, 'F'), QString(16, '9')));
        QCOMPARE(listRows(1).last(), QStringLiteral("|||Kurz||||||||1"));
        verifyModelsClean(2, 4);
    }

    // The ids are those the lists would hand out row by row: in the order the
    // rows are made, and the counter goes on after the last of them.
    void importedIdsFollowTheRows_data()
    {
        QTest::addColumn<bool>("fromDiary");
        QTest::addColumn<QStringList>("companiesById");
        QTest::newRow("address file: in record order") << false << QStringList{"a", "b", "c"};
        QTest::newRow("another diary: persons, then trades") << true << QStringList{"a", "c", "b"};
    }
    void importedIdsFollowTheRows()
    {
        openDiary();
        QVERIFY(!QTest::currentTestFailed());
        QFETCH(bool, fromDiary);
        QFETCH(QStringList, companiesById);
        // A row that has only a company name.
        const auto row = [](const char* company) {
            return DiaryRow{"", "", "", QString::fromLatin1(company), "", "", "", "", "", "", ""};
        };
        // From another diary, all persons are appended before any trade, so a and c get ids 5 and
        // 6 and b gets 7. From a file the ids follow record order.
        const Outcome outcome = fromDiary
                                    ? appendDiaryRows(diary->document(), {row("a"), row("c")}, {row("b")})
                                    : appendAddressRecords(diary->document(), {{3, 0}}, {{"a"}, {"b"}, {"c"}},
                                                           0, {Persons, Trades, Persons});
        QVERIFY(outcome.ok);
        QSqlQuery query(diary->db());
        QVERIFY(query.exec(QStringLiteral("SELECT id, company FROM company WHERE id > 4 ORDER BY id")));
        QStringList companies;
        int id = 4;
        while (query.next()) {
            QCOMPARE(query.value(0).toInt(), ++id);
            companies << query.value(1).toString();
        }
        QCOMPARE(companies, companiesById);
        // A company made by hand afterwards takes the next id.
        MXVSqlTableModel* trades = diary->document()->modelCompany2();
        // The counter has to stand at 7 after the import for the hand-made trade to get id 8.
        const int added = diary->document()->appendCompany2();
        QVERIFY(added >= 0);
        QVERIFY(trades->submitAllAndFetch());
        QCOMPARE(diary->count(QStringLiteral("company"), QStringLiteral("id = 8")), 1);
        // Persons are Bauherr plus a and c. Trades are the original three plus b and the hand-made
        // one.
        verifyModelsClean(3, 5);
    }

    void failedWriteLeavesNothing_data()
    {
        QTest::addColumn<bool>("fromDiary");
        QTest::addColumn<int>("repeat");
        QTest::newRow("another diary") << true << 1;
        QTest::newRow("address file") << false << 1;
        // A long import is undone as a whole too.
        QTest::newRow("long address file") << false << 300;
    }
    void failedWriteLeavesNothing()
    {
        openDiary();
        QVERIFY(!QTest::currentTestFailed());
        QFETCH(bool, fromDiary);
        QFETCH(int, repeat);
        refuseTrades();
        // The dump taken before the import is compared afterwards, so every table must come back
        // unchanged.
        const QString before = diary->dump();
        Outcome outcome;
        if (fromDiary) {
            const DiaryRow row{"Typ", "Vor", "Nach", "Firma", "", "", "", "", "", "", ""};
            outcome = appendDiaryRows(diary->document(), {row, row}, {row});
        } else {
            Records records;
            QVector<int> targets;
            for (int i = 0; i < repeat; ++i) {
                records << QStringList{"a"} << QStringList{"b"} << QStringList{"c"};
                // With 300 repeats there are 900 records. The person in the first record is
                // written before the first trade fails, and it too must be undone.
                targets << Persons << Trades << Persons;
            }
            outcome = appendAddressRecords(diary->document(), {{3, 0}}, records, 0, targets);
        }
        QVERIFY(!outcome.ok);
        // failedList names the list whose write failed, here the trades.
        QCOMPARE(outcome.failedList, int(Trades));
        QVERIFY(outcome.error.isValid());
        QVERIFY2(outcome.error.text().contains(QStringLiteral("refused")), qPrintable(outcome.error.text()));
        QCOMPARE(diary->dump(), before);
        verifyModelsClean(1, 3);
        // The next import works on clean lists.
        QSqlQuery(diary->db()).exec(QStringLiteral("DROP TRIGGER refuse_trades"));
        QVERIFY(appendAddressRecords(diary->document(), {{3, 0}}, {{"x"}}, 0, {Trades}).ok);
        QCOMPARE(listRows(2).last(), QStringLiteral("|||x||||||||3"));
        verifyModelsClean(1, 4);
    }
};

RVZ_TEST_MAIN(TestCompanyImport)
#include "tst_companyimport.moc"

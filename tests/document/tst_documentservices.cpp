/*
 * Tests services of MXVDocument outside the report models: the integrity check on SQLite files,
 * reading a file into a byte array, converting plain text to HTML, and the getters and setters of
 * keys in the meta table. The integrity and file tests share one temporary directory that lives
 * for the whole class and open files through ScopedConnection. The meta tests build a diary with
 * DiaryFixture and call createModels so that modelMeta exists. After changing meta with plain SQL
 * they call modelMeta()->select() so the document reads the new rows. g_changedByUser is reset
 * before a write and checked after it, to tell which writes count as a change by the user.
 */
#include "DiaryFixture.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"

#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>

namespace {

// A short-lived connection of its own, removed by name when it goes.
class ScopedConnection
{
public:
    // Every instance uses the same connection name, so at most one may live at a time; addDatabase
    // with a name already in use replaces the earlier connection.
    explicit ScopedConnection(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(path);
        // The result of open is kept for isOpen; db() never tries to open again.
        m_open = db.open();
    }
    ~ScopedConnection()
    {
        {
            // The inner scope drops this handle before removeDatabase, which Qt needs in order to
            // remove a connection that no handle still uses.
            QSqlDatabase db = QSqlDatabase::database(name(), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name());
    }
    bool isOpen() const { return m_open; }
    QSqlDatabase db() const { return QSqlDatabase::database(name(), false); }
    static QString name() { return QStringLiteral("INTEGRITYTEST"); }

private:
    bool m_open = false;
};

using Getter = std::function<int(MXVDocument*)>;
using Setter = std::function<void(MXVDocument*)>;

} // namespace

// Declaring the std::function types lets them travel in QTest data columns.
Q_DECLARE_METATYPE(Getter)
Q_DECLARE_METATYPE(Setter)

class TestDocumentServices : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A sound database with a table that spans many pages.
    QString makeDatabase(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        ScopedConnection c(path);
        // An empty path tells the caller the file could not be opened; callers check it with
        // isEmpty.
        if (!c.isOpen())
            return QString();
        QSqlQuery q(c.db());
        q.exec(QStringLiteral("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
        q.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"));
        c.db().transaction();
        q.prepare(QStringLiteral("INSERT INTO notes (text) VALUES (?)"));
        for (int i = 0; i < 3000; ++i) {
            // repeated runs before arg, so all four copies of %1 receive the same i: row 7 reads
            // "Bautagebuch Zeile 7 " four times. Three thousand such rows in one transaction span
            // many pages, and the damage test asserts more than 10.
            q.addBindValue(QStringLiteral("Bautagebuch Zeile %1 ").repeated(4).arg(i));
            q.exec();
        }
        c.db().commit();
        return path;
    }

    static int pragma(const QString& path, const char* name)
    {
        ScopedConnection c(path);
        QSqlQuery q(c.db());
        q.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void checkIntegrity()
    {
        // A sound file.
        const QString sound = makeDatabase(QStringLiteral("sound.bb2"));
        QVERIFY(!sound.isEmpty());
        {
            ScopedConnection c(sound);
            QCOMPARE(MXVDocument::checkIntegrity(c.db()), QStringLiteral("ok"));
            QSqlQuery q(c.db());
            // The write probe leaves meta empty on a sound file.
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM meta")) && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }

        // A damaged page: the free-block pointer of the last page points into its header.
        const QString damaged = makeDatabase(QStringLiteral("damaged.bb2"));
        const int pageSize = pragma(damaged, "page_size");
        const int pages = pragma(damaged, "page_count");
        QVERIFY(pageSize > 0 && pages > 10);
        {
            QFile file(damaged);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The last page starts at (pages - 1) * pageSize; SQLite numbers pages from 1, so the
            // message expected below names page pages.
            QVERIFY(file.seek(qint64(pages - 1) * pageSize + 1));
            QCOMPARE(file.write(QByteArray("\x00\x05", 2)), qint64(2));
        }
        {
            ScopedConnection c(damaged);
            const QString result = MXVDocument::checkIntegrity(c.db());
            QVERIFY2(result.contains(QStringLiteral("Page %1: free space corruption").arg(pages)),
                     qPrintable(result));
        }

        // Not SQLite at all: the check fails, so does the write probe, whose error is the result.
        const QString text = m_dir.filePath(QStringLiteral("notiz.bb2"));
        {
            QFile file(text);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                QByteArray("Dies ist keine Datenbank, sondern eine Notiz zum Bautagebuch.\n").repeated(100));
        }
        {
            ScopedConnection c(text);
            const QString result = MXVDocument::checkIntegrity(c.db());
            // For text that is not SQLite the result carries the error text instead of an
            // integrity report.
            QVERIFY2(result.contains(QStringLiteral("not a database")), qPrintable(result));
        }
    }

    void readFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("Übergabe.bin"));
        const QByteArray content("\x00\x01Plan\xff", 7);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QByteArray data("unverändert");
        // An empty path or a missing file returns -1 and leaves data as it was; success returns 0
        // with the bytes read exactly, the zero and 0xff bytes included, from a file name with an
        // umlaut.
        QCOMPARE(MXVDocument::readFile(QString(), data), -1);
        QCOMPARE(MXVDocument::readFile(m_dir.filePath(QStringLiteral("fehlt.bin")), data), -1);
        QCOMPARE(data, QByteArray("unverändert"));
        QCOMPARE(MXVDocument::readFile(path, data), 0);
        QCOMPARE(data, content);
    }

    void text2Html()
    {
        const QString rich = QStringLiteral("<p>Beton geliefert</p>");
        // Text that is already HTML comes back unchanged.
        QCOMPARE(MXVDocument::text2Html(rich), rich);

        QTextDocument doc;
        // A blank line separates two blocks, and every block has zero top and bottom margin.
        doc.setHtml(MXVDocument::text2Html(QStringLiteral("Erste Zeile\n\nZweiter Absatz")));
        QCOMPARE(doc.blockCount(), 2);
        QCOMPARE(doc.begin().text(), QStringLiteral("Erste Zeile"));
        QCOMPARE(doc.lastBlock().text(), QStringLiteral("Zweiter Absatz"));
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            QCOMPARE(block.blockFormat().topMargin(), 0.0);
            QCOMPARE(block.blockFormat().bottomMargin(), 0.0);
        }
    }

    // Whatever way the conversion takes, the HTML is that of the text document.
    void text2HtmlIsTheTextDocumentsHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("word") << "x";
        QTest::newRow("sentence") << "Betonage der Decke im 2. OG, Achse B-C.";
        QTest::newRow("umlauts") << "Fußböden verlegt; Türen und Öffnungen geprüft. ÀÉÎõ";
        QTest::newRow("punctuation")
            << "7:30-16:00 Uhr (Pause 30 min) #1 * + = ? ! @ $ % ^ _ ` { } | ~ [ ] \\ ' /";
        QTest::newRow("symbols") << "12,5 m² zu 40 € – geliefert";
        QTest::newRow("markup characters") << "a & b, c > d, \"e\"";
        QTest::newRow("blanks") << "zwei  Blanks und   drei";
        QTest::newRow("edge blanks") << " vorne und hinten ";
        QTest::newRow("lines") << "Zeile 1\nZeile 2\n\nAbsatz";
        QTest::newRow("tab") << "Spalte\tSpalte";
        QTest::newRow("empty") << "";
        QTest::newRow("long") << QString("Leistungsstand der Arbeiten ").repeated(80).trimmed();
    }

    void text2HtmlIsTheTextDocumentsHtml()
    {
        QFETCH(QString, text);
        QTextDocument reference;
        // The reference goes the same way, with a zero-margin default stylesheet and
        // WhiteSpaceNormal, and text2Html must match its toHtml exactly.
        reference.setDefaultStyleSheet(QStringLiteral("p {margin-top: 0px; margin-bottom: 0px;}"));
        reference.setHtml(Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
        QCOMPARE(MXVDocument::text2Html(text), reference.toHtml());
        // A different default font changes the frame around the text.
        const QFont font = QGuiApplication::font();
        QFont other(font);
        other.setPointSize(font.pointSize() + 3);
        QGuiApplication::setFont(other);
        QTextDocument larger;
        larger.setDefaultStyleSheet(QStringLiteral("p {margin-top: 0px; margin-bottom: 0px;}"));
        larger.setHtml(Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
        const QString converted = MXVDocument::text2Html(text);
        QGuiApplication::setFont(font);
        QCOMPARE(converted, larger.toHtml());
    }

    // The integer keys: missing reads 0; the setter writes "1" and updates its row.
    void integerKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Getter>("get");
        QTest::addColumn<Setter>("set");
        QTest::newRow("NoFileSizeWarning")
            << "NoFileSizeWarning" << Getter([](MXVDocument* d) { return d->getNoFileSizeWarning(); })
            << Setter([](MXVDocument* d) { d->setNoFileSizeWarning(); });
        QTest::newRow("ImageUploadAdvertisingMessage1Shown")
            << "ImageUploadAdvertisingMessage1Shown"
            << Getter([](MXVDocument* d) { return d->getImageUploadAdvertisingMessage1Shown(); })
            << Setter([](MXVDocument* d) { d->setImageUploadAdvertisingMessage1Shown(); });
        QTest::newRow("ImageUploadAdvertisingMessage2Shown")
            << "ImageUploadAdvertisingMessage2Shown"
            << Getter([](MXVDocument* d) { return d->getImageUploadAdvertisingMessage2Shown(); })
            << Setter([](MXVDocument* d) { d->setImageUploadAdvertisingMessage2Shown(); });
    }
    void integerKeys()
    {
        QFETCH(QString, key);
        QFETCH(Getter, get);
        QFETCH(Setter, set);
        DiaryFixture f;
        QVERIFY(f.isValid());
        f.document()->createModels();
        g_changedByUser = false;

        // A missing key reads 0; after it is set, the value '0' written by SQL reads as 0 once
        // modelMeta is reselected, so the getter follows the stored value.
        QCOMPARE(get(f.document()), 0);
        set(f.document());
        QCOMPARE(get(f.document()), 1);
        QSqlQuery q(f.db());
        q.prepare(QStringLiteral("UPDATE meta SET value = '0' WHERE key = ?"));
        q.addBindValue(key);
        QVERIFY(q.exec());
        f.document()->modelMeta()->select();
        QCOMPARE(get(f.document()), 0);
        set(f.document());
        // Setting again updates the existing row instead of adding a second one, and none of these
        // writes counts as a user change.
        QCOMPARE(f.count(QStringLiteral("meta"), QStringLiteral("key = '%1'").arg(key)), 1);
        QCOMPARE(f.value(QStringLiteral("SELECT value FROM meta WHERE key = '%1'").arg(key)).toString(),
                 QStringLiteral("1"));
        QVERIFY(!g_changedByUser);
    }

    void masterDataImportVersion()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        MXVDocument* doc = f.document();
        doc->createModels();
        // No stored key reads as an invalid date, and setting a null QDateTime writes nothing.
        QVERIFY(!doc->getMasterDataImportVersion().isValid());

        doc->setMasterDataImportVersion(QDateTime());
        QCOMPARE(f.count(QStringLiteral("meta"), QStringLiteral("key = 'masterDataImportVersion'")), 0);

        const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9, 123));
        doc->setMasterDataImportVersion(when);
        // The value is stored as ISO text to the second, so the 123 milliseconds are lost and
        // reading back gives 07:08:09.
        QCOMPARE(f.value(QStringLiteral("SELECT value FROM meta WHERE key = 'masterDataImportVersion'"))
                     .toString(),
                 QStringLiteral("2024-03-05T07:08:09"));
        QCOMPARE(doc->getMasterDataImportVersion(), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));

        doc->setMasterDataImportVersion(when.addDays(1));
        // A second set updates the same row.
        QCOMPARE(f.count(QStringLiteral("meta"), QStringLiteral("key = 'masterDataImportVersion'")), 1);

        QSqlQuery q(f.db());
        QVERIFY(q.exec(QStringLiteral("UPDATE meta SET value = '05.03.2024 07:08' "
                                      "WHERE key = 'masterDataImportVersion'")));
        doc->modelMeta()->select();
        // Text in any other format reads as an invalid date.
        QVERIFY(!doc->getMasterDataImportVersion().isValid());
    }

    void kestrowPathAndExportedTo()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        MXVDocument* doc = f.document();
        QVERIFY(f.insert(QStringLiteral("meta"), {{"key", "exportedTo"}, {"value", "/daten/Folge.bb2"}}));
        doc->createModels();
        QVERIFY(doc->hasExportedTo());

        // Removing a path that is not stored does not flag a user change; setting one does.
        g_changedByUser = false;
        doc->removeKestrowDatabasePath();
        QVERIFY(!g_changedByUser);
        QVERIFY(doc->getKestrowDatabasePath().isEmpty());

        doc->setKestrowDatabasePath(QStringLiteral("/projekte/Mängel.kst"));
        QVERIFY(g_changedByUser);
        doc->setKestrowDatabasePath(QStringLiteral("/projekte/Übergabe.kst"));
        // A second set overwrites the one row.
        QCOMPARE(f.count(QStringLiteral("meta"), QStringLiteral("key = 'kestrowDatabasePath'")), 1);
        QCOMPARE(doc->getKestrowDatabasePath(), QStringLiteral("/projekte/Übergabe.kst"));

        g_changedByUser = false;
        doc->removeKestrowDatabasePath();
        // Removal deletes only its own row and flags a change; exportedTo is left as the one meta
        // row.
        QVERIFY(g_changedByUser);
        QCOMPARE(f.count(QStringLiteral("meta"), QStringLiteral("key = 'kestrowDatabasePath'")), 0);
        QCOMPARE(f.count(QStringLiteral("meta")), 1);
    }

    // Without the key's uniqueness (a table of an old file): the first row is
    // read, the first removed, every version row set and the last one read.
    void duplicateKeys()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QSqlQuery q(f.db());
        QVERIFY(q.exec(QStringLiteral("DROP TABLE meta")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE meta (key TEXT, value TEXT NOT NULL)")));
        QVERIFY(
            q.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES ('kestrowDatabasePath', 'a.kst'), "
                                  "('fileversion', '0.1'), ('kestrowDatabasePath', 'b.kst'), "
                                  "('fileversion', '0.2')")));
        MXVDocument* doc = f.document();
        doc->createModels();

        // Trace: the first kestrowDatabasePath row, a.kst, is read, while readFileVersion takes
        // the last fileversion, 0.2; setFileVersion writes both version rows; removal deletes
        // a.kst only, so b.kst becomes the first row and is read.
        QCOMPARE(doc->getKestrowDatabasePath(), QStringLiteral("a.kst"));
        doc->readFileVersion();
        QCOMPARE(doc->getFileVersion(), QStringLiteral("0.2"));

        doc->setFileVersion(QStringLiteral("0.4"));
        QCOMPARE(f.count(QStringLiteral("meta"), QStringLiteral("key = 'fileversion' AND value = '0.4'")), 2);

        doc->removeKestrowDatabasePath();
        QCOMPARE(doc->getKestrowDatabasePath(), QStringLiteral("b.kst"));
    }

    void fileVersion()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        MXVDocument* doc = f.document();
        doc->createModels();
        // Without a fileversion row, reading keeps the previous value and setFileVersion inserts
        // nothing, unlike the kestrow setter; once a row exists it is read and updated.
        const QString before = doc->getFileVersion();
        doc->readFileVersion();
        QCOMPARE(doc->getFileVersion(), before);
        doc->setFileVersion(QStringLiteral("0.4"));
        QCOMPARE(f.count(QStringLiteral("meta"), QStringLiteral("key = 'fileversion'")), 0);

        QVERIFY(f.insert(QStringLiteral("meta"), {{"key", "fileversion"}, {"value", "0.1"}}));
        doc->modelMeta()->select();
        doc->readFileVersion();
        QCOMPARE(doc->getFileVersion(), QStringLiteral("0.1"));
        doc->setFileVersion(QStringLiteral("0.4"));
        QCOMPARE(f.value(QStringLiteral("SELECT value FROM meta WHERE key = 'fileversion'")).toString(),
                 QStringLiteral("0.4"));
    }

    // A value that did not reach the file is not read back.
    void failedMetaWriteIsNotKept()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        MXVDocument* doc = f.document();
        doc->createModels();
        QSqlQuery q(f.db());
        // The trigger aborts every insert into meta; both keys are absent, so both setters must
        // insert, fail, and leave the getters at their defaults with no user change flagged.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON meta BEGIN "
                                      "SELECT RAISE(ABORT, 'refused'); END")));
        g_changedByUser = false;
        doc->setKestrowDatabasePath(QStringLiteral("/x.kst"));
        QVERIFY(doc->getKestrowDatabasePath().isEmpty());
        QVERIFY(!g_changedByUser);
        doc->setNoFileSizeWarning();
        QCOMPARE(doc->getNoFileSizeWarning(), 0);
    }

    void getterDefaultsWithoutDiary()
    {
        // A document with no diary open returns the defaults, and the two writes are called only
        // to show that they return.
        MXVDocument doc;
        QVERIFY(!doc.hasExportedTo());
        QVERIFY(doc.getKestrowDatabasePath().isEmpty());
        QCOMPARE(doc.getNoFileSizeWarning(), 0);
        QVERIFY(!doc.getMasterDataImportVersion().isValid());
        doc.setNoFileSizeWarning();
        doc.removeKestrowDatabasePath();
    }
};

RVZ_TEST_MAIN(TestDocumentServices)
#include "tst_documentservices.moc"

#include "CoarseFileTimes.h"
#include "DamagedPage.h"
#include "ExchangeFileChange.h"
#include "ExchangeFileWriter.h"
#include "FakeMainWindow.h"
#include "FileLook.h"
#include "FolderFiles.h"
#include "LimitedFileSystem.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "PermissionsEnforced.h"
#include "ProgressQuestion.h"
#include "RollbackJournal.h"
#include "SqliteCloseHook.h"
#include "TestMain.h"
#include "WhenBytesAreChecked.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "document/NamedConnection.h"
#include "platform/PlainFiles.h"
#include "sync/ExchangeConnection.h"
#include "sync/MXVReportSynchronisation.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <optional>

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The ways a file is imported: the run over the folder, or by hand and the
// diary saved at once from the result box or later.
const char* const kImports[] = {"run", "by hand, saved at once", "by hand, saved later"};

QString name(int n)
{
    return QStringLiteral("Projekt.%1.bed").arg(n, 19, 10, QLatin1Char('0'));
}

QByteArray fingerprint(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// While it lives, the system's temporary folder is another one.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const QString& folder) : m_before(qgetenv("TMPDIR"))
    {
        QDir().mkpath(folder);
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolder()
    {
        if (m_before.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_before);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
    const QByteArray m_before;
};

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A photo as a phone takes it: noise that no compression makes small, and
// its end-of-image marker as the last bytes.
QByteArray noisePicture()
{
    QImage image(160, 120, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

} // namespace

class TestExchangeRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeMainWindow> m_window;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<MXVDocument> m_doc;
    QString m_diary;
    QString m_cloud;
    int m_nextReport = 1;

    // An exchange file of the diary with count reports (numbered on from the last file's).
    void writeFile(int n, int count, const QVariantMap& extra = {},
                   const std::function<void(ExchangeFileWriter&)>& more = {})
    {
        ExchangeFileWriter file(m_cloud + "/" + name(n), "Projekt.bb2");
        QVERIFY(file.isValid());
        for (int i = 0; i < count; ++i, ++m_nextReport) {
            QVariantMap report{
                {"id", 100 + m_nextReport},
                {"number", QString("%1").arg(m_nextReport, 3, 10, QLatin1Char('0'))},
                {"inspection_date", QDate(2015, 3, 1).addDays(m_nextReport).toString(Qt::ISODate)},
                {"user_id", "A"},
                {"creation_date",
                 QDateTime(QDate(2015, 3, 1), QTime(0, 0)).addSecs(m_nextReport).toString(Qt::ISODate)}};
            for (auto it = extra.cbegin(); it != extra.cend(); ++it)
                report.insert(it.key(), it.value());
            QVERIFY(file.addReport(report) > 0);
        }
        if (more)
            more(file);
    }

    // Reports in the diary besides the one a new diary starts with.
    int reports() const
    {
        QSqlQuery q(*MXVDocument::getDatabase());
        q.exec("SELECT count(*) FROM entry");
        return q.next() ? q.value(0).toInt() - 1 : -1;
    }

    // The next run imports the report that came into the kept file (author
    // B, weather "nachgetragen"), and its save removes the file.
    void lateReportArrivesWithTheNextRun()
    {
        m_boxes->clear();
        run();
        QVERIFY(!box("Synchronisationsfehler"));
        QCOMPARE(reports(), 2);
        QSqlQuery late(*MXVDocument::getDatabase());
        QVERIFY(late.exec("SELECT env_weather1 FROM entry WHERE user_id = 'B'") && late.next());
        QCOMPARE(late.value(0).toString(), QString("nachgetragen"));
        late.finish();
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The app's writer crashed while it committed the weather "Regen" into
    // the file at path: the file holds part of the commit, and its journal
    // (shaped as journal names, see RollbackJournal::reshape) lies beside it.
    void writerCrashedInACommit(const QString& path, const QString& journal)
    {
        const QString written = m_dir->filePath("app.bed");
        QVERIFY(QFile::rename(path, written));
        QVERIFY(RollbackJournal::interruptedTransaction(written, {"UPDATE entry SET env_weather1 = 'Regen'"},
                                                        path, path + "-journal", m_dir->path()));
        QVERIFY(RollbackJournal::reshape(path + "-journal", journal));
    }

    QStringList run(bool* masterData = nullptr)
    {
        MXVReportSynchronisation engine(m_doc.get());
        const QStringList files = MXVReportSynchronisation::getExchangeFiles(m_diary, m_cloud);
        bool flag = false;
        engine.importExchangeFiles(m_cloud, files, masterData ? masterData : &flag);
        return files;
    }

    // A data row for each of kImports, in the column "import".
    static void importRows()
    {
        QTest::addColumn<QString>("import");
        for (const char* import : kImports)
            QTest::newRow(import) << import;
    }

    // Imports the file at path as import names it: the run over the folder,
    // or by hand with the deletion left ticked, the diary saved at once from
    // the result box or later (by the caller); byHand is what the import by
    // hand tells.
    void importAs(const QString& import, const QString& path, int byHand = 1, bool* masterData = nullptr)
    {
        bool flag = false;
        if (!masterData)
            masterData = &flag;
        if (import == "run") {
            run(masterData);
            return;
        }
        // The file lies outside the system's temporary folder, as one the user picked does.
        const TemporaryFolder tmp(m_dir->filePath("tmp"));
        m_boxes->setCheckBoxAnswer(true);
        m_boxes->enqueue(import == "by hand, saved at once" ? QMessageBox::Save : QMessageBox::Cancel);
        MXVReportSynchronisation engine(m_doc.get());
        QCOMPARE(engine.importExchangeFile(path, masterData,
                                           [&](bool) { return m_doc->save() == int(MXVDocument::SaveDone); }),
                 byHand);
    }

    // Imports as importAs does and saves the diary where the import did not.
    void importAndSave(const QString& import, const QString& path)
    {
        importAs(import, path);
        if (!QTest::currentTestFailed() && import != "by hand, saved at once")
            QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
    }

    // A newer version of the file at path (with the late report), as a
    // cloud client downloads it: under a name of its own in the folder.
    // Empty when it could not be made.
    QString newerVersionDownloaded(const QString& path)
    {
        const QString download = QFileInfo(path).absolutePath() + "/.download-" + QFileInfo(path).fileName();
        if (!QFile::copy(path, download))
            return QString();
        ExchangeFileChange newer(QStringLiteral(RVZ_EXCHANGEWRITE_CHILD));
        return newer.start("replace", download) && newer.finish() == 0 ? download : QString();
    }
    // The client puts its download in place.
    static bool renamedOver(const QString& download, const QString& path)
    {
        return ::rename(QFile::encodeName(download).constData(), QFile::encodeName(path).constData()) == 0;
    }

    const MXVMessageBox::Request* box(const QString& title) const
    {
        for (const auto& request : m_boxes->requests())
            if (request.title == title)
                return &request;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // The layer that sees SQLite close a file lies under every other, the program's too.
        const SqliteCloseHook first(QString(), {});
        QVERIFY(first.isActive());
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_window = std::make_unique<FakeMainWindow>();
        m_boxes = std::make_unique<MessageBoxRecorder>();
        m_doc = std::make_unique<MXVDocument>();
        m_diary = m_dir->filePath("Projekt.bb2");
        m_cloud = m_dir->filePath("cloud");
        QVERIFY(QDir().mkpath(m_cloud));
        QVERIFY(m_doc->newDocument(true));
        QCOMPARE(m_doc->save(m_diary), int(MXVDocument::SaveDone));
        m_boxes->clear();
        m_nextReport = 1;
    }
    void cleanup()
    {
        if (m_doc->isValid())
            m_doc->close();
        m_doc.reset();
        m_boxes.reset();
        m_window.reset();
        m_dir.reset();
    }

    void listing()
    {
        writeFile(2, 1);
        writeFile(1, 1);
        QFile(m_cloud + "/Projekt.x.bed").open(QIODevice::WriteOnly);
        QFile(m_cloud + "/projekt.0000000000000000003.bed").open(QIODevice::WriteOnly);
        QDir(m_cloud).mkdir(name(4));
        QCOMPARE(MXVReportSynchronisation::getExchangeFiles(m_diary, m_cloud),
                 (QStringList{name(1), name(2)}));
        QCOMPARE(MXVReportSynchronisation::getExchangeFiles(QString(), m_cloud), QStringList());
        QCOMPARE(MXVReportSynchronisation::getExchangeFiles(m_diary, QString()), QStringList());
        // Nothing to import: nothing shown.
        MXVReportSynchronisation engine(m_doc.get());
        bool flag = false;
        QCOMPARE(engine.importExchangeFiles(m_cloud, {}, &flag), 0);
        QVERIFY(m_boxes->isEmpty());
    }

    // One file imported by hand: what the caller is told, and saving at once.
    void oneFileByHand_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("imported");
        QTest::newRow("reports read") << "sound" << 1 << 1;
        QTest::newRow("another diary's file") << "foreign" << 0 << 0;
        QTest::newRow("no database") << "text" << 0 << 0;
        QTest::newRow("not opened") << "missing" << -1 << 0;
    }
    void oneFileByHand()
    {
        QFETCH(QString, kind);
        QFETCH(int, result);
        QFETCH(int, imported);
        QString path = m_cloud + "/" + name(1);
        if (kind == "sound") {
            writeFile(1, 1);
        } else if (kind == "foreign") {
            ExchangeFileWriter file(path, "Anderes.bb2");
            QVERIFY(file.addReport({{"id", 5}, {"number", "040"}}) > 0);
        } else if (kind == "text") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keine Datenbank");
        }
        int saves = 0;
        bool masterData = false;
        MXVReportSynchronisation engine(m_doc.get());
        m_boxes->enqueue(QMessageBox::Save);
        QCOMPARE(engine.importExchangeFile(path, &masterData,
                                           [&](bool) {
                                               ++saves;
                                               return true;
                                           }),
                 result);
        QCOMPARE(reports(), imported);
        QCOMPARE(saves, imported);
        QVERIFY(!masterData);
        QVERIFY(box(QStringLiteral("Import einer Austauschdatei")));
        QVERIFY(engine.results().isEmpty());
    }

    // A report the diary refuses exists only in its file: an import by hand
    // saved at once keeps the file and offers no deletion of it, whichever of
    // its reports failed.
    void failedReportKeepsTheFileByHand_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("kept");
        QTest::newRow("the last report fails")
            << "CREATE TRIGGER refuse_second BEFORE INSERT ON entry WHEN NEW.user_id = 'A' AND "
               "NEW.number LIKE '002%' BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"
            << "002-A"
            << "001";
        // A later report that imports must not outweigh it.
        QTest::newRow("the first report fails")
            << "CREATE TRIGGER refuse_first BEFORE INSERT ON entry WHEN NEW.user_id = 'A' AND "
               "NEW.number LIKE '001%' BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"
            << "001-A"
            << "002";
    }

    void failedReportKeepsTheFileByHand()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, refused);
        QFETCH(QString, kept);
        writeFile(1, 2);
        QSqlQuery refuse(*MXVDocument::getDatabase());
        QVERIFY2(refuse.exec(trigger), qPrintable(refuse.lastError().text()));
        const QString path = m_cloud + "/" + name(1);
        // The file lies outside the system's temporary folder, as one the user picked does.
        const TemporaryFolder tmp(m_dir->filePath("tmp"));
        bool masterData = false;
        int saves = 0;
        MXVReportSynchronisation engine(m_doc.get());
        // A user who leaves every offered box ticked.
        m_boxes->setCheckBoxAnswer(true);
        m_boxes->enqueue(QMessageBox::Save);
        QCOMPARE(engine.importExchangeFile(path, &masterData,
                                           [&](bool) {
                                               ++saves;
                                               return m_doc->save() == int(MXVDocument::SaveDone);
                                           }),
                 1);
        QCOMPARE(saves, 1);
        QVERIFY(QFileInfo::exists(path));
        const auto* result = box("Ergebnis der Synchronisation");
        QVERIFY(result);
        QVERIFY(result->text.contains("aufgrund von Datenbankfehlern nicht importiert:\n\nBericht " +
                                      refused + "\n"));
        QVERIFY(result->text.contains("Die Austauschdatei " + name(1) + " wird nicht gelöscht"));
        QVERIFY(result->checkBoxText.isEmpty());
        QVERIFY(m_doc->filesToDeleteAfterSave().isEmpty());
        QSqlQuery stored(*MXVDocument::getDatabase());
        QVERIFY(stored.exec("SELECT number FROM entry WHERE user_id = 'A'"));
        QStringList numbers;
        while (stored.next())
            numbers << MXVReportSynchronisation::displayNumber(stored.value(0).toString());
        QCOMPARE(numbers, QStringList{kept});
        // A later save leaves it too.
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(QFileInfo::exists(path));
    }

    // Another computer imported and removed the second file after this run
    // listed the folder, before the run counted its reports or after: the
    // run passes over it without a word and imports the others, whose save
    // removes them. Nothing is made at its name.
    void fileGoneAfterListing_data()
    {
        QTest::addColumn<bool>("counted");
        QTest::newRow("gone before it is counted") << false;
        QTest::newRow("gone once it is counted") << true;
    }
    void fileGoneAfterListing()
    {
        QFETCH(bool, counted);
        writeFile(1, 1);
        writeFile(2, 1);
        writeFile(3, 1);
        const QString gone = m_cloud + "/" + name(2);
        MXVReportSynchronisation engine(m_doc.get());
        const QStringList files = MXVReportSynchronisation::getExchangeFiles(m_diary, m_cloud);
        QCOMPARE(files.size(), 3);
        std::optional<SqliteCloseHook> hook;
        if (counted) {
            hook.emplace(name(2), [gone](const QString&) { QFile::remove(gone); });
            QVERIFY(hook->isActive());
        } else {
            QVERIFY(QFile::remove(gone));
        }
        bool flag = false;
        engine.importExchangeFiles(m_cloud, files, &flag);
        QVERIFY(!hook || hook->ran());
        hook.reset();

        for (const auto& request : m_boxes->requests())
            QVERIFY2(!request.text.contains(name(2)), qPrintable(request.text));
        QVERIFY(!box("Datenbankfehler"));
        QVERIFY(!box("Synchronisationsfehler"));
        const auto* result = box("Ergebnis der Synchronisation");
        QVERIFY(result);
        QVERIFY2(
            result->text.startsWith("Folgende Bauberichte wurden erfolgreich importiert:\n\nBericht 001-A "
                                    "als Bericht"),
            qPrintable(result->text));
        QVERIFY(result->text.contains("Bericht 003-A als Bericht"));
        QCOMPARE(reports(), 2);
        QVERIFY(!QFileInfo::exists(gone));

        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void damagedFileIsKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("Kein SQLite, nur Text.\n");
    }
    void damagedFileIsKept()
    {
        QFETCH(QByteArray, content);
        writeFile(1, 1);
        {
            QFile file(m_cloud + "/" + name(2));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        writeFile(3, 1);
        const QByteArray before = fingerprint(m_cloud + "/" + name(2));
        run();
        QCOMPARE(reports(), 2);
        QVERIFY(box("Synchronisationsfehler"));
        QVERIFY(box("Synchronisationsfehler")->text.contains("keine gültige Austauschdatei"));
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QCOMPARE(fingerprint(m_cloud + "/" + name(2)), before);
        QVERIFY(!QFileInfo::exists(m_cloud + "/" + name(1)));
        QVERIFY(!QFileInfo::exists(m_cloud + "/" + name(3)));
    }

    void newerFormatIsKept()
    {
        writeFile(1, 1, {}, [](ExchangeFileWriter& file) { file.setMeta("fileversion", "0.3"); });
        writeFile(2, 1);
        run();
        QVERIFY(box("Synchronisationsfehler"));
        QVERIFY(
            box("Synchronisationsfehler")->text.contains("ein Update der Rivuvoroziz Software erforderlich"));
        QCOMPARE(reports(), 1);
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(QFileInfo::exists(m_cloud + "/" + name(1)));
        QVERIFY(!QFileInfo::exists(m_cloud + "/" + name(2)));
    }

    void lockedReportsOnly()
    {
        writeFile(1, 2, {{"locked", 1}});
        run();
        // The progress notice only: no result to tell.
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().title, QStringLiteral("Cloud Synchronisation"));
        QCOMPARE(m_boxes->last().text, QStringLiteral("Cloud-Synchronisation läuft."));
        QCOMPARE(reports(), 0);
        QCOMPARE(m_doc->filesToDeleteAfterSave().size(), 1);
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(!QFileInfo::exists(m_cloud + "/" + name(1)));
    }

    void progressCountsThroughFiles_data()
    {
        QTest::addColumn<bool>("firstFails");
        QTest::newRow("both read") << false;
        QTest::newRow("first refused") << true;
    }
    void progressCountsThroughFiles()
    {
        QFETCH(bool, firstFails);
        writeFile(1, 3, {}, [&](ExchangeFileWriter& file) {
            if (firstFails)
                file.setMeta("database", "Anders.bb2");
        });
        writeFile(2, 2);
        MXVReportSynchronisation engine(m_doc.get());
        bool flag = false;
        engine.importExchangeFiles(m_cloud, MXVReportSynchronisation::getExchangeFiles(m_diary, m_cloud),
                                   &flag);
        QStringList expected;
        if (!firstFails)
            expected << "Baubericht 1 von 5 wird importiert ..."
                     << "Baubericht 2 von 5 wird importiert ..."
                     << "Baubericht 3 von 5 wird importiert ...";
        expected << "Baubericht 4 von 5 wird importiert ..."
                 << "Baubericht 5 von 5 wird importiert ...";
        QCOMPARE(engine.progressTexts(), expected);
    }

    void resultLines()
    {
        MXVReportSynchronisationResult renumbered("f", "012 (Entwurf)", "013 (Entwurf)", "A", false,
                                                  Imported);
        MXVReportSynchronisationResult kept("f", "012a", "", "", false, Imported);
        MXVReportSynchronisationResult locked("f", "007", "", "B", false, LockedInDiary);
        const QString text = MXVReportSynchronisation::resultText({}, {}, {&renumbered, &kept, &locked});
        QCOMPARE(
            text,
            QString("Folgende Bauberichte wurden erfolgreich importiert:\n\n"
                    "Bericht 012-A als Bericht 013-A \n"
                    "Bericht 012a als Bericht 012a \n\n"
                    "Folgende Bauberichte wurden nicht importiert, da der Baubericht abgeschlossen ist:\n\n"
                    "Bericht 007-B\n\n"));
        QCOMPARE(MXVReportSynchronisation::resultText({}, {}, {}), QString());
        // A file read where a stopped removal left it aside goes by its own name.
        const QString files = MXVReportSynchronisation::resultText(
            {"." + name(1) + ".rvz-aside-a1b2c3/" + name(1)}, {name(2)}, {});
        QVERIFY2(files.contains("Folgende Austauschdateien wurden importiert:\n\n" + name(1) + "\n"),
                 qPrintable(files));
        QVERIFY2(!files.contains("rvz-aside"), qPrintable(files));
    }

    // Imported files go only with a save of the diary that holds their reports.
    void deletionWaitsForTheSave()
    {
        writeFile(1, 1);
        run();
        QCOMPARE(reports(), 1);
        QVERIFY(QFileInfo::exists(m_cloud + "/" + name(1)));
        QCOMPARE(m_doc->filesToDeleteAfterSave().size(), 1);
        QVERIFY(m_doc->close());
        QVERIFY(QFileInfo::exists(m_cloud + "/" + name(1)));
        bool reportError = true;
        QVERIFY(m_doc->open(m_diary, &reportError));
        QCOMPARE(reports(), 0);
        QVERIFY(m_doc->filesToDeleteAfterSave().isEmpty());
        m_boxes->clear();
        run();
        QCOMPARE(reports(), 1);
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(!QFileInfo::exists(m_cloud + "/" + name(1)));
    }

    // A file that cannot go is named in a warning; something else that took
    // its place is no imported file and stays without a word. Either way the
    // log files stay with what stays.
    void fileThatCannotGo_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("the folder refuses") << false;
        QTest::newRow("a folder in its place") << true;
    }
    void fileThatCannotGo()
    {
        QFETCH(bool, replaced);
        writeFile(1, 1);
        const QString path = m_cloud + "/" + name(1);
        {
            QFile index(path + "-shm");
            QVERIFY(index.open(QIODevice::WriteOnly));
        }
        run();
        QCOMPARE(reports(), 1);
        if (replaced) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path + "/inhalt"));
            QFile log(path + "-wal");
            QVERIFY(log.open(QIODevice::WriteOnly));
            QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
            QVERIFY(!box("Dateifehler"));
            QVERIFY(QFileInfo(path).isDir());
            QVERIFY(QFileInfo::exists(path + "-wal"));
        } else {
            QVERIFY(QFile::setPermissions(m_cloud, QFile::ReadOwner | QFile::ExeOwner));
            int saved = -1;
            {
                PermissionsEnforced permissions;
                QVERIFY(permissions.isActive());
                saved = m_doc->save();
            }
            QVERIFY(QFile::setPermissions(m_cloud, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QCOMPARE(saved, int(MXVDocument::SaveDone));
            QVERIFY(box("Dateifehler"));
            QVERIFY(box("Dateifehler")->text.contains(QDir::toNativeSeparators(path)));
            QVERIFY(QFileInfo(path).isFile());
        }
        QVERIFY(QFileInfo::exists(path + "-shm"));
    }

    // An imported file goes with the save only as it was read. Reports the
    // app commits into it after the import read it (in place, or into its
    // log), or a newer version a cloud client renames over it or writes into
    // its inode (with the same size and first bytes and the modification
    // time set back), would be in neither the diary nor the folder: the file
    // stays, and the next run brings them in and lets it go. On a file
    // system with coarse times a commit in place that keeps the size shows
    // every time as it was read: its content tells it.
    void changedFileStays_data()
    {
        QTest::addColumn<QString>("import");
        QTest::addColumn<QString>("change");
        for (const char* import : kImports)
            for (const char* change : {"none", "commit", "commit into the log", "newer version renamed over",
                                       "newer version written in place", "commit, coarse file times",
                                       "newer version written in place, coarse file times"})
                QTest::addRow("%s, %s", import, change) << import << change;
    }
    void changedFileStays()
    {
        QFETCH(QString, import);
        QFETCH(QString, change);
        const QString path = m_cloud + "/" + name(1);
        writeFile(1, 1, {}, [&](ExchangeFileWriter& file) {
            if (change != "commit into the log")
                return;
            QSqlQuery pragma(file.db());
            QVERIFY(pragma.exec("PRAGMA journal_mode = wal") && pragma.next());
            QCOMPARE(pragma.value(0).toString(), QString("wal"));
        });
        QVERIFY(!QFileInfo::exists(path + "-wal"));
        const FileLook before = FileLook::of(path);
        std::optional<CoarseFileTimes> coarse;
        if (change.endsWith("coarse file times"))
            coarse.emplace();
        // The change comes while the user reads the result.
        ExchangeFileChange writer(QStringLiteral(RVZ_EXCHANGEWRITE_CHILD));
        bool changed = false;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title != "Ergebnis der Synchronisation" || change == "none")
                return;
            const QString mode = change == "newer version renamed over"                ? "replace"
                                 : change.startsWith("newer version written in place") ? "rewrite"
                                                                                       : "commit";
            changed = writer.start(mode, path);
        });
        importAndSave(import, path);
        if (QTest::currentTestFailed())
            return;
        m_boxes->setObserver({});
        QVERIFY(!box("Dateifehler"));
        QCOMPARE(reports(), 1);
        if (change == "none") {
            QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Hidden), QStringList());
            return;
        }
        QVERIFY(changed);
        QVERIFY(QFileInfo(path).isFile());
        if (change == "commit into the log")
            QVERIFY(QFileInfo(path + "-wal").size() > 0);
        QCOMPARE(writer.finish(), 0);
        // Only the content tells these changes: the file, its size, its
        // first bytes and (with coarse times) every time look as before.
        const FileLook after = FileLook::of(path);
        if (change.startsWith("newer version written in place"))
            QVERIFY(after.looksAsBefore(before));
        if (coarse) {
            QVERIFY(after.sameFileAndSize(before));
            QVERIFY(coarse->timesKept() > 0);
            coarse.reset();
        }

        lateReportArrivesWithTheNextRun();
    }

    // A write the app begins while the user reads the result: its journal,
    // with SQLite's header, lies beside the file while the file's bytes are
    // still the ones read. The file is no longer as read: it and its
    // journal stay with the save.
    void journalBegunWhileTheResultShowsKeepsTheFile_data() { importRows(); }
    void journalBegunWhileTheResultShowsKeepsTheFile()
    {
        QFETCH(QString, import);
        const QString path = m_cloud + "/" + name(1);
        const QString journalPath = path + "-journal";
        writeFile(1, 1);
        const QByteArray content = fingerprint(path);
        QByteArray journal;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title != "Ergebnis der Synchronisation")
                return;
            // The journal of the app's write into a copy, put beside the file.
            const QString scratch = m_dir->filePath("app");
            QVERIFY(QDir().mkpath(scratch));
            QVERIFY(QFile::copy(path, scratch + "/copy.bed"));
            QVERIFY(RollbackJournal::interruptedTransaction(scratch + "/copy.bed",
                                                            {"UPDATE entry SET env_weather1 = 'Regen'"},
                                                            scratch + "/written.bed", journalPath, scratch));
            QFile written(journalPath);
            QVERIFY(written.open(QIODevice::ReadOnly));
            journal = written.readAll();
        });
        importAndSave(import, path);
        if (QTest::currentTestFailed())
            return;
        m_boxes->setObserver({});
        QCOMPARE(reports(), 1);
        QVERIFY(!box("Dateifehler"));
        QCOMPARE(journal.left(8), QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8));
        QVERIFY2(QFileInfo(path).isFile(), "the file went with the save while a journal lay beside it");
        QCOMPARE(fingerprint(path), content);
        QFile kept(journalPath);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), journal);
    }

    // A file read whole (one SQLite reads with its log, from a private copy)
    // is judged by its bytes however the file system lays them out: a file
    // with holes where it holds zeros, delivered once more with the zeros
    // written (a new inode), holds the bytes read and goes with the save.
    void sameBytesWithTheirHolesFilledGo()
    {
        const QString path = m_cloud + "/" + name(1);
        writeFile(1, 1, {}, [&](ExchangeFileWriter& file) {
            // A dictation deleted leaves pages of zeros behind.
            QVERIFY(file.exec("PRAGMA secure_delete = ON"));
            QVERIFY(file.addAudio({{"id", 77}, {"recording", QByteArray(1 << 20, 'x')}}) > 0);
            QVERIFY(file.exec("DELETE FROM audio WHERE id = 77"));
            QSqlQuery pragma(file.db());
            QVERIFY(pragma.exec("PRAGMA journal_mode = wal") && pragma.next());
            QCOMPARE(pragma.value(0).toString(), QString("wal"));
        });
        QVERIFY(!QFileInfo::exists(path + "-wal"));
        {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(fd >= 0);
            const QByteArray zeros(64 * 1024, '\0');
            QByteArray block(zeros.size(), Qt::Uninitialized);
            for (off_t at = 0; ::pread(fd, block.data(), size_t(block.size()), at) == block.size();
                 at += block.size())
                if (block == zeros)
                    ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, block.size());
            ::close(fd);
        }
        const qint64 sparse = FileLook::storedBytes(path);
        QVERIFY(sparse >= 0);
        if (sparse >= QFileInfo(path).size())
            QSKIP("The file system keeps no holes.");
        const QByteArray content = fingerprint(path);
        bool delivered = false;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title != "Ergebnis der Synchronisation")
                return;
            // Downloaded whole under another name and renamed over the file.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QFile download(path + ".download");
            QVERIFY(download.open(QIODevice::WriteOnly));
            QCOMPARE(download.write(file.readAll()), file.size());
            download.close();
            QVERIFY(FileLook::storedBytes(download.fileName()) > sparse);
            QVERIFY(::rename(QFile::encodeName(download.fileName()).constData(),
                             QFile::encodeName(path).constData()) == 0);
            QCOMPARE(fingerprint(path), content);
            delivered = true;
        });
        run();
        m_boxes->setObserver({});
        QVERIFY(delivered);
        QCOMPARE(reports(), 1);
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(!box("Dateifehler"));
        QVERIFY2(!QFileInfo::exists(path), "the same bytes with their holes filled were taken for others");
    }

    // A newer version of the file renamed over it the moment SQLite has
    // closed it after the import read it is none of what the import read:
    // the file stays with the save, and the next run brings its report in.
    void versionArrivingAsTheReadEndsStays_data() { importRows(); }
    void versionArrivingAsTheReadEndsStays()
    {
        QFETCH(QString, import);
        const QString path = m_cloud + "/" + name(1);
        writeFile(1, 1);
        // The first close ends the count of the file's reports, the second the import's read.
        ExchangeFileChange writer(QStringLiteral(RVZ_EXCHANGEWRITE_CHILD));
        int closes = 0;
        bool changed = false;
        const SqliteCloseHook hook(name(1), [&](const QString&) {
            if (++closes == 2)
                changed = writer.start("replace", path);
        });
        QVERIFY(hook.isActive());
        importAndSave(import, path);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(closes, 2);
        QVERIFY(changed);
        QCOMPARE(writer.finish(), 0);
        QCOMPARE(reports(), 1);
        QVERIFY(!box("Dateifehler"));
        QVERIFY2(QFileInfo(path).isFile(), "the version that came as the read ended went with the save");

        lateReportArrivesWithTheNextRun();
    }

    // A cloud client delivers a newer version of the file the way clients
    // do (written under another name in the folder and renamed over the
    // file) while the save checks the bytes the import read: the newer
    // version is none of them. It stays at the name, and the next run brings
    // its report in.
    void versionRenamedInWhileTheSaveChecksStays_data() { importRows(); }
    void versionRenamedInWhileTheSaveChecksStays()
    {
        QFETCH(QString, import);
        const QString path = m_cloud + "/" + name(1);
        writeFile(1, 1);
        const QString download = newerVersionDownloaded(path);
        QVERIFY(!download.isEmpty());
        bool delivered = false;
        WhenBytesAreChecked client(path, [&] { delivered = renamedOver(download, path); });
        const QByteArray newerContent = contentOf(download);
        importAndSave(import, path);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(client.ran());
        QVERIFY(delivered);
        QCOMPARE(reports(), 1);
        QVERIFY(!box("Dateifehler"));
        QVERIFY2(QFileInfo(path).isFile(),
                 "the version renamed in during the save's check went with the save");
        QCOMPARE(contentOf(path), newerContent);
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Hidden), QStringList{name(1)});

        lateReportArrivesWithTheNextRun();
    }

    // The file changed after the import read it, and a newer version is
    // renamed in while the save checks it: the changed file cannot go back
    // to its name without replacing the newer one. The newer one keeps the
    // name; the changed one is kept beside it in a folder of its own, not
    // removed. The next run reads the changed one before the newer one, and
    // its save leaves nothing behind.
    void changedFileMeetsANewerVersionAtItsName()
    {
        const QString path = m_cloud + "/" + name(1);
        writeFile(1, 1);
        const QString download = newerVersionDownloaded(path);
        QVERIFY(!download.isEmpty());
        const QByteArray newerContent = contentOf(download);
        run();
        QCOMPARE(reports(), 1);
        {
            ExchangeFileChange rewrite(QStringLiteral(RVZ_EXCHANGEWRITE_CHILD));
            QVERIFY(rewrite.start("rewrite", path));
            QCOMPARE(rewrite.finish(), 0);
        }
        const QByteArray changedContent = contentOf(path);
        WhenBytesAreChecked client(path, [&] { QVERIFY(renamedOver(download, path)); });
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(client.ran());
        QVERIFY(!box("Dateifehler"));
        QCOMPARE(contentOf(path), newerContent);
        const QStringList entries = FolderFiles::entriesOf(m_cloud);
        QCOMPARE(entries.size(), 2);
        const QString kept = entries.at(entries.at(0) == name(1) ? 1 : 0);
        QVERIFY(kept.startsWith("." + name(1)));
        QCOMPARE(FolderFiles::entriesOf(m_cloud + "/" + kept), (QStringList{name(1), "manifest"}));
        QCOMPARE(contentOf(m_cloud + "/" + kept + "/" + name(1)), changedContent);
        QCOMPARE(MXVReportSynchronisation::getExchangeFiles(m_diary, m_cloud),
                 (QStringList{kept + "/" + name(1), name(1)}));

        lateReportArrivesWithTheNextRun();
        QCOMPARE(FolderFiles::entriesOf(m_cloud), QStringList());
    }

    // SQLite reads a page of the file a second time (its cache let go of
    // it) after a client wrote other bytes into it in place: the file is not
    // what the import read, whatever it holds when the save looks, and
    // stays.
    void pageReadAgainWithOtherBytes_data()
    {
        QTest::addColumn<bool>("putBack");
        QTest::newRow("rewritten") << false;
        QTest::newRow("rewritten and put back") << true;
    }
    void pageReadAgainWithOtherBytes()
    {
        QFETCH(bool, putBack);
        const QString path = m_cloud + "/" + name(1);
        writeFile(1, 1, {{"env_weather1", "Sonnenschein"}});
        const QByteArray before = contentOf(path);
        const int at = before.indexOf("Sonnenschein");
        QVERIFY(at > 0);
        QCOMPARE(before.indexOf("Sonnenschein", at + 1), -1);
        const auto writeAt = [&](const QByteArray& bytes) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            QCOMPARE(::pwrite(fd, bytes.constData(), size_t(bytes.size()), at), ssize_t(bytes.size()));
            ::close(fd);
        };

        // Taken as the import takes it: the file's logs before, its bytes as SQLite reads them.
        DatabaseFileState::Reading reading;
        reading.file = DatabaseFileState::Bytes::None;
        reading.wal = DatabaseFileState::Bytes::Head;
        reading.journal = DatabaseFileState::Bytes::Head;
        DatabaseFileState state = DatabaseFileState::of(path, reading);
        ExchangeFileReads reads;
        {
            ExchangeConnection connection(path, ExchangeConnection::DefaultStepLimit, &reads);
            QVERIFY(connection.isOpen());
            QSqlQuery query(connection.db());
            QVERIFY(query.exec("SELECT env_weather1 FROM entry") && query.next());
            QCOMPARE(query.value(0).toString(), QString("Sonnenschein"));
            query.finish();
            writeAt("Regenschauer");
            QVERIFY(query.exec("PRAGMA shrink_memory"));
            QVERIFY(query.exec("SELECT env_weather1 FROM entry") && query.next());
            QCOMPARE(query.value(0).toString(), QString("Regenschauer"));
        }
        QVERIFY(reads.inPlace);
        QVERIFY(!reads.cut);
        state.setFileRead(reads.size, reads.pieces);
        if (putBack)
            writeAt("Sonnenschein");
        QCOMPARE(removeIfUnchanged(path, state), RemoveResult::Changed);
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(contentOf(path).indexOf(putBack ? "Sonnenschein" : "Regenschauer"), at);
    }

    // A file a client still writes in place, or one cut short, lacks the
    // last bytes of its last page (or its last pages): SQLite would read the
    // missing bytes as zeros. Such a file is left as it is, as one still
    // being written: no report of it is stored, nothing is said as success
    // (only that it waits), and the save keeps it. Once it is whole it is
    // imported and goes.
    void fileNotWholeWaitsUntilItIs_data()
    {
        QTest::addColumn<QString>("import");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<qint64>("missing");
        QTest::addColumn<bool>("whileImported");
        for (const char* import : kImports) {
            QTest::addRow("%s, photo, its last 100 bytes missing", import)
                << import << "photo" << 100ll << false;
            QTest::addRow("%s, photo, its last 4095 bytes missing", import)
                << import << "photo" << 4095ll << false;
            QTest::addRow("%s, text, its last 1478 bytes missing", import)
                << import << "text" << 1478ll << false;
            // Whole pages, fewer than the header counts.
            QTest::addRow("%s, photo, its last page missing", import) << import << "photo" << -1ll << false;
            QTest::addRow("%s, photo, cut while it is imported", import)
                << import << "photo" << 100ll << true;
        }
    }
    void fileNotWholeWaitsUntilItIs()
    {
        QFETCH(QString, import);
        QFETCH(QString, ending);
        QFETCH(qint64, missing);
        QFETCH(bool, whileImported);
        const QString path = m_cloud + "/" + name(1);
        const QByteArray picture = noisePicture();
        QVERIFY(picture.size() > 8192);
        QString text;
        for (int i = 0; text.size() < 6000; ++i)
            text += QStringLiteral("Zeile %1 der Bemerkung zum Bauablauf.\n").arg(i);
        writeFile(1, 1);
        {
            std::unique_ptr<ExchangeFileWriter> file = ExchangeFileWriter::reopen(path);
            QVERIFY(file);
            const int report = file->addReport({{"id", 500},
                                                {"number", "050"},
                                                {"inspection_date", "2015-03-30"},
                                                {"user_id", "A"},
                                                {"creation_date", "2015-03-30T08:00:00"},
                                                {"notice", ending == "text" ? text : QString("kurz")}});
            QVERIFY(report > 0);
            if (ending == "photo")
                QVERIFY(file->addPhoto(report, 1,
                                       file->insert("image", {{"image", picture},
                                                              {"image_ct", "image/jpeg"},
                                                              {"image_width", 160},
                                                              {"image_height", 120},
                                                              {"thumbnail", picture},
                                                              {"thumbnail_ct", "image/jpeg"},
                                                              {"thumbnail_width", 160},
                                                              {"thumbnail_height", 120}})) > 0);
        }
        const QByteArray whole = contentOf(path);
        const qint64 pageSize = qint64(quint8(whole.at(16))) << 8 | quint8(whole.at(17));
        QCOMPARE(whole.size() % pageSize, 0);
        // The bytes missing are those that end the picture or the text, in
        // the file's last page; or that whole page.
        const QByteArray end = ending == "photo" ? picture.right(64) : text.right(64).toUtf8();
        const qint64 dataEnd = whole.lastIndexOf(end) + end.size();
        QVERIFY(dataEnd > whole.size() - pageSize);
        const qint64 cutSize = missing < 0 ? whole.size() - pageSize : dataEnd - missing;
        const auto cut = [&] { QVERIFY(::truncate(QFile::encodeName(path).constData(), cutSize) == 0); };
        int closes = 0;
        std::optional<SqliteCloseHook> hook;
        if (whileImported) {
            // Once the count of its reports is done, the next look at the
            // window (the first report's progress) finds the file cut.
            hook.emplace(name(1), [&](const QString&) {
                if (++closes == 1)
                    QTimer::singleShot(0, [&] { cut(); });
            });
            QVERIFY(hook->isActive());
        } else {
            cut();
        }
        importAs(import, path, 0);
        if (QTest::currentTestFailed())
            return;
        hook.reset();
        QCOMPARE(QFileInfo(path).size(), cutSize);
        QCOMPARE(reports(), 0);
        // Besides the import's notice, one box says why nothing came in.
        QStringList said;
        for (const auto& request : m_boxes->requests())
            if (!request.text.endsWith("läuft."))
                said << request.text;
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.front().contains("noch nicht vollständig"), qPrintable(said.front()));
        if (import == "run")
            QVERIFY2(said.front().contains(name(1) + " (noch nicht vollständig)"), qPrintable(said.front()));
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QCOMPARE(contentOf(path), whole.left(int(cutSize)));

        // The client writes the rest: the whole file is imported and goes.
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write(whole.mid(int(cutSize))), whole.size() - cutSize);
        }
        m_boxes->clear();
        importAndSave(import, path);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(reports(), 2);
        QVERIFY(box("Ergebnis der Synchronisation"));
        QVERIFY(!QFileInfo::exists(path));
        QSqlQuery stored(*MXVDocument::getDatabase());
        if (ending == "photo") {
            QVERIFY(stored.exec("SELECT image FROM image WHERE image_width = 160") && stored.next());
            QCOMPARE(stored.value(0).toByteArray(), picture);
        } else {
            QVERIFY(stored.exec("SELECT notice FROM entry WHERE inspection_date = '2015-03-30'") &&
                    stored.next());
            QCOMPARE(stored.value(0).toString(), MXVDocument::text2Html(text));
        }
    }

    // A rollback journal a writer that crashed in a commit left beside the
    // file is rolled into what the import reads. It goes with the file: the
    // next file of that name (the app sends it again with one more report)
    // is read as it is, not rolled back with the old journal. A journal
    // SQLite leaves aside is no part of the file and stays.
    void journalGoesWithTheFile_data()
    {
        QTest::addColumn<QString>("import");
        QTest::addColumn<QString>("journal");
        for (const char* import : kImports)
            for (const char* journal : {"hot", "first byte zero"})
                QTest::addRow("%s, %s", import, journal) << import << journal;
    }
    void journalGoesWithTheFile()
    {
        QFETCH(QString, import);
        QFETCH(QString, journal);
        const QString path = m_cloud + "/" + name(1);
        const QString journalPath = path + "-journal";
        writeFile(1, 1, {{"env_weather1", "Sonne"}});
        QVERIFY(QFile::copy(path, m_dir->filePath("sent-before.bed")));
        writerCrashedInACommit(path, journal);
        const QByteArray journalBytes = contentOf(journalPath);
        importAndSave(import, path);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(reports(), 1);
        QVERIFY(!box("Dateifehler"));
        QVERIFY(!QFileInfo::exists(path));
        if (journal == "hot") {
            QVERIFY2(!QFileInfo::exists(journalPath), "the journal the import took stayed behind");
            QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Hidden), QStringList());
        } else {
            QCOMPARE(contentOf(journalPath), journalBytes);
            QVERIFY(QFile::remove(journalPath));
        }

        // The user goes on with the imported report on the desktop.
        QSqlQuery imported(*MXVDocument::getDatabase());
        QVERIFY(imported.exec("SELECT id, env_weather1 FROM entry WHERE user_id = 'A'") && imported.next());
        const int id = imported.value(0).toInt();
        QCOMPARE(imported.value(1).toString(), QString(journal == "hot" ? "Sonne" : "Regen"));
        imported.finish();
        QVERIFY(m_doc->modelEntryAll()->setDataById(id, "env_weather1", "Desktop"));
        QVERIFY(m_doc->modelEntryAll()->submitAllAndFetch());
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));

        // The app sends the file again with one more report.
        QVERIFY(QFile::copy(m_dir->filePath("sent-before.bed"), path));
        {
            std::unique_ptr<ExchangeFileWriter> file = ExchangeFileWriter::reopen(path);
            QVERIFY(file);
            QVERIFY(file->exec("DELETE FROM entry"));
            QVERIFY(file->addReport({{"id", 900},
                                     {"number", "090"},
                                     {"inspection_date", "2015-03-20"},
                                     {"user_id", "B"},
                                     {"creation_date", "2015-03-20T10:00:00"},
                                     {"env_weather1", "nachgetragen"}}) > 0);
        }
        m_boxes->clear();
        importAndSave(import, path);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(reports(), 2);
        QSqlQuery kept(*MXVDocument::getDatabase());
        QVERIFY(kept.exec("SELECT user_id, env_weather1 FROM entry WHERE user_id <> '' ORDER BY user_id"));
        QStringList rows;
        while (kept.next())
            rows << kept.value(0).toString() + ": " + kept.value(1).toString();
        QCOMPARE(rows, (QStringList{"A: Desktop", "B: nachgetragen"}));
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

private:
    // The app's file in write-ahead mode, as a cloud client delivers it
    // while the app still has it open: report A (weather "Sonne") in the
    // file, and a log whose frames a checkpoint has copied into the file but
    // that SQLite still takes in. The app's own file (app.bed in the test's
    // folder) stays open in app for more commits.
    void appFileWithItsLog(const QString& path, std::unique_ptr<ExchangeFileWriter>* app)
    {
        *app = std::make_unique<ExchangeFileWriter>(m_dir->filePath("app.bed"), "Projekt.bb2");
        ExchangeFileWriter& file = **app;
        QVERIFY(file.isValid());
        QVERIFY(file.addReport({{"id", 101},
                                {"number", "001"},
                                {"inspection_date", "2015-03-02"},
                                {"user_id", "A"},
                                {"creation_date", "2015-03-01T00:00:01"},
                                {"env_weather1", "Sonne"}}) > 0);
        QVERIFY(file.useWriteAheadLog());
        QVERIFY(file.setMeta("sentAt", "2015-03-02T18:00:00"));
        QSqlQuery pragma(file.db());
        QVERIFY(pragma.exec("PRAGMA wal_checkpoint(PASSIVE)"));
        pragma.finish();
        QVERIFY(QFileInfo(file.path() + "-wal").size() > 32);
        QVERIFY(file.copyWithLog(path));
    }

    // The report a newer version of a file brings, as the one
    // lateReportArrivesWithTheNextRun looks for.
    static QVariantMap lateReport()
    {
        return {{"id", 900},
                {"number", "090"},
                {"inspection_date", "2015-03-20"},
                {"user_id", "B"},
                {"creation_date", "2015-03-20T10:00:00"},
                {"env_weather1", "nachgetragen"}};
    }

    // Whether a file in the cloud folder or any folder below it, other than
    // the one at except, holds bytes.
    bool keptInTheCloudFolder(const QByteArray& bytes, const QString& except) const
    {
        std::function<bool(const QString&)> holds = [&](const QString& folder) {
            for (const QFileInfo& entry :
                 QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
                if (entry.isDir() ? holds(entry.filePath())
                                  : entry.filePath() != except && contentOf(entry.filePath()) == bytes)
                    return true;
            }
            return false;
        };
        return holds(m_cloud);
    }

private slots:
    // A file read with its write-ahead log goes with the save only while
    // both hold what was read. A newer version the client writes into the
    // file (its log untouched) keeps both for the next run, which imports
    // the late report (the log holds a page of the meta data only, which the
    // report leaves alone) and lets both go. A log gone since the read (the
    // app closed the file, which checkpoints the log and deletes it, or the
    // client's sync removed it) leaves the file no longer as read, though its
    // own bytes are: it stays without a word, and the next run reads it as
    // it is now.
    void fileGoesOnlyWithTheLogItWasReadWith_data()
    {
        QTest::addColumn<QString>("import");
        QTest::addColumn<QString>("change");
        for (const char* import : kImports)
            for (const char* change : {"newer version written into the file", "log deleted as the app closes",
                                       "log removed by the client's sync"})
                QTest::addRow("%s, %s", import, change) << import << change;
    }
    void fileGoesOnlyWithTheLogItWasReadWith()
    {
        QFETCH(QString, import);
        QFETCH(QString, change);
        const QString path = m_cloud + "/" + name(1);
        const QString log = path + "-wal";
        {
            std::unique_ptr<ExchangeFileWriter> app;
            appFileWithItsLog(path, &app);
            if (QTest::currentTestFailed())
                return;
        }
        const QByteArray fileBytes = contentOf(path);
        const QByteArray logBytes = contentOf(log);
        const bool late = change == "newer version written into the file";
        ExchangeFileChange writer(QStringLiteral(RVZ_EXCHANGEWRITE_CHILD));
        bool changed = false;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title != "Ergebnis der Synchronisation")
                return;
            if (late) {
                changed = writer.start("rewrite", path) && writer.finish() == 0;
            } else if (change == "log deleted as the app closes") {
                std::unique_ptr<ExchangeFileWriter> closing = ExchangeFileWriter::reopen(path);
                QVERIFY(closing);
                closing.reset();
                changed = !QFileInfo::exists(log);
            } else {
                changed = QFile::remove(log);
            }
        });
        importAndSave(import, path);
        if (QTest::currentTestFailed())
            return;
        m_boxes->setObserver({});
        QVERIFY(changed);
        QVERIFY(!box("Dateifehler"));
        QCOMPARE(reports(), 1);
        QVERIFY2(QFileInfo(path).isFile(), "the file went with the save though it is no longer as read");
        if (late) {
            QVERIFY(contentOf(path) != fileBytes);
            QCOMPARE(contentOf(log), logBytes);
            lateReportArrivesWithTheNextRun();
            return;
        }
        QCOMPARE(contentOf(path), fileBytes);
        QVERIFY(!QFileInfo::exists(log));
        m_boxes->clear();
        run();
        QVERIFY(!box("Synchronisationsfehler"));
        QVERIFY(!box("Datenbankfehler"));
        QCOMPARE(reports(), 1);
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(!box("Dateifehler"));
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The app commits a change to report A (weather "Regen") into the log of
    // a file read with its log, and a newer version of the file with the late
    // report comes in while the save checks the file or its log: checkpointed
    // into the file alone, or with a log of its own. The file read cannot go
    // back to its name without replacing the newer version: it stays aside
    // with its log, which never joins the newer version (the next run would
    // read that with pages of another file), and the newer version keeps its
    // own log. The next run brings in the late report and the change to A,
    // which the newer version holds too.
    void newerVersionAtTheNameKeepsItsOwnLog_data()
    {
        QTest::addColumn<QString>("import");
        QTest::addColumn<bool>("ownLog");
        QTest::addColumn<bool>("atTheLog");
        for (const char* import : kImports)
            for (const bool ownLog : {false, true})
                for (const bool atTheLog : {false, true})
                    QTest::addRow("%s, %s, while the save checks the %s", import,
                                  ownLog ? "with its own log" : "without a log", atTheLog ? "log" : "file")
                        << import << ownLog << atTheLog;
    }
    void newerVersionAtTheNameKeepsItsOwnLog()
    {
        QFETCH(QString, import);
        QFETCH(bool, ownLog);
        QFETCH(bool, atTheLog);
        const QString path = m_cloud + "/" + name(1);
        const QString log = path + "-wal";
        std::unique_ptr<ExchangeFileWriter> app;
        appFileWithItsLog(path, &app);
        if (QTest::currentTestFailed())
            return;
        const QString appLog = app->path() + "-wal";
        // The client downloads under names of its own in the folder.
        const QString download = m_cloud + "/.download-" + name(1);
        QByteArray changedLog;
        QByteArray newerFile;
        QByteArray newerLog;
        std::optional<WhenBytesAreChecked> client;
        bool delivered = false;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title != "Ergebnis der Synchronisation")
                return;
            QVERIFY(app->exec("UPDATE entry SET env_weather1 = 'Regen' WHERE id = 101"));
            // The app's file itself still holds what was read.
            QCOMPARE(contentOf(app->path()), contentOf(path));
            QVERIFY(QFile::copy(appLog, download + "-wal"));
            QVERIFY(renamedOver(download + "-wal", log));
            changedLog = contentOf(log);
            if (ownLog) {
                QVERIFY(app->addReport(lateReport()) > 0);
                QVERIFY(QFile::copy(app->path(), download));
                QVERIFY(QFile::copy(appLog, download + "-wal"));
                newerLog = contentOf(download + "-wal");
            } else {
                // Checkpointed into one file on the phone.
                const QString phone = m_dir->filePath("phone.bed");
                QVERIFY(QFile::copy(app->path(), phone));
                QVERIFY(QFile::copy(appLog, phone + "-wal"));
                {
                    std::unique_ptr<ExchangeFileWriter> newer = ExchangeFileWriter::reopen(phone);
                    QVERIFY(newer);
                    QVERIFY(newer->addReport(lateReport()) > 0);
                }
                QVERIFY(!QFileInfo::exists(phone + "-wal"));
                QVERIFY(QFile::copy(phone, download));
            }
            newerFile = contentOf(download);
            client.emplace(atTheLog ? log : path, [&] {
                delivered = renamedOver(download, path) && (!ownLog || renamedOver(download + "-wal", log));
            });
        });
        importAndSave(import, path);
        if (QTest::currentTestFailed())
            return;
        m_boxes->setObserver({});
        QVERIFY(client && client->ran());
        client.reset();
        QVERIFY(delivered);
        QCOMPARE(reports(), 1);
        QVERIFY(!box("Dateifehler"));
        QCOMPARE(contentOf(path), newerFile);
        if (ownLog)
            QCOMPARE(contentOf(log), newerLog);
        else
            QVERIFY2(!QFileInfo::exists(log), "the log of the file read lies beside the newer version");
        // Kept under some name, unless the client itself renamed the newer
        // version's log over it before the save took it.
        if (!ownLog || atTheLog)
            QVERIFY2(keptInTheCloudFolder(changedLog, log), "the changed log read with the file was removed");

        m_boxes->clear();
        run();
        QVERIFY(!box("Synchronisationsfehler"));
        QSqlQuery stored(*MXVDocument::getDatabase());
        QVERIFY(stored.exec("SELECT user_id, env_weather1 FROM entry WHERE user_id <> '' ORDER BY user_id"));
        QStringList rows;
        while (stored.next())
            rows << stored.value(0).toString() + ": " + stored.value(1).toString();
        QCOMPARE(rows, (QStringList{"A: Regen", "B: nachgetragen"}));
        stored.finish();
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(!box("Dateifehler"));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(log));
    }

    // A client writing a newer version into the file in place appends its
    // new pages (the late report's long notice) while the save's check reads
    // the bytes the import read, before it looks at the file once more; then
    // it writes the rest. Those bytes are still as read, but the file is
    // longer: it stays, and the next run imports the late report.
    void pageAppendedWhileTheSaveChecksStays_data() { importRows(); }
    void pageAppendedWhileTheSaveChecksStays()
    {
        QFETCH(QString, import);
        const QString path = m_cloud + "/" + name(1);
        writeFile(1, 1);
        const QByteArray before = contentOf(path);
        const QString newerPath = m_dir->filePath("newer.bed");
        QVERIFY(QFile::copy(path, newerPath));
        {
            std::unique_ptr<ExchangeFileWriter> newer = ExchangeFileWriter::reopen(newerPath);
            QVERIFY(newer);
            QString notice;
            while (notice.size() < 6000)
                notice += QStringLiteral("Nachgetragene Bemerkung zum Bauablauf. ");
            QVariantMap report = lateReport();
            report.insert("notice", notice);
            QVERIFY(newer->addReport(report) > 0);
        }
        const QByteArray newer = contentOf(newerPath);
        QVERIFY(newer.size() > before.size());

        // The client appends once the check has read the bytes, before the
        // check looks at the file again (WhenBytesAreChecked acts after that
        // look, where no check could see it).
        struct AppendsAsTheBytesAreChecked : FileStatus
        {
            dev_t device = 0;
            ino_t inode = 0;
            std::function<void()> append;
            bool ran = false;
            AppendsAsTheBytesAreChecked() { setFileStatus(this); }
            ~AppendsAsTheBytesAreChecked() override { setFileStatus(nullptr); }
            int readOpen(int fd, struct stat* status) override
            {
                struct stat opened;
                if (!ran && ::fstat(fd, &opened) == 0 && opened.st_dev == device && opened.st_ino == inode) {
                    ran = true;
                    append();
                }
                return FileStatus::readOpen(fd, status);
            }
        };
        std::optional<AppendsAsTheBytesAreChecked> client;
        int fd = -1;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title != "Ergebnis der Synchronisation")
                return;
            fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            struct stat st;
            QVERIFY(::fstat(fd, &st) == 0);
            client.emplace();
            client->device = st.st_dev;
            client->inode = st.st_ino;
            client->append = [&] {
                const QByteArray page = newer.mid(before.size());
                QCOMPARE(::pwrite(fd, page.constData(), size_t(page.size()), before.size()),
                         ssize_t(page.size()));
            };
        });
        importAndSave(import, path);
        m_boxes->setObserver({});
        const bool ran = client && client->ran;
        client.reset();
        if (fd >= 0) {
            // The client writes the rest of the newer version.
            const ssize_t written = ::pwrite(fd, newer.constData(), size_t(before.size()), 0);
            ::close(fd);
            QCOMPARE(written, ssize_t(before.size()));
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY(ran);
        QCOMPARE(reports(), 1);
        QVERIFY(!box("Dateifehler"));
        QVERIFY2(QFileInfo(path).isFile(), "the file went with the save while a page was appended to it");
        QCOMPARE(contentOf(path), newer);

        lateReportArrivesWithTheNextRun();
    }

    // What a cloud client or a virus scanner does to a file without changing
    // its content (the same bytes delivered again under a new inode too)
    // leaves the file as the import read it: it goes with the save and is
    // not imported again, so what the user changed on the desktop since (a
    // report, a company) stays.
    void metadataTouchesLeaveTheFileAsRead_data()
    {
        QTest::addColumn<QString>("import");
        QTest::addColumn<QString>("touch");
        for (const char* import : kImports)
            for (const char* touch :
                 {"extended attribute set", "same mode set again", "hard link made and removed", "read",
                  "times touched", "same bytes renamed over"})
                QTest::addRow("%s, %s", import, touch) << import << touch;
    }
    void metadataTouchesLeaveTheFileAsRead()
    {
        QFETCH(QString, import);
        QFETCH(QString, touch);
        const QString path = m_cloud + "/" + name(1);
        writeFile(1, 1, {{"env_weather1", "App"}}, [](ExchangeFileWriter& file) {
            QVERIFY(file.insert("mxv", {{"id", 1}, {"name", "App"}, {"createdate", "2015-01-01T00:00:00"}}) >
                    0);
            QVERIFY(file.insert("company", {{"id", 7}, {"category", 2}, {"company", "Firma"}, {"pos", 1}}) >
                    0);
        });
        const QByteArray content = fingerprint(path);
        const QByteArray name = QFile::encodeName(path);
        bool touched = false;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title != "Ergebnis der Synchronisation")
                return;
            struct stat st;
            QVERIFY(::stat(name.constData(), &st) == 0);
            if (touch == "extended attribute set") {
                if (::setxattr(name.constData(), "user.cloud.state", "synced", 6, 0) != 0) {
                    QCOMPARE(errno, ENOTSUP);
                    return;
                }
            } else if (touch == "same mode set again") {
                QVERIFY(::chmod(name.constData(), st.st_mode & 07777) == 0);
            } else if (touch == "hard link made and removed") {
                const QByteArray link = name + ".link";
                QVERIFY(::link(name.constData(), link.constData()) == 0);
                QVERIFY(::unlink(link.constData()) == 0);
            } else if (touch == "same bytes renamed over") {
                // A cloud client delivers the file once more: downloaded
                // under another name and renamed over it, a new inode.
                const QString download = path + ".download";
                QVERIFY(QFile::copy(path, download));
                QVERIFY(::rename(QFile::encodeName(download).constData(), name.constData()) == 0);
            } else if (touch == "read") {
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY(!file.readAll().isEmpty());
            } else {
                QVERIFY(::utimensat(AT_FDCWD, name.constData(), nullptr, 0) == 0);
            }
            struct stat now;
            QVERIFY(::stat(name.constData(), &now) == 0);
            QCOMPARE(now.st_ino == st.st_ino, touch != "same bytes renamed over");
            QCOMPARE(fingerprint(path), content);
            touched = true;
        });
        bool masterData = false;
        importAs(import, path, -1, &masterData);
        if (QTest::currentTestFailed())
            return;
        m_boxes->setObserver({});
        if (!touched && touch == "extended attribute set")
            QSKIP("The file system keeps no extended attributes of users.");
        QVERIFY(touched);
        QCOMPARE(reports(), 1);

        // The user goes on working on the desktop.
        QSqlQuery imported(*MXVDocument::getDatabase());
        QVERIFY(imported.exec("SELECT id FROM entry WHERE user_id = 'A'") && imported.next());
        const int id = imported.value(0).toInt();
        imported.finish();
        QVERIFY(m_doc->modelEntryAll()->setDataById(id, "env_weather1", "Desktop"));
        QVERIFY(m_doc->modelEntryAll()->submitAllAndFetch());
        QHash<QString, QVariant> company{{"category", 2}, {"company", "Neue Firma"}, {"pos", 2}};
        for (const char* field : {"type", "firstname", "lastname", "street", "plz", "city", "telephone",
                                  "telefax", "mobile", "email"})
            company.insert(field, QString(""));
        QVERIFY(m_doc->modelCompany2()->appendRecord(company) >= 0);
        QVERIFY(m_doc->modelCompany2()->submitAllAndFetch());
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(!box("Dateifehler"));

        // The next run finds nothing to import.
        m_boxes->clear();
        run();
        QSqlQuery kept(*MXVDocument::getDatabase());
        QVERIFY(kept.exec("SELECT env_weather1 FROM entry WHERE user_id = 'A'") && kept.next());
        QCOMPARE(kept.value(0).toString(), QString("Desktop"));
        QVERIFY(kept.exec("SELECT company FROM company ORDER BY company"));
        QStringList companies;
        while (kept.next())
            companies << kept.value(0).toString();
        QCOMPARE(companies, (QStringList{"Firma", "Neue Firma"}));
        QVERIFY(!box("Ergebnis der Synchronisation"));
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A report that could not be written exists only in its file: the file stays.
    void failedReportKeepsTheFile()
    {
        writeFile(1, 1, {}, [](ExchangeFileWriter& file) {
            QVERIFY(file.addReport({{"id", 300},
                                    {"number", "050"},
                                    {"inspection_date", "2015-01-01"},
                                    {"user_id", "A"},
                                    {"creation_date", "2015-01-01T00:00:00"}}) > 0);
            QVERIFY(file.insert("entry_task", {{"entry_id", 300}, {"type", 3}, {"pos", 1}}) > 0);
        });
        run();
        QCOMPARE(reports(), 1);
        QVERIFY(box("Ergebnis der Synchronisation"));
        QVERIFY(box("Ergebnis der Synchronisation")
                    ->text.contains("nicht oder nur teilweise importiert:\n\n" + name(1)));
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(QFileInfo::exists(m_cloud + "/" + name(1)));
        // The next run replaces the good report with itself and asks nothing.
        m_boxes->clear();
        run();
        QCOMPARE(reports(), 1);
        QVERIFY(!box("Baubericht-Synchronisation"));
    }

    void readOnlyOpen()
    {
        writeFile(1, 1);
        const QString path = m_cloud + "/" + name(1);
        const QByteArray before = fingerprint(path);
        const QDateTime modified = QFileInfo(path).lastModified();
        MXVReportSynchronisation engine(m_doc.get());
        int done = 0;
        bool flag = false;
        QCOMPARE(engine.processExchangeFile(path, 1, 0, &done, &flag), 0);
        QCOMPARE(reports(), 1);
        QCOMPARE(fingerprint(path), before);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files), QStringList{name(1)});
        // A file that is not there is not made.
        QCOMPARE(engine.processExchangeFile(m_cloud + "/" + name(5), 1, 0, &done, &flag),
                 int(MXVReportSynchronisation::Gone));
        QVERIFY(!QFileInfo::exists(m_cloud + "/" + name(5)));
    }

    // A file the app wrote in SQLite's write-ahead mode is read like one in
    // the rollback mode, also with committed reports still in its log, and
    // stays as it was.
    void writeAheadLogFile_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("rollback journal") << "delete";
        QTest::newRow("write-ahead log") << "wal";
        QTest::newRow("write-ahead log with its log beside") << "wal log";
        QTest::newRow("write-ahead log with its log and index beside") << "wal log index";
    }
    void writeAheadLogFile()
    {
        QFETCH(QString, mode);
        const QString path = m_cloud + "/" + name(1);
        {
            ExchangeFileWriter file(m_dir->filePath("app.bed"), "Projekt.bb2");
            QVERIFY(file.isValid());
            QSqlQuery pragma(file.db());
            QVERIFY(pragma.exec("PRAGMA journal_mode = " + mode.section(' ', 0, 0)) && pragma.next());
            QCOMPARE(pragma.value(0).toString(), mode.section(' ', 0, 0));
            QVERIFY(pragma.exec("PRAGMA wal_autocheckpoint = 0"));
            pragma.finish();
            for (int i = 1; i <= 2; ++i)
                QVERIFY(file.addReport({{"id", 100 + i},
                                        {"number", QString("05%1").arg(i)},
                                        {"inspection_date", QDate(2015, 3, i).toString(Qt::ISODate)},
                                        {"user_id", "A"},
                                        {"creation_date", QDateTime(QDate(2015, 3, 1), QTime(9, i))},
                                        {"env_weather1", QString("Bericht %1").arg(i)}}) > 0);
            if (mode.startsWith("wal log")) {
                // The app's files as a copy taken before it closed the file.
                QVERIFY(QFileInfo(file.path() + "-wal").size() > 0);
                QVERIFY(QFile::copy(file.path(), path));
                QVERIFY(QFile::copy(file.path() + "-wal", path + "-wal"));
                if (mode == "wal log index")
                    QVERIFY(QFile::copy(file.path() + "-shm", path + "-shm"));
            }
        }
        if (!mode.startsWith("wal log"))
            QVERIFY(QFile::copy(m_dir->filePath("app.bed"), path));
        const QStringList files = QDir(m_cloud).entryList(QDir::Files);
        QByteArray before = fingerprint(path);
        if (mode.startsWith("wal log"))
            before += fingerprint(path + "-wal");

        MXVReportSynchronisation engine(m_doc.get());
        int done = 0;
        bool flag = false;
        QCOMPARE(engine.processExchangeFile(path, 2, 0, &done, &flag), 0);
        QVERIFY(!box("Synchronisationsfehler"));
        QVERIFY(!box("Datenbankfehler"));
        QCOMPARE(reports(), 2);
        QSqlQuery stored(*MXVDocument::getDatabase());
        QVERIFY(stored.exec("SELECT env_weather1 FROM entry WHERE user_id = 'A' ORDER BY inspection_date"));
        QStringList weathers;
        while (stored.next())
            weathers << stored.value(0).toString();
        QCOMPARE(weathers, (QStringList{"Bericht 1", "Bericht 2"}));

        QByteArray after = fingerprint(path);
        if (mode.startsWith("wal log"))
            after += fingerprint(path + "-wal");
        QCOMPARE(after, before);
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files), files);
        // The probe of the import by hand reads it too.
        const MXVReportSynchronisation::ExchangeFileProbe probe =
            MXVReportSynchronisation::probeExchangeFile(path);
        QVERIFY(probe.valid);
        QCOMPARE(probe.database, QString("Projekt.bb2"));
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files), files);
        // Nothing of the private copies is left.
        QCOMPARE(QDir(MXVDocument::privateTempPath()).entryList({"exchange-*"}, QDir::AllEntries),
                 QStringList());

        // Imported by the run, the file goes with the save, and its log files with it.
        run();
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files), files);
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(reports(), 2);
    }

    // Imported by hand and deleted after the save, a file read in
    // write-ahead mode takes its log files along.
    void writeAheadLogFileByHand()
    {
        const QString path = m_cloud + "/" + name(1);
        {
            ExchangeFileWriter file(m_dir->filePath("app.bed"), "Projekt.bb2");
            QVERIFY(file.isValid());
            QSqlQuery pragma(file.db());
            QVERIFY(pragma.exec("PRAGMA journal_mode = wal") && pragma.next());
            QVERIFY(pragma.exec("PRAGMA wal_autocheckpoint = 0"));
            pragma.finish();
            QVERIFY(file.addReport({{"id", 101},
                                    {"number", "051"},
                                    {"user_id", "A"},
                                    {"creation_date", QDateTime(QDate(2015, 3, 1), QTime(9, 1))}}) > 0);
            for (const QString suffix : {"", "-wal", "-shm"})
                QVERIFY(QFile::copy(file.path() + suffix, path + suffix));
        }
        // The file lies outside the system's temporary folder, as one the user picked does.
        const TemporaryFolder tmp(m_dir->filePath("tmp"));
        MXVReportSynchronisation engine(m_doc.get());
        bool masterData = false;
        m_boxes->setCheckBoxAnswer(true);
        m_boxes->enqueue(QMessageBox::Save);
        QCOMPARE(engine.importExchangeFile(path, &masterData,
                                           [&](bool) { return m_doc->save() == int(MXVDocument::SaveDone); }),
                 1);
        QCOMPARE(reports(), 1);
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A journal beside the file is read as SQLite reads it: one whose first
    // byte is zero is no journal, one whose header is not SQLite's holds
    // nothing to roll back, and a hot journal takes back what a broken-off
    // transaction wrote. The file is imported at once either way and stays
    // as it was.
    void journalBesideTheFile_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("weather");
        QTest::newRow("a hot journal") << "hot"
                                       << "Sonne";
        QTest::newRow("a journal whose first byte is zero") << "first byte zero"
                                                            << "Regen";
        QTest::newRow("a journal whose header is not SQLite's") << "foreign header"
                                                                << "Regen";
    }
    void journalBesideTheFile()
    {
        QFETCH(QString, journal);
        QFETCH(QString, weather);
        const QString path = m_cloud + "/" + name(1);
        const QString journalPath = path + "-journal";
        writeFile(1, 1, {{"env_weather1", "Sonne"}});
        writerCrashedInACommit(path, journal);
        const QByteArray before = fingerprint(path) + fingerprint(journalPath);

        MXVReportSynchronisation engine(m_doc.get());
        int done = 0;
        bool flag = false;
        QCOMPARE(engine.processExchangeFile(path, 1, 0, &done, &flag), 0);
        QVERIFY(!box("Synchronisationsfehler"));
        QVERIFY(!box("Datenbankfehler"));
        QCOMPARE(reports(), 1);
        QSqlQuery stored(*MXVDocument::getDatabase());
        QVERIFY(stored.exec("SELECT env_weather1 FROM entry WHERE user_id = 'A'") && stored.next());
        QCOMPARE(stored.value(0).toString(), weather);
        QCOMPARE(fingerprint(path) + fingerprint(journalPath), before);
        // The probe of the import by hand reads it too.
        QVERIFY(MXVReportSynchronisation::probeExchangeFile(path).valid);
        QCOMPARE(QDir(MXVDocument::privateTempPath()).entryList({"exchange-*"}, QDir::AllEntries),
                 QStringList());
    }

    // A statement into an exchange file is stopped at its limit of engine
    // steps; the next statement has a limit of its own.
    // --- a file and its log, whole as they lie ----------------------------------------------------
private:
    // The app's exchange file at path: the first report (weather "Sonne"),
    // then in one commit the report 050 with the photo picture, read with
    // what beside names: "log", both commits in the file's write-ahead log;
    // "log after a write-back", both written back into the file and a later
    // commit (the first report's weather "Wolken") in its log; "hot
    // journal", a writer that crashed in a commit left its journal beside it.
    void writePhotoFile(const QString& path, const QString& beside, const QByteArray& picture)
    {
        const bool journal = beside == "hot journal";
        {
            ExchangeFileWriter file(journal ? path : m_dir->filePath("app.bed"), "Projekt.bb2");
            QVERIFY(file.isValid());
            if (!journal)
                QVERIFY(file.useWriteAheadLog());
            QVERIFY(file.addReport({{"id", 101},
                                    {"number", "001"},
                                    {"inspection_date", "2015-03-02"},
                                    {"user_id", "A"},
                                    {"creation_date", "2015-03-01T00:00:01"},
                                    {"env_weather1", "Sonne"}}) > 0);
            QVERIFY(file.db().transaction());
            const int report = file.addReport({{"id", 500},
                                               {"number", "050"},
                                               {"inspection_date", "2015-03-30"},
                                               {"user_id", "A"},
                                               {"creation_date", "2015-03-30T08:00:00"}});
            QVERIFY(report > 0);
            QVERIFY(file.addPhoto(report, 1,
                                  file.insert("image", {{"image", picture},
                                                        {"image_ct", "image/jpeg"},
                                                        {"image_width", 160},
                                                        {"image_height", 120},
                                                        {"thumbnail", picture},
                                                        {"thumbnail_ct", "image/jpeg"},
                                                        {"thumbnail_width", 160},
                                                        {"thumbnail_height", 120}})) > 0);
            QVERIFY(file.db().commit());
            if (beside == "log after a write-back") {
                QVERIFY(file.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
                QVERIFY(file.exec("UPDATE entry SET env_weather1 = 'Wolken' WHERE id = 101"));
            }
            if (!journal)
                QVERIFY(file.copyWithLog(path));
        }
        if (journal)
            writerCrashedInACommit(path, "hot");
    }

private slots:
    // A file SQLite reads with its write-ahead log or a hot journal is
    // judged as it lies, before the log is taken in: a log whose last bytes
    // the client has not written yet (SQLite would read the file as of an
    // earlier commit), or a file without its last page while its header
    // counts it (taking the log in would give that page as zeros), waits
    // like any file not whole: no report of it is stored, no success is
    // told, and the save keeps the file and its log. Once the rest is
    // written it is imported whole and goes with its log.
    void fileOrItsLogNotWholeWaits_data()
    {
        QTest::addColumn<QString>("import");
        QTest::addColumn<QString>("beside");
        QTest::addColumn<bool>("logCut");
        QTest::addColumn<qint64>("missing");
        for (const char* import : kImports) {
            QTest::addRow("%s, its log's last 100 bytes missing", import) << import << "log" << true << 100ll;
            QTest::addRow("%s, its log's last 4096 bytes missing", import)
                << import << "log" << true << 4096ll;
            // Whole pages, fewer than the header counts.
            QTest::addRow("%s, its last page missing, its log beside", import)
                << import << "log after a write-back" << false << -1ll;
            QTest::addRow("%s, its last page missing, a hot journal beside", import)
                << import << "hot journal" << false << -1ll;
        }
    }
    void fileOrItsLogNotWholeWaits()
    {
        QFETCH(QString, import);
        QFETCH(QString, beside);
        QFETCH(bool, logCut);
        QFETCH(qint64, missing);
        const QString path = m_cloud + "/" + name(1);
        const QString log = path + (beside == "hot journal" ? "-journal" : "-wal");
        const QByteArray picture = noisePicture();
        writePhotoFile(path, beside, picture);
        if (QTest::currentTestFailed())
            return;
        const QString cutPath = logCut ? log : path;
        const QByteArray whole = contentOf(cutPath);
        qint64 cutSize = 0;
        if (logCut) {
            // A whole log: its 32-byte header, then frames of a 24-byte header and a page each.
            const qint64 pageSize = qFromBigEndian<quint32>(whole.constData() + 8);
            QCOMPARE((whole.size() - 32) % (pageSize + 24), 0ll);
            cutSize = whole.size() - missing;
        } else {
            // The header counts every page; the last one holds the photo's
            // end, and nothing beside the file holds that page.
            const qint64 pageSize = qint64(quint8(whole.at(16))) << 8 | quint8(whole.at(17));
            QCOMPARE(whole.size() % pageSize, 0ll);
            QCOMPARE(qFromBigEndian<quint32>(whole.constData() + 28) * pageSize, qint64(whole.size()));
            QCOMPARE(qFromBigEndian<quint32>(whole.constData() + 24),
                     qFromBigEndian<quint32>(whole.constData() + 92));
            const QByteArray end = picture.right(64);
            QVERIFY(whole.lastIndexOf(end) + end.size() > whole.size() - pageSize);
            QCOMPARE(contentOf(log).indexOf(end), -1);
            cutSize = whole.size() - pageSize;
        }
        QVERIFY(::truncate(QFile::encodeName(cutPath).constData(), cutSize) == 0);
        const QByteArray fileSoFar = contentOf(path);
        const QByteArray logSoFar = contentOf(log);
        QVERIFY(!logSoFar.isEmpty());

        importAs(import, path, 0);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(reports(), 0);
        for (const auto& request : m_boxes->requests())
            QVERIFY2(!request.text.contains("erfolgreich"), qPrintable(request.text));
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QCOMPARE(contentOf(path), fileSoFar);
        QCOMPARE(contentOf(log), logSoFar);

        // The client writes the rest: the whole file is imported and goes with its log.
        {
            QFile file(cutPath);
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write(whole.mid(int(cutSize))), whole.size() - cutSize);
        }
        m_boxes->clear();
        importAndSave(import, path);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(reports(), 2);
        QVERIFY(box("Ergebnis der Synchronisation"));
        QVERIFY(box("Ergebnis der Synchronisation")->text.contains("erfolgreich importiert"));
        QSqlQuery stored(*MXVDocument::getDatabase());
        QVERIFY(stored.exec("SELECT image FROM image WHERE image_width = 160") && stored.next());
        QCOMPARE(stored.value(0).toByteArray(), picture);
        stored.finish();
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A writer that grows its file by whole chunks (SQLITE_FCNTL_CHUNK_SIZE)
    // leaves bytes after the pages its header counts: the file is no whole
    // number of pages, yet sound. It is imported by every way and goes with
    // the save.
    void fileWrittenInChunksIsImported_data() { importRows(); }
    void fileWrittenInChunksIsImported()
    {
        QFETCH(QString, import);
        const QString path = m_cloud + "/" + name(1);
        const QByteArray picture = noisePicture();
        writeFile(1, 1);
        {
            std::unique_ptr<ExchangeFileWriter> file = ExchangeFileWriter::reopen(path);
            QVERIFY(file);
            QVERIFY(file->setChunkSize(1000000));
            const int report = file->addReport({{"id", 500},
                                                {"number", "050"},
                                                {"inspection_date", "2015-03-30"},
                                                {"user_id", "A"},
                                                {"creation_date", "2015-03-30T08:00:00"}});
            QVERIFY(report > 0);
            QVERIFY(file->addPhoto(report, 1, file->addImage(0, picture)) > 0);
        }
        const QByteArray bytes = contentOf(path);
        const qint64 pageSize = qint64(quint8(bytes.at(16))) << 8 | quint8(bytes.at(17));
        QCOMPARE(bytes.size(), 1000000);
        QVERIFY(bytes.size() % pageSize != 0);
        // The header's page count is kept, and counts fewer pages than the file has room for.
        QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + 24),
                 qFromBigEndian<quint32>(bytes.constData() + 92));
        QVERIFY(qFromBigEndian<quint32>(bytes.constData() + 28) * pageSize < bytes.size() - pageSize);
        {
            NamedConnection check("chunks", path, "QSQLITE_OPEN_READONLY");
            QSqlQuery integrity(check.db());
            QVERIFY(integrity.exec("PRAGMA integrity_check") && integrity.next());
            QCOMPARE(integrity.value(0).toString(), QString("ok"));
        }
        QCOMPARE(contentOf(path), bytes);

        importAndSave(import, path);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(reports(), 2);
        QVERIFY(box("Ergebnis der Synchronisation"));
        QVERIFY(box("Ergebnis der Synchronisation")->text.contains("erfolgreich importiert"));
        QSqlQuery stored(*MXVDocument::getDatabase());
        QVERIFY(stored.exec("SELECT image FROM image WHERE image_width = 8") && stored.next());
        QCOMPARE(stored.value(0).toByteArray(), picture);
        stored.finish();
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // SQLite reading past the pages the header counts, into the bytes a
    // chunk size left, reads as far as the file goes: that is no cut. A read
    // within the counted pages that finds the file ended is one.
    void readPastTheCountedPagesIsNoCut()
    {
        const QString path = m_cloud + "/" + name(1);
        writeFile(1, 1);
        {
            std::unique_ptr<ExchangeFileWriter> file = ExchangeFileWriter::reopen(path);
            QVERIFY(file);
            QVERIFY(file->setChunkSize(1000000));
            QVERIFY(file->addImage(0, noisePicture()) > 0);
        }
        const QByteArray bytes = contentOf(path);
        const qint64 pageSize = qint64(quint8(bytes.at(16))) << 8 | quint8(bytes.at(17));
        const qint64 counted = qFromBigEndian<quint32>(bytes.constData() + 28) * pageSize;
        QVERIFY(bytes.size() % pageSize != 0);
        QVERIFY(counted < bytes.size() - pageSize);
        ExchangeFileReads reads;
        ExchangeConnection connection(path, ExchangeConnection::DefaultStepLimit, &reads);
        QVERIFY(connection.isOpen());
        QSqlQuery query(connection.db());
        QVERIFY(query.exec("SELECT count(*) FROM entry") && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        query.finish();
        QVERIFY(!reads.cut);
        // SQLite's read of the last page there is room for, through the connection's own file.
        sqlite3_file* file = nullptr;
        QCOMPARE(
            sqlite3_file_control(sqliteHandleOf(connection.db()), "main", SQLITE_FCNTL_FILE_POINTER, &file),
            SQLITE_OK);
        QVERIFY(file && file->pMethods);
        QByteArray page(int(pageSize), 'x');
        const qint64 lastPage = bytes.size() / pageSize * pageSize;
        QCOMPARE(file->pMethods->xRead(file, page.data(), int(pageSize), lastPage), SQLITE_IOERR_SHORT_READ);
        QCOMPARE(page.left(int(bytes.size() - lastPage)), bytes.mid(int(lastPage)));
        QVERIFY(!reads.cut);
        QCOMPARE(file->pMethods->xRead(file, page.data(), int(pageSize), counted - pageSize), SQLITE_OK);
        QVERIFY(!reads.cut);
        // Cut short within the counted pages.
        QVERIFY(::truncate(QFile::encodeName(path).constData(), counted - pageSize / 2) == 0);
        QVERIFY(file->pMethods->xRead(file, page.data(), int(pageSize), counted - pageSize) != SQLITE_OK);
        QVERIFY(reads.cut);
    }

    void endlessStatementIsStopped()
    {
        writeFile(1, 1);
        ExchangeConnection connection(m_cloud + "/" + name(1), 1000000);
        QVERIFY(connection.isOpen());
        QSqlQuery endless(connection.db());
        QVERIFY(!endless.exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
                              "SELECT count(*) FROM n"));
        QVERIFY(endless.lastError().text().contains("interrupt"));
        QVERIFY(connection.limitReached());
        QSqlQuery count(connection.db());
        QVERIFY(count.exec("SELECT count(*) FROM entry") && count.next());
        QCOMPARE(count.value(0).toInt(), 1);
    }

    // A file whose reading runs past the limit is told about, leaves no half
    // report in the diary and stays after the save; the next file is imported.
    void fileStoppedAtTheLimitStays()
    {
        writeFile(1, 300);
        writeFile(2, 1);
        {
            MXVReportSynchronisation engine(m_doc.get());
            // Enough for the checks and one report's statements, not for reading 300 reports.
            engine.setStatementStepLimit(10000);
            bool flag = false;
            engine.importExchangeFiles(m_cloud, MXVReportSynchronisation::getExchangeFiles(m_diary, m_cloud),
                                       &flag);
        }
        const MXVMessageBox::Request* told = nullptr;
        for (const auto& request : m_boxes->requests())
            if (request.text.contains("zu lange dauerte"))
                told = &request;
        QVERIFY(told);
        QVERIFY(told->text.contains(name(1)));
        QCOMPARE(told->title, QString("Synchronisationsfehler"));
        QVERIFY(box("Ergebnis der Synchronisation"));
        QVERIFY(box("Ergebnis der Synchronisation")
                    ->text.contains("nicht oder nur teilweise importiert:\n\n" + name(1)));
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(QFileInfo::exists(m_cloud + "/" + name(1)));
        QVERIFY(!QFileInfo::exists(m_cloud + "/" + name(2)));
        // Whole reports only: the first file's up to the stop, and the second file's.
        QVERIFY(reports() < 301);
        QVERIFY(box("Ergebnis der Synchronisation")->text.contains("Bericht 301-A als Bericht"));
        QCOMPARE(MXVDocument::checkIntegrity(*MXVDocument::getDatabase()), QString("ok"));
    }

    // The run's notice keeps the user out of other windows, but never out of
    // a question of the run: it steps aside while the question is up and is
    // back when the run goes on. The answer reaches the diary.
    void questionOverTheRunsNotice_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("kept");
        QTest::newRow("Escape keeps the companies") << "Escape" << true;
        QTest::newRow("click on Firmenliste löschen") << "Firmenliste löschen" << false;
    }

    void questionOverTheRunsNotice()
    {
        QFETCH(QString, answer);
        QFETCH(bool, kept);
        QSqlQuery count(*MXVDocument::getDatabase());
        QVERIFY(count.exec(QStringLiteral("SELECT count(*) FROM company")) && count.next());
        const int before = count.value(0).toInt();
        QVERIFY(before > 0);
        count.finish();
        writeFile(1, 1, {}, [](ExchangeFileWriter& file) {
            file.insert("mxv", {{"id", 1}, {"name", "App"}, {"createdate", "2015-01-01T00:00:00"}});
        });
        // Real boxes, over the program's window away from the screen's origin.
        m_boxes.reset();
        m_window->window.setGeometry(220, 160, 800, 500);
        m_window->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->window));
        const auto isNotice = [](QObject* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            return box && box->windowTitle() == QLatin1String("Cloud Synchronisation");
        };
        const auto titled = [](const QString& title) {
            return [title](QWidget* window) {
                return qobject_cast<QMessageBox*>(window) && window->windowTitle() == title;
            };
        };
        std::unique_ptr<ProgressQuestion::ProgressShows> shownAfterwards;
        bool asked = false;
        ModalDriver::whenShown(titled(QStringLiteral("Stammdaten Synchronisation")), [&](QWidget* question) {
            asked = true;
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget* window : windows)
                QVERIFY2(!isNotice(window) || !window->isVisible(),
                         "the run's notice stands over the question");
            QCOMPARE(QApplication::activeModalWidget(), question);
            shownAfterwards = std::make_unique<ProgressQuestion::ProgressShows>(isNotice);
            if (answer == QLatin1String("Escape")) {
                ProgressQuestion::answerByKey(question, Qt::Key_Escape);
            } else {
                auto* box = qobject_cast<QMessageBox*>(question);
                ProgressQuestion::answerByClick(question, box->button(QMessageBox::Yes));
            }
        });
        // The run's result comes once the notice has gone.
        ModalDriver::whenShown(titled(QStringLiteral("Ergebnis der Synchronisation")), [](QWidget* result) {
            ProgressQuestion::answerByKey(result, Qt::Key_Return);
        });
        bool masterData = false;
        run(&masterData);
        m_window->window.hide();
        QVERIFY(asked);
        QVERIFY(shownAfterwards);
        QVERIFY2(shownAfterwards->count > 0, "the run's notice did not come back after the question");
        QVERIFY(masterData);
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        NamedConnection saved(QStringLiteral("SAVED"), m_diary, QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(saved.isOpen());
        QSqlQuery q(saved.db());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM company")) && q.next());
        QCOMPARE(q.value(0).toInt(), kept ? before : 0);
        QVERIFY(q.exec(QStringLiteral("SELECT name FROM mxv WHERE id = 1")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("App"));
    }

    void olderMasterDataIsLeftOut()
    {
        m_doc->setMasterDataImportVersion(QDateTime(QDate(2015, 3, 10), QTime(12, 0)));
        writeFile(1, 1, {}, [](ExchangeFileWriter& file) {
            file.insert("mxv", {{"id", 1}, {"name", "App"}});
        });
        bool masterData = false;
        run(&masterData);
        QVERIFY(!masterData);
        QVERIFY(box("Stammdaten Synchronisation"));
        QVERIFY(box("Stammdaten Synchronisation")->text.contains("bereits aktuellere Stammdaten"));
        QCOMPARE(reports(), 1);
        QSqlQuery q(*MXVDocument::getDatabase());
        QVERIFY(q.exec("SELECT name FROM mxv WHERE id = 1") && q.next());
        QVERIFY(q.value(0).toString() != "App");
    }

    void newerMasterDataIsMerged()
    {
        m_doc->setMasterDataImportVersion(QDateTime(QDate(2015, 3, 10), QTime(9, 0)));
        writeFile(1, 1, {}, [](ExchangeFileWriter& file) {
            file.insert("mxv", {{"id", 1}, {"name", "App"}, {"createdate", "2015-01-01T00:00:00"}});
            file.insert("company", {{"id", 7}, {"category", 2}, {"company", "Firma"}, {"pos", 1}});
        });
        bool masterData = false;
        run(&masterData);
        QVERIFY(masterData);
        QCOMPARE(reports(), 1);
        QCOMPARE(m_doc->getMasterDataImportVersion(), QDateTime(QDate(2015, 3, 10), QTime(10, 0)));
        QSqlQuery q(*MXVDocument::getDatabase());
        QVERIFY(q.exec("SELECT name FROM mxv WHERE id = 1") && q.next());
        QCOMPARE(q.value(0).toString(), QString("App"));
    }

    // A report whose id is no whole number owns no rows of the file and is
    // no report: it fails as a database error, its neighbour with a whole id
    // arrives with its own rows only, and the file stays after the save.
    void reportWithoutAWholeIdKeepsTheFile_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::newRow("text") << QVariant(QStringLiteral("sieben"));
        QTest::newRow("real 7.5") << QVariant(7.5);
        QTest::newRow("real 8.5") << QVariant(8.5);
        QTest::newRow("blob") << QVariant(QByteArray("\x08", 1));
    }
    void reportWithoutAWholeIdKeepsTheFile()
    {
        QFETCH(QVariant, id);
        writeFile(1, 0, {}, [&](ExchangeFileWriter& file) {
            // A report table that takes any kind of id.
            QVERIFY(file.exec("CREATE TABLE loose AS SELECT * FROM entry"));
            QVERIFY(file.exec("DROP TABLE entry"));
            QVERIFY(file.exec("ALTER TABLE loose RENAME TO entry"));
            QVERIFY(file.addReport({{"id", 8},
                                    {"number", "008"},
                                    {"user_id", "A"},
                                    {"creation_date", "2015-03-08T08:00:00"}}) > 0);
            file.addReport({{"id", id},
                            {"number", "009"},
                            {"user_id", "A"},
                            {"creation_date", "2015-03-09T08:00:00"},
                            {"env_weather1", "ohne Nummer"}});
            QSqlQuery kind(file.db());
            QVERIFY(kind.exec("SELECT typeof(id) FROM entry WHERE number = '009'") && kind.next());
            QVERIFY2(kind.value(0).toString() != "integer", qPrintable(kind.value(0).toString()));
            kind.finish();
            QVERIFY(file.insert("entry_attendee", {{"entry_id", 8}, {"comment", "von 8"}, {"pos", 1}}) > 0);
            QVERIFY(file.insert("entry_attendee", {{"entry_id", id}, {"comment", "ohne"}, {"pos", 2}}) > 0);
        });
        run();
        QCOMPARE(reports(), 1);
        QSqlQuery stored(*MXVDocument::getDatabase());
        QVERIFY(stored.exec("SELECT count(*) FROM entry WHERE env_weather1 = 'ohne Nummer'") &&
                stored.next());
        QCOMPARE(stored.value(0).toInt(), 0);
        QVERIFY(stored.exec("SELECT a.comment FROM entry_attendee a JOIN entry e ON a.entry_id = e.id WHERE "
                            "e.user_id = 'A'"));
        QStringList comments;
        while (stored.next())
            comments << stored.value(0).toString();
        stored.finish();
        QCOMPARE(comments, QStringList{"von 8"});
        const auto* result = box("Ergebnis der Synchronisation");
        QVERIFY(result);
        QVERIFY(result->text.contains("aufgrund von Datenbankfehlern nicht importiert:\n\nBericht 009-A\n"));
        QVERIFY(result->text.contains("nicht oder nur teilweise importiert:\n\n" + name(1)));
        QVERIFY(m_doc->filesToDeleteAfterSave().isEmpty());
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(QFileInfo::exists(m_cloud + "/" + name(1)));
    }

    // Every id and whole number of a report is read whole and taken as the
    // diary keeps it: a company id outside 1 to 2^31 - 1, the id of a report
    // without identity (shared with the diary) outside that range, a
    // negative dictation id, or a number past 32 bits that a section keeps
    // in 32 bits, refuses its report (a database error), which stays in the
    // file with the file; the file's other report arrives, and nothing names
    // a company or a dictation its report did not name. The same report with
    // a value that fits arrives, its value whole.
    void idsThatDoNotFitRefuseTheReport_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("fits");
        const qint64 high = Q_INT64_C(1) << 32;
        const struct
        {
            const char* name;
            qint64 value;
        } ids[] = {{"2^32 + 5", high + 5}, {"0", 0}, {"-5", -5}, {"2^31", Q_INT64_C(1) << 31}};
        for (const auto& id : ids) {
            // 0 names no company, as the program's own photos of a deficiency
            // without one do; it arrives as it is.
            QTest::addRow("attendee naming company %s", id.name)
                << "entry_attendee"
                << "company_id" << QVariant(id.value) << (id.value == 0);
            QTest::addRow("report without identity of id %s", id.name) << "entry"
                                                                       << "id" << QVariant(id.value) << false;
        }
        const struct
        {
            const char* name;
            const char* table;
            const char* column;
            QVariant value;
            bool fits;
        } rows[] = {
            {"attendee naming company 2^31 - 1", "entry_attendee", "company_id", 2147483647, true},
            {"report without identity of id 2^31 - 1", "entry", "id", 2147483647, true},
            {"photo naming company 7", "entry_photo", "company_id", 7, true},
            {"photo naming company 2^32 + 5", "entry_photo", "company_id", high + 5, false},
            {"photo naming company 0", "entry_photo", "company_id", 0, true},
            {"equipment naming company 7", "entry_equipment", "company_id", 7, true},
            {"equipment naming company -5", "entry_equipment", "company_id", -5, false},
            {"workforce naming company 7", "entry_workforce", "company_id", 7, true},
            {"workforce naming company 2^31", "entry_workforce", "company_id", Q_INT64_C(1) << 31, false},
            {"delay of type 1", "entry_progress", "type", 1, true},
            {"delay of type 2^32 + 1", "entry_progress", "type", high + 1, false},
            {"workforce of 2^32 + 2 persons", "entry_workforce", "person_count", high + 2, false},
            // A position the attendees keep whole arrives whole.
            {"attendee at position 2^32 + 1", "entry_attendee", "pos", high + 1, true},
            {"report flag 2^32", "entry", "print_notice", high, true},
            {"report dictation 7", "entry", "progress_audio_id", 7, true},
            // The file's own dictation ids are matched whole.
            {"report dictation 2^32 + 5", "entry", "progress_audio_id", high + 5, true},
            {"report dictation -5", "entry", "progress_audio_id", -5, false},
            {"report dictation 5 - 2^32", "entry", "progress_audio_id", 5 - high, false},
            // The bound of the diary's 32-bit numbers is the signed one.
            {"workforce of 2^31 - 1 persons", "entry_workforce", "person_count", 2147483647, true},
            {"workforce of 2^31 persons", "entry_workforce", "person_count", Q_INT64_C(2147483648), false},
            {"workforce of 2^31 + 2 persons", "entry_workforce", "person_count", Q_INT64_C(2147483650),
             false},
            {"workforce of -2^31 - 1 persons", "entry_workforce", "person_count", Q_INT64_C(-2147483649),
             false},
            {"delay of type 2^31", "entry_progress", "type", Q_INT64_C(2147483648), false},
            {"equipment operating 2^31 - 1 minutes", "entry_equipment", "operating_time", 2147483647, true},
            {"equipment operating 2^31 minutes", "entry_equipment", "operating_time", Q_INT64_C(2147483648),
             false},
            // A real number in a whole-number column is taken only as a whole
            // number within 32 bits; any other would arrive rounded or cut.
            {"workforce of 2147483647.5 persons", "entry_workforce", "person_count", 2147483647.5, false},
            {"workforce of 1e300 persons", "entry_workforce", "person_count", 1e300, false},
            {"workforce of 5.5 persons", "entry_workforce", "person_count", 5.5, false},
            {"workforce of -5.5 persons", "entry_workforce", "person_count", -5.5, false},
            {"workforce of 2^31 persons as a real", "entry_workforce", "person_count", 2147483648.0, false},
            {"workforce of 5.0 persons", "entry_workforce", "person_count", 5.0, true},
            {"delay of type 5.5", "entry_progress", "type", 5.5, false},
            {"equipment operating 2147483647.5 minutes", "entry_equipment", "operating_time", 2147483647.5,
             false},
            {"equipment operating 1e300 minutes", "entry_equipment", "operating_time", 1e300, false},
            {"equipment operating 5.5 minutes", "entry_equipment", "operating_time", 5.5, false},
            {"equipment operating -5.5 minutes", "entry_equipment", "operating_time", -5.5, false},
            {"equipment operating 90.0 minutes", "entry_equipment", "operating_time", 90.0, true}};
        for (const auto& row : rows)
            QTest::newRow(row.name) << row.table << row.column << row.value << row.fits;
        // A file whose column keeps texts: a text that reads as a number is
        // that number to the diary.
        QTest::newRow("workforce of '5.5' persons in a text column")
            << "entry_workforce"
            << "person_count" << QVariant("5.5") << false;
        QTest::newRow("workforce of ' 2147483648' persons in a text column")
            << "entry_workforce"
            << "person_count" << QVariant(" 2147483648") << false;
        QTest::newRow("workforce of '12' persons in a text column")
            << "entry_workforce"
            << "person_count" << QVariant("12") << true;
    }
    void idsThatDoNotFitRefuseTheReport()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, fits);
        // The diary holds dictation 5, which no imported report may name.
        QSqlQuery dictation(*MXVDocument::getDatabase());
        QVERIFY(dictation.prepare("INSERT INTO audio (id, recording, recording_date, recording_time, "
                                  "recording_status) VALUES (5, :bytes, '2015-03-01', '08:00:00', 1)"));
        dictation.bindValue(":bytes", QByteArray("diktat"));
        QVERIFY2(dictation.exec(), qPrintable(dictation.lastError().text()));
        dictation.finish();
        const QString sectionTable = table == "entry" ? QString("entry_attendee") : table;
        writeFile(1, 1, {}, [&](ExchangeFileWriter& file) {
            const qint64 id = table == "entry" && column == "id" ? value.toLongLong() : 300;
            QVariantMap report{{"id", id}, {"number", "050"}, {"env_weather1", "Regen"}};
            if (column != "id") {
                report.insert("user_id", "B");
                report.insert("creation_date", "2015-03-20T10:00:00");
            }
            QVariantMap row{{"entry_id", id}, {"company_id", 7}, {"pos", 1}};
            if (table == "entry_progress") {
                row.insert("description", "Verzug");
            } else if (table == "entry_photo") {
                row.insert("type", 1);
                row.insert("date", "2015-03-20");
                row.insert("photo_image_id", file.addImage());
            } else if (table == "entry_equipment") {
                row.insert("equipment", "Bagger");
            } else if (table == "entry_workforce") {
                row.insert("person_count", 2);
            }
            (table == "entry" ? report : row).insert(column, value);
            if (value.userType() == QMetaType::QString) {
                QVERIFY(
                    file.exec(QString("ALTER TABLE %1 RENAME COLUMN %2 TO %2_before").arg(table, column)));
                QVERIFY(file.exec(QString("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(table, column)));
            }
            if (column == "progress_audio_id")
                QVERIFY(file.insert("audio", {{"id", value},
                                              {"recording", QByteArray("app")},
                                              {"recording_date", "2015-03-20"},
                                              {"recording_time", "10:00:00"},
                                              {"recording_status", 1}}) != -1);
            QVERIFY(file.addReport(report) != -1);
            QVERIFY(file.insert(sectionTable, row) != -1);
            // The file holds the value as it was written, of its kind.
            QSqlQuery stored(file.db());
            QVERIFY(stored.prepare(QString("SELECT count(*) FROM %1 WHERE %2 = :value AND typeof(%2) = :kind")
                                       .arg(table, column) +
                                   (table == "entry" ? " AND env_weather1 = 'Regen'" : "")));
            stored.bindValue(":value", value);
            // A whole real number in a number column the file keeps as an integer.
            const double number = value.toDouble();
            stored.bindValue(":kind", value.userType() == QMetaType::QString                     ? "text"
                                      : std::floor(number) == number && std::fabs(number) < 1e18 ? "integer"
                                                                                                 : "real");
            QVERIFY2(stored.exec() && stored.next(), qPrintable(stored.lastError().text()));
            QCOMPARE(stored.value(0).toInt(), 1);
        });
        run();
        QCOMPARE(reports(), fits ? 2 : 1);
        QSqlQuery diary(*MXVDocument::getDatabase());
        QVERIFY(diary.exec("SELECT count(*) FROM entry WHERE env_weather1 = 'Regen'") && diary.next());
        QCOMPARE(diary.value(0).toInt(), fits ? 1 : 0);
        QVERIFY(diary.exec("SELECT count(*) FROM audio") && diary.next());
        QCOMPARE(diary.value(0).toInt(), fits && column == "progress_audio_id" ? 2 : 1);
        QVERIFY(diary.exec("SELECT count(*) FROM entry WHERE progress_audio_id = 5") && diary.next());
        QCOMPARE(diary.value(0).toInt(), 0);
        QVERIFY(diary.exec(QString("SELECT count(*) FROM %1").arg(sectionTable)) && diary.next());
        QCOMPARE(diary.value(0).toInt(), fits ? 1 : 0);
        if (fits && column != "progress_audio_id" && column != "id") {
            // Read back whole, as the file holds it.
            const QString sql = table == "entry"
                                    ? QString("SELECT %1 FROM entry WHERE env_weather1 = 'Regen'")
                                    : QString("SELECT %1 FROM %2 WHERE entry_id IN (SELECT id FROM "
                                              "entry WHERE env_weather1 = 'Regen')");
            QVERIFY(diary.exec(sql.arg(column, table)) && diary.next());
            QCOMPARE(diary.value(0).toLongLong(), column == "print_notice" ? 1 : value.toLongLong());
        }
        diary.finish();
        const auto* result = box("Ergebnis der Synchronisation");
        QVERIFY(result);
        const QString refused = column == "id" ? "Bericht 050\n" : "Bericht 050-B\n";
        QCOMPARE(result->text.contains("aufgrund von Datenbankfehlern nicht importiert:\n\n" + refused),
                 !fits);
        QCOMPARE(result->text.contains("nicht oder nur teilweise importiert:\n\n" + name(1)), !fits);
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QCOMPARE(QFileInfo::exists(m_cloud + "/" + name(1)), !fits);
    }

    // Master data with an id the diary cannot hold: a project id that agrees
    // with the diary's only in its lower 32 bits is another project, a
    // company id outside 1 to 2^31 - 1, or one that leaves the diary too few
    // ids after it, is refused. Either way the file's master data and reports
    // stay out, the diary is as before and the file stays after the save.
    void masterDataIdsThatDoNotFit_data()
    {
        QTest::addColumn<qint64>("projectId");
        QTest::addColumn<qint64>("companyId");
        QTest::addColumn<QString>("title");
        const qint64 high = Q_INT64_C(1) << 32;
        const qint64 one = 1;
        QTest::newRow("project 2^32 + 1") << high + 1 << Q_INT64_C(7) << "Synchronisationsfehler";
        QTest::newRow("company 2^32 + 7") << one << high + 7 << "Datenbankfehler";
        QTest::newRow("company 2^31") << one << (Q_INT64_C(1) << 31) << "Datenbankfehler";
        QTest::newRow("company 0") << one << Q_INT64_C(0) << "Datenbankfehler";
        QTest::newRow("company -5") << one << Q_INT64_C(-5) << "Datenbankfehler";
        // It leaves the diary one id for the companies added afterwards.
        QTest::newRow("company 2^31 - 2") << one << Q_INT64_C(2147483646) << "Datenbankfehler";
    }
    void masterDataIdsThatDoNotFit()
    {
        QFETCH(qint64, projectId);
        QFETCH(qint64, companyId);
        QFETCH(QString, title);
        QSqlQuery project(*MXVDocument::getDatabase());
        QVERIFY(project.exec("SELECT id FROM mxv") && project.next());
        QCOMPARE(project.value(0).toLongLong(), Q_INT64_C(1));
        project.finish();
        writeFile(1, 1, {}, [&](ExchangeFileWriter& file) {
            file.insert("mxv", {{"id", projectId}, {"name", "App"}, {"createdate", "2015-01-01T00:00:00"}});
            file.insert("company", {{"id", companyId}, {"category", 2}, {"company", "Firma"}, {"pos", 1}});
        });
        const auto diaryState = [] {
            QStringList rows;
            QSqlQuery q(*MXVDocument::getDatabase());
            q.exec("SELECT name FROM mxv");
            while (q.next())
                rows << q.value(0).toString();
            q.exec("SELECT id, company FROM company ORDER BY id");
            while (q.next())
                rows << q.value(0).toString() + " " + q.value(1).toString();
            q.exec("SELECT id_counter FROM id_generator WHERE id_table = 'company'");
            while (q.next())
                rows << q.value(0).toString();
            return rows;
        };
        const QStringList before = diaryState();
        bool masterData = false;
        run(&masterData);
        QVERIFY(!masterData);
        QVERIFY(box(title));
        QCOMPARE(reports(), 0);
        QCOMPARE(diaryState(), before);
        QVERIFY(box("Ergebnis der Synchronisation"));
        QVERIFY(box("Ergebnis der Synchronisation")
                    ->text.contains("nicht oder nur teilweise importiert:\n\n" + name(1)));
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(QFileInfo::exists(m_cloud + "/" + name(1)));
        QCOMPARE(diaryState(), before);
    }

    // A file whose reports are read in date order through an index, one of
    // their later pages damaged: the read fails midway. The reports read
    // before it are no whole file: none of them is kept, the file is named
    // as not imported and stays after the save, with its bytes.
    void reportReadErrorKeepsTheFile_data() { importRows(); }
    void reportReadErrorKeepsTheFile()
    {
        QFETCH(QString, import);
        const QString path = m_cloud + "/" + name(1);
        // Long enough that the reports fill several pages of their table.
        writeFile(1, 24, {{"progress", QString("Fortschritt am Bau, Abschnitt Nord. ").repeated(20)}},
                  [](ExchangeFileWriter& file) {
                      QVERIFY(file.exec("CREATE INDEX entry_date ON entry (inspection_date)"));
                  });
        QVERIFY(DamagedPage::damageLastLeafOf(path, "entry"));
        const QByteArray before = contentOf(path);
        importAs(import, path, 0);
        if (QTest::currentTestFailed())
            return;
        if (import != "by hand, saved at once")
            QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QCOMPARE(reports(), 0);
        // The report list shows none of them either.
        QCOMPARE(m_doc->modelEntryAll()->rowCount(), 1);
        for (const auto& request : m_boxes->requests())
            QVERIFY2(!request.text.contains("erfolgreich importiert"), qPrintable(request.text));
        if (import == "run") {
            QVERIFY(box("Ergebnis der Synchronisation"));
            QVERIFY(box("Ergebnis der Synchronisation")
                        ->text.contains("nicht oder nur teilweise importiert:\n\n" + name(1) + "\n"));
        }
        QCOMPARE(contentOf(path), before);
    }

    void hostileSchemaIsRefused()
    {
        const QString path = m_cloud + "/" + name(1);
        {
            ExchangeFileWriter file(path, "Projekt.bb2");
            QVERIFY(file.exec("DROP TABLE entry"));
            QVERIFY(file.exec(
                "CREATE VIEW entry AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
                "SELECT x AS id FROM n"));
        }
        QElapsedTimer timer;
        timer.start();
        run();
        QVERIFY(timer.elapsed() < 60000);
        QVERIFY(box("Synchronisationsfehler"));
        QVERIFY(box("Synchronisationsfehler")->text.contains("keine gültige Austauschdatei"));
        QCOMPARE(reports(), 0);
    }

    // --- what a read error, a file not whole or a file gone leaves ----------------------

private:
    // The companies of the diary, one line each, in id order.
    static QStringList diaryCompanies()
    {
        QStringList lines;
        QSqlQuery q(*MXVDocument::getDatabase());
        q.exec("SELECT id, category, company FROM company ORDER BY id");
        while (q.next())
            lines << q.value(0).toString() + " " + q.value(1).toString() + " " + q.value(2).toString();
        return lines;
    }

    // Fills the diary's lists up to 46 companies and saves it.
    void diaryWith46Companies()
    {
        const int before = diaryCompanies().size();
        QVERIFY(before < 46);
        for (int i = before; i < 46; ++i) {
            QHash<QString, QVariant> company{
                {"category", 2}, {"company", QString("Firma %1").arg(i + 1)}, {"pos", i + 1}};
            for (const char* field : {"type", "firstname", "lastname", "street", "plz", "city", "telephone",
                                      "telefax", "mobile", "email"})
                company.insert(field, QString(""));
            QVERIFY(m_doc->modelCompany2()->appendRecord(company) >= 0);
        }
        QVERIFY(m_doc->modelCompany2()->submitAllAndFetch());
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QCOMPARE(diaryCompanies().size(), 46);
    }

    // An exchange file with one report, the project row and 46 companies
    // after it. The street of each company is long: its end lies in a page
    // of its own, which only the reading of the company rows reads.
    void fileWithCompanies(int n)
    {
        writeFile(n, 1, {}, [](ExchangeFileWriter& file) {
            QVERIFY(file.insert("mxv", {{"id", 1}, {"name", "App"}, {"createdate", "2015-01-01T00:00:00"}}) >
                    0);
            for (int i = 1; i <= 46; ++i)
                QVERIFY(file.insert("company", {{"id", 1000 + i},
                                                {"category", 2},
                                                {"company", QString("App-Firma %1").arg(i)},
                                                {"street", QString("Straße %1 ").arg(i).repeated(400) +
                                                               QString("Ende der Firma %1.").arg(i)},
                                                {"pos", i}}) > 0);
        });
    }

    // The texts of the boxes shown, besides the import's notice.
    QStringList told() const
    {
        QStringList texts;
        for (const auto& request : m_boxes->requests())
            if (!request.text.endsWith("läuft."))
                texts << request.text;
        return texts;
    }

private slots:
    // The company rows of a file are read after its project row and its
    // counts. A file cut while they are read (a client still writes it), or
    // one with a damaged company or project page (whose count fails; with
    // companies in the file or none), changes no company of the diary: no
    // question about an empty list, no report told as imported; the file
    // stays after the save, said to be incomplete or (damaged) named as not
    // imported. Once the cut file is whole its companies come in.
    void masterDataReadErrorChangesNoCompany_data()
    {
        QTest::addColumn<QString>("import");
        QTest::addColumn<QString>("fault");
        for (const char* import : kImports)
            for (const char* fault : {"cut while its companies are read", "a damaged company page",
                                      "a damaged project page", "a damaged project page, no companies"})
                QTest::addRow("%s, %s", import, fault) << import << fault;
    }
    void masterDataReadErrorChangesNoCompany()
    {
        QFETCH(QString, import);
        QFETCH(QString, fault);
        diaryWith46Companies();
        if (QTest::currentTestFailed())
            return;
        const QStringList companies = diaryCompanies();
        const QString path = m_cloud + "/" + name(1);
        if (fault.endsWith("no companies"))
            writeFile(1, 1, {}, [](ExchangeFileWriter& file) {
                QVERIFY(file.insert("mxv",
                                    {{"id", 1}, {"name", "App"}, {"createdate", "2015-01-01T00:00:00"}}) > 0);
            });
        else
            fileWithCompanies(1);
        const QByteArray whole = contentOf(path);
        const bool cut = fault.startsWith("cut");
        qint64 cutSize = whole.size();
        int closes = 0;
        std::optional<SqliteCloseHook> hook;
        if (cut) {
            // Before the 24th company's street ends; the file's counts are read by then.
            const qint64 pageSize = qint64(quint8(whole.at(16))) << 8 | quint8(whole.at(17));
            const int end = whole.indexOf(QString("Ende der Firma 24.").toUtf8());
            QVERIFY(end > 0);
            cutSize = end / pageSize * pageSize;
            QVERIFY(whole.indexOf(QString("Ende der Firma 23.").toUtf8()) < cutSize);
            // Once the count of its reports is done, the next look at the
            // window (the notice of the master data) finds the file cut.
            hook.emplace(name(1), [&closes, path, cutSize](const QString&) {
                if (++closes == 1)
                    QTimer::singleShot(0, [path, cutSize] {
                        QVERIFY(::truncate(QFile::encodeName(path).constData(), cutSize) == 0);
                    });
            });
            QVERIFY(hook->isActive());
        } else {
            QVERIFY(DamagedPage::damageLastLeafOf(path, fault.contains("company page") ? "company" : "mxv"));
        }
        const QByteArray before = contentOf(path);
        importAs(import, path, cut ? 0 : -1);
        if (QTest::currentTestFailed())
            return;
        hook.reset();
        QCOMPARE(QFileInfo(path).size(), cutSize);
        QCOMPARE(diaryCompanies(), companies);
        QCOMPARE(reports(), 0);
        for (const QString& text : told()) {
            QVERIFY2(!text.contains("Firmenliste in der Importdatei ist leer"), qPrintable(text));
            QVERIFY2(!text.contains("erfolgreich importiert"), qPrintable(text));
        }
        if (cut) {
            QCOMPARE(told().size(), 1);
            QVERIFY2(told().front().contains("noch nicht vollständig"), qPrintable(told().front()));
        } else if (import == "run") {
            QVERIFY(box("Ergebnis der Synchronisation"));
            QVERIFY(box("Ergebnis der Synchronisation")
                        ->text.contains("nicht oder nur teilweise importiert:\n\n" + name(1) + "\n"));
        } else {
            QVERIFY(box("Datenbankfehler"));
            QVERIFY(box("Datenbankfehler")->text.contains(path + "\n konnte nicht importiert werden"));
        }
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QCOMPARE(contentOf(path), before.left(int(cutSize)));
        QCOMPARE(diaryCompanies(), companies);
        if (!cut)
            return;

        // The client writes the rest: the file's companies replace the diary's.
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write(whole.mid(int(cutSize))), whole.size() - cutSize);
        }
        m_boxes->clear();
        importAs(import, path, -1);
        if (QTest::currentTestFailed())
            return;
        if (import != "by hand, saved at once")
            QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QCOMPARE(reports(), 1);
        const QStringList merged = diaryCompanies();
        QCOMPARE(merged.size(), 46);
        QCOMPARE(merged.front(), QString("1001 2 App-Firma 1"));
        QCOMPARE(merged.back(), QString("1046 2 App-Firma 46"));
        QVERIFY(!QFileInfo::exists(path));
    }

    // A file not whole is named in the run's result with the reason it
    // waits: alone, or beside a whole file whose report is told as imported.
    void notWholeFileIsToldOf_data()
    {
        QTest::addColumn<int>("wholeFile");
        QTest::newRow("alone") << 0;
        QTest::newRow("a whole file before it") << 1;
        QTest::newRow("a whole file after it") << 3;
    }
    void notWholeFileIsToldOf()
    {
        QFETCH(int, wholeFile);
        if (wholeFile == 1)
            writeFile(1, 1);
        writeFile(2, 1);
        if (wholeFile == 3)
            writeFile(3, 1);
        const QString waiting = m_cloud + "/" + name(2);
        const QByteArray whole = contentOf(waiting);
        QVERIFY(::truncate(QFile::encodeName(waiting).constData(), whole.size() - 100) == 0);
        run();
        QCOMPARE(told().size(), 1);
        const auto* result = box("Ergebnis der Synchronisation");
        QVERIFY(result);
        QVERIFY2(result->text.contains("nicht oder nur teilweise importiert:\n\n" + name(2) +
                                       " (noch nicht vollständig)\n"),
                 qPrintable(result->text));
        QVERIFY2(result->text.contains("Sie werden importiert, sobald sie vollständig sind."),
                 qPrintable(result->text));
        QVERIFY(!result->text.contains("Import-Fehler"));
        if (wholeFile != 0) {
            QVERIFY(result->text.contains("Folgende Austauschdateien wurden importiert:\n\n" +
                                          name(wholeFile) + "\n"));
            const QString number = wholeFile == 1 ? "001" : "002";
            QVERIFY2(result->text.contains("erfolgreich importiert:\n\nBericht " + number + "-A als Bericht"),
                     qPrintable(result->text));
        } else {
            QVERIFY(!result->text.contains("erfolgreich importiert"));
        }
        QCOMPARE(reports(), wholeFile != 0 ? 1 : 0);
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Hidden), QStringList{name(2)});
        QCOMPARE(contentOf(waiting), whole.left(whole.size() - 100));
    }

    // A file picked for the import by hand that another computer imported
    // and removed before this import read it is told as gone, not as an
    // error for the support; nothing is imported or made.
    void fileGoneBeforeTheImportByHand()
    {
        writeFile(1, 1);
        const QString path = m_cloud + "/" + name(1);
        // Gone once its reports are counted.
        const SqliteCloseHook hook(name(1), [path](const QString&) { QFile::remove(path); });
        QVERIFY(hook.isActive());
        MXVReportSynchronisation engine(m_doc.get());
        bool masterData = false;
        int saves = 0;
        QCOMPARE(engine.importExchangeFile(path, &masterData,
                                           [&](bool) {
                                               ++saves;
                                               return true;
                                           }),
                 -1);
        QVERIFY(hook.ran());
        QVERIFY(!box("Datenbankfehler"));
        QVERIFY(!box("Synchronisationsfehler"));
        QCOMPARE(told().size(), 1);
        QVERIFY2(told().front().contains(path + "\nist nicht mehr vorhanden"), qPrintable(told().front()));
        QCOMPARE(saves, 0);
        QVERIFY(!masterData);
        QCOMPARE(reports(), 0);
        QVERIFY(!QFileInfo::exists(path));
    }

    // --- removals stopped midway, and file systems without some calls -------------------
private:
    // The app's first report, as writeFile(1, 1) writes it.
    static QVariantMap appReport()
    {
        return {{"id", 101},
                {"number", "001"},
                {"inspection_date", "2015-03-02"},
                {"user_id", "A"},
                {"creation_date", "2015-03-01T00:00:01"}};
    }

    // The name of the open diary, as the app writes it into its files.
    QString diaryFileName() const { return QFileInfo(m_diary).fileName(); }

    // The app's file in write-ahead mode with its reports committed into
    // its log: the writer stays open, so that the log stays beside it.
    std::unique_ptr<ExchangeFileWriter> appFileWithLog(const QString& path, const QList<QVariantMap>& reports)
    {
        auto file = std::make_unique<ExchangeFileWriter>(path, diaryFileName());
        if (!file->isValid() || !file->useWriteAheadLog())
            return nullptr;
        for (const QVariantMap& report : reports) {
            if (file->addReport(report) <= 0)
                return nullptr;
        }
        return file;
    }

    // A cloud client puts the file at from (and its log, where it has one) in
    // the folder at path: downloaded beside it and renamed over the name,
    // the log first.
    bool delivered(const QString& from, const QString& path, bool withLog)
    {
        const QString download = m_cloud + "/.download";
        for (const QString& suffix : {QString("-wal"), QString()}) {
            if ((suffix.isEmpty() || withLog) && (!QFile::copy(from + suffix, download + suffix) ||
                                                  !renamedOver(download + suffix, path + suffix)))
                return false;
        }
        return true;
    }

    // The app sends the file at path again under its name, with its report
    // (its weather now "zweite Fassung") and the late one (unless told not
    // to): a file in write-ahead mode with its own log, or one without a log.
    bool sentAgain(const QString& path, bool withLog, bool withLate = true)
    {
        const QString again = m_dir->filePath("again.bed");
        QVariantMap report = appReport();
        report.insert("env_weather1", "zweite Fassung");
        QList<QVariantMap> reports{report};
        if (withLate)
            reports << lateReport();
        if (withLog) {
            const std::unique_ptr<ExchangeFileWriter> file = appFileWithLog(again, reports);
            return file && delivered(again, path, true);
        }
        {
            ExchangeFileWriter file(again, diaryFileName());
            if (!file.isValid())
                return false;
            for (const QVariantMap& each : reports) {
                if (file.addReport(each) <= 0)
                    return false;
            }
        }
        return delivered(again, path, false);
    }

    // The next run brings in whatever of the app's reports the diary lacks
    // (the late one among them), tells no error, and its save leaves the
    // folder empty: no file, no log, nothing aside. The app's first report
    // has the weather given, where one is.
    void nothingIsLostWithTheNextRun(const QString& firstWeather = QString())
    {
        m_boxes->clear();
        run();
        QVERIFY(!box("Synchronisationsfehler"));
        QVERIFY(!box("Datenbankfehler"));
        QCOMPARE(reports(), 2);
        QSqlQuery late(*MXVDocument::getDatabase());
        QVERIFY(late.exec("SELECT env_weather1 FROM entry WHERE user_id = 'B'") && late.next());
        QCOMPARE(late.value(0).toString(), QString("nachgetragen"));
        if (!firstWeather.isNull()) {
            // The version sent last, read after what was left aside.
            QVERIFY(late.exec("SELECT env_weather1 FROM entry WHERE user_id = 'A'") && late.next());
            QCOMPARE(late.value(0).toString(), firstWeather);
        }
        late.finish();
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(!box("Dateifehler"));
        QCOMPARE(FolderFiles::entriesOf(m_cloud), QStringList());
    }

    static const char* stepName(AsideStep step)
    {
        switch (step) {
        case AsideStep::FolderMade:
            return "empty folder made";
        case AsideStep::GroupMade:
            return "folder made";
        case AsideStep::FileAside:
            return "file aside";
        case AsideStep::LogAside:
            return "log aside";
        case AsideStep::Judging:
            return "judging";
        case AsideStep::Held:
            return "judged as read";
        case AsideStep::Deleted:
            return "deleting";
        case AsideStep::PuttingBack:
            return "putting back";
        case AsideStep::LinkedBack:
            return "linked back";
        case AsideStep::LogBack:
            return "log back";
        case AsideStep::FileBack:
            return "file back";
        }
        return "";
    }

private slots:
    // The removal after the save is killed at one of its steps (a crash, a
    // logout, a power cut). Then (a) the app sends the file it had sent
    // again under its name, with one more report (with a log of its own or
    // without one), or (b) the app had changed the file after the import
    // read it (a report more in its log, or the file written anew in place).
    // The next run takes up what the removal left, before it lists the
    // folder: it reads no old log with a newer file, imports every report
    // the diary lacks, and its save leaves nothing in the folder. A file
    // with a log is read from a private copy; a plain one in place. Where
    // (c) the app had changed the log and then sends the file again without
    // a log and without the late report, the changed log is taken back to
    // the file aside, read with it before the newer version, never beside
    // that.
    void killedRemovalIsTakenUp_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("fileSystem");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("occurrence");
        using S = AsideStep;
        const auto add = [](const char* file, const char* then, const char* fileSystem, S step,
                            int occurrence) {
            QTest::addRow("%s, %s%s%s, killed at %s #%d", file, then, *fileSystem ? ", " : "", fileSystem,
                          stepName(step), occurrence)
                << file << then << fileSystem << int(step) << occurrence;
        };
        const std::pair<S, int> held[] = {{S::FileAside, 1}, {S::LogAside, 1}, {S::Judging, 1},
                                          {S::Held, 1},      {S::Deleted, 1},  {S::Deleted, 2},
                                          {S::Deleted, 3},   {S::Deleted, 4}};
        for (const char* file : {"with its log", "with a hot journal"}) {
            for (const auto& step : held) {
                add(file, "sent again without a log", "", step.first, step.second);
                if (QByteArray(file) == "with its log")
                    add(file, "sent again with its own log", "", step.first, step.second);
            }
        }
        // Before the file moved, a log sent along takes the old one's place.
        add("with its log", "sent again with its own log", "", S::GroupMade, 1);
        const std::pair<S, int> putBack[] = {{S::FolderMade, 1}, {S::GroupMade, 1}, {S::FileAside, 1},
                                             {S::LogAside, 1},   {S::Judging, 1},   {S::PuttingBack, 1},
                                             {S::LogBack, 1},    {S::FileBack, 1}};
        for (const auto& step : putBack) {
            add("with its log", "changed in place", "", step.first, step.second);
            if (step.first != S::LogAside && step.first != S::LogBack)
                add("plain", "changed in place", "", step.first, step.second);
        }
        add("with its log", "changed in place", "no RENAME_NOREPLACE", S::LinkedBack, 1);
        add("with its log", "changed in place", "no RENAME_NOREPLACE", S::LinkedBack, 2);
        add("with its log", "changed in place", "no RENAME_NOREPLACE", S::LogBack, 1);
        add("with its log", "changed in place", "no RENAME_NOREPLACE, no links", S::LogBack, 1);
        add("plain", "changed in place", "no RENAME_NOREPLACE", S::LinkedBack, 1);
        add("with its log", "changed in place, then sent again without the late report", "", S::FileAside, 1);
        add("with its log", "changed in place, then sent again without the late report",
            "no RENAME_NOREPLACE", S::FileAside, 1);
    }
    void killedRemovalIsTakenUp()
    {
        QFETCH(QString, file);
        QFETCH(QString, then);
        QFETCH(QString, fileSystem);
        QFETCH(int, step);
        QFETCH(int, occurrence);
        const QString path = m_cloud + "/" + name(1);
        const QString appPath = m_dir->filePath("app.bed");
        std::unique_ptr<ExchangeFileWriter> app;
        if (file == "with its log") {
            app = appFileWithLog(appPath, {appReport()});
            QVERIFY(app);
            QVERIFY(QFile::copy(appPath, path) && QFile::copy(appPath + "-wal", path + "-wal"));
        } else {
            writeFile(1, 1, {{"env_weather1", "Sonne"}});
            if (file == "with a hot journal")
                writerCrashedInACommit(path, "hot");
        }
        // The same file system all along.
        LimitedFileSystem fileSystemNow;
        if (fileSystem.startsWith("no RENAME_NOREPLACE"))
            fileSystemNow.refuseNoReplace(EINVAL);
        if (fileSystem.endsWith("no links"))
            fileSystemNow.refuseLinks();
        run();
        QCOMPARE(reports(), 1);
        if (then.startsWith("changed in place")) {
            if (app) {
                // A report more in its log, which the client writes in place.
                QVERIFY(app->addReport(lateReport()) > 0);
                QVERIFY(FolderFiles::put(path + "-wal", FolderFiles::bytesOf(appPath + "-wal")));
            } else {
                ExchangeFileChange rewrite(QStringLiteral(RVZ_EXCHANGEWRITE_CHILD));
                QVERIFY(rewrite.start("rewrite", path));
                QCOMPARE(rewrite.finish(), 0);
            }
        }
        fileSystemNow.atStep(AsideStep(step), occurrence, true);
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY2(fileSystemNow.reached(), "the removal never came to the step");
        QVERIFY(!box("Dateifehler"));
        const bool again = then.contains("sent again");
        if (then.endsWith("without the late report")) {
            // The late report lies only in the changed log.
            QVERIFY(sentAgain(path, false, false));
            const QStringList listed = MXVReportSynchronisation::getExchangeFiles(m_diary, m_cloud);
            QCOMPARE(listed.size(), 2);
            QVERIFY(isSetAside(m_cloud + "/" + listed.first()));
            QCOMPARE(listed.last(), name(1));
            QVERIFY2(!QFileInfo::exists(path + "-wal"),
                     "the changed log of the file aside lies beside the newer version");
        } else if (again) {
            QVERIFY(sentAgain(path, then.endsWith("its own log")));
        } else {
            // Back at its name, and only there.
            QCOMPARE(MXVReportSynchronisation::getExchangeFiles(m_diary, m_cloud), QStringList{name(1)});
        }
        nothingIsLostWithTheNextRun(again ? "zweite Fassung" : QString());
    }

    // A removal killed, and the next run's take-up of what it left killed
    // too: the run after brings it in.
    void killedTakeUpIsTakenUp_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("occurrence");
        for (const auto& step :
             {std::make_pair(AsideStep::PuttingBack, 1), std::make_pair(AsideStep::LogBack, 1),
              std::make_pair(AsideStep::FileBack, 1)})
            QTest::addRow("%s #%d", stepName(step.first), step.second) << int(step.first) << step.second;
    }
    void killedTakeUpIsTakenUp()
    {
        QFETCH(int, step);
        QFETCH(int, occurrence);
        const QString path = m_cloud + "/" + name(1);
        const QString appPath = m_dir->filePath("app.bed");
        const std::unique_ptr<ExchangeFileWriter> app = appFileWithLog(appPath, {appReport()});
        QVERIFY(app);
        QVERIFY(QFile::copy(appPath, path) && QFile::copy(appPath + "-wal", path + "-wal"));
        run();
        QCOMPARE(reports(), 1);
        QVERIFY(app->addReport(lateReport()) > 0);
        QVERIFY(FolderFiles::put(path + "-wal", FolderFiles::bytesOf(appPath + "-wal")));
        LimitedFileSystem fileSystem;
        fileSystem.atStep(AsideStep::Judging, 1, true);
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(fileSystem.reached());
        fileSystem.atStep(AsideStep(step), occurrence, true);
        m_boxes->clear();
        QCOMPARE(run(), QStringList());
        QVERIFY(fileSystem.reached());
        QVERIFY(m_boxes->isEmpty());
        nothingIsLostWithTheNextRun();
    }

    // A newer version a client renames to the name once the file is aside,
    // or as its log goes back to its name, stays there with no log of
    // another file beside it, and comes in with the next run; an imported
    // file goes with the save without a word; a changed one goes back to its
    // name with its log, or, where a newer version holds the name, stays
    // aside with its log and comes in before it. A newer version with its
    // own log keeps that log: the removal takes no log that came to the
    // name after the file went aside. Also where renameat2 refuses
    // RENAME_NOREPLACE, and where links are refused too.
    void removalNeverReplacesANewerVersion_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("links");
        QTest::addColumn<QString>("change");
        for (const int refusal : {0, EINVAL, ENOSYS})
            for (const bool links : {true, false})
                for (const char* change :
                     {"none", "newer version renamed in once it is aside", "changed",
                      "changed, newer version renamed in once it is aside",
                      "changed, newer version renamed in as its log goes back",
                      "newer version with its own log renamed in once it is aside",
                      "changed, newer version with its own log renamed in once it is aside"}) {
                    if (refusal == 0 && !links)
                        continue;
                    QTest::addRow("%s%s, %s",
                                  refusal == 0        ? "RENAME_NOREPLACE"
                                  : refusal == EINVAL ? "EINVAL"
                                                      : "ENOSYS",
                                  links ? "" : ", no links", change)
                        << refusal << links << change;
                }
    }
    void removalNeverReplacesANewerVersion()
    {
        QFETCH(int, refusal);
        QFETCH(bool, links);
        QFETCH(QString, change);
        LimitedFileSystem fileSystem;
        fileSystem.refuseNoReplace(refusal);
        if (!links)
            fileSystem.refuseLinks();
        const QString path = m_cloud + "/" + name(1);
        const QString appPath = m_dir->filePath("app.bed");
        const std::unique_ptr<ExchangeFileWriter> app = appFileWithLog(appPath, {appReport()});
        QVERIFY(app);
        QVERIFY(QFile::copy(appPath, path) && QFile::copy(appPath + "-wal", path + "-wal"));
        // The client's download of the newer version, without a log.
        const QString newer = m_dir->filePath("newer.bed");
        {
            ExchangeFileWriter file(newer, "Projekt.bb2");
            QVERIFY(file.addReport(appReport()) > 0 && file.addReport(lateReport()) > 0);
        }
        const QByteArray newerContent = contentOf(newer);
        // The same newer version in write-ahead mode, its reports in its log.
        const QString newerWithLog = m_dir->filePath("newerlog.bed");
        const std::unique_ptr<ExchangeFileWriter> newerApp =
            appFileWithLog(newerWithLog, {appReport(), lateReport()});
        QVERIFY(newerApp);
        const QByteArray newerFileContent = contentOf(newerWithLog);
        const QByteArray newerLog = contentOf(newerWithLog + "-wal");
        const bool ownLog = change.contains("its own log");
        run();
        QCOMPARE(reports(), 1);
        const bool changed = change.startsWith("changed");
        if (changed) {
            QVERIFY(app->addReport(lateReport()) > 0);
            QVERIFY(FolderFiles::put(path + "-wal", FolderFiles::bytesOf(appPath + "-wal")));
        }
        const QByteArray content = contentOf(path);
        const QByteArray log = contentOf(path + "-wal");
        const bool renamedIn = change.contains("newer version");
        if (renamedIn)
            fileSystem.atStep(change.endsWith("goes back") ? AsideStep::LogBack : AsideStep::FileAside, 1,
                              false,
                              [&] { QVERIFY(delivered(ownLog ? newerWithLog : newer, path, ownLog)); });
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QCOMPARE(fileSystem.reached(), renamedIn);
        QVERIFY(!box("Dateifehler"));
        if (change == "none") {
            QCOMPARE(FolderFiles::entriesOf(m_cloud), QStringList());
            return;
        }
        if (renamedIn && ownLog) {
            QCOMPARE(contentOf(path), newerFileContent);
            QVERIFY2(contentOf(path + "-wal") == newerLog, "the newer version lost its own log");
        } else if (renamedIn) {
            QCOMPARE(contentOf(path), newerContent);
            QVERIFY2(!QFileInfo::exists(path + "-wal"), "a log lies beside the newer version");
        } else {
            QCOMPARE(contentOf(path), content);
            QCOMPARE(contentOf(path + "-wal"), log);
        }
        nothingIsLostWithTheNextRun();
    }

    // Another process's take-up lists the folder just as a removal has made
    // its aside folder, before the removal locks it: the take-up finds it
    // empty and removes it, or holds it locked a while and then removes it.
    // The removal works in a folder of its own that it has locked, which the
    // take-up leaves alone, and the imported file goes with the save without
    // a word.
    void removalWorksInAFolderItHasLocked_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("the new folder removed by another take-up") << false;
        QTest::newRow("the new folder held by another take-up") << true;
    }
    void removalWorksInAFolderItHasLocked()
    {
        QFETCH(bool, held);
        const QString path = m_cloud + "/" + name(1);
        const QString appPath = m_dir->filePath("app.bed");
        const std::unique_ptr<ExchangeFileWriter> app = appFileWithLog(appPath, {appReport()});
        QVERIFY(app);
        QVERIFY(QFile::copy(appPath, path) && QFile::copy(appPath + "-wal", path + "-wal"));
        run();
        QCOMPARE(reports(), 1);
        const auto takeUp = [&] {
            QCOMPARE(takeUpSetAside(m_cloud, [](const QString&) { return true; }), QStringList());
        };
        int lock = -1;
        LimitedFileSystem fileSystem;
        fileSystem.atStep(AsideStep::FolderMade, 1, false, [&] {
            if (!held) {
                takeUp();
                return;
            }
            const QStringList folders =
                QDir(m_cloud).entryList({".*.rvz-aside-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
            QCOMPARE(folders.size(), 1);
            lock = ::open(QFile::encodeName(m_cloud + "/" + folders.first()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(lock >= 0);
            QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);
        });
        if (held)
            fileSystem.alsoAtStep(AsideStep::GroupMade, 1, [&] {
                ::close(lock);
                takeUp();
            });
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(fileSystem.reached());
        QVERIFY(!box("Dateifehler"));
        QCOMPARE(FolderFiles::entriesOf(m_cloud), QStringList());
    }

    // A diary whose name is long in bytes (its umlauts take two each) has
    // exchange files whose names leave no room for the whole of them in the
    // name of an aside folder, which holds them shortened. A changed file
    // whose removal was killed once it was aside, or that stayed aside as a
    // newer version took its name, is taken up by the next run all the same:
    // put back at its name, or read before the newer version.
    void longNameIsTakenUp_data()
    {
        QTest::addColumn<bool>("newerVersion");
        QTest::newRow("killed once the file is aside") << false;
        QTest::newRow("kept aside, a newer version at its name") << true;
    }
    void longNameIsTakenUp()
    {
        QFETCH(bool, newerVersion);
        // 195 characters in 221 bytes.
        const QString base = QStringLiteral(
            "Überwachung Brücke Mühlbachstraße, Überbau Süd, Lärmschutzwände, Gründächer, Außenanlagen, "
            "Fußgängerübergänge, Höhenänderungen, Bäume, Gewässer, Öltanks, Dübel, Kühltürme, Kräne, "
            "Gerüste, Straßen");
        m_diary = m_dir->filePath(base + ".bb2");
        QCOMPARE(m_doc->save(m_diary), int(MXVDocument::SaveDone));
        const QString fileName = base + QStringLiteral(".%1.bed").arg(1, 19, 10, QLatin1Char('0'));
        QCOMPARE(QFile::encodeName(fileName).size(), 245);
        const QString path = m_cloud + "/" + fileName;
        const QString appPath = m_dir->filePath("app.bed");
        const std::unique_ptr<ExchangeFileWriter> app = appFileWithLog(appPath, {appReport()});
        QVERIFY(app);
        QVERIFY(QFile::copy(appPath, path) && QFile::copy(appPath + "-wal", path + "-wal"));
        run();
        QCOMPARE(reports(), 1);
        // A report more in its log, which the client writes in place.
        QVERIFY(app->addReport(lateReport()) > 0);
        QVERIFY(FolderFiles::put(path + "-wal", FolderFiles::bytesOf(appPath + "-wal")));
        LimitedFileSystem fileSystem;
        fileSystem.atStep(AsideStep::FileAside, 1, !newerVersion, [&] {
            // The late report lies only in the changed log.
            if (newerVersion)
                QVERIFY(sentAgain(path, false, false));
        });
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(fileSystem.reached());
        QVERIFY(!box("Dateifehler"));
        const QStringList listed = MXVReportSynchronisation::getExchangeFiles(m_diary, m_cloud);
        if (newerVersion) {
            QCOMPARE(listed.size(), 2);
            QVERIFY(isSetAside(m_cloud + "/" + listed.first()));
            QCOMPARE(QFileInfo(listed.first()).fileName(), fileName);
            QCOMPARE(listed.last(), fileName);
        } else {
            QCOMPARE(listed, QStringList{fileName});
        }
        nothingIsLostWithTheNextRun(newerVersion ? "zweite Fassung" : QString());
    }

    // Where the file system cannot look for the data past a hole (lseek
    // refuses SEEK_DATA), a file read whole (here with a hot journal) that
    // is changed in place at its size is read as it is, not taken for
    // holes: it stays with the save, and the next run imports it.
    void changedFileWithoutLooksForDataStays()
    {
        LimitedFileSystem fileSystem;
        fileSystem.refuseSeekData();
        const QString path = m_cloud + "/" + name(1);
        writeFile(1, 1, {{"env_weather1", "Sonne"}}, [](ExchangeFileWriter& file) {
            QVERIFY(file.addImage(77, noisePicture().repeated(8)) > 0);
        });
        writerCrashedInACommit(path, "hot");
        const qint64 size = QFileInfo(path).size();
        QVERIFY2(size >= 4 * 64 * 1024, "the file holds too few blocks of the digest");
        run();
        QCOMPARE(reports(), 1);
        // A byte of the picture, in the middle of a page in the middle of the file.
        const qint64 at = size / 2 / 4096 * 4096 + 2048;
        QByteArray bytes = contentOf(path);
        bytes[int(at)] = char(bytes.at(int(at)) ^ 0x5a);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::pwrite(fd, bytes.constData() + at, 1, off_t(at)), ssize_t(1));
        ::close(fd);
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QVERIFY(!box("Dateifehler"));
        QVERIFY2(QFileInfo(path).isFile(), "the changed file went with the save");
        QCOMPARE(contentOf(path), bytes);
        m_boxes->clear();
        run();
        QVERIFY(box("Ergebnis der Synchronisation"));
        QCOMPARE(m_doc->save(), int(MXVDocument::SaveDone));
        QCOMPARE(FolderFiles::entriesOf(m_cloud), QStringList());
    }
};

RVZ_TEST_MAIN(TestExchangeRun)
#include "tst_exchangerun.moc"

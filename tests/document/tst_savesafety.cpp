#include "DiaryFiles.h"
#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/DocumentsConnection.h"
#include "document/LockInfoFile.h"
#include "document/MXVDocument.h"
#include "platform/DurableFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlError>
#include <QTemporaryDir>

#include <memory>

#include <sys/file.h>
#include <unistd.h>

using namespace DiaryFiles;

// Every file copy made while it lives stops halfway, as a copy cut short by
// a full or failing disk would, yet reports success.
class TruncatingCopies : public DurableFile::Operations
{
public:
    TruncatingCopies() { DurableFile::setOperations(this); }
    ~TruncatingCopies() override { DurableFile::setOperations(nullptr); }
    TruncatingCopies(const TruncatingCopies&) = delete;
    TruncatingCopies& operator=(const TruncatingCopies&) = delete;

    int copy(int in, int out, qint64 size) override
    {
        ++m_copies;
        const int error = Operations::copy(in, out, size);
        if (error != 0)
            return error;
        return ::ftruncate(out, off_t(size / 2 / 4096 * 4096)) == 0 ? 0 : errno;
    }
    int copies() const { return m_copies; }

private:
    int m_copies = 0;
};

// Fails the sync of every temporary file a save writes, as a disk that
// refuses the write-back (EIO) does.
class FailingTemporarySyncs : public DurableFile::Operations
{
public:
    FailingTemporarySyncs() { DurableFile::setOperations(this); }
    ~FailingTemporarySyncs() override { DurableFile::setOperations(nullptr); }
    FailingTemporarySyncs(const FailingTemporarySyncs&) = delete;
    FailingTemporarySyncs& operator=(const FailingTemporarySyncs&) = delete;

    int sync(int fd, const QString& path) override
    {
        if (QFileInfo(path).fileName().contains(QLatin1String("rvz-tmp"))) {
            ++m_failed;
            return EIO;
        }
        return Operations::sync(fd, path);
    }
    int failed() const { return m_failed; }

private:
    int m_failed = 0;
};

// The diary file stays whole when a second instance, a careless user or the
// file system gets in the way of a save.
class TestSaveSafety : public QObject, protected Fixture
{
    Q_OBJECT

    // Every empty file below the test folder.
    QStringList emptyFiles() const
    {
        QStringList empty;
        QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.fileInfo().size() == 0)
                empty << it.filePath();
        }
        return empty;
    }

    // The temporaries of target in its folder, by name.
    static QStringList temporariesOf(const QString& target)
    {
        QStringList found;
        const QString name = QFileInfo(target).fileName();
        for (const QString& entry :
             QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden)) {
            if (DurableFile::isTemporaryOf(entry, name))
                found << entry;
        }
        return found;
    }

    static bool waitForLine(QProcess& process, const QByteArray& line, QByteArray* output)
    {
        while (!output->contains(line)) {
            if (!process.waitForReadyRead(20000))
                return false;
            *output += process.readAllStandardOutput();
        }
        return true;
    }

    // A second process saves source under target's name and stops while it
    // writes target's temporary, holding it; with killed it is then killed.
    // The temporary it leaves (one) is given back in written.
    static void saveAsLeftWriting(QProcess& writer, const QString& source, const QString& target, bool killed,
                                  QStringList& written)
    {
        writer.start(helperPath(), {QStringLiteral("saveashold"), source, target});
        QVERIFY(writer.waitForStarted());
        QByteArray output;
        QVERIFY2(waitForLine(writer, "writing", &output), output.constData());
        written = temporariesOf(target);
        QCOMPARE(written.size(), 1);
        if (killed) {
            writer.kill();
            QVERIFY(writer.waitForFinished(20000));
            QCOMPARE(temporariesOf(target), written);
        }
    }

    // A documents row of the open diary's documents database with that status.
    static bool addDocument(const QString& diaryPath, int id, int status)
    {
        DocumentsConnection connection(MXVDocument::documentsDatabasePath(diaryPath));
        QSqlQuery query(connection.db());
        query.prepare(QStringLiteral("INSERT INTO documents (id, entry_id, tablename, documentname, "
                                     "document_content, record_id, status) VALUES (:id, 1, "
                                     "'entry_scheduleddelivery', 'Plan.pdf', 'PDF', 1, :status)"));
        query.bindValue(QStringLiteral(":id"), id);
        query.bindValue(QStringLiteral(":status"), status);
        return query.exec();
    }

    static bool execDocuments(const QString& diaryPath, const QString& sql)
    {
        DocumentsConnection connection(MXVDocument::documentsDatabasePath(diaryPath));
        QSqlQuery query(connection.db());
        return query.exec(sql);
    }

    // The diary, its backup slots and every other file of the folder but
    // the working copy, with their contents.
    QMap<QString, QByteArray> filesBesideWorkingCopy(const QString& diaryPath) const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path != MXVDocument::workingCopyPath(diaryPath))
                files.insert(path, readAll(path));
        }
        return files;
    }

    static QStringList documentStatuses(const QString& diaryPath)
    {
        DocumentsConnection connection(MXVDocument::documentsDatabasePath(diaryPath));
        QSqlQuery query(connection.db());
        query.exec(QStringLiteral("SELECT id, status FROM documents ORDER BY id"));
        QStringList rows;
        while (query.next())
            rows << query.value(0).toString() + QLatin1Char('|') + query.value(1).toString();
        return rows;
    }

private slots:
    void init() { setUp(); }

    void cleanup() { tearDown(); }

    // A second instance that opens the diary while the first is inside its
    // save is told the diary is in use; the first's save completes.
    void secondInstanceDuringSave()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString workingCopy = MXVDocument::workingCopyPath(path);
        QVERIFY(makeDiary(path, QStringLiteral("crash-0")));

        QProcess first;
        first.start(helperPath(), {QStringLiteral("savehold"), path});
        QVERIFY(first.waitForStarted());
        QByteArray output;
        QVERIFY2(waitForLine(first, "holding", &output), output.constData());

        bool reportError = true;
        QVERIFY(!m_doc->open(path, &reportError));
        QVERIFY(!reportError);
        QVERIFY(box(QStringLiteral("Datenbank in Bearbeitung")));
        QVERIFY(QFileInfo::exists(workingCopy));

        first.write("\n");
        QVERIFY2(waitForLine(first, "saved ", &output), output.constData());
        QVERIFY2(output.contains("saved 0"), output.constData());
        QCOMPARE(marker(path), QStringLiteral("crash-1"));
        QCOMPARE(marker(MXVDocument::backupSlotPath(path, 0)), QStringLiteral("crash-0"));
        QVERIFY(QFileInfo::exists(workingCopy));
        QVERIFY2(!output.contains("box "), output.constData());

        first.closeWriteChannel();
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(workingCopy));
        QCOMPARE(marker(path), QStringLiteral("crash-1"));
    }

    // A "Speichern unter" killed while it writes its new file leaves that
    // file's temporary (and the empty working copy that held the target)
    // beside the target; the next open of the target or the next save to it
    // removes them. While another instance's save still writes, the target
    // is held by it: opening it or saving over it is refused, its temporary
    // and lock-info file stay, and that save ends well.
    void temporariesOfASaveAs_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::addColumn<QString>("next");
        QTest::newRow("killed, target opened") << true << "open";
        QTest::newRow("killed, saved as the target") << true << "save as";
        QTest::newRow("still writing, target opened") << false << "open";
        QTest::newRow("still writing, saved as the target") << false << "save as";
    }

    void temporariesOfASaveAs()
    {
        QFETCH(bool, killed);
        QFETCH(QString, next);
        const QString source = file(QStringLiteral("Quelle.bb2"));
        const QString target = file(QStringLiteral("Ziel.bb2"));
        const QString other = file(QStringLiteral("Andere.bb2"));
        QVERIFY(makeDiary(source, QStringLiteral("crash-0")));
        QVERIFY(makeDiary(target, QStringLiteral("ziel")));
        QVERIFY(makeDiary(other, QStringLiteral("andere")));
        const auto temporaries = [&target]() { return temporariesOf(target); };

        QProcess writer;
        QStringList written;
        saveAsLeftWriting(writer, source, target, killed, written);
        if (QTest::currentTestFailed())
            return;

        const QString lockFile = LockInfoFile::pathFor(target);
        const QByteArray writersLockFile = readAll(lockFile);
        QVERIFY(!writersLockFile.isEmpty());
        if (next == QLatin1String("open")) {
            QCOMPARE(openDiary(target), killed);
            if (killed)
                QCOMPARE(openMarker(), QStringLiteral("ziel"));
            else
                QVERIFY(box(QStringLiteral("Datenbank in Bearbeitung")));
        } else {
            QVERIFY(openDiary(other));
            QCOMPARE(m_doc->save(target), killed ? 0 : 2);
            QCOMPARE(marker(target), killed ? QStringLiteral("andere") : QStringLiteral("ziel"));
            if (!killed) {
                QVERIFY(box(QStringLiteral("Dateifehler")));
                QCOMPARE(box(QStringLiteral("Dateifehler"))->text, MXVDocument::heldTargetText(target));
            }
        }
        QCOMPARE(temporaries(), killed ? QStringList() : written);
        if (m_doc->isValid())
            QVERIFY(m_doc->close());
        if (killed) {
            QVERIFY(!QFileInfo::exists(MXVDocument::workingCopyPath(target)));
            return;
        }
        QCOMPARE(readAll(lockFile), writersLockFile);

        // The other instance's save goes on and ends well.
        writer.write("\n");
        QByteArray output;
        QVERIFY2(waitForLine(writer, "saved ", &output), output.constData());
        QVERIFY2(output.contains("saved 0"), output.constData());
        writer.closeWriteChannel();
        QVERIFY(writer.waitForFinished(20000));
        QCOMPARE(writer.exitCode(), 0);
        QCOMPARE(marker(target), QStringLiteral("crash-1"));
        QCOMPARE(temporaries(), QStringList());
    }

    // "Speichern unter" holds its target from the check to the end: a second
    // instance that opens the target while the new file is written, or once
    // the new working copy has its name (before the diary connection has
    // taken it), is told that it is in use, and the save ends well with its
    // own lock-info file and working copy.
    void saveAsHoldsItsTarget_data()
    {
        QTest::addColumn<bool>("placed");
        QTest::newRow("while the new file is written") << false;
        QTest::newRow("once the new working copy has its name") << true;
    }

    void saveAsHoldsItsTarget()
    {
        QFETCH(bool, placed);
        const QString source = file(QStringLiteral("Quelle.bb2"));
        const QString target = file(QStringLiteral("Ziel.bb2"));
        QVERIFY(makeDiary(source, QStringLiteral("quelle")));
        QVERIFY(makeDiary(target, QStringLiteral("ziel")));
        QVERIFY(openDiary(source));
        QVERIFY(setMarker(QStringLiteral("neu")));

        QByteArray said;
        bool ran = false;
        auto openTarget = [&]() {
            QProcess second;
            second.start(helperPath(), {QStringLiteral("hold"), target});
            second.closeWriteChannel();
            if (second.waitForStarted() && second.waitForFinished(20000))
                said = second.readAllStandardOutput();
            ran = true;
        };
        int saved = -1;
        {
            const auto noHooks = qScopeGuard([] {
                MXVDocument::setSaveHook({});
                MXVDocument::setWorkingCopyPlacedHook({});
            });
            if (placed)
                MXVDocument::setWorkingCopyPlacedHook(openTarget);
            else
                MXVDocument::setSaveHook(openTarget);
            saved = m_doc->save(target);
        }
        QVERIFY(ran);
        QVERIFY2(said.contains("box Datenbank in Bearbeitung"), said.constData());
        QVERIFY2(said.contains("open failed"), said.constData());
        QVERIFY(!box(QStringLiteral("Datenbankfehler")));
        QCOMPARE(saved, 0);
        QCOMPARE(marker(target), QStringLiteral("neu"));
        QCOMPARE(m_doc->filepath(), target);
        QVERIFY(QFileInfo::exists(MXVDocument::workingCopyPath(target)));
        QCOMPARE(
            QDir(m_dir->path()).entryList({QStringLiteral("*leftover*")}, QDir::AllEntries | QDir::Hidden),
            QStringList());
        QStringList lines;
        QVERIFY(LockInfoFile::read(LockInfoFile::pathFor(target), &lines));
        QCOMPARE(lines.value(0), LockInfoFile::currentUser());
        // The working copy is this instance's: edits go on into it and are saved.
        QVERIFY(setMarker(QStringLiteral("weiter")));
        QCOMPARE(m_doc->save(), 0);
        QCOMPARE(marker(target), QStringLiteral("weiter"));
        QVERIFY(m_doc->close());
        QVERIFY(!QFileInfo::exists(LockInfoFile::pathFor(target)));
    }

    // The open holds the working copy it makes from the moment it has its
    // name: a second instance that opens the same diary right then (before
    // the diary connection has taken the file) is told that it is in use,
    // instead of taking the new working copy for a leftover and opening the
    // diary too.
    void openHoldsItsNewWorkingCopy()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("bau")));
        QByteArray said;
        bool ran = false;
        const auto noHook = qScopeGuard([] { MXVDocument::setWorkingCopyPlacedHook({}); });
        MXVDocument::setWorkingCopyPlacedHook([&]() {
            QProcess second;
            second.start(helperPath(), {QStringLiteral("hold"), path});
            second.closeWriteChannel();
            if (second.waitForStarted() && second.waitForFinished(20000))
                said = second.readAllStandardOutput();
            ran = true;
        });
        QVERIFY(openDiary(path));
        MXVDocument::setWorkingCopyPlacedHook({});
        QVERIFY(ran);
        QVERIFY2(said.contains("box Datenbank in Bearbeitung"), said.constData());
        QVERIFY2(said.contains("open failed"), said.constData());
        QCOMPARE(
            QDir(m_dir->path()).entryList({QStringLiteral("*leftover*")}, QDir::AllEntries | QDir::Hidden),
            QStringList());
        // The working copy is this instance's: an edit is saved into the diary.
        QVERIFY(setMarker(QStringLiteral("weiter")));
        QCOMPARE(m_doc->save(), 0);
        QCOMPARE(marker(path), QStringLiteral("weiter"));
        QVERIFY(m_doc->close());
    }

    // The claim on the target removed from outside (a file manager, a cloud
    // client) while "Speichern unter" writes, and another instance opening
    // the target meanwhile: the save stops with its error, and that
    // instance's working copy and lock-info file stay as it made them.
    void saveAsThatLostItsClaim()
    {
        const QString source = file(QStringLiteral("Quelle.bb2"));
        const QString target = file(QStringLiteral("Ziel.bb2"));
        const QString workingCopy = MXVDocument::workingCopyPath(target);
        const QString lockFile = LockInfoFile::pathFor(target);
        QVERIFY(makeDiary(source, QStringLiteral("quelle")));
        QVERIFY(makeDiary(target, QStringLiteral("ziel")));
        QVERIFY(openDiary(source));
        QVERIFY(setMarker(QStringLiteral("neu")));

        // The other instance is another user's, so that its lock-info file tells.
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"USER", "LOGNAME", "USERNAME"})
            environment.insert(QLatin1String(variable), QStringLiteral("andere"));
        second.setProcessEnvironment(environment);
        QByteArray said;
        bool removed = false;
        DurableFile::FileIdentity othersCopy;
        QByteArray othersBytes;
        QByteArray othersLockFile;
        int saved = -1;
        {
            const auto noHook = qScopeGuard([] { MXVDocument::setSaveHook({}); });
            MXVDocument::setSaveHook([&]() {
                removed = QFile::remove(workingCopy);
                second.start(helperPath(), {QStringLiteral("hold"), target});
                if (!second.waitForStarted() || !waitForLine(second, "ready", &said))
                    return;
                othersCopy = DurableFile::identityOf(workingCopy);
                othersBytes = readAll(workingCopy);
                othersLockFile = readAll(lockFile);
            });
            saved = m_doc->save(target);
        }
        QVERIFY(removed);
        QVERIFY2(said.contains("ready"), said.constData());
        QVERIFY(othersCopy.valid);
        QVERIFY2(othersLockFile.startsWith("andere\n"), othersLockFile.constData());

        QCOMPARE(saved, 2);
        const auto* failed = box(QStringLiteral("Dateifehler"));
        QVERIFY(failed);
        QCOMPARE(failed->text, QStringLiteral("Fehler beim Kopieren der Working Copy Datei."));
        QCOMPARE(DurableFile::identityOf(workingCopy), othersCopy);
        QCOMPARE(readAll(workingCopy), othersBytes);
        QCOMPARE(readAll(lockFile), othersLockFile);
        // This instance stays on its own diary and working copy.
        QVERIFY(m_doc->isValid());
        QCOMPARE(m_doc->filepath(), source);
        QCOMPARE(openMarker(), QStringLiteral("neu"));

        second.closeWriteChannel();
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(m_doc->close());
    }

    // A working copy deleted or replaced behind the program's back is no
    // ground to save from: the diary and its slots stay as they are.
    void workingCopyGoneBehindTheProgramsBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("replaced by an empty file") << "empty";
        QTest::newRow("replaced by another diary") << "other";
    }

    void workingCopyGoneBehindTheProgramsBack()
    {
        QFETCH(QString, how);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString workingCopy = MXVDocument::workingCopyPath(path);
        const QString other = file(QStringLiteral("Anders.bb2"));
        QVERIFY(makeDiary(other, QStringLiteral("anders")));
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        const QByteArray diaryBytes = readAll(path);
        QVERIFY(openDiary(path));
        QVERIFY(setMarker(QStringLiteral("neu")));

        QVERIFY(QFile::remove(workingCopy));
        if (how == QLatin1String("empty"))
            QVERIFY(writeText(workingCopy, QByteArray()));
        if (how == QLatin1String("other"))
            QVERIFY(QFile::copy(other, workingCopy));
        const QByteArray replacement = readAll(workingCopy);

        m_boxes->clear();
        QCOMPARE(m_doc->save(), 2);
        QCOMPARE(readAll(path), diaryBytes);
        QVERIFY(!QFileInfo::exists(MXVDocument::backupSlotPath(path, 0)));
        const auto* failed = box(QStringLiteral("Dateifehler"));
        QVERIFY(failed);
        QVERIFY2(failed->text.contains(QStringLiteral("unverändert")), qPrintable(failed->text));
        QCOMPARE(QFileInfo::exists(workingCopy), how != QLatin1String("deleted"));
        // Still open on what it had; a second save fails the same way.
        QVERIFY(m_doc->isValid());
        QCOMPARE(openMarker(), QStringLiteral("neu"));
        QCOMPARE(m_doc->save(), 2);
        QCOMPARE(readAll(path), diaryBytes);
        if (how != QLatin1String("empty"))
            QCOMPARE(emptyFiles(), QStringList());

        // Close leaves a file that is not its own working copy alone.
        QVERIFY(m_doc->close());
        if (how != QLatin1String("deleted"))
            QCOMPARE(readAll(workingCopy), replacement);
        QCOMPARE(readAll(path), diaryBytes);
    }

    // A diary opened through a link: the real file gets the save, the link
    // stays a link, and the real path counts as the same diary.
    void diaryThroughALink()
    {
        QVERIFY(QDir().mkpath(file(QStringLiteral("echt"))));
        const QString real = file(QStringLiteral("echt/Bau.bb2"));
        const QString link = file(QStringLiteral("Verweis.bb2"));
        QVERIFY(makeDiary(real, QStringLiteral("alt")));
        QVERIFY(QFile::link(real, link));

        QVERIFY(openDiary(link));
        QCOMPARE(m_doc->filepath(), real);
        QCOMPARE(m_doc->openedPath(), link);
        QCOMPARE(m_doc->filepathWorkingCopy(), MXVDocument::workingCopyPath(real));
        QVERIFY(!QFileInfo::exists(MXVDocument::workingCopyPath(link)));

        // The real path is in use while the link's diary is open.
        {
            QProcess second;
            second.start(helperPath(), {QStringLiteral("hold"), real});
            QVERIFY(second.waitForStarted());
            QVERIFY(second.waitForFinished(20000));
            const QByteArray output = second.readAllStandardOutput();
            QVERIFY2(output.contains("box Datenbank in Bearbeitung"), output.constData());
            QVERIFY2(output.contains("open failed"), output.constData());
        }

        QVERIFY(setMarker(QStringLiteral("neu")));
        QCOMPARE(m_doc->save(), 0);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), real);
        QCOMPARE(marker(real), QStringLiteral("neu"));
        QCOMPARE(marker(MXVDocument::backupSlotPath(real, 0)), QStringLiteral("alt"));
        QVERIFY(m_doc->close());
        QCOMPARE(marker(link), QStringLiteral("neu"));
    }

    // A copy that comes out as no sound diary, or that cannot be synced,
    // never replaces the diary: the save refuses it, every file stays as it
    // was and no temporary is left.
    void copyThatIsNoSoundDiaryIsRefused_data()
    {
        QTest::addColumn<bool>("truncated");
        QTest::newRow("half the copy missing") << true;
        QTest::newRow("copy not synced") << false;
    }

    void copyThatIsNoSoundDiaryIsRefused()
    {
        QFETCH(bool, truncated);
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        QVERIFY(openDiary(path));
        // Rows enough that half the file misses pages the check reads.
        QSqlQuery query(*MXVDocument::getDatabase());
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE ballast (text TEXT)")));
        query.prepare(QStringLiteral("INSERT INTO ballast (text) VALUES (:text)"));
        query.bindValue(QStringLiteral(":text"), QString(20000, QLatin1Char('x')));
        for (int i = 0; i < 20; ++i)
            QVERIFY(query.exec());
        QVERIFY(setMarker(QStringLiteral("mitte")));
        QCOMPARE(m_doc->save(), 0);
        QVERIFY(setMarker(QStringLiteral("neu")));
        const QMap<QString, QByteArray> before = filesBesideWorkingCopy(path);
        QVERIFY(before.contains(MXVDocument::backupSlotPath(path, 0)));

        m_boxes->clear();
        if (truncated) {
            TruncatingCopies truncating;
            QCOMPARE(m_doc->save(), 2);
            QVERIFY(truncating.copies() > 0);
        } else {
            FailingTemporarySyncs failing;
            QCOMPARE(m_doc->save(), 2);
            QVERIFY(failing.failed() > 0);
        }
        const QMap<QString, QByteArray> after = filesBesideWorkingCopy(path);
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        const auto* failed = box(QStringLiteral("Dateifehler"));
        QVERIFY(failed);
        QVERIFY2(failed->text.contains(QStringLiteral("unverändert")), qPrintable(failed->text));
        QCOMPARE(marker(path), QStringLiteral("mitte"));
        QVERIFY(m_doc->isValid());
        QCOMPARE(openMarker(), QStringLiteral("neu"));

        // With whole copies again the same diary saves.
        QCOMPARE(m_doc->save(), 0);
        QCOMPARE(marker(path), QStringLiteral("neu"));
    }

    // The documents database held by another process during a save, or its
    // commit failing halfway: the save says so, the commit leaves nothing
    // half done, and the documents the saved diary names are not lost.
    void documentsDatabaseLockedDuringSave_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("saveAgain");
        QTest::newRow("locked, closed afterwards") << true << false;
        QTest::newRow("locked, saved again") << true << true;
        QTest::newRow("removal aborted, saved again") << false << true;
    }

    void documentsDatabaseLockedDuringSave()
    {
        QFETCH(bool, locked);
        QFETCH(bool, saveAgain);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString documents = MXVDocument::documentsDatabasePath(path);
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        QCOMPARE(MXVDocument::createDocumentsDatabase(documents), 0);
        QVERIFY(openDiary(path));
        QVERIFY(setMarker(QStringLiteral("neu")));
        QVERIFY(addDocument(path, 1, MXVDocument::DocumentAdded));
        QVERIFY(addDocument(path, 2, MXVDocument::DocumentRemoved));
        // As the report editor's document field says it.
        m_doc->setDocumentsChanged(true);

        QProcess holder;
        if (locked) {
            holder.start(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-c"),
                          QStringLiteral("import sqlite3, sys\n"
                                         "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                         "c.execute('BEGIN EXCLUSIVE')\n"
                                         "print('locked', flush=True)\n"
                                         "sys.stdin.read()\n"),
                          documents});
            QVERIFY(holder.waitForStarted());
            QByteArray output;
            QVERIFY2(waitForLine(holder, "locked", &output), output.constData());
        } else {
            // The commit's first statement passes, its second fails.
            QVERIFY(execDocuments(path, QStringLiteral("CREATE TRIGGER hold BEFORE DELETE ON documents "
                                                       "BEGIN SELECT RAISE(ABORT, 'held'); END")));
        }

        // The diary is saved; the user is told once which documents are not
        // stored and where, and no later save is promised.
        m_boxes->clear();
        QCOMPARE(m_doc->save(), 0);
        QCOMPARE(marker(path), QStringLiteral("neu"));
        QCOMPARE(m_boxes->count(), 1);
        const auto* told = box(QStringLiteral("Datenbankfehler Dokumente-Datenbank"));
        QVERIFY(told);
        QVERIFY2(told->text.contains(QDir::toNativeSeparators(documents)), qPrintable(told->text));
        QVERIFY2(!told->text.contains(QStringLiteral("nächsten Speichern")), qPrintable(told->text));
        QVERIFY(m_doc->isValid());

        if (locked) {
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(20000));
        } else {
            QVERIFY(execDocuments(path, QStringLiteral("DROP TRIGGER hold")));
        }
        QCOMPARE(documentStatuses(path), QStringList({QStringLiteral("1|1"), QStringLiteral("2|2")}));

        // A later save commits both; a close without one keeps every
        // document the saved diary may name.
        QStringList committed = {QStringLiteral("1|0")};
        if (saveAgain) {
            m_boxes->clear();
            QCOMPARE(m_doc->save(), 0);
            QVERIFY(m_boxes->isEmpty());
            QCOMPARE(documentStatuses(path), committed);
        } else {
            committed << QStringLiteral("2|0");
        }
        QVERIFY(m_doc->close());
        QCOMPARE(documentStatuses(path), committed);
        // The next open reverts nothing of it.
        QVERIFY(openDiary(path));
        QCOMPARE(documentStatuses(path), committed);
    }

    // Temporaries of an interrupted open or save are found again at the next
    // open, by literal name: wildcard characters in a diary's name neither
    // hide its own temporaries nor reach another diary's held files. What a
    // killed write of another diary or documents database left beside it
    // goes too, unless it is still locked; a neighbour's working copy put
    // aside or its pending backup slot (neither written under a lock) stays.
    void staleTemporariesGoAtOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("neighbour");
        QTest::newRow("plain name") << "Bau.bb2"
                                    << "Bau2.bb2";
        QTest::newRow("wildcards in the name") << "B[a]u*?.bb2"
                                               << "Bau-.bb2";
    }

    void staleTemporariesGoAtOpen()
    {
        QFETCH(QString, name);
        QFETCH(QString, neighbour);
        const QString path = file(name);
        QVERIFY(makeDiary(path, QStringLiteral("alt")));
        const QString base = QFileInfo(MXVDocument::documentsDatabasePath(path)).fileName();
        const QStringList own = {QLatin1Char('.') + name + QStringLiteral(".rvz-tmp-abc123"),
                                 QLatin1Char('.') + name + QStringLiteral(".workingcopy.rvz-tmp-k2"),
                                 QLatin1Char('.') + name + QStringLiteral(".rvz-slot-zz9"),
                                 QLatin1Char('.') + name + QStringLiteral(".bak.rvz-tmp-q1"),
                                 QLatin1Char('.') + base + QStringLiteral(".rvz-tmp-77")};
        const QString neighbourBase =
            QFileInfo(MXVDocument::documentsDatabasePath(file(neighbour))).fileName();
        const QStringList strays = {QLatin1Char('.') + neighbour + QStringLiteral(".rvz-tmp-abc123"),
                                    QLatin1Char('.') + neighbourBase + QStringLiteral(".rvz-tmp-5")};
        const QString locked = QLatin1Char('.') + neighbour + QStringLiteral(".rvz-tmp-held");
        const QStringList foreign = {QLatin1Char('.') + neighbour + QStringLiteral(".workingcopy.rvz-tmp-k2"),
                                     QLatin1Char('.') + neighbour + QStringLiteral(".rvz-slot-zz9"),
                                     QLatin1Char('.') + name + QStringLiteral(".rvz-tmp-NOT"),
                                     name + QStringLiteral(".rvz-tmp-abc"), locked};
        for (const QString& temp : own + strays + foreign)
            QVERIFY(writeText(file(temp), "partial"));
        // A write still running holds its temporary's lock.
        QFile writing(file(locked));
        QVERIFY(writing.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(writing.handle(), LOCK_EX | LOCK_NB), 0);

        QVERIFY(openDiary(path));
        for (const QString& temp : own + strays)
            QVERIFY2(!QFileInfo::exists(file(temp)), qPrintable(temp));
        for (const QString& temp : foreign)
            QVERIFY2(QFileInfo::exists(file(temp)), qPrintable(temp));
    }

    // A save under a new name killed while it writes leaves a temporary
    // beside a diary that never came to be. Opening or saving a diary in
    // that folder removes it; one that a running save still writes stays,
    // and that save ends well.
    void leftoversOfAKilledSaveAs_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::addColumn<QString>("next");
        QTest::newRow("killed, the diary opened again") << true << "reopen";
        QTest::newRow("killed, a diary beside it saved") << true << "save";
        QTest::newRow("still writing, a diary beside it opened") << false << "open";
        QTest::newRow("still writing, a diary beside it saved") << false << "save";
    }

    void leftoversOfAKilledSaveAs()
    {
        QFETCH(bool, killed);
        QFETCH(QString, next);
        const QString source = file(QStringLiteral("A.bb2"));
        const QString target = file(QStringLiteral("B.bb2"));
        const QString other = file(QStringLiteral("C.bb2"));
        QVERIFY(makeDiary(source, QStringLiteral("crash-0")));
        QVERIFY(makeDiary(other, QStringLiteral("andere")));
        const auto temporaries = [&target]() { return temporariesOf(target); };
        // The save of the diary beside it comes after the temporary was left.
        if (next == QLatin1String("save"))
            QVERIFY(openDiary(other));

        QProcess writer;
        QStringList written;
        saveAsLeftWriting(writer, source, target, killed, written);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(readAll(file(written.first())).size() > 0);

        if (next == QLatin1String("reopen")) {
            QVERIFY(openDiary(source));
        } else if (next == QLatin1String("open")) {
            QVERIFY(openDiary(other));
        } else {
            QVERIFY(setMarker(QStringLiteral("gespeichert")));
            QCOMPARE(m_doc->save(), 0);
            QCOMPARE(marker(other), QStringLiteral("gespeichert"));
        }
        QCOMPARE(temporaries(), killed ? QStringList() : written);
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(m_doc->close());
        if (killed)
            return;

        writer.write("\n");
        QByteArray output;
        QVERIFY2(waitForLine(writer, "saved ", &output), output.constData());
        QVERIFY2(output.contains("saved 0"), output.constData());
        writer.closeWriteChannel();
        QVERIFY(writer.waitForFinished(20000));
        QCOMPARE(marker(target), QStringLiteral("crash-1"));
        QCOMPARE(temporaries(), QStringList());
    }
};

RVZ_TEST_MAIN(TestSaveSafety)
#include "tst_savesafety.moc"

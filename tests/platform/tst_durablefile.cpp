/*
 * Tests DurableFile, which copies, replaces, moves, links and writes files. In the cases tested,
 * the new file is synced before it gets its name and the folder is synced after. DurableFile also
 * removes temporaries and private folders left behind. RecordingOperations overrides the file
 * operations through OperationsScope and writes down each step, so durableSteps can compare their
 * order and make any one step fail with a chosen error. The other tests use the real operations to
 * check temporary names, identity checks on the source, sparse and piece-by-piece copies, and
 * removal of the folders of ended processes.
 */
#include "FileLook.h"
#include "KernelCopyRefused.h"
#include "TestMain.h"

#include "platform/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cerrno>
#include <unistd.h>

// Records the durable steps in order, with names a test can write down
// (temporaries as "tmp", folders as "dir:<name>"), fails the first step that
// starts with failAt, and plays a second file system for folder "b".
class RecordingOperations : public DurableFile::Operations
{
public:
    // Labels of the steps in the order they ran, a failed step included.
    QStringList steps;
    // Prefix of the one step to fail; it is cleared once that step has failed, so a later step
    // with the same prefix runs normally.
    QString failAt;
    // Returned by the failing step in place of the real result.
    int failure = EIO;
    // When set, any two paths in different folders count as different file systems, and rename and
    // link between them give EXDEV without touching the disk.
    bool folderBElsewhere = false;

    int sync(int fd, const QString& path) override
    {
        // Syncs run for real; labelling the path makes a folder sync read as "sync dir:a".
        return step(QStringLiteral("sync ") + label(path), [&] { return Operations::sync(fd, path); });
    }
    int rename(const QString& from, const QString& to) override
    {
        // The EXDEV result still goes through step, so it is recorded and a matching failAt still
        // replaces it.
        if (crossesDevices(from, to))
            return step(QStringLiteral("rename ") + label(from) + QLatin1Char(' ') + label(to), EXDEV);
        return step(QStringLiteral("rename ") + label(from) + QLatin1Char(' ') + label(to),
                    [&] { return Operations::rename(from, to); });
    }
    int link(const QString& existing, const QString& newName) override
    {
        const QString name = QStringLiteral("link ") + label(existing) + QLatin1Char(' ') + label(newName);
        if (crossesDevices(existing, newName))
            return step(name, EXDEV);
        return step(name, [&] { return Operations::link(existing, newName); });
    }
    int copy(int in, int out, qint64 size) override
    {
        // The copy step carries no paths, so a list reads just "copy" whatever is copied.
        return step(QStringLiteral("copy"), [&] { return Operations::copy(in, out, size); });
    }

private:
    static QString label(const QString& path)
    {
        // Folders become "dir:<name>". Hidden files, as the temporaries are named, all become
        // "tmp", so a list does not depend on their random tails. Other files keep their name, so
        // "a/src" gives "src".
        const QFileInfo info(path);
        if (info.isDir())
            return QStringLiteral("dir:") + info.fileName();
        return info.fileName().startsWith(QLatin1Char('.')) ? QStringLiteral("tmp") : info.fileName();
    }
    bool crossesDevices(const QString& a, const QString& b) const
    {
        // absolutePath is the containing folder, so two files in one folder never cross; in
        // durableSteps only folders "a" and "b" exist.
        return folderBElsewhere && QFileInfo(a).absolutePath() != QFileInfo(b).absolutePath();
    }
    template <typename Call> int step(const QString& name, Call call)
    {
        // The step is written down before it may fail, so an expected list ends with the failing
        // step.
        steps.append(name);
        // startsWith lets "rename" fail whichever rename comes first, while "sync dir:a" picks out
        // one sync.
        if (!failAt.isEmpty() && name.startsWith(failAt)) {
            failAt.clear();
            return failure;
        }
        return call();
    }
    int step(const QString& name, int error)
    {
        // A fixed result goes through the same recording and failAt check as a real call.
        return step(name, [error] { return error; });
    }
};

// Installs operations for the life of a test.
struct OperationsScope
{
    // In durableSteps the scope is made after the recorder and ends before it, so DurableFile is
    // never left pointing at a destroyed recorder.
    explicit OperationsScope(DurableFile::Operations* operations) { DurableFile::setOperations(operations); }
    ~OperationsScope() { DurableFile::setOperations(nullptr); }
};

class TestDurableFile : public QObject
{
    Q_OBJECT

    static bool writeText(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        // True only if the whole text was written.
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened, a missing one included, reads as an empty array; rows
        // expecting QByteArray() rely on this.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Temporaries are recognised by their literal name.
    void temporaryNames_data()
    {
        // Names are matched literally against the target: brackets, "*" and "?" do not act as
        // patterns. A match needs the leading dot, the target name, then ".rvz-tmp-" or
        // ".rvz-slot-" and a non-empty tail. "1a2b" and "x1" pass, but the upper case "AB" fails.
        // A hidden slot file's own temporary still counts for the target. A temporary of
        // "Bau.bb2.workingcopy" is not one of "Bau.bb2".
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("matches");
        QTest::newRow("own") << ".Bau.bb2.rvz-tmp-1a2b"
                             << "Bau.bb2" << true;
        QTest::newRow("pending slot") << ".Bau.bb2.rvz-slot-z9"
                                      << "Bau.bb2" << true;
        QTest::newRow("copy of a pending slot") << "..Bau.bb2.rvz-slot-z9.rvz-tmp-x1"
                                                << "Bau.bb2" << true;
        QTest::newRow("working copy's") << ".Bau.bb2.workingcopy.rvz-tmp-0"
                                        << "Bau.bb2.workingcopy" << true;
        QTest::newRow("working copy's is not the diary's") << ".Bau.bb2.workingcopy.rvz-tmp-0"
                                                           << "Bau.bb2" << false;
        QTest::newRow("brackets") << ".B[a]u.bb2.rvz-tmp-7"
                                  << "B[a]u.bb2" << true;
        QTest::newRow("brackets do not widen") << ".Bau.bb2.rvz-tmp-7"
                                               << "B[a]u.bb2" << false;
        QTest::newRow("star does not widen") << ".Bauxyz.bb2.rvz-tmp-7"
                                             << "Bau*.bb2" << false;
        QTest::newRow("question mark does not widen") << ".Bax.bb2.rvz-tmp-7"
                                                      << "Ba?.bb2" << false;
        QTest::newRow("star matches itself") << ".Bau*.bb2.rvz-tmp-7"
                                             << "Bau*.bb2" << true;
        QTest::newRow("other diary") << ".Bau2.bb2.rvz-tmp-7"
                                     << "Bau.bb2" << false;
        QTest::newRow("not hidden") << "Bau.bb2.rvz-tmp-7"
                                    << "Bau.bb2" << false;
        QTest::newRow("upper case tail") << ".Bau.bb2.rvz-tmp-AB"
                                         << "Bau.bb2" << false;
        QTest::newRow("no tail") << ".Bau.bb2.rvz-tmp-"
                                 << "Bau.bb2" << false;
        QTest::newRow("other tag") << ".Bau.bb2.tmp-7"
                                   << "Bau.bb2" << false;
    }

    void temporaryNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, target);
        QFETCH(bool, matches);
        QCOMPARE(DurableFile::isTemporaryOf(fileName, target), matches);
    }

    void uniqueSiblingNamesAreFoundAgain()
    {
        QTemporaryDir dir;
        // A blank, brackets and "*" in the target name check that its temporary is still found,
        // and that the clean-up does not also catch the temporary of "Bau 1.bb2" in the same
        // folder.
        const QString target = dir.filePath(QStringLiteral("Bau [1]*.bb2"));
        const QString name = DurableFile::uniqueSiblingName(target, QStringLiteral("rvz-tmp"));
        QVERIFY(writeText(name, "partial"));
        const QString other = DurableFile::uniqueSiblingName(dir.filePath(QStringLiteral("Bau 1.bb2")),
                                                             QStringLiteral("rvz-tmp"));
        QVERIFY(writeText(other, "other"));
        DurableFile::removeStaleTemporaries({target});
        QVERIFY(!QFileInfo::exists(name));
        QVERIFY(QFileInfo::exists(other));
    }

    // The clean-up leaves alone a temporary that a pending copy is still
    // writing, whichever way the copy made it, and removes a leftover beside it.
    void pendingTemporariesStay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("prepare") << "prepare";
        QTest::newRow("prepare from a descriptor") << "prepareFrom";
        QTest::newRow("reserve") << "reserve";
    }

    void pendingTemporariesStay()
    {
        QFETCH(QString, way);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Quelle.bb2"));
        const QString target = dir.filePath(QStringLiteral("Bau.bb2"));
        QVERIFY(writeText(source, "neu"));
        // A temporary made by name only, with no PendingCopy behind it; the clean-up is expected
        // to remove it.
        const QString leftover = DurableFile::uniqueSiblingName(target, QStringLiteral("rvz-tmp"));
        QVERIFY(writeText(leftover, "partial"));

        DurableFile::PendingCopy pending;
        QFile in(source);
        // Opened in every row but used only by prepareFrom, which copies from its descriptor.
        QVERIFY(in.open(QIODevice::ReadOnly));
        if (way == QLatin1String("prepare"))
            QVERIFY(pending.prepare(source, target).ok);
        else if (way == QLatin1String("prepareFrom"))
            QVERIFY(pending.prepareFrom(in.handle(), target).ok);
        else
            QVERIFY(pending.reserve(target, 0644).ok);
        const QString temporary = pending.temporaryPath();
        QVERIFY(QFileInfo::exists(temporary));

        // The live pending copy's temporary must survive this, while the leftover beside it goes.
        DurableFile::removeStaleTemporaries({target});
        QVERIFY(!QFileInfo::exists(leftover));
        QVERIFY(QFileInfo::exists(temporary));
        // commit gives the temporary the target's name, so the temporary path no longer exists.
        QVERIFY(pending.commit().ok);
        QVERIFY(!QFileInfo::exists(temporary));
        QVERIFY(QFileInfo::exists(target));
    }

    // A copy refuses a source that is not the expected file.
    void copyChecksTheSourcesIdentity()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("a"));
        const QString target = dir.filePath(QStringLiteral("b"));
        QVERIFY(writeText(source, "eins"));
        // The identity of the file at that path, taken before anything changes.
        const DurableFile::FileIdentity opened = DurableFile::identityOf(source);
        QVERIFY(opened.valid);

        DurableFile::PendingCopy same;
        QVERIFY(same.prepare(source, target, true, &opened).ok);
        QVERIFY(same.commit().ok);
        QCOMPARE(readAll(target), QByteArray("eins"));

        // Held open, as the diary connection holds its file: the inode cannot be reused.
        QFile held(source);
        QVERIFY(held.open(QIODevice::ReadOnly));
        // Removed and written again while still held, so the path now names a file with another
        // identity.
        QVERIFY(QFile::remove(source));
        QVERIFY(writeText(source, "zwei"));
        DurableFile::PendingCopy replaced;
        // The refused copy leaves the target with its first content.
        QVERIFY(!replaced.prepare(source, target, true, &opened).ok);
        QCOMPARE(readAll(target), QByteArray("eins"));
        // Hidden files are listed too, so a leftover temporary would raise the count above the new
        // source and the target.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    static DurableFile::Result copyFromOpenFile(const QString& source, const QString& destination)
    {
        QFile in(source);
        // Returns a default-constructed Result when the source cannot be opened.
        if (!in.open(QIODevice::ReadOnly))
            return {};
        DurableFile::PendingCopy copy;
        DurableFile::Result result = copy.prepareFrom(in.handle(), destination);
        // Commit runs only after a successful prepareFrom; in stays open until commit returns, so
        // its descriptor is valid throughout.
        return result.ok ? copy.commit() : result;
    }

    static DurableFile::Result writeThroughReserved(const QString& destination, const QByteArray& content)
    {
        DurableFile::PendingCopy copy;
        // reserve makes an empty temporary the caller fills itself; Append writes after whatever
        // it holds.
        DurableFile::Result result = copy.reserve(destination, 0644);
        if (!result.ok)
            return result;
        QFile out(copy.temporaryPath());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Append) || out.write(content) != content.size())
            return {};
        // Closed before syncTemporary so QFile's buffer has reached the file that gets synced.
        out.close();
        result = copy.syncTemporary();
        return result.ok ? copy.commit() : result;
    }

    // Every operation syncs the new file before it gets its name and the
    // folder after; a failure at any step leaves the target as it was (or
    // reports the missing folder sync), and a move to another file system
    // removes its source once the copy is in place. A file that is made
    // again whenever it is needed only gets its name, without a sync.
    void durableSteps_data()
    {
        // failAt is the step prefix to fail, and failure is the errno it returns. steps is the
        // expected record. unsynced marks a result that is in place but whose folder sync failed.
        // target is the expected destination content, empty when no file exists. sourceKept says
        // whether the source is still there.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("otherFileSystem");
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("unsynced");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("sourceKept");

        const QStringList copySteps{"copy", "sync tmp", "rename tmp dst", "sync dir:a"};
        // A copy writes a temporary, syncs it, renames it onto dst and syncs folder a. In the
        // failing rows, mid(0, n) keeps the steps up to the failed one: nothing after it runs and
        // dst keeps "old", unless only the folder sync failed.
        QTest::newRow("copy") << "copy" << false << "" << 0 << copySteps << true << false << QByteArray("new")
                              << true;
        QTest::newRow("copy, copying fails")
            << "copy" << false << "copy" << ENOSPC << QStringList(copySteps.mid(0, 1)) << false << false
            << QByteArray("old") << true;
        QTest::newRow("copy, file sync fails")
            << "copy" << false << "sync tmp" << EIO << QStringList(copySteps.mid(0, 2)) << false << false
            << QByteArray("old") << true;
        QTest::newRow("copy, rename fails")
            << "copy" << false << "rename" << EACCES << QStringList(copySteps.mid(0, 3)) << false << false
            << QByteArray("old") << true;
        // A failed folder sync still reports ok, with unsynced set, as the rename has already
        // happened.
        QTest::newRow("copy, folder sync fails") << "copy" << false << "sync dir:a" << EIO << copySteps
                                                 << true << true << QByteArray("new") << true;

        // replace renames the source onto dst: no copy or file sync is recorded, and the source is
        // gone afterwards.
        QTest::newRow("replace") << "replace" << false << "" << 0
                                 << QStringList{"rename src dst", "sync dir:a"} << true << false
                                 << QByteArray("new") << false;
        QTest::newRow("replace, rename fails")
            << "replace" << false << "rename" << EACCES << QStringList{"rename src dst"} << false << false
            << QByteArray("old") << true;
        // "sync" matches the only sync here, that of folder a.
        QTest::newRow("replace, folder sync fails")
            << "replace" << false << "sync" << EIO << QStringList{"rename src dst", "sync dir:a"} << true
            << true << QByteArray("new") << false;

        // Within one file system a move links the source to its new name, then syncs the folder;
        // the source is gone afterwards.
        QTest::newRow("move") << "move" << false << "" << 0 << QStringList{"link src new", "sync dir:a"}
                              << true << false << QByteArray("new") << false;
        // With the link refused, the move goes on by renaming; failAt is cleared by then, so the
        // rename works.
        QTest::newRow("move, link fails") << "move" << false << "link" << EACCES
                                          << QStringList{"link src new", "rename src new", "sync dir:a"}
                                          << true << false << QByteArray("new") << false;
        QTest::newRow("move, folder sync fails")
            << "move" << false << "sync" << EIO << QStringList{"link src new", "sync dir:a"} << true << true
            << QByteArray("new") << false;
        // Across file systems the link gets EXDEV, so the source is copied to a temporary in b,
        // synced and linked to "new". Folder b is synced, then folder a, from which the source
        // went.
        const QStringList across{"link src new", "copy",       "sync tmp",
                                 "link tmp new", "sync dir:b", "sync dir:a"};
        QTest::newRow("move to another file system")
            << "move" << true << "" << 0 << across << true << false << QByteArray("new") << false;
        // A failure before the link leaves "new" missing, hence the empty target, and the source
        // in place.
        QTest::newRow("move to another file system, copying fails")
            << "move" << true << "copy" << ENOSPC << QStringList(across.mid(0, 2)) << false << false
            << QByteArray() << true;
        QTest::newRow("move to another file system, file sync fails")
            << "move" << true << "sync tmp" << EIO << QStringList(across.mid(0, 3)) << false << false
            << QByteArray() << true;
        QTest::newRow("move to another file system, new folder not synced")
            << "move" << true << "sync dir:b" << EIO << across << true << true << QByteArray("new") << false;
        QTest::newRow("move to another file system, old folder not synced")
            << "move" << true << "sync dir:a" << EIO << across << true << true << QByteArray("new") << false;

        // The two ways the diary's save writes its temporary: a copy from the
        // diary's open descriptor, and an empty temporary its own writer fills.
        QTest::newRow("copy from an open file")
            << "copyFromFd" << false << "" << 0 << copySteps << true << false << QByteArray("new") << true;
        // No copy step: the caller's writer fills the temporary before the sync.
        const QStringList ownWriterSteps{"sync tmp", "rename tmp dst", "sync dir:a"};
        QTest::newRow("own writer") << "reserve" << false << "" << 0 << ownWriterSteps << true << false
                                    << QByteArray("new") << true;
        QTest::newRow("own writer, file sync fails")
            << "reserve" << false << "sync tmp" << EIO << QStringList(ownWriterSteps.mid(0, 1)) << false
            << false << QByteArray("old") << true;

        // Only the rename is recorded: no file or folder sync for a regenerated file.
        QTest::newRow("regenerated file") << "regenerate" << false << "" << 0 << QStringList{"rename tmp dst"}
                                          << true << false << QByteArray("new") << true;
        QTest::newRow("regenerated file, rename fails")
            << "regenerate" << false << "rename" << EACCES << QStringList{"rename tmp dst"} << false << false
            << QByteArray("old") << true;

        // link keeps the source. linkOrCopy falls back to the copy route when EPERM refuses the
        // link, and its route ends in "link tmp new".
        QTest::newRow("link") << "link" << false << "" << 0 << QStringList{"link src new", "sync dir:a"}
                              << true << false << QByteArray("new") << true;
        QTest::newRow("link or copy, links refused")
            << "linkOrCopy" << false << "link src" << EPERM
            << QStringList{"link src new", "copy", "sync tmp", "link tmp new", "sync dir:a"} << true << false
            << QByteArray("new") << true;
    }

    void durableSteps()
    {
        QFETCH(QString, operation);
        QFETCH(bool, otherFileSystem);
        QFETCH(QString, failAt);
        QFETCH(int, failure);
        QFETCH(QStringList, steps);
        QFETCH(bool, ok);
        QFETCH(bool, unsynced);
        QFETCH(QByteArray, target);
        QFETCH(bool, sourceKept);

        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("b")));
        const QString source = dir.filePath(QStringLiteral("a/src"));
        // Only the cross-file-system move writes into b; every other operation stays in a.
        const bool toB = operation == QLatin1String("move") && otherFileSystem;
        // These operations make a new name, which must not exist yet; the others overwrite an
        // existing dst that holds "old".
        const bool namesNew = operation == QLatin1String("move") || operation == QLatin1String("link") ||
                              operation == QLatin1String("linkOrCopy");
        const QString destination =
            dir.filePath(QStringLiteral("%1/%2").arg(toB ? "b" : "a", namesNew ? "new" : "dst"));
        QVERIFY(writeText(source, "new"));
        if (!namesNew)
            QVERIFY(writeText(destination, "old"));

        RecordingOperations recorder;
        recorder.failAt = failAt;
        recorder.failure = failure;
        recorder.folderBElsewhere = otherFileSystem;
        DurableFile::Result result;
        {
            // The scope ends with this block, before the checks below read the disk through the
            // real operations.
            const OperationsScope scope(&recorder);
            if (operation == QLatin1String("copy"))
                result = DurableFile::copy(source, destination);
            else if (operation == QLatin1String("replace"))
                result = DurableFile::replace(source, destination);
            else if (operation == QLatin1String("move"))
                result = DurableFile::move(source, destination);
            else if (operation == QLatin1String("link"))
                result = DurableFile::link(source, destination);
            else if (operation == QLatin1String("copyFromFd"))
                result = copyFromOpenFile(source, destination);
            else if (operation == QLatin1String("reserve"))
                result = writeThroughReserved(destination, "new");
            else if (operation == QLatin1String("regenerate"))
                result = DurableFile::writeRegenerated(destination, "new", 3);
            else
                result = DurableFile::linkOrCopy(source, destination);
        }

        QCOMPARE(recorder.steps, steps);
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.unsynced, unsynced);
        // An error text is given exactly when something failed or the folder sync did not happen.
        QCOMPARE(result.errorText.isEmpty(), ok && !unsynced);
        QCOMPARE(readAll(destination), target);
        QCOMPARE(QFileInfo::exists(source), sourceKept);
        // No temporary is left behind, whatever failed.
        for (const char* folder : {"a", "b"})
            QCOMPARE(QDir(dir.filePath(QLatin1String(folder)))
                         .entryList(QDir::Files | QDir::Hidden)
                         .filter(QStringLiteral("rvz-")),
                     QStringList());
    }

    void renamesReportWhatHappened()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a"));
        const QString b = dir.filePath(QStringLiteral("b"));
        const QString c = dir.filePath(QStringLiteral("c"));
        QVERIFY(writeText(a, "a"));
        QVERIFY(writeText(b, "b"));
        // move does not overwrite: with b present it fails, and it reports no sync problem.
        DurableFile::Result moved = DurableFile::move(a, b);
        QVERIFY(!moved.ok);
        QVERIFY(!moved.unsynced);
        moved = DurableFile::move(a, c);
        QVERIFY(moved.ok);
        QVERIFY(!moved.unsynced);
        // replace does overwrite, so b now holds "a"; a second replace fails because c has already
        // been renamed away.
        const DurableFile::Result replaced = DurableFile::replace(c, b);
        QVERIFY(replaced.ok && !replaced.unsynced);
        QCOMPARE(readAll(b), QByteArray("a"));
        QVERIFY(!DurableFile::replace(c, b).ok);
    }

    // A file with holes (a rollback that set a database's size far beyond its
    // pages, say) is copied with its holes kept: the copy reads the same and
    // takes no more room on the disk than the file does.
    void copiesKeepHoles_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("endsInAHole");
        for (const char* operation : {"copy", "copy from an open file"})
            for (bool hole : {false, true})
                QTest::addRow("%s, ending in %s", operation, hole ? "a hole" : "data")
                    << QString::fromLatin1(operation) << hole;
    }

    void copiesKeepHoles()
    {
        QFETCH(QString, operation);
        QFETCH(bool, endsInAHole);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("a"));
        const QString target = dir.filePath(QStringLiteral("b"));
        // Size 1 GiB (1 << 30). Pieces go at 0 and at size / 2 + 3 = 536870915. The last goes at
        // size - 4 = 1073741820, so data reaches the end, or at size / 4 = 268435456, so the last
        // quarter is a hole kept only by resize.
        const qint64 size = qint64(1) << 30;
        const QList<QPair<qint64, QByteArray>> pieces = {
            {0, QByteArrayLiteral("Anfang")},
            {size / 2 + 3, QByteArrayLiteral("Mitte")},
            {endsInAHole ? size / 4 : size - 4, QByteArrayLiteral("Ende")}};
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (const auto& piece : pieces)
                QVERIFY(file.seek(piece.first) && file.write(piece.second) == piece.second.size());
            QVERIFY(file.resize(size));
        }
        // A source storing more than 1 MiB of its 1 GiB has had its holes filled, leaving nothing
        // to check.
        if (FileLook::storedBytes(source) > (qint64(1) << 20))
            QSKIP("this file system stores no holes");

        const DurableFile::Result result = operation == QLatin1String("copy")
                                               ? DurableFile::copy(source, target)
                                               : copyFromOpenFile(source, target);
        QVERIFY2(result.ok, qPrintable(result.errorText));
        QCOMPARE(QFileInfo(target).size(), size);
        // The copy may store as much as the source stores, or 64 KiB if that is more, far below
        // the 1 GiB a filled copy would take.
        QVERIFY2(FileLook::storedBytes(target) <= qMax(FileLook::storedBytes(source), qint64(64) << 10),
                 qPrintable(QString::number(FileLook::storedBytes(target))));
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        for (const auto& piece : pieces) {
            QVERIFY(copy.seek(piece.first));
            QCOMPARE(copy.read(piece.second.size()), piece.second);
        }
        // Between the pieces: zeros, as in the file.
        QVERIFY(copy.seek(size / 2 - 8));
        QCOMPARE(copy.read(8), QByteArray(8, '\0'));
        if (endsInAHole) {
            // The last 4 bytes were never written in this layout, so the copy must read zeros
            // right up to the full size.
            QVERIFY(copy.seek(size - 4));
            QCOMPARE(copy.read(4), QByteArray(4, '\0'));
        }
    }

    // Where the kernel will not copy (between two file systems), a copy goes
    // on piece by piece: files of several pieces, with holes and without,
    // come out byte for byte as their source.
    void copiesPieceByPiece_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("holes");
        for (const char* operation : {"copy", "copy from an open file"})
            for (bool holes : {false, true})
                QTest::addRow("%s, %s", operation, holes ? "with holes" : "without holes")
                    << QString::fromLatin1(operation) << holes;
    }

    void copiesPieceByPiece()
    {
        QFETCH(QString, operation);
        QFETCH(bool, holes);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("a"));
        const QString target = dir.filePath(QStringLiteral("b"));
        // Bytes that differ from piece to piece, a piece being a megabyte or less.
        constexpr qint64 MiB = 1 << 20;
        // 5 MiB + 12345 bytes from a fixed seed, so every run writes the same bytes.
        QByteArray bytes(int(5 * MiB + 12345), Qt::Uninitialized);
        QRandomGenerator generator(4711);
        for (int at = 0; at < bytes.size(); ++at)
            bytes[at] = char(generator.bounded(256));
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (!holes) {
                QVERIFY(file.write(bytes) == bytes.size());
            } else {
                // Data, a hole of megabytes, data longer than a piece, and a hole at the end.
                QVERIFY(file.write(bytes.left(int(MiB + 777))) == MiB + 777);
                QVERIFY(file.seek(4 * MiB) && file.write(bytes.mid(int(MiB))) == bytes.size() - MiB);
                QVERIFY(file.resize(12 * MiB));
            }
        }

        // Refuses the kernel copy while it lives; refused() > 0 shows the piece-by-piece path was
        // actually taken.
        KernelCopyRefused refused;
        const DurableFile::Result result = operation == QLatin1String("copy")
                                               ? DurableFile::copy(source, target)
                                               : copyFromOpenFile(source, target);
        QVERIFY2(result.ok, qPrintable(result.errorText));
        QVERIFY(refused.refused() > 0);
        QCOMPARE(QFileInfo(target).size(), QFileInfo(source).size());
        // Compared here, not printed: megabytes.
        QVERIFY(readAll(target) == readAll(source));
    }

    // The private folders of runs that were killed go; those of running
    // processes and names of another form stay.
    void abandonedPrivateFolders()
    {
        QTemporaryDir parent;
        QProcess finished;
        // A process that has finished gives a pid whose process has ended, as that of a killed
        // run.
        finished.start(QStringLiteral("/bin/true"), QStringList());
        QVERIFY(finished.waitForStarted());
        const qint64 deadPid = finished.processId();
        QVERIFY(finished.waitForFinished());

        const QString prefix = QStringLiteral("rivuvoroziz-");
        const QString dead = parent.filePath(prefix + QString::number(deadPid) + QStringLiteral("-abcDEF"));
        // This process and its parent are both running, so their folders must stay.
        const QString own = parent.filePath(prefix + QString::number(::getpid()) + QStringLiteral("-abcDEF"));
        const QString running =
            parent.filePath(prefix + QString::number(::getppid()) + QStringLiteral("-abcDEF"));
        // A name without a pid, or with another prefix, has another form and is left alone.
        const QString oldForm = parent.filePath(prefix + QStringLiteral("abcDEF"));
        const QString otherProgram =
            parent.filePath(QStringLiteral("other-") + QString::number(deadPid) + QStringLiteral("-abcDEF"));
        // Each folder holds a nested file, so removal must take a whole tree, and the folders that
        // stay must still hold it.
        for (const QString& folder : {dead, own, running, oldForm, otherProgram}) {
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
            QVERIFY(writeText(folder + QStringLiteral("/inner/file"), "x"));
        }
        // The template carries this process's pid before the -XXXXXX tail, in the
        // prefix-pid-suffix form the clean-up looks at.
        const QString template_ = DurableFile::privateFolderTemplate(parent.path(), prefix);
        QCOMPARE(template_,
                 parent.filePath(prefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX")));

        DurableFile::removeAbandonedPrivateFolders(parent.path(), prefix);
        QVERIFY(!QFileInfo::exists(dead));
        for (const QString& folder : {own, running, oldForm, otherProgram})
            QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/inner/file")), qPrintable(folder));
    }
};

RVZ_TEST_MAIN(TestDurableFile)
#include "tst_durablefile.moc"

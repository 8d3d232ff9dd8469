#include "DiaryFiles.h"
#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "RollbackJournal.h"
#include "SpecialFiles.h"
#include "SqliteCloseHook.h"
#include "TestMain.h"

#include "document/LockInfoFile.h"
#include "document/MXVDocument.h"
#include "platform/DurableFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <functional>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

using namespace DiaryFiles;

// Runs an action once, just before the first file copy made while it lives
// (the copy an open makes of the diary for its working copy).
class BeforeTheFirstCopy : public DurableFile::Operations
{
public:
    explicit BeforeTheFirstCopy(std::function<void()> action) : m_action(std::move(action))
    {
        DurableFile::setOperations(this);
    }
    ~BeforeTheFirstCopy() override { DurableFile::setOperations(nullptr); }
    BeforeTheFirstCopy(const BeforeTheFirstCopy&) = delete;
    BeforeTheFirstCopy& operator=(const BeforeTheFirstCopy&) = delete;

    int copy(int in, int out, qint64 size) override
    {
        if (m_action) {
            const std::function<void()> action = std::move(m_action);
            m_action = nullptr;
            action();
        }
        return Operations::copy(in, out, size);
    }

private:
    std::function<void()> m_action;
};

// Two program instances at one diary: the second is the helper program, which
// acts at the moment the test chooses (while a question of this instance is
// open, while it copies, finds a leftover or closes), and says what it saw.
class TestTwoInstances : public QObject, protected DiaryFiles::Fixture
{
    Q_OBJECT

    // What the other instance says, until it says one of the lines or ends.
    static QByteArray readUntil(QProcess& process, const QList<QByteArray>& lines)
    {
        QByteArray said;
        auto saidOne = [&]() {
            for (const QByteArray& line : lines)
                if (said.contains(line))
                    return true;
            return false;
        };
        while (!saidOne() && process.waitForReadyRead(60000))
            said += process.readAllStandardOutput();
        return said + process.readAllStandardOutput();
    }

    // Starts the other instance on the diary in mode: what it says until it
    // holds the diary or fails to open it (nothing when it does not start).
    static QByteArray startOther(QProcess& process, const QString& mode, const QString& path)
    {
        process.start(helperPath(), {mode, path});
        return process.waitForStarted() ? readUntil(process, {"ready", "open failed"}) : QByteArray();
    }

    // The other instance closes its diary and ends once its input ends.
    static bool finish(QProcess& process)
    {
        process.closeWriteChannel();
        return process.state() == QProcess::NotRunning || process.waitForFinished(60000);
    }

    QStringList putAside() const
    {
        return QDir(m_dir->path())
            .entryList({QStringLiteral("*leftover*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
    }

private slots:
    void init() { setUp(); }
    void cleanup()
    {
        MXVDocument::setLeftoverFoundHook({});
        MXVDocument::setWorkingCopyReleasedHook({});
        tearDown();
    }

    // While the user reads the recovery notice, the crash leftover is held as
    // a working copy is: another instance that opens the diary then is told
    // that it is in use, and takes nothing over or aside.
    void recoveryNoticeHoldsTheLeftover()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString workingCopy = MXVDocument::workingCopyPath(path);
        QVERIFY(makeDiary(path, QStringLiteral("datei")));
        QVERIFY(QFile::copy(path, workingCopy));
        QVERIFY(execOn(workingCopy, QStringLiteral("UPDATE mxv SET name = 'arbeit' WHERE id = 1")));
        QVERIFY(LockInfoFile::write(LockInfoFile::pathFor(path)));

        QProcess other;
        QByteArray said;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (!request.text.contains(QStringLiteral("nicht ordnungsgemäß abgeschlossen")) ||
                other.state() != QProcess::NotRunning)
                return;
            said = startOther(other, QStringLiteral("hold"), path);
            finish(other);
        });
        const bool opened = openDiary(path);
        m_boxes->setObserver({});

        QVERIFY2(said.contains("box Datenbank in Bearbeitung"), said.constData());
        QVERIFY2(said.contains("open failed"), said.constData());
        QVERIFY2(opened, qPrintable(boxTexts()));
        QVERIFY(!box(QStringLiteral("SQL Error")));
        QCOMPARE(openMarker(), QStringLiteral("arbeit"));
        QVERIFY(MXVDocument::isWorkingCopyHeld(workingCopy));
        QCOMPARE(putAside(), QStringList());
        // The recovered edits go on and are saved.
        QVERIFY(setMarker(QStringLiteral("weiter")));
        QCOMPARE(m_doc->save(), 0);
        QCOMPARE(marker(path), QStringLiteral("weiter"));
    }

    // While the recovery notice shows, something other than this program
    // touches the held leftover: times, mode and an attribute alone change
    // nothing, and the leftover is recovered after the one notice; other bytes
    // of the same length written into it begin the open again, on those bytes.
    void leftoverTouchedWhileTheNoticeShows_data()
    {
        QTest::addColumn<bool>("bytesChanged");
        QTest::newRow("times, mode and an attribute touched") << false;
        QTest::newRow("bytes rewritten in place, same length") << true;
    }

    void leftoverTouchedWhileTheNoticeShows()
    {
        QFETCH(bool, bytesChanged);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString workingCopy = MXVDocument::workingCopyPath(path);
        const QString other = file(QStringLiteral("anders.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("datei")));
        QVERIFY(QFile::copy(path, workingCopy));
        QVERIFY(execOn(workingCopy, QStringLiteral("UPDATE mxv SET name = 'arbeit' WHERE id = 1")));
        QVERIFY(QFile::copy(workingCopy, other));
        QVERIFY(execOn(other, QStringLiteral("UPDATE mxv SET name = 'anders' WHERE id = 1")));
        QCOMPARE(QFileInfo(other).size(), QFileInfo(workingCopy).size());
        QVERIFY(LockInfoFile::write(LockInfoFile::pathFor(path)));

        const QString notice = QStringLiteral("nicht ordnungsgemäß abgeschlossen");
        bool touched = false;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (!request.text.contains(notice) || touched)
                return;
            // By name only, or by another program: a descriptor of the
            // leftover opened and closed in this process would drop its lock.
            const QByteArray name = QFile::encodeName(workingCopy);
            if (bytesChanged) {
                touched =
                    QProcess::execute(QStringLiteral("dd"),
                                      {QStringLiteral("if=") + other, QStringLiteral("of=") + workingCopy,
                                       QStringLiteral("conv=notrunc"), QStringLiteral("status=none")}) == 0;
            } else {
                const struct timespec later[2] = {{time(nullptr) + 3600, 0}, {time(nullptr) + 3600, 0}};
                touched = ::utimensat(AT_FDCWD, name.constData(), later, 0) == 0 &&
                          QFile::setPermissions(workingCopy, QFile::permissions(workingCopy)) &&
                          (::setxattr(name.constData(), "user.cloud", "1", 1, 0) == 0 || errno == ENOTSUP);
            }
        });
        const bool opened = openDiary(path);
        m_boxes->setObserver({});

        QVERIFY(touched);
        QVERIFY2(opened, qPrintable(boxTexts()));
        int notices = 0;
        for (const auto& request : m_boxes->requests())
            notices += request.text.contains(notice) ? 1 : 0;
        QCOMPARE(notices, bytesChanged ? 2 : 1);
        QCOMPARE(openMarker(), bytesChanged ? QStringLiteral("anders") : QStringLiteral("arbeit"));
        QCOMPARE(putAside(), QStringList());
    }

    // While the damaged-file question waits, another instance restores the
    // diary, edits and saves it. The late "Backup wiederherstellen" acts on
    // the diary as it is now: a sound, saved diary is not moved to an error
    // name, and the open starts over on it.
    void damagedFileQuestionAnsweredLate_data()
    {
        QTest::addColumn<bool>("stillHeld");
        QTest::newRow("the other instance closed it") << false;
        QTest::newRow("the other instance still holds it") << true;
    }

    void damagedFileQuestionAnsweredLate()
    {
        QFETCH(bool, stillHeld);
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("gut")));
        QVERIFY(QFile::copy(path, MXVDocument::backupSlotPath(path, 0)));
        QVERIFY(damage(path));
        const QByteArray damagedBytes = readAll(path);

        QProcess other;
        const auto ended = qScopeGuard([&] { finish(other); });
        QByteArray said;
        bool acted = false;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title != QStringLiteral("Beschädigte Datenbank-Datei") || acted)
                return;
            acted = true;
            // The other instance answers its own question with the restore,
            // opens the diary, edits it and saves it.
            other.start(helperPath(), {QStringLiteral("savehold"), path});
            if (!other.waitForStarted())
                return;
            said = readUntil(other, {"holding", "failed"});
            other.write("\n");
            said += readUntil(other, {"saved "});
            if (!stillHeld)
                finish(other);
        });
        m_boxes->enqueue(QMessageBox::Ok); // "Backup wiederherstellen"
        bool reportError = true;
        const bool opened = m_doc->open(path, &reportError);
        m_boxes->setObserver({});

        QVERIFY2(said.contains("saved 0"), said.constData());
        // The diary the other instance saved stays the diary; only the other
        // instance's own restore kept the damaged file.
        QCOMPARE(marker(path), QStringLiteral("crash-1"));
        QCOMPARE(readAll(file(QStringLiteral("Bau.ERROR.bb2"))), damagedBytes);
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("Bau.ERROR.01.bb2"))));
        QVERIFY(!box(QStringLiteral("Backup wiederherstellen")));
        if (stillHeld) {
            QVERIFY(!opened);
            QVERIFY(!reportError);
            QVERIFY2(box(QStringLiteral("Datenbank in Bearbeitung")), qPrintable(boxTexts()));
            QVERIFY(finish(other));
            QCOMPARE(other.exitCode(), 0);
            QCOMPARE(marker(path), QStringLiteral("crash-1"));
        } else {
            QVERIFY2(opened, qPrintable(boxTexts()));
            QCOMPARE(openMarker(), QStringLiteral("crash-1"));
        }
    }

    // While the damaged-file question waits, the diary's own file gets other
    // bytes of the same length, or only its times and mode are touched. The
    // answer is for the bytes asked about: other bytes are asked about again
    // (and the restore keeps them as the error copy); touched metadata alone
    // asks nothing more.
    void damagedFileTouchedWhileAsked_data()
    {
        QTest::addColumn<bool>("bytesChanged");
        QTest::newRow("bytes rewritten in place, same length") << true;
        QTest::newRow("times and mode touched") << false;
    }

    void damagedFileTouchedWhileAsked()
    {
        QFETCH(bool, bytesChanged);
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("gut")));
        QVERIFY(QFile::copy(path, MXVDocument::backupSlotPath(path, 0)));
        QVERIFY(damage(path));
        QByteArray lastBytes = readAll(path);
        int asked = 0;
        bool touched = false;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title != QStringLiteral("Beschädigte Datenbank-Datei") || asked++ > 0)
                return;
            QFile diary(path);
            if (!diary.open(QIODevice::ReadWrite))
                return;
            if (bytesChanged) {
                touched = diary.seek(diary.size() - 10) && diary.write("0123456789") == 10;
            } else {
                touched = diary.setFileTime(QDateTime::currentDateTime().addSecs(3600),
                                            QFileDevice::FileModificationTime) &&
                          diary.setPermissions(diary.permissions());
            }
            diary.close();
            lastBytes = readAll(path);
        });
        m_boxes->enqueue(QMessageBox::Ok); // "Backup wiederherstellen"
        m_boxes->enqueue(QMessageBox::Ok);
        bool reportError = true;
        const bool opened = m_doc->open(path, &reportError);
        m_boxes->setObserver({});

        QVERIFY(touched);
        QVERIFY2(opened, qPrintable(boxTexts()));
        QCOMPARE(openMarker(), QStringLiteral("gut"));
        QCOMPARE(asked, bytesChanged ? 2 : 1);
        QCOMPARE(readAll(file(QStringLiteral("Bau.ERROR.bb2"))), lastBytes);
    }

    // While the user reads that a leftover working copy was put aside, a
    // colleague opens the diary and writes its lock-info file. Only the
    // lock-info file judged with the leftover goes: the colleague's stays,
    // and this open, checking again after the notice, names the colleague.
    void lockInfoWrittenWhileThePutAsideNoticeShows_data()
    {
        QTest::addColumn<QString>("leftover");
        QTest::newRow("another user's leftover") << "another user";
        QTest::newRow("a damaged leftover") << "damaged";
        QTest::newRow("a named pipe") << "named pipe";
    }

    void lockInfoWrittenWhileThePutAsideNoticeShows()
    {
        QFETCH(QString, leftover);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString workingCopy = MXVDocument::workingCopyPath(path);
        const QString lockInfo = LockInfoFile::pathFor(path);
        QVERIFY(makeDiary(path, QStringLiteral("datei")));
        if (leftover == QLatin1String("named pipe")) {
            QVERIFY(SpecialFiles::make(leftover, workingCopy));
        } else {
            QVERIFY(QFile::copy(path, workingCopy));
            if (leftover == QLatin1String("damaged"))
                QVERIFY(damage(workingCopy));
        }
        QVERIFY(writeText(lockInfo, "jemand\nanderswo\n01.01.26\n10:00\n"));

        QProcess other;
        const auto ended = qScopeGuard([&] { finish(other); });
        QByteArray said;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (!request.text.contains(QStringLiteral("umbenannt in")) ||
                other.state() != QProcess::NotRunning)
                return;
            said = startOther(other, QStringLiteral("hold"), path);
        });
        bool reportError = true;
        const bool opened = m_doc->open(path, &reportError);
        m_boxes->setObserver({});

        QVERIFY2(said.contains("ready"), said.constData());
        QStringList lines;
        QVERIFY2(LockInfoFile::read(lockInfo, &lines), "the colleague's lock-info file is gone");
        QCOMPARE(lines.value(0), LockInfoFile::currentUser());
        QVERIFY(!opened);
        QVERIFY(!reportError);
        const auto* held = box(QStringLiteral("Datenbank in Bearbeitung"));
        QVERIFY2(held, qPrintable(boxTexts()));
        QVERIFY2(held->text.contains(QStringLiteral("User: ") + LockInfoFile::currentUser()),
                 qPrintable(held->text));
        QVERIFY(MXVDocument::isWorkingCopyHeld(workingCopy));
        QCOMPARE(putAside().size(), 1);
        QVERIFY(finish(other));
        QCOMPARE(other.exitCode(), 0);
    }

    // Another instance opens the diary the very moment SQLite closes this
    // instance's working copy, after a close or after an open that failed
    // late (its write probe refused): the working copy and this instance's
    // lock-info file are gone by then, so the other instance opens the
    // diary without a notice, and its working copy and lock-info file stay.
    void openedTheMomentTheWorkingCopyIsClosed_data()
    {
        QTest::addColumn<bool>("failedOpen");
        QTest::newRow("a close") << false;
        QTest::newRow("an open whose write probe is refused") << true;
    }

    void openedTheMomentTheWorkingCopyIsClosed()
    {
        QFETCH(bool, failedOpen);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString workingCopy = MXVDocument::workingCopyPath(path);
        const QString lockInfo = LockInfoFile::pathFor(path);
        QVERIFY(makeDiary(path, QStringLiteral("datei")));

        QProcess other;
        const auto ended = qScopeGuard([&] { finish(other); });
        QByteArray said;
        {
            SqliteCloseHook hook(QStringLiteral(".workingcopy"), [&](const QString&) {
                // The first close of the working copy only.
                if (other.state() != QProcess::NotRunning || !said.isEmpty())
                    return;
                said = startOther(other, QStringLiteral("hold"), path);
            });
            QVERIFY(hook.isActive());
            if (failedOpen) {
                hook.refuseWrites();
                QVERIFY(!openDiary(path));
                QVERIFY2(box(QStringLiteral("SQL Error")), qPrintable(boxTexts()));
            } else {
                QVERIFY2(openDiary(path), qPrintable(boxTexts()));
                QVERIFY(m_doc->close());
            }
            QVERIFY2(hook.ran(), "SQLite never closed the working copy");
        }
        QVERIFY2(said.contains("ready"), said.constData());
        QVERIFY2(!said.contains("box "), said.constData());
        QVERIFY2(MXVDocument::isWorkingCopyHeld(workingCopy), "the other instance's working copy is gone");
        QStringList lines;
        QVERIFY2(LockInfoFile::read(lockInfo, &lines), "the other instance's lock-info file is gone");
        QVERIFY(finish(other));
        QCOMPARE(other.exitCode(), 0);
        QCOMPARE(putAside(), QStringList());
        QCOMPARE(marker(path), QStringLiteral("datei"));
    }

    // This instance lets go of a diary another instance has opened
    // meanwhile: its working copy was removed behind the program's back
    // before the close, or it moved to another name by a save under that
    // name (the other instance opens the diary the moment SQLite lets go of
    // the old working copy). The other instance's lock-info file stays.
    void othersLockInfoStaysWhenLettingGo_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("a close after the working copy was removed") << false;
        QTest::newRow("a save under another name") << true;
    }

    void othersLockInfoStaysWhenLettingGo()
    {
        QFETCH(bool, saveAs);
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString workingCopy = MXVDocument::workingCopyPath(path);
        const QString lockInfo = LockInfoFile::pathFor(path);
        const QString newPath = file(QStringLiteral("Neu.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("datei")));

        QProcess other;
        const auto ended = qScopeGuard([&] { finish(other); });
        QByteArray said;
        {
            SqliteCloseHook hook(QStringLiteral(".workingcopy"), [&](const QString& name) {
                if (!saveAs || QFileInfo(name).fileName() != QFileInfo(workingCopy).fileName() ||
                    other.state() != QProcess::NotRunning)
                    return;
                said = startOther(other, QStringLiteral("hold"), path);
            });
            QVERIFY(hook.isActive());
            QVERIFY2(openDiary(path), qPrintable(boxTexts()));
            if (saveAs) {
                QCOMPARE(m_doc->save(newPath), int(MXVDocument::SaveDone));
                QVERIFY2(hook.ran(), "SQLite never closed the working copy");
            } else {
                QVERIFY(QFile::remove(workingCopy));
                said = startOther(other, QStringLiteral("hold"), path);
            }
        }
        QVERIFY2(said.contains("ready"), said.constData());
        const DurableFile::FileIdentity others = DurableFile::identityOf(lockInfo);
        QVERIFY2(others.valid, "no lock-info file of the other instance");
        const QByteArray othersBytes = readAll(lockInfo);

        QVERIFY(m_doc->close());
        QVERIFY2(DurableFile::identityOf(lockInfo) == others, "the other instance's lock-info file is gone");
        QCOMPARE(readAll(lockInfo), othersBytes);
        QVERIFY2(MXVDocument::isWorkingCopyHeld(workingCopy), "the other instance's working copy is gone");
        if (saveAs)
            QVERIFY(!QFileInfo::exists(LockInfoFile::pathFor(newPath)));
        QVERIFY(finish(other));
        QCOMPARE(other.exitCode(), 0);
    }

    // While the damaged-file question waits, another instance opens the
    // damaged diary as it is and holds it; its bytes stay those asked about.
    // The late "Backup wiederherstellen" neither restores nor keeps an error
    // copy: the diary is in use.
    void damagedDiaryHeldWhileAsked()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("gut")));
        QVERIFY(QFile::copy(path, MXVDocument::backupSlotPath(path, 0)));
        QVERIFY(damage(path));
        const QByteArray damagedBytes = readAll(path);

        QProcess other;
        const auto ended = qScopeGuard([&] { finish(other); });
        QByteArray said;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title != QStringLiteral("Beschädigte Datenbank-Datei") ||
                other.state() != QProcess::NotRunning)
                return;
            said = startOther(other, QStringLiteral("holdasis"), path);
        });
        m_boxes->enqueue(QMessageBox::Ok); // "Backup wiederherstellen"
        bool reportError = true;
        const bool opened = m_doc->open(path, &reportError);
        m_boxes->setObserver({});

        QVERIFY2(said.contains("ready"), said.constData());
        QVERIFY(!opened);
        QVERIFY(!reportError);
        QVERIFY2(box(QStringLiteral("Datenbank in Bearbeitung")), qPrintable(boxTexts()));
        QVERIFY2(!box(QStringLiteral("Backup wiederherstellen")), qPrintable(boxTexts()));
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("Bau.ERROR.bb2"))));
        QCOMPARE(readAll(path), damagedBytes);
        QVERIFY(finish(other));
        QCOMPARE(other.exitCode(), 0);
    }

    // A damaged diary beside a hot journal is read from a private copy.
    // While the damaged-file question waits, another instance restores the
    // diary, edits and saves it, and closes it. The late "Beschädigte Datei
    // öffnen" is for the file asked about: the open starts over and shows
    // the diary the other instance saved, not the stale private copy.
    void damagedDiaryRestoredWhileAskedIsOpenedAsSaved()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("gut")));
        QVERIFY(QFile::copy(path, MXVDocument::backupSlotPath(path, 0)));
        const QString before = file(QStringLiteral("vorher.bb2"));
        QVERIFY(QFile::copy(path, before));
        QVERIFY(QFile::remove(path));
        QVERIFY(damage(before));
        const QTemporaryDir scratch;
        QVERIFY(RollbackJournal::interruptedTransaction(
            before, {QStringLiteral("UPDATE mxv SET name = 'halb' WHERE id = 1")}, path,
            path + QStringLiteral("-journal"), scratch.path()));

        QProcess other;
        const auto ended = qScopeGuard([&] { finish(other); });
        QByteArray said;
        m_boxes->setObserver([&](const MXVMessageBox::Request& request) {
            if (request.title != QStringLiteral("Beschädigte Datenbank-Datei") ||
                other.state() != QProcess::NotRunning)
                return;
            other.start(helperPath(), {QStringLiteral("savehold"), path});
            if (!other.waitForStarted())
                return;
            said = readUntil(other, {"holding", "failed"});
            other.write("\n");
            said += readUntil(other, {"saved "});
            finish(other);
        });
        m_boxes->enqueue(QMessageBox::Cancel); // "Beschädigte Datei öffnen"
        bool reportError = true;
        const bool opened = m_doc->open(path, &reportError);
        m_boxes->setObserver({});

        QVERIFY2(said.contains("saved 0"), said.constData());
        QVERIFY2(opened, qPrintable(boxTexts()));
        QCOMPARE(openMarker(), QStringLiteral("crash-1"));
        QCOMPARE(marker(path), QStringLiteral("crash-1"));
    }

    // Two instances open the diary at once: the one whose working copy comes
    // second is told that the diary is in use, naming who holds it; once the
    // other has closed it, it opens.
    void twoOpensStartedTogether()
    {
        const QString path = file(QStringLiteral("Bau.bb2"));
        const QString workingCopy = MXVDocument::workingCopyPath(path);
        QVERIFY(makeDiary(path, QStringLiteral("datei")));

        QProcess other;
        const auto ended = qScopeGuard([&] { finish(other); });
        QByteArray said;
        bool reportError = true;
        bool opened = false;
        {
            BeforeTheFirstCopy otherOpensFirst(
                [&] { said = startOther(other, QStringLiteral("hold"), path); });
            opened = m_doc->open(path, &reportError);
        }
        QVERIFY2(said.contains("ready"), said.constData());
        QVERIFY(!opened);
        QVERIFY(!reportError);
        const auto* held = box(QStringLiteral("Datenbank in Bearbeitung"));
        QVERIFY2(held, qPrintable(boxTexts()));
        QVERIFY2(held->text.contains(QStringLiteral("User: ") + LockInfoFile::currentUser()),
                 qPrintable(held->text));
        QVERIFY(!box(QStringLiteral("Dateifehler")));
        QVERIFY(MXVDocument::isWorkingCopyHeld(workingCopy));

        QVERIFY(finish(other));
        QCOMPARE(other.exitCode(), 0);
        m_boxes->clear();
        QVERIFY2(openDiary(path), qPrintable(boxTexts()));
        QVERIFY2(m_boxes->isEmpty(), qPrintable(boxTexts()));
    }

    // An open right after another instance's close opens the diary, without
    // an error and without taking the closed diary's working copy for a crash
    // leftover: whether the close ends while the open looks at the working
    // copy, or the open starts the moment the close lets go of it.
    void openRightAfterAnotherInstancesClose_data()
    {
        QTest::addColumn<bool>("thisOneCloses");
        QTest::newRow("closed while the open looks at its working copy") << false;
        QTest::newRow("opened as the close lets go of its working copy") << true;
    }

    void openRightAfterAnotherInstancesClose()
    {
        QFETCH(bool, thisOneCloses);
        const QString path = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(path, QStringLiteral("datei")));
        QProcess other;
        const auto ended = qScopeGuard([&] { finish(other); });

        if (!thisOneCloses) {
            other.start(helperPath(), {QStringLiteral("hold"), path});
            QVERIFY(other.waitForStarted());
            const QByteArray said = readUntil(other, {"ready", "open failed"});
            QVERIFY2(said.contains("ready"), said.constData());
            bool closed = false;
            MXVDocument::setLeftoverFoundHook([&] {
                if (!closed)
                    closed = finish(other);
            });
            const bool opened = openDiary(path);
            MXVDocument::setLeftoverFoundHook({});
            QVERIFY(closed);
            QCOMPARE(other.exitCode(), 0);
            QVERIFY2(opened, qPrintable(boxTexts()));
            QVERIFY2(m_boxes->isEmpty(), qPrintable(boxTexts()));
            QCOMPARE(openMarker(), QStringLiteral("datei"));
            return;
        }

        QVERIFY(openDiary(path));
        QByteArray said;
        MXVDocument::setWorkingCopyReleasedHook([&] {
            if (other.state() != QProcess::NotRunning)
                return;
            said = startOther(other, QStringLiteral("hold"), path);
        });
        QVERIFY(m_doc->close());
        MXVDocument::setWorkingCopyReleasedHook({});
        QVERIFY2(said.contains("ready"), said.constData());
        QVERIFY2(!said.contains("box "), said.constData());
        QVERIFY(finish(other));
        QCOMPARE(other.exitCode(), 0);
        QCOMPARE(putAside(), QStringList());
        QCOMPARE(marker(path), QStringLiteral("datei"));
    }
};

RVZ_TEST_MAIN(TestTwoInstances)
#include "tst_twoinstances.moc"

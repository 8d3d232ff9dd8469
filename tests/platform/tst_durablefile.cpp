#include "TestMain.h"

#include "platform/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

class TestDurableFile : public QObject
{
    Q_OBJECT

    static bool writeText(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Temporaries are recognised by their literal name.
    void temporaryNames_data()
    {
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

    // A copy refuses a source that is not the expected file.
    void copyChecksTheSourcesIdentity()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("a"));
        const QString target = dir.filePath(QStringLiteral("b"));
        QVERIFY(writeText(source, "eins"));
        const DurableFile::FileIdentity opened = DurableFile::identityOf(source);
        QVERIFY(opened.valid);

        DurableFile::PendingCopy same;
        QVERIFY(same.prepare(source, target, true, &opened).ok);
        QVERIFY(same.commit().ok);
        QCOMPARE(readAll(target), QByteArray("eins"));

        // Held open, as the diary connection holds its file: the inode cannot be reused.
        QFile held(source);
        QVERIFY(held.open(QIODevice::ReadOnly));
        QVERIFY(QFile::remove(source));
        QVERIFY(writeText(source, "zwei"));
        DurableFile::PendingCopy replaced;
        QVERIFY(!replaced.prepare(source, target, true, &opened).ok);
        QCOMPARE(readAll(target), QByteArray("eins"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void renamesReportWhatHappened()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a"));
        const QString b = dir.filePath(QStringLiteral("b"));
        const QString c = dir.filePath(QStringLiteral("c"));
        QVERIFY(writeText(a, "a"));
        QVERIFY(writeText(b, "b"));
        DurableFile::Result moved = DurableFile::move(a, b);
        QVERIFY(!moved.ok);
        QVERIFY(!moved.unsynced);
        moved = DurableFile::move(a, c);
        QVERIFY(moved.ok);
        QVERIFY(!moved.unsynced);
        const DurableFile::Result replaced = DurableFile::replace(c, b);
        QVERIFY(replaced.ok && !replaced.unsynced);
        QCOMPARE(readAll(b), QByteArray("a"));
        QVERIFY(!DurableFile::replace(c, b).ok);
    }

    // The private folders of runs that were killed go; those of running
    // processes and names of another form stay.
    void abandonedPrivateFolders()
    {
        QTemporaryDir parent;
        QProcess finished;
        finished.start(QStringLiteral("/bin/true"), QStringList());
        QVERIFY(finished.waitForStarted());
        const qint64 deadPid = finished.processId();
        QVERIFY(finished.waitForFinished());

        const QString prefix = QStringLiteral("rivuvoroziz-");
        const QString dead = parent.filePath(prefix + QString::number(deadPid) + QStringLiteral("-abcDEF"));
        const QString own = parent.filePath(prefix + QString::number(::getpid()) + QStringLiteral("-abcDEF"));
        const QString running =
            parent.filePath(prefix + QString::number(::getppid()) + QStringLiteral("-abcDEF"));
        const QString oldForm = parent.filePath(prefix + QStringLiteral("abcDEF"));
        const QString otherProgram =
            parent.filePath(QStringLiteral("other-") + QString::number(deadPid) + QStringLiteral("-abcDEF"));
        for (const QString& folder : {dead, own, running, oldForm, otherProgram}) {
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
            QVERIFY(writeText(folder + QStringLiteral("/inner/file"), "x"));
        }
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

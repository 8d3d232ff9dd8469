/*
 * Drives a helper process that saves one diary over and over and kills it after a random pause,
 * 200 times, checking the file on disk after each kill. The diary holds a marker whose number the
 * helper raises. Its stdout lines 'saving N' and 'saved N' tell the test which numbers the file
 * may hold. The number found in one round becomes the baseline of the next. Afterwards the diary
 * is opened in this process to confirm that it loads and that no hidden temporary files remain.
 */
#include "DiaryFiles.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "common/SettingsKeys.h"
#include "document/MXVDocument.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

using namespace DiaryFiles;

// A second process saves a diary again and again and is killed at random
// moments. After every kill the diary at its path must be whole and hold
// either the version before the interrupted save or the one it was writing.
class TestCrashSave : public QObject
{
    Q_OBJECT

    static int counterOf(const QString& text) { return text.section(QLatin1Char('-'), 1).toInt(); }

private slots:
    void killedWhileSaving()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Baustelle.bb2"));
        {
            MessageBoxRecorder boxes;
            // The diary is written once here with marker 0, so the first round has a known version
            // to fall back to.
            MXVDocument document;
            QVERIFY(document.newDocument(true));
            QVERIFY(setMarker(QStringLiteral("crash-0")));
            QCOMPARE(document.save(path), 0);
            QVERIFY(document.close());
        }
        {
            QSettings settings;
            // With three backups configured, backup slot 0 may appear beside the diary, and it is
            // checked each round.
            settings.setValue(QLatin1String(SettingsKeys::NumberOfBackups), 3);
            settings.sync();
        }

        // Setting the environment variable replays a chosen sequence of pause lengths; otherwise
        // the seed is fixed so every run draws the same pauses.
        const quint32 seed = qEnvironmentVariableIsSet("RVZ_CRASH_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("RVZ_CRASH_SEED"))
                                 : 20261212u;
        QRandomGenerator random(seed);
        const int rounds = 200;
        int previous = 0;
        int killedInSave = 0;
        int killedInOpen = 0;
        QElapsedTimer clock;
        clock.start();

        for (int round = 0; round < rounds; ++round) {
            QProcess helper;
            helper.setProcessChannelMode(QProcess::SeparateChannels);
            helper.start(helperPath(), {QStringLiteral("saveloop"), path});
            QVERIFY2(helper.waitForStarted(10000), qPrintable(helper.errorString()));

            // Every tenth kill lands while the helper is still opening the diary.
            const bool duringOpen = round % 10 == 9;
            QByteArray output;
            if (!duringOpen) {
                // Normal rounds wait for 'ready' so the kill falls inside the save loop. A
                // 'failed' line also ends the wait, so the check below can report it.
                while (!output.contains("ready\n") && !output.contains("failed")) {
                    QVERIFY2(helper.waitForReadyRead(20000), output.constData());
                    output += helper.readAllStandardOutput();
                }
            }
            QThread::msleep(random.bounded(duringOpen ? 120 : 30));
            helper.kill();
            QVERIFY(helper.waitForFinished(10000));
            output += helper.readAllStandardOutput();

            // Allowed numbers are last round's plus every one announced by 'saving' or 'saved'.
            // For example, previous 4 with lines 'saving 5', 'saved 5', 'saving 6' allows {4, 5,
            // 6}, and lastSaved 5 forbids falling back to 4.
            QSet<int> allowed{previous};
            int lastSaved = previous;
            QByteArray lastLine;
            for (const QByteArray& line : output.split('\n')) {
                if (line.isEmpty())
                    continue;
                lastLine = line;
                QVERIFY2(
                    !line.contains("failed"),
                    qPrintable(QStringLiteral("round %1: %2").arg(round).arg(QString::fromUtf8(output))));
                if (line.startsWith("saving ") || line.startsWith("saved "))
                    allowed.insert(line.mid(line.indexOf(' ') + 1).toInt());
                if (line.startsWith("saved "))
                    lastSaved = line.mid(6).toInt();
            }
            // A kill counts as during a save only when the last line announced a save that never
            // reported done.
            if (lastLine.startsWith("saving "))
                ++killedInSave;
            if (!output.contains("ready\n"))
                ++killedInOpen;

            QCOMPARE(quickCheck(path), QStringLiteral("ok"));
            // counterOf reads the text after the first '-', so marker 'crash-17' gives 17.
            const int found = counterOf(marker(path));
            QVERIFY2(allowed.contains(found) && found >= lastSaved,
                     qPrintable(QStringLiteral("round %1: diary holds %2, helper said:\n%3")
                                    .arg(round)
                                    .arg(found)
                                    .arg(QString::fromUtf8(output))));
            const QString slotZero = MXVDocument::backupSlotPath(path, 0);
            if (QFileInfo::exists(slotZero))
                QCOMPARE(quickCheck(slotZero), QStringLiteral("ok"));
            previous = found;
        }
        qInfo("%d kills, %d while saving, %d while opening, last version %d, %lld ms", rounds, killedInSave,
              killedInOpen, previous, qint64(clock.elapsed()));
        // Without at least one kill inside a save, the run says nothing about interrupted writes.
        QVERIFY(killedInSave > 0);

        // The diary still opens in this program, with what the last helper left.
        MessageBoxRecorder boxes;
        MXVDocument document;
        bool reportError = true;
        QVERIFY(document.open(path, &reportError));
        QVERIFY(counterOf(openMarker()) >= previous);
        QVERIFY(document.close());
        // Temporary files of interrupted saves are gone once the diary was opened again.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QRegExp("^\\.")),
                 QStringList());
    }
};

RVZ_TEST_MAIN(TestCrashSave)
#include "tst_crashsave.moc"

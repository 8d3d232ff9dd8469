#include "app/MXVMainWindow.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "resources/RvzResources.h"

#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QString childPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/rvz_editcrash_child");
}

// The weather of the first report in a diary file that no document has open.
QString weatherInFile(const QString& path)
{
    QString weather;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT env_weather1 FROM entry ORDER BY id LIMIT 1")) &&
                query.next())
                weather = query.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return weather;
}

// Reads the child's lines until one is wanted; false when the child ended
// or said nothing of it within the time.
bool waitForLine(QProcess& child, const QByteArray& wanted, QByteArray* said)
{
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            said->append(line + '\n');
            if (line == wanted)
                return true;
        }
        if (child.state() != QProcess::Running)
            return false;
        child.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    return false;
}

} // namespace

class TestMainWindowCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RvzResources::init(); }

    // What the user typed into the shown report is in the working copy once
    // the user leaves it for a moment, or leaves the window; while a cell
    // editor or a box is open the store waits, and it follows when that
    // closes. A crash afterwards loses none of it.
    void editsSurviveAKill_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("waits");
        QTest::newRow("typing stops") << "typing" << 50 << false;
        // No pause would store within the test: leaving the window does.
        QTest::newRow("window left") << "window left" << 600000 << false;
        QTest::newRow("cell editor open") << "cell editor" << 50 << true;
        QTest::newRow("box open") << "box" << 50 << true;
    }

    void editsSurviveAKill()
    {
        QFETCH(QString, step);
        QFETCH(int, delay);
        QFETCH(bool, waits);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString diary = dir.filePath(QStringLiteral("Baustelle.bb2"));
        {
            MessageBoxRecorder quiet;
            MXVDocument document;
            QVERIFY(document.newDocument(false));
            QVERIFY(document.modelEntryAll()->rowCount() > 0);
            // A concern of the shown report, for its cell editor.
            QSqlQuery concern(*MXVDocument::getDatabase());
            QVERIFY(concern.exec(QStringLiteral("INSERT INTO entry_concern (id, entry_id, description, pos) "
                                                "SELECT 9001, min(id), 'Statik', 1 FROM entry")));
            QCOMPARE(document.save(diary), int(MXVDocument::SaveDone));
            QVERIFY(document.close());
        }
        g_changedByUser = false;

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Settings of its own: what an earlier child kept (the typed text as
        // a suggestion) would open a suggestion list under this one's typing.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString folder = dir.filePath(QLatin1String(name));
            QVERIFY(QDir().mkpath(folder));
            environment.insert(QLatin1String(name), folder);
        }
        child.setProcessEnvironment(environment);
        child.start(childPath(), {diary, QStringLiteral("Nebelschwaden"), QString::number(delay), step});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QByteArray said;
        bool reached = waitForLine(child, "typed", &said);
        if (waits)
            reached = reached && waitForLine(child, "waited", &said);
        reached = reached && waitForLine(child, "stored", &said);
        child.kill();
        child.waitForFinished();
        QVERIFY2(reached, said.constData());
        // Only the working copy has it; the diary file changes when the user saves.
        QVERIFY(weatherInFile(diary) != QStringLiteral("Nebelschwaden"));

        MessageBoxRecorder boxes;
        MXVDocument document;
        bool reportError = true;
        QVERIFY(document.open(diary, &reportError));
        QVERIFY(boxes.hasTitle(QStringLiteral("Datei öffnen")));
        QSqlQuery query(*MXVDocument::getDatabase());
        QVERIFY(query.exec(QStringLiteral("SELECT env_weather1 FROM entry ORDER BY id LIMIT 1")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("Nebelschwaden"));
        QVERIFY(document.close());
    }
};

RVZ_TEST_MAIN(TestMainWindowCrash)
#include "tst_mainwindowcrash.moc"

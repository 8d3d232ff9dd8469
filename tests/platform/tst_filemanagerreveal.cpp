/*
 * Tests FileManagerReveal::show on a private dbus-daemon that initTestCase starts, so the session
 * bus points there and not at the user's desktop. With no FileManager1 service on that bus, a
 * DesktopRecorder is expected to receive one URL, the parent folder. With FakeFileManager
 * registered on a second, named connection, the file's URL is expected to reach ShowItems, and the
 * desktop receives nothing. An installed handler takes priority over both and receives the
 * absolute path.
 */
#include "TestMain.h"

#include "DesktopRecorder.h"

#include "platform/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

// Stands in for the desktop's file manager on a private session bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Returns a copy under the mutex, because ShowItems runs on the manager's own thread while the
    // test reads from the main thread.
    QStringList shown()
    {
        QMutexLocker lock(&m_mutex);
        return m_shown;
    }

public slots:
    // Q_SCRIPTABLE together with ExportScriptableSlots makes this the only exported method; it
    // appends every URI it is given and ignores startupId.
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId)
        QMutexLocker lock(&m_mutex);
        m_shown += uris;
    }

private:
    QMutex m_mutex;
    QStringList m_shown;
};

class TestFileManagerReveal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A bus of our own: the test never reaches the user's desktop.
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // --print-address=1 makes the daemon write its bus address as one line on stdout, which is
        // read here; trimmed() drops the newline.
        QVERIFY(m_daemon.waitForStarted(10000));
        QVERIFY(m_daemon.waitForReadyRead(10000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void cleanupTestCase()
    {
        // The daemon runs with --nofork, so it lives until it is killed here.
        m_daemon.kill();
        m_daemon.waitForFinished(10000);
    }

    void withoutFileManagerTheFolderOpens()
    {
        QTemporaryDir dir;
        // The '#' in the folder name checks that the path survives the trip through a URL instead
        // of being cut at a fragment.
        QVERIFY(QDir().mkpath(dir.filePath("a #b")));
        const QString path = dir.filePath("a #b/Nord.mdd");
        DesktopRecorder desktop;
        // Nothing owns org.freedesktop.FileManager1 on the private bus here, so exactly one URL is
        // expected: the folder that holds the file.
        QVERIFY(FileManagerReveal::show(path));
        QCOMPARE(desktop.urls.size(), 1);
        QCOMPARE(desktop.urls.first().toLocalFile(), dir.filePath("a #b"));
    }

    void theFileManagerShowsTheFile()
    {
        QThread thread;
        FakeFileManager manager;
        manager.moveToThread(&thread);
        thread.start();
        {
            QDBusConnection own = QDBusConnection::connectToBus(m_address, QStringLiteral("filemanager"));
            QVERIFY(own.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportScriptableSlots));
            // Owning this well-known name is what lets show() find a file manager.
            QVERIFY(own.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("Nord #1.mdd");
        DesktopRecorder desktop;
        QVERIFY(FileManagerReveal::show(path));
        QCOMPARE(manager.shown(), QStringList{QUrl::fromLocalFile(path).toString()});
        QVERIFY(desktop.urls.isEmpty());
        QDBusConnection::disconnectFromBus(QStringLiteral("filemanager"));
        // Only the thread an object lives in can hand it on: the manager goes
        // home from its own thread before that thread ends.
        QThread* const home = QThread::currentThread();
        QVERIFY(QMetaObject::invokeMethod(
            &manager, [&manager, home] { manager.moveToThread(home); }, Qt::BlockingQueuedConnection));
        thread.quit();
        thread.wait();
    }

    void aHandlerTakesTheAbsolutePath()
    {
        QStringList seen;
        // The handler records the path and returns true, so show() is expected to report success
        // without touching the desktop.
        FileManagerReveal::setHandler([&](const QString& path) {
            seen << path;
            return true;
        });
        DesktopRecorder desktop;
        QVERIFY(FileManagerReveal::show(QStringLiteral("Nord.mdd")));
        // Cleared before the checks, so a failing QCOMPARE, which returns early, cannot leave the
        // handler installed for later tests.
        FileManagerReveal::setHandler({});
        // The relative name is expected to arrive resolved against the current directory.
        QCOMPARE(seen, QStringList{QDir::current().absoluteFilePath("Nord.mdd")});
        QVERIFY(desktop.urls.isEmpty());
        // Checked only after the handler is cleared: an empty path must make show() return false.
        QVERIFY(!FileManagerReveal::show(QString()));
    }

private:
    QProcess m_daemon;
    QString m_address;
};

RVZ_TEST_MAIN(TestFileManagerReveal)
#include "tst_filemanagerreveal.moc"

/*
 * Drives FtpClient against FtpTestServer on localhost. Each call queues a command and returns its
 * id; the client works through the queue while the test spins the event loop. Reports turns the
 * client's signals into text lines, so a test can compare the whole sequence at once. The tests
 * cover run order, a failure that drops later commands, commands queued from inside
 * commandFinished, MLSD and LIST listings, arguments with CR/LF or NUL, a rejected login, connect
 * failures and abort.
 */
#include "FtpTestServer.h"
#include "TestMain.h"

#include "platform/FtpClient.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// What a client reported, in order, one line each.
struct Reports
{
    // Must be built before any command is queued, so the first "started" line is captured; each
    // lambda reads currentCommand() at signal time to name the command.
    explicit Reports(FtpClient& client) : m_client(client)
    {
        QObject::connect(&client, &FtpClient::commandStarted, [this](int id) {
            lines << QStringLiteral("started %1 %2").arg(id).arg(name(m_client.currentCommand()));
        });
        QObject::connect(&client, &FtpClient::commandFinished, [this](int id, bool error) {
            lines << QStringLiteral("finished %1 %2 %3")
                         .arg(id)
                         .arg(name(m_client.currentCommand()))
                         .arg(error);
        });
        // A file gives a line like "entry a.txt file 3". An entry that is neither a folder nor a
        // file shows "?".
        QObject::connect(&client, &FtpClient::listInfo, [this](const FtpListEntry& e) {
            // A folder's size is the server's business.
            lines
                << (e.isDir
                        ? QStringLiteral("entry %1 dir").arg(e.name)
                        : QStringLiteral("entry %1 %2 %3").arg(e.name, e.isFile ? "file" : "?").arg(e.size));
        });
        // doneCount lets waitForDone(2) wait for a second batch on the same client.
        QObject::connect(&client, &FtpClient::done, [this](bool error) {
            lines << QStringLiteral("done %1").arg(error);
            ++doneCount;
        });
    }

    static QString name(FtpClient::Command command)
    {
        // Indexed directly by the Command value, so the order must match the enum's numbering,
        // with None first.
        static const char* const names[] = {"none", "connect", "login",  "close", "list",
                                            "cd",   "put",     "remove", "mkdir", "rmdir"};
        return QLatin1String(names[command]);
    }

    bool waitForDone(int count = 1)
    {
        // Polls at most 600 times 50 ms, about 30 s, and qWait processes events in between;
        // returns whether enough done signals arrived.
        for (int i = 0; i < 600 && doneCount < count; ++i)
            QTest::qWait(50);
        return doneCount >= count;
    }

    FtpClient& m_client;
    QStringList lines;
    int doneCount = 0;
};

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestFtpClient : public QObject
{
    Q_OBJECT

    // A root with a file, a folder with an umlaut and blanks and a picture.
    static bool fillRoot(const QString& root)
    {
        // The sizes 3 and 1234 written here are the sizes the listing checks expect.
        return writeFile(root + "/a.txt", "abc") && QDir(root).mkdir(QStringLiteral("Ordner mit Ä")) &&
               writeFile(root + QStringLiteral("/Größe 1.jpg"), QByteArray(1234, 'j'));
    }

private slots:
    // setTimeLimits is static, and connectingFails lowers it to 300 ms, so each test function
    // restores the limits afterwards.
    void cleanup() { FtpClient::setTimeLimits(30000, 60000, 60000); }

    void commandsRunInOrder()
    {
        FtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        QVERIFY(fillRoot(server.root()));
        FtpClient client;
        Reports reports(client);
        QByteArray content(300000, 'x');
        QBuffer upload(&content);
        QList<qint64> progress;
        // Every progress report must carry the full 300000 bytes as its total.
        connect(&client, &FtpClient::dataTransferProgress, [&progress](qint64 done, qint64 total) {
            progress << done;
            QCOMPARE(total, qint64(300000));
        });

        // All seven commands are queued before the event loop runs, and a single "done 0" is
        // expected after the last one.
        const int c = client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        const int l = client.login(QStringLiteral("tester"), QStringLiteral("secret"));
        const int ls = client.list();
        const int cd = client.cd(QStringLiteral("Ordner mit Ä"));
        const int mk = client.mkdir(QStringLiteral("neu"));
        const int put = client.put(&upload, QStringLiteral("seite.html"));
        const int rm = client.remove(QStringLiteral("/a.txt"));
        QVERIFY(reports.waitForDone());
        QStringList entries = reports.lines.filter(QStringLiteral("entry "));
        entries.sort();
        QCOMPARE(entries, (QStringList{"entry Größe 1.jpg file 1234", "entry Ordner mit Ä dir",
                                       "entry a.txt file 3"}));
        QStringList expected{
            QStringLiteral("started %1 connect").arg(c), QStringLiteral("finished %1 connect 0").arg(c),
            QStringLiteral("started %1 login").arg(l), QStringLiteral("finished %1 login 0").arg(l),
            QStringLiteral("started %1 list").arg(ls)};
        expected << entries;
        expected << QStringLiteral("finished %1 list 0").arg(ls) << QStringLiteral("started %1 cd").arg(cd)
                 << QStringLiteral("finished %1 cd 0").arg(cd) << QStringLiteral("started %1 mkdir").arg(mk)
                 << QStringLiteral("finished %1 mkdir 0").arg(mk) << QStringLiteral("started %1 put").arg(put)
                 << QStringLiteral("finished %1 put 0").arg(put)
                 << QStringLiteral("started %1 remove").arg(rm)
                 << QStringLiteral("finished %1 remove 0").arg(rm) << QStringLiteral("done 0");
        QStringList got = reports.lines;
        // Entries come in the server's order; compare them as a set.
        std::sort(got.begin() + 5, got.begin() + 8);
        QCOMPARE(got, expected);
        // mkdir and put ran after cd, so they land inside "Ordner mit Ä"; remove used the absolute
        // "/a.txt" and hit the root.
        QVERIFY(QFileInfo(server.root() + QStringLiteral("/Ordner mit Ä/neu")).isDir());
        QFile stored(server.root() + QStringLiteral("/Ordner mit Ä/seite.html"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), content);
        QVERIFY(!QFile::exists(server.root() + "/a.txt"));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), qint64(300000));
        // Progress must never go down and must end at the full size.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QVERIFY(server.log().contains(QLatin1String("TYPE I")));
    }

    void aFailureDropsTheQueue()
    {
        FtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        FtpClient client;
        Reports reports(client);
        client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        client.login(QStringLiteral("tester"), QStringLiteral("secret"));
        // The folder does not exist, so cd fails, and the mkdir queued after it is expected never
        // to start.
        const int cd = client.cd(QStringLiteral("fehlt"));
        client.mkdir(QStringLiteral("nie"));
        QVERIFY(reports.waitForDone());
        // mid(4) skips the four connect and login lines; "done 1" follows the failed cd directly.
        QCOMPARE(reports.lines.mid(4), (QStringList{QStringLiteral("started %1 cd").arg(cd),
                                                    QStringLiteral("finished %1 cd 1").arg(cd), "done 1"}));
        // The server's 550 reply is carried in errorString, while error() stays UnknownError.
        QVERIFY(client.errorString().startsWith(QLatin1String("Ordnerwechsel fehlgeschlagen: 550")));
        QCOMPARE(client.error(), FtpClient::UnknownError);
        QVERIFY(!QFile::exists(server.root() + "/nie"));
    }

    void commandsQueuedOnAFailureRunBeforeDone()
    {
        FtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        FtpClient client;
        Reports reports(client);
        int mk = 0;
        // When cd fails, mkdir is queued from inside commandFinished. It is expected to run before
        // done, and done reports 0 because the last command succeeded.
        connect(&client, &FtpClient::commandFinished, [&](int, bool error) {
            if (error && client.currentCommand() == FtpClient::Cd)
                mk = client.mkdir(QStringLiteral("fehlt"));
        });
        client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        client.login(QStringLiteral("tester"), QStringLiteral("secret"));
        client.cd(QStringLiteral("fehlt"));
        QVERIFY(reports.waitForDone());
        // mid(6) skips the started and finished lines of connect, login and cd.
        QCOMPARE(reports.lines.mid(6),
                 (QStringList{QStringLiteral("started %1 mkdir").arg(mk),
                              QStringLiteral("finished %1 mkdir 0").arg(mk), "done 0"}));
        QVERIFY(QFileInfo(server.root() + "/fehlt").isDir());
    }

    void listingsAreTheSameWithAndWithoutMlsd_data()
    {
        QTest::addColumn<int>("mode");
        // The mode is stored as an int, so the column needs no registered metatype for the enum.
        QTest::newRow("MLSD") << int(FtpTestServer::WithMlsd);
        QTest::newRow("LIST only") << int(FtpTestServer::ListOnly);
    }

    void listingsAreTheSameWithAndWithoutMlsd()
    {
        QFETCH(int, mode);
        FtpTestServer server{FtpTestServer::Mode(mode)};
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        QVERIFY(fillRoot(server.root()));
        // The empty folder "leer" adds one entry to the root listing and none of its own, so
        // exactly four entries are expected.
        QVERIFY(QDir(server.root()).mkdir(QStringLiteral("leer")));
        FtpClient client;
        Reports reports(client);
        client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        client.login(QStringLiteral("leser"), QStringLiteral("lesen"));
        client.list();
        client.list(QStringLiteral("leer"));
        QVERIFY(reports.waitForDone());
        QStringList entries = reports.lines.filter(QStringLiteral("entry "));
        entries.sort();
        QCOMPARE(entries, (QStringList{"entry Größe 1.jpg file 1234", "entry Ordner mit Ä dir",
                                       "entry a.txt file 3", "entry leer dir"}));
        QCOMPARE(reports.lines.last(), QStringLiteral("done 0"));
        // MLSD must appear in the log only in WithMlsd mode; in ListOnly mode, parsing LIST must
        // still yield the same entries.
        QCOMPARE(server.log().contains(QLatin1String("MLSD")), mode == FtpTestServer::WithMlsd);
    }

    void argumentsCannotAddCommands()
    {
        FtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        QVERIFY(writeFile(server.root() + "/x", "keep"));
        FtpClient client;
        Reports reports(client);
        client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        client.login(QStringLiteral("tester"), QStringLiteral("secret"));
        // A CR/LF inside the argument would end the CWD line and start a second command; cd must
        // fail with InvalidArgument instead.
        const int cd = client.cd(QStringLiteral("a\r\nDELE x"));
        QVERIFY(reports.waitForDone());
        QVERIFY(reports.lines.contains(QStringLiteral("finished %1 cd 1").arg(cd)));
        QCOMPARE(client.error(), FtpClient::InvalidArgument);
        // The next command on the session shows nothing was sent.
        client.remove(QStringLiteral("nix\0da"));
        // Waits for a second done, since doneCount is already 1 from the cd batch.
        QVERIFY(reports.waitForDone(2));
        QCOMPARE(client.error(), FtpClient::InvalidArgument);
        QVERIFY(QFile::exists(server.root() + "/x"));
        QVERIFY2(!server.log().contains(QLatin1String("DELE")), qPrintable(server.log()));
    }

    void aWrongPasswordIsAFailedLogin()
    {
        FtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        FtpClient client;
        Reports reports(client);
        client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        const int l = client.login(QStringLiteral("tester"), QStringLiteral("falsch"));
        client.list();
        QVERIFY(reports.waitForDone());
        // mid(2) skips the connect lines; the list queued after the rejected login never starts.
        QCOMPARE(reports.lines.mid(2), (QStringList{QStringLiteral("started %1 login").arg(l),
                                                    QStringLiteral("finished %1 login 1").arg(l), "done 1"}));
        QVERIFY2(client.errorString().startsWith(QLatin1String("Anmeldung abgelehnt: 530")),
                 qPrintable(client.errorString()));
    }

    void connectingFails_data()
    {
        QTest::addColumn<bool>("silentServer");
        QTest::newRow("refused") << false;
        QTest::newRow("never greets") << true;
    }

    void connectingFails()
    {
        QFETCH(bool, silentServer);
        // Short limits keep the timeout case well inside waitForDone's 30 s of polling.
        FtpClient::setTimeLimits(300, 300, 300);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const quint16 port = silent.serverPort();
        // The port stays listening but never accepts, so no greeting comes and the client times
        // out. Closing the port first makes the connection get refused.
        if (!silentServer)
            silent.close();
        FtpClient client;
        Reports reports(client);
        client.connectToHost(QStringLiteral("127.0.0.1"), port);
        client.login(QStringLiteral("tester"), QStringLiteral("secret"));
        QVERIFY(reports.waitForDone());
        // Ids start at 1 on a fresh client, and the queued login is dropped after the failed
        // connect.
        QCOMPARE(reports.lines, (QStringList{"started 1 connect", "finished 1 connect 1", "done 1"}));
        QCOMPARE(client.error(), silentServer ? FtpClient::Timeout : FtpClient::ConnectionRefused);
        QCOMPARE(client.errorString(), silentServer ? QStringLiteral("Zeitüberschreitung beim Verbinden")
                                                    : QStringLiteral("Verbindung abgelehnt"));
    }

    void abortStopsATransfer()
    {
        FtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        FtpClient client;
        Reports reports(client);
        QByteArray content(64 * 1024 * 1024, 'y');
        QBuffer upload(&content);
        bool aborted = false;
        // abort() is called from inside the first progress signal only; the 64 MiB upload leaves
        // transfer still to stop.
        connect(&client, &FtpClient::dataTransferProgress, [&]() {
            if (!aborted) {
                aborted = true;
                client.abort();
            }
        });
        client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        client.login(QStringLiteral("tester"), QStringLiteral("secret"));
        const int put = client.put(&upload, QStringLiteral("gross.bin"));
        client.list();
        QVERIFY(reports.waitForDone());
        QVERIFY(aborted);
        // After abort there is no "finished put" line, the queued list never starts, and "done 1"
        // comes straight after "started put".
        QCOMPARE(reports.lines.mid(4), (QStringList{QStringLiteral("started %1 put").arg(put), "done 1"}));
        QCOMPARE(client.currentCommand(), FtpClient::None);
        // Waits 200 ms to check that the aborted transfer sends no late second done.
        QTest::qWait(200);
        QCOMPARE(reports.doneCount, 1);
    }
};

RVZ_TEST_MAIN(TestFtpClient)
#include "tst_ftpclient.moc"

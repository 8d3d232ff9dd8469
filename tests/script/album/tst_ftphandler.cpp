/*
 * Tests MXVFtpHandler against a local FtpTestServer, which init starts afresh before each test
 * function with a file, a folder with an umlaut in its name and an empty folder. Most tests queue
 * commands on a handler, wait for ftpDone through Signals and then compare the ordered signal
 * lines, the error texts, the progress values and the server's files. The cases cover a full
 * session, a refused login, a refused mkdir and upload, deletion of uploaded pages, an abort
 * during an upload, commands without a connection, and keeping the password out of debug output.
 */
#include "FtpTestServer.h"
#include "TestMain.h"

#include "script/album/MXVFtpHandler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The handler's signals in order, one line each.
struct Signals
{
    // A bool argument is formatted as 0 or 1, so a line such as "loginFinished 1" means that the
    // login failed.
    explicit Signals(MXVFtpHandler& h)
    {
        // Each connection copies add, which holds this, so every signal writes into the same lines
        // list in the order the handler emits them.
        auto add = [this](const QString& line) { lines << line; };
        QObject::connect(&h, &MXVFtpHandler::ftpConnectStarted, [add](int) { add("connectStarted"); });
        QObject::connect(&h, &MXVFtpHandler::ftpLoginStarted, [add](int) { add("loginStarted"); });
        QObject::connect(&h, &MXVFtpHandler::ftpListStarted, [add](int) { add("listStarted"); });
        QObject::connect(&h, &MXVFtpHandler::ftpPutStarted, [add](int) { add("putStarted"); });
        QObject::connect(&h, &MXVFtpHandler::ftpConnectFinished,
                         [add](bool e) { add(QStringLiteral("connectFinished %1").arg(e)); });
        QObject::connect(&h, &MXVFtpHandler::ftpLoginFinished,
                         [add](bool e) { add(QStringLiteral("loginFinished %1").arg(e)); });
        // The entry names are sorted, and folders get a trailing slash, so the line does not
        // depend on the order in which the server lists its entries.
        QObject::connect(
            &h, &MXVFtpHandler::ftpListFinished, [add](bool e, QList<FtpListEntry> listing) {
                QStringList names;
                for (const FtpListEntry& entry : listing)
                    names << entry.name + (entry.isDir ? QStringLiteral("/") : QString());
                names.sort();
                add(QStringLiteral("listFinished %1 [%2]").arg(e).arg(names.join(QLatin1Char(','))));
            });
        QObject::connect(&h, &MXVFtpHandler::ftpPutFinished,
                         [add](bool e) { add(QStringLiteral("putFinished %1").arg(e)); });
        QObject::connect(&h, &MXVFtpHandler::ftpChangeDirFinished,
                         [add](bool e) { add(QStringLiteral("cdFinished %1").arg(e)); });
        QObject::connect(&h, &MXVFtpHandler::ftpMakeDirFinished,
                         [add](bool e) { add(QStringLiteral("mkdirFinished %1").arg(e)); });
        QObject::connect(&h, &MXVFtpHandler::ftpRemoveFileFinished,
                         [add](bool e) { add(QStringLiteral("removeFinished %1").arg(e)); });
        // doneCount is what waitForDone polls; a second ftpDone from a single run would show up as
        // a count of 2.
        QObject::connect(&h, &MXVFtpHandler::ftpDone, [this, add](bool e) {
            add(QStringLiteral("done %1").arg(e));
            ++doneCount;
        });
        // The error line marks where in the order the error came, and the text goes to errors for
        // the prefix checks.
        QObject::connect(&h, &MXVFtpHandler::ftpError, [this, add](const QString& message) {
            add(QStringLiteral("error"));
            errors << message;
        });
        // Progress adds no line, so the order checks do not depend on how many chunks an upload
        // takes; only the values and the last total are kept.
        QObject::connect(&h, &MXVFtpHandler::ftpProgress, [this](qlonglong done, qlonglong total) {
            progress << done;
            progressTotal = total;
        });
    }

    // Polls up to 600 times with 50 ms waits, about 30 seconds, letting the event loop deliver
    // signals; returns false if fewer than count done signals arrived.
    bool waitForDone(int count = 1)
    {
        for (int i = 0; i < 600 && doneCount < count; ++i)
            QTest::qWait(50);
        return doneCount >= count;
    }

    QStringList lines;
    QStringList errors;
    QList<qlonglong> progress;
    qlonglong progressTotal = 0;
    int doneCount = 0;
};

// True only when the file opens and every byte of content is written.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Filled by recordMessage while it is installed as Qt's message handler; it is file-level so that
// the plain function can reach it.
QStringList messages;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    messages << message;
}

} // namespace

class TestFtpHandler : public QObject
{
    Q_OBJECT

    std::unique_ptr<FtpTestServer> m_server;
    QTemporaryDir m_local;

    // setPort passes the port the test server reports. The default login "tester"/"secret" can
    // write; "leser"/"lesen" is used below where writes must be refused.
    void setUp(MXVFtpHandler& h, const char* user = "tester", const char* password = "secret")
    {
        h.host = QStringLiteral("ftp://127.0.0.1:2121");
        h.user = QLatin1String(user);
        h.password = QLatin1String(password);
        h.setPort(m_server->port());
    }

    // Writes content into this test's temporary folder and returns the path; the default content
    // is a minimal HTML page.
    QString local(const QString& name, const QByteArray& content = "<html></html>")
    {
        const QString path = m_local.filePath(name);
        writeFile(path, content);
        return path;
    }

private slots:
    // Each test gets a new server with a.txt, "Fotos Ä" and "leer" at its root, which the expected
    // listings below name.
    void init()
    {
        m_server = std::make_unique<FtpTestServer>();
        QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
        QVERIFY(writeFile(m_server->root() + "/a.txt", "abc"));
        QVERIFY(QDir(m_server->root()).mkdir(QStringLiteral("Fotos Ä")));
        QVERIFY(QDir(m_server->root()).mkdir(QStringLiteral("leer")));
    }

    void cleanup() { m_server.reset(); }

    // One connection carries list, cd, mkdir, put and remove, all queued before any of them
    // finishes; a single done 0 comes at the end.
    void aWholeRun()
    {
        MXVFtpHandler h;
        setUp(h);
        Signals s(h);
        const QString page = local(QStringLiteral("seite.html"), QByteArray(200000, 'p'));
        h.connectToServer();
        // listTarget gives back the name passed here at once, while the listing itself is of the
        // root, as the listFinished line shows.
        h.listCurrentDir(QStringLiteral("album"), false);
        QCOMPARE(h.listTarget(), QStringLiteral("album"));
        // A queued command returns a positive id; -1 means it was refused, as in
        // noClientNoCommand.
        QVERIFY(h.changeDir(QStringLiteral("Fotos Ä")) > 0);
        QVERIFY(h.makeDir(QStringLiteral("neu")) > 0);
        QVERIFY(h.putFile(page, QStringLiteral("index.html")));
        // The leading slash reaches a.txt at the root, although the session is now inside "Fotos
        // Ä".
        QVERIFY(h.removeFile(QStringLiteral("/a.txt")) > 0);
        QVERIFY(s.waitForDone());
        QCOMPARE(
            s.lines,
            (QStringList{"connectStarted", "connectFinished 0", "loginStarted", "loginFinished 0",
                         "listStarted", "listFinished 0 [Fotos Ä/,a.txt,leer/]", "cdFinished 0",
                         "mkdirFinished 0", "putStarted", "putFinished 0", "removeFinished 0", "done 0"}));
        QVERIFY(QFileInfo(m_server->root() + QStringLiteral("/Fotos Ä/neu")).isDir());
        QCOMPARE(QFileInfo(m_server->root() + QStringLiteral("/Fotos Ä/index.html")).size(), qint64(200000));
        QVERIFY(!QFile::exists(m_server->root() + "/a.txt"));
        // A .html file is deleted locally once its upload has gone through.
        QVERIFY(!QFile::exists(page));
        QCOMPARE(s.progressTotal, 200000);
        QCOMPARE(s.progress.last(), 200000);
        // Progress only grows and ends at the file size, 200000 bytes.
        QVERIFY(std::is_sorted(s.progress.begin(), s.progress.end()));
    }

    // A refused login emits error before loginFinished 1 and ends the run with done 1; the list
    // queued after it never starts.
    void aWrongPassword()
    {
        MXVFtpHandler h;
        setUp(h, "tester", "falsch");
        Signals s(h);
        h.connectToServer();
        h.listCurrentDir(QString(), false);
        QVERIFY(s.waitForDone());
        QCOMPARE(s.lines, (QStringList{"connectStarted", "connectFinished 0", "loginStarted", "error",
                                       "loginFinished 1", "done 1"}));
        QVERIFY2(
            s.errors[0].startsWith(QStringLiteral("Login bei dem FTP server:\n ftp://127.0.0.1:2121\n"
                                                  "fehlgeschlagen.\nFTP-Fehler:\nAnmeldung abgelehnt: 530")),
            qPrintable(s.errors[0]));
    }

    // A failed cd is not a run error: cdFinished 1 lets the slot queue a mkdir, and the run still
    // ends with done 0.
    void aMissingFolderIsNoError()
    {
        MXVFtpHandler h;
        setUp(h);
        Signals s(h);
        // As the upload does: a folder it cannot enter is made.
        connect(&h, &MXVFtpHandler::ftpChangeDirFinished, [&h](bool error) {
            if (error)
                h.makeDir(QStringLiteral("fehlt"));
        });
        h.connectToServer();
        h.changeDir(QStringLiteral("fehlt"));
        QVERIFY(s.waitForDone());
        QCOMPARE(s.lines, (QStringList{"connectStarted", "connectFinished 0", "loginStarted",
                                       "loginFinished 0", "cdFinished 1", "mkdirFinished 0", "done 0"}));
        QVERIFY(QFileInfo(m_server->root() + "/fehlt").isDir());
    }

    // A refused mkdir is a run error: error comes before mkdirFinished 1, and the queued listDir
    // never starts, so no list lines appear.
    void aFolderTheUserMayNotMake()
    {
        MXVFtpHandler h;
        setUp(h, "leser", "lesen");
        Signals s(h);
        h.connectToServer();
        h.makeDir(QStringLiteral("verboten"));
        h.listDir(QString());
        QVERIFY(s.waitForDone());
        QCOMPARE(s.lines, (QStringList{"connectStarted", "connectFinished 0", "loginStarted",
                                       "loginFinished 0", "error", "mkdirFinished 1", "done 1"}));
        QVERIFY2(s.errors[0].startsWith(
                     QStringLiteral("Ordner verboten konnte auf dem Server nicht angelegt "
                                    "werden.\nFTP-Fehler:\nOrdner anlegen fehlgeschlagen: 550")),
                 qPrintable(s.errors[0]));
        // The connection has ended: the next command is refused.
        QCOMPARE(h.changeDir(QStringLiteral("leer")), -1);
    }

    // Two listings on one connection; the empty folder gives empty brackets.
    void listings()
    {
        MXVFtpHandler h;
        setUp(h);
        Signals s(h);
        h.connectToServer();
        h.listDir(QString());
        h.listDir(QStringLiteral("leer"));
        QVERIFY(s.waitForDone());
        QCOMPARE(s.lines.filter(QStringLiteral("listFinished")),
                 (QStringList{"listFinished 0 [Fotos Ä/,a.txt,leer/]", "listFinished 0 []"}));
    }

    // Only lower-case .html and .htm names are deleted, and they are deleted even when the upload
    // fails; .jpg and upper-case .HTML stay.
    void uploadedPagesAreDeleted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("readOnlyUser");
        QTest::newRow("html") << "seite.html" << true << false;
        QTest::newRow("htm") << "seite.htm" << true << false;
        QTest::newRow("jpg") << "bild.jpg" << false << false;
        QTest::newRow("upper case HTML") << "SEITE.HTML" << false << false;
        QTest::newRow("html, failed upload") << "seite.html" << true << true;
        QTest::newRow("jpg, failed upload") << "bild.jpg" << false << true;
    }

    void uploadedPagesAreDeleted()
    {
        QFETCH(QString, name);
        QFETCH(bool, deleted);
        QFETCH(bool, readOnlyUser);
        MXVFtpHandler h;
        // The read-only user makes the store fail on the server.
        readOnlyUser ? setUp(h, "leser", "lesen") : setUp(h);
        Signals s(h);
        const QString path = local(name, "inhalt");
        h.connectToServer();
        QVERIFY(h.putFile(path, name));
        QVERIFY(s.waitForDone());
        QCOMPARE(QFile::exists(path), !deleted);
        QCOMPARE(s.lines.contains(QStringLiteral("putFinished 1")), readOnlyUser);
        if (readOnlyUser) {
            QVERIFY(s.errors.value(0).startsWith(
                QStringLiteral("Hochladen der Datei fehlgeschlagen.\nFTP-Fehler:\n")));
            QCOMPARE(s.lines.last(), QStringLiteral("done 1"));
        } else {
            // 6 bytes is the length of "inhalt", the content written locally.
            QCOMPARE(QFileInfo(m_server->root() + QLatin1Char('/') + name).size(), qint64(6));
        }
    }

    void refusedUploads_data()
    {
        QTest::addColumn<QString>("localName");
        QTest::addColumn<QString>("remoteName");
        QTest::addColumn<QString>("message");
        QTest::newRow("no local file") << QString() << "x.html"
                                       << "Quelldatei ist leer.\nFotoalbum konnte nicht erstellt werden.";
        QTest::newRow("no remote name")
            << "seite.html" << QString()
            << "Ziel-Dateiname ist leer.\nFotoalbum konnte nicht erstellt werden.";
        QTest::newRow("unreadable")
            << "fehlt.html"
            << "x.html"
            << "Temporäre HTML-Datei konnte nicht geöffnet werden.\nFotoalbum konnte nicht "
               "erstellt werden.";
    }

    // Each case is refused before anything is stored: putFile returns false, and only error and
    // done 1 are emitted, with no connect lines at all.
    void refusedUploads()
    {
        QFETCH(QString, localName);
        QFETCH(QString, remoteName);
        QFETCH(QString, message);
        QString path;
        // fehlt.html is a path in the temporary folder that is never written, so it cannot be
        // opened.
        if (localName == QLatin1String("fehlt.html"))
            path = m_local.filePath(localName);
        else if (!localName.isEmpty())
            path = local(localName);
        MXVFtpHandler h;
        setUp(h);
        Signals s(h);
        h.connectToServer();
        QVERIFY(!h.putFile(path, remoteName));
        QVERIFY(s.waitForDone());
        QCOMPARE(s.lines, (QStringList{"error", "done 1"}));
        QCOMPARE(s.errors, QStringList{message});
        QVERIFY(!m_server->log().contains(QLatin1String("STOR")));
    }

    // The 64 MiB file makes progress arrive while the upload is still running, and the first
    // progress signal calls abortAndClose.
    void abortDuringALargeUpload()
    {
        MXVFtpHandler h;
        setUp(h);
        Signals s(h);
        const QString path = local(QStringLiteral("gross.html"), QByteArray(64 * 1024 * 1024, 'g'));
        bool aborted = false;
        // aborted makes later progress signals do nothing, so abortAndClose is called once.
        connect(&h, &MXVFtpHandler::ftpProgress, [&]() {
            if (!aborted) {
                aborted = true;
                s.lines << QStringLiteral("abort");
                h.abortAndClose();
            }
        });
        h.connectToServer();
        h.putFile(path, QStringLiteral("gross.html"));
        h.listDir(QString());
        QVERIFY(s.waitForDone());
        // From the abort on only done 1 follows; the listDir queued behind the upload produces
        // nothing.
        QCOMPARE(s.lines.mid(s.lines.indexOf(QStringLiteral("abort"))), (QStringList{"abort", "done 1"}));
        // Waits a further 200 ms to see that no second done arrives late.
        QTest::qWait(200);
        QCOMPARE(s.doneCount, 1);

        // A new connection works.
        s.lines.clear();
        // The same handler connects again after abortAndClose, and a full run brings the second
        // done.
        h.connectToServer();
        h.listDir(QStringLiteral("leer"));
        QVERIFY(s.waitForDone(2));
        QCOMPARE(s.lines, (QStringList{"connectStarted", "connectFinished 0", "loginStarted",
                                       "loginFinished 0", "listStarted", "listFinished 0 []", "done 0"}));
    }

    // Without connectToServer every command returns -1 or false, and abortAndClose emits no signal
    // at all.
    void noClientNoCommand()
    {
        MXVFtpHandler h;
        Signals s(h);
        QCOMPARE(h.changeDir(QStringLiteral("x")), -1);
        QCOMPARE(h.makeDir(QStringLiteral("x")), -1);
        QCOMPARE(h.removeFile(QStringLiteral("x")), -1);
        QCOMPARE(h.listDir(QStringLiteral("x")), -1);
        QVERIFY(!h.putFile(local(QStringLiteral("a.html")), QStringLiteral("a.html")));
        h.abortAndClose();
        QTest::qWait(50);
        QCOMPARE(s.lines, QStringList());
    }

    // Both handlers live in the inner block, so they are gone before the previous message handler
    // is restored. messages must not be empty, which shows that the handler did log. "geheim" also
    // catches the bad password "geheimes-wort", and PASS catches the login command itself.
    void thePasswordStaysOutOfTheDebugOutput()
    {
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        {
            MXVFtpHandler good;
            setUp(good, "tester", "secret");
            Signals s(good);
            good.connectToServer();
            good.listDir(QString());
            QVERIFY(s.waitForDone());
            MXVFtpHandler bad;
            setUp(bad, "tester", "geheimes-wort");
            Signals b(bad);
            bad.connectToServer();
            QVERIFY(b.waitForDone());
        }
        qInstallMessageHandler(previous);
        QVERIFY(!messages.isEmpty());
        for (const QString& message : messages) {
            QVERIFY2(!message.contains(QLatin1String("secret")) &&
                         !message.contains(QLatin1String("geheim")) &&
                         !message.contains(QLatin1String("PASS")),
                     qPrintable(message));
        }
    }
};

RVZ_TEST_MAIN(TestFtpHandler)
#include "tst_ftphandler.moc"

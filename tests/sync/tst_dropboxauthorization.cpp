/*
 * Runs the Dropbox sign-in of the sync code against a local Python HTTPS server and checks two
 * things: what the client sent, read back from the server's request log, and what the user saw.
 * Each test rewrites the server's route table to choose its replies. initTestCase makes two
 * self-signed certificates, trusts only one of them through the default TLS configuration and
 * starts one shared server with it. init then gives each test an empty Dropbox folder, settings
 * that point every host at that server, and an empty route table. Recorders catch message boxes
 * and opened browser pages, and a main window creates the app folder after a chosen number of
 * sleeps, so the polling for it can be steered. The later tests drive QDropbox directly for
 * redirects, the status-to-error-code table and an untrusted server.
 */
#include "DesktopRecorder.h"
#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "common/CBtSettings.h"
#include "sync/CloudFolders.h"
#include "sync/MXVDropboxAuthorization.h"
#include "sync/QDropbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

// A stand-in for the Dropbox service: Python's HTTPS server on 127.0.0.1 at a
// free port, answering from a routes file and logging every request.
class DropboxTestServer
{
public:
    // Writes an empty route table before the script starts, so the script always finds a routes
    // file, then reads the port from the first line the script prints. For "listening on 40123",
    // mid(13) skips the thirteen characters of the prefix and gives 40123. If the script does not
    // start or prints something else within 30 seconds, m_port stays 0, which the tests check
    // before using the server.
    DropboxTestServer(const QString& folder, const QString& cert, const QString& key)
        : m_routes(folder + QStringLiteral("/routes.json")), m_log(folder + QStringLiteral("/requests.log"))
    {
        setRoutes({});
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        // The script is found through the RVZ_SOURCE_DIR environment variable and gets
        // certificate, key, route file and log file in this order.
        m_process.setArguments(
            {qEnvironmentVariable("RVZ_SOURCE_DIR") + QStringLiteral("/tests/sync/dropbox_test_server.py"),
             cert, key, m_routes, m_log});
        m_process.start();
        if (m_process.waitForStarted(30000) && m_process.waitForReadyRead(30000)) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("listening on "))
                m_port = line.mid(13).toInt();
        }
    }
    // Asks the server to stop and kills it if it is still running after ten seconds, so a hanging
    // script cannot outlive the test.
    ~DropboxTestServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    int port() const { return m_port; }
    // The host:port form written into the settings and compared with the authority of the page
    // opened in the browser.
    QString authority() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    // "METHOD /path" -> status, body and extra headers.
    void setRoutes(const QJsonObject& routes)
    {
        QFile file(m_routes);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(routes).toJson());
        QFile::remove(m_log);
    }

    // Reads the log as one JSON object per line, in the order the server wrote them, skipping
    // blank lines. With no log file, that is no request since the last setRoutes, the list is
    // empty.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> list;
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return list;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                list << QJsonDocument::fromJson(line).object();
        return list;
    }

private:
    QString m_routes;
    QString m_log;
    QProcess m_process;
    // Stays 0 when the port line could not be read.
    int m_port = 0;
};

// One route entry: the HTTP status, the body text and extra response headers, such as Location for
// redirects.
QJsonObject route(int status, const QString& body, const QJsonObject& headers = {})
{
    return QJsonObject{{QStringLiteral("status"), status},
                       {QStringLiteral("body"), body},
                       {QStringLiteral("headers"), headers}};
}

// The first value of a field of a logged request's query or form.
QString field(const QJsonObject& request, const char* part, const char* name)
{
    // The log stores each query or form field as an array; only its first entry is compared.
    return request.value(QLatin1String(part))
        .toObject()
        .value(QLatin1String(name))
        .toArray()
        .first()
        .toString();
}

// Makes a self-signed P-256 certificate and an unencrypted key as <name>.pem and <name>.key in
// folder, valid for two days. Both localhost and the loopback IP are alternative names, so host
// checks against the server's address pass. Returns true only if openssl finished within a minute,
// normally and with exit code 0; its output is merged and discarded.
bool makeCertificate(const QString& folder, const QString& name)
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), folder + QLatin1Char('/') + name + QStringLiteral(".key"),
                   QStringLiteral("-out"), folder + QLatin1Char('/') + name + QStringLiteral(".pem"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

// A main window whose sleeps let the app folder appear at a chosen look.
class PollingWindow : public FakeMainWindow
{
public:
    // The base sleep runs first, so sleeps already holds this sleep when compared. With
    // appearAtLook 2 the folder is made right after the second sleep, and with 0 it is never made.
    void sleepMs(int milliseconds) override
    {
        FakeMainWindow::sleepMs(milliseconds);
        if (sleeps.size() == appearAtLook)
            QDir().mkpath(appFolder);
    }
    int appearAtLook = 0;
    QString appFolder;
};

} // namespace

// The Dropbox authorisation against a local HTTPS stand-in of the service:
// the requests as sent, the reply handling and the messages of the start.
class TestDropboxAuthorization : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One server for the whole run, started in initTestCase and stopped in cleanupTestCase.
    std::unique_ptr<DropboxTestServer> m_server;
    // Path of the Dropbox folder inside the temporary directory, emptied and recreated before each
    // test.
    QString m_dropbox;

    static const QString RequestTokenPath;
    static const QString TokenPath;

    // Points the app key and the API, authorization and token hosts at the one test server;
    // withoutKeyTheUserMakesTheFolder passes an empty key.
    void pointAtServer(const QString& key = QStringLiteral("testkey"))
    {
        CBtSettings settings;
        settings.setValue(QLatin1String(DropboxSettings::AppKey), key);
        settings.setValue(QLatin1String(DropboxSettings::ApiHost), m_server->authority());
        settings.setValue(QLatin1String(DropboxSettings::AuthorizationHost), m_server->authority());
        settings.setValue(QLatin1String(DropboxSettings::TokenHost), m_server->authority());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(makeCertificate(m_dir.path(), QStringLiteral("trusted")));
        QVERIFY(makeCertificate(m_dir.path(), QStringLiteral("stranger")));
        // Only this test's configuration trusts the server's certificate.
        const QList<QSslCertificate> ours =
            QSslCertificate::fromPath(m_dir.filePath(QStringLiteral("trusted.pem")));
        QCOMPARE(ours.size(), 1);
        // Replacing the CA list of the default configuration means connections using it accept
        // only the trusted certificate, so the stranger server in untrustedServerGetsNothing fails
        // verification.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(ours);
        QSslConfiguration::setDefaultConfiguration(tls);

        // The shared server keeps its routes and log in its own subfolder, apart from the stranger
        // server's.
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("trusted"))));
        m_server = std::make_unique<DropboxTestServer>(m_dir.filePath(QStringLiteral("trusted")),
                                                       m_dir.filePath(QStringLiteral("trusted.pem")),
                                                       m_dir.filePath(QStringLiteral("trusted.key")));
        QVERIFY(m_server->port() > 0);
        m_dropbox = m_dir.filePath(QStringLiteral("Dropbox"));
    }

    void cleanupTestCase() { m_server.reset(); }

    void init()
    {
        QDir(m_dropbox).removeRecursively();
        QVERIFY(QDir().mkpath(m_dropbox));
        // Settings are written again for every test, since withoutKeyTheUserMakesTheFolder clears
        // the key.
        pointAtServer();
        m_server->setRoutes({});
    }

    // Each row gives the request-token reply, the exchange status, whether the user enters a code
    // and at which look the app folder appears. It then expects the result, whether the code was
    // asked, the title and the start of the text of the one message box (empty for no box), and
    // the number of 3000 ms sleeps.
    void startAndReplies_data()
    {
        QTest::addColumn<int>("tokenStatus");
        QTest::addColumn<QString>("tokenBody");
        QTest::addColumn<int>("exchangeStatus");
        QTest::addColumn<bool>("userGivesCode");
        QTest::addColumn<int>("folderAtLook");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("codeAsked");
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<int>("looks");

        // Here the secret comes before the token; the row "request token not in form" swaps them
        // and expects error 5 before any page is opened or code asked.
        const QString good = QStringLiteral("oauth_token_secret=geheim&oauth_token=marke");
        const QString failed = QStringLiteral("Die Dropbox-Autorisierung der Harventis-Software wurde mit "
                                              "folgendem Fehler abgebrochen: \n\nFehler: ");
        QTest::newRow("folder comes at the second look")
            << 200 << good << 200 << true << 2 << true << true << QString() << QString() << 2;
        // With folderAtLook 0 the folder never appears, so the client looks seven times and then
        // gives up with a warning.
        QTest::newRow("folder never comes")
            << 200 << good << 200 << true << 0 << false << true << QStringLiteral("Dropbox Autorisierung")
            << QStringLiteral(
                   "Die Synchronisation kann für dieses Dokument nicht eingeschaltet werden,\nda der "
                   "Dropbox-Unterordner für den Austausch der Harventis-Dateien noch nicht\nin Ihrem "
                   "Dropbox Ordner existiert.\n\nWiederholen Sie den Vorgang, sobald die "
                   "Dropbox-Software Ihren Dropbox-Ordner aktualisiert hat.")
            << 7;
        QTest::newRow("request token not in form")
            << 200 << QStringLiteral("oauth_token=marke&oauth_token_secret=geheim") << 200 << true << 1
            << false << false << QStringLiteral("Dropbox Autorisierungsfehler")
            << failed + QStringLiteral("5 - The Dropbox API did not respond as expected.") << 0;
        // A 404 on the request token does not stop the flow; the folder exists after the first
        // sleep, so one look is enough.
        QTest::newRow("request token 404 goes on")
            << 404 << QString() << 200 << true << 1 << true << true << QString() << QString() << 1;
        // A 401 on the exchange gives a fixed "not performed" message instead of an error-code
        // text.
        QTest::newRow("exchange 401")
            << 200 << good << 401 << true << 1 << false << true
            << QStringLiteral("Dropbox Autorisierungsfehler")
            << QStringLiteral("Die Dropbox-Autorisierung der Harventis-Software wurde "
                              "nicht durchgeführt.\nDer Vorgang wird abgebrochen.")
            << 0;
        // 400 maps to error 7 and 500 to error 1, as in statusTable; only the 400 text is compared
        // in full, since statusTable shows that error 1 carries an error text.
        QTest::newRow("exchange 400")
            << 200 << good << 400 << true << 1 << false << true
            << QStringLiteral("Dropbox Autorisierungsfehler") << failed + QStringLiteral("7 - ") << 0;
        QTest::newRow("exchange 500")
            << 200 << good << 500 << true << 1 << false << true
            << QStringLiteral("Dropbox Autorisierungsfehler") << failed + QStringLiteral("1 - ") << 0;
        // Cancelling the code dialog gives false with no message box, and no exchange request is
        // sent.
        QTest::newRow("code dialog cancelled")
            << 200 << good << 200 << false << 1 << false << true << QString() << QString() << 0;
    }

    void startAndReplies()
    {
        QFETCH(int, tokenStatus);
        QFETCH(QString, tokenBody);
        QFETCH(int, exchangeStatus);
        QFETCH(bool, userGivesCode);
        QFETCH(int, folderAtLook);
        QFETCH(bool, result);
        QFETCH(bool, codeAsked);
        QFETCH(QString, boxTitle);
        QFETCH(QString, boxText);
        QFETCH(int, looks);

        m_server->setRoutes({{QStringLiteral("GET /oauth2/request_token"), route(tokenStatus, tokenBody)},
                             {QStringLiteral("POST /oauth2/token"),
                              route(exchangeStatus, QStringLiteral("{\"access_token\": \"x\"}"))}});
        PollingWindow window;
        window.appearAtLook = folderAtLook;
        window.appFolder = m_dropbox + QStringLiteral("/Apps/Harventis");
        MessageBoxRecorder boxes;
        DesktopRecorder browser;
        int asked = 0;
        const bool done =
            MXVDropboxAuthorization::startAuthorization(m_dropbox, nullptr, [&](QWidget*, QString& code) {
                ++asked;
                code = QStringLiteral("  Code-4711 ");
                return userGivesCode;
            });

        QCOMPARE(done, result);
        QCOMPARE(asked, codeAsked ? 1 : 0);
        QCOMPARE(browser.urls.size(), codeAsked ? 1 : 0);
        // Each look at the app folder is one 3000 ms sleep; for looks 2 the expected list is
        // {3000, 3000}.
        QCOMPARE(window.sleeps, QList<int>(QVector<int>(looks, 3000).toList()));
        if (boxTitle.isEmpty()) {
            // No box may appear; if one did, its text becomes the failure message.
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
        } else {
            QCOMPARE(boxes.requests().size(), 1);
            QCOMPARE(boxes.last().title, boxTitle);
            QVERIFY2(boxes.last().text.startsWith(boxText), qPrintable(boxes.last().text));
            // Only the 400 row has an exact text; the others may carry more after the expected
            // start.
            if (exchangeStatus == 400)
                QCOMPARE(boxes.last().text, boxText);
            // A folder that never comes is a warning; every other failure in this table is
            // critical.
            QCOMPARE(boxes.last().icon, folderAtLook == 0 ? MXVMessageBox::Warning : MXVMessageBox::Critical);
        }

        // What went over the wire: the request token signed with the empty
        // secret, and the exchange proving itself with the verifier of the
        // page's challenge; no secret anywhere.
        const QList<QJsonObject> requests = m_server->requests();
        QVERIFY(!requests.isEmpty());
        const QJsonObject tokenRequest = requests.first();
        QCOMPARE(tokenRequest.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
        QCOMPARE(tokenRequest.value(QStringLiteral("path")).toString(), RequestTokenPath);
        QCOMPARE(field(tokenRequest, "query", "oauth_consumer_key"), QStringLiteral("testkey"));
        QCOMPARE(field(tokenRequest, "query", "oauth_signature_method"), QStringLiteral("PLAINTEXT"));
        // A PLAINTEXT signature over two empty secrets is just the ampersand that joins them.
        QCOMPARE(field(tokenRequest, "query", "oauth_signature"), QStringLiteral("&"));
        QCOMPARE(field(tokenRequest, "query", "oauth_version"), QStringLiteral("2.0"));
        // The nonce must be at least 128 characters long.
        QCOMPARE(field(tokenRequest, "query", "oauth_nonce").size() >= 128, true);
        // No logged request, first or second, may carry a client secret in any of its parts.
        for (const QJsonObject& request : requests) {
            const QByteArray all = QJsonDocument(request).toJson();
            QVERIFY2(!all.contains("client_secret"), all.constData());
        }
        // Without an entered code only the request-token call happens, so the test stops before
        // the page and exchange checks.
        if (!codeAsked || !userGivesCode) {
            QCOMPARE(requests.size(), 1);
            return;
        }
        QCOMPARE(requests.size(), 2);
        const QUrl page = browser.urls.first();
        QCOMPARE(page.scheme(), QStringLiteral("https"));
        QCOMPARE(page.authority(), m_server->authority());
        QCOMPARE(page.path(), QStringLiteral("/oauth2/authorize"));
        const QUrlQuery pageQuery(page);
        QCOMPARE(pageQuery.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
        QCOMPARE(pageQuery.queryItemValue(QStringLiteral("client_id")), QStringLiteral("testkey"));
        QCOMPARE(pageQuery.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
        // There is no redirect_uri, so the user copies the code from the page into the dialog.
        QVERIFY(!pageQuery.hasQueryItem(QStringLiteral("redirect_uri")));

        const QJsonObject exchange = requests.at(1);
        QCOMPARE(exchange.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(exchange.value(QStringLiteral("path")).toString(), TokenPath);
        QCOMPARE(exchange.value(QStringLiteral("contentType")).toString(),
                 QStringLiteral("application/x-www-form-urlencoded"));
        QCOMPARE(field(exchange, "form", "grant_type"), QStringLiteral("authorization_code"));
        QCOMPARE(field(exchange, "form", "code"), QStringLiteral("Code-4711"));
        QCOMPARE(field(exchange, "form", "client_id"), QStringLiteral("testkey"));
        // The verifier sent in the exchange must hash to the challenge on the page. The challenge
        // is SHA-256 of the verifier's Latin-1 bytes, base64url-encoded without trailing '=',
        // which for the 32-byte digest is 43 characters.
        const QString verifier = field(exchange, "form", "code_verifier");
        QVERIFY(verifier.size() >= 43);
        const QByteArray challenge =
            QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        QCOMPARE(pageQuery.queryItemValue(QStringLiteral("code_challenge")), QString::fromLatin1(challenge));
    }

    // A 302 from the token endpoint is followed to the Location path as a POST with an empty body.
    // The exchange still reports one operation number, 1, with one operationFinished and one
    // accessTokenFinished signal.
    void redirectIsAnsweredUnderTheFirstNumber()
    {
        m_server->setRoutes(
            {{QStringLiteral("POST /oauth2/token"),
              route(302, QString(), {{QStringLiteral("Location"), QStringLiteral("/oauth2/token-moved")}})},
             {QStringLiteral("POST /oauth2/token-moved"), route(200, QStringLiteral("{}"))}});
        QDropbox client(QStringLiteral("testkey"), QString(), 0, m_server->authority());
        QSignalSpy finished(&client, &QDropbox::operationFinished);
        QSignalSpy tokens(&client, &QDropbox::accessTokenFinished);
        const int nr = client.exchangeAuthorizationCode(QStringLiteral("abc"));
        QCOMPARE(nr, 1);
        QCOMPARE(client.lastErrorCode(), 0);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), nr);
        QCOMPARE(tokens.size(), 1);
        const QList<QJsonObject> requests = m_server->requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(1).value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(requests.at(1).value(QStringLiteral("path")).toString(),
                 QStringLiteral("/oauth2/token-moved"));
        QCOMPARE(requests.at(1).value(QStringLiteral("body")).toString(), QString());
    }

    // A redirect to plain http on the same host is not followed: the result is CommunicationError
    // with one finished signal, and the log holds only the first request.
    void redirectAwayFromHttpsIsRefused()
    {
        m_server->setRoutes(
            {{QStringLiteral("POST /oauth2/token"),
              route(302, QString(),
                    {{QStringLiteral("Location"),
                      QStringLiteral("http://%1/oauth2/token").arg(m_server->authority())}})}});
        QDropbox client(QStringLiteral("testkey"), QString(), 0, m_server->authority());
        QSignalSpy finished(&client, &QDropbox::operationFinished);
        client.exchangeAuthorizationCode(QStringLiteral("abc"));
        QCOMPARE(client.lastErrorCode(), int(QDropbox::CommunicationError));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(m_server->requests().size(), 1);
    }

    // Maps each HTTP status of the exchange to lastErrorCode. 404 leaves it at 0 but emits
    // fileNotFound, and 401 gives 12 with tokenExpired. Only error 1, from a 500, comes with an
    // error text.
    void statusTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        QTest::newRow("400") << 400 << 7;
        QTest::newRow("403") << 403 << 8;
        QTest::newRow("405") << 405 << 9;
        QTest::newRow("503") << 503 << 10;
        QTest::newRow("507") << 507 << 11;
        QTest::newRow("401") << 401 << 12;
        QTest::newRow("404 keeps the code") << 404 << 0;
        QTest::newRow("500") << 500 << 1;
        QTest::newRow("200") << 200 << 0;
    }

    void statusTable()
    {
        QFETCH(int, status);
        QFETCH(int, code);
        m_server->setRoutes(
            {{QStringLiteral("POST /oauth2/token"), route(status, QStringLiteral("Antwort"))}});
        QDropbox client(QStringLiteral("testkey"), QString(), 0, m_server->authority());
        QSignalSpy errors(&client, &QDropbox::errorOccured);
        QSignalSpy expired(&client, &QDropbox::tokenExpired);
        QSignalSpy notFound(&client, &QDropbox::fileNotFound);
        QSignalSpy finished(&client, &QDropbox::operationFinished);
        const int nr = client.exchangeAuthorizationCode(QStringLiteral("abc"));
        QCOMPARE(client.lastErrorCode(), code);
        QCOMPARE(client.lastErrorText().isEmpty(), code != 1);
        QCOMPARE(expired.size(), status == 401 ? 1 : 0);
        QCOMPARE(notFound.size(), status == 404 ? 1 : 0);
        // errorOccured fires for every nonzero code except 12.
        QCOMPARE(errors.size(), code != 0 && code != 12 ? 1 : 0);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), nr);
    }

    // A second server uses the certificate missing from the CA list, so the client reports
    // CommunicationError with a text and the server logs no request. The stranger server stops
    // when it leaves scope.
    void untrustedServerGetsNothing()
    {
        const QString folder = m_dir.filePath(QStringLiteral("stranger"));
        QVERIFY(QDir().mkpath(folder));
        DropboxTestServer stranger(folder, m_dir.filePath(QStringLiteral("stranger.pem")),
                                   m_dir.filePath(QStringLiteral("stranger.key")));
        QVERIFY(stranger.port() > 0);
        stranger.setRoutes({{QStringLiteral("POST /oauth2/token"), route(200, QStringLiteral("{}"))}});
        QDropbox client(QStringLiteral("testkey"), QString(), 0, stranger.authority());
        client.exchangeAuthorizationCode(QStringLiteral("abc"));
        QCOMPARE(client.lastErrorCode(), int(QDropbox::CommunicationError));
        QVERIFY(!client.lastErrorText().isEmpty());
        QCOMPARE(stranger.requests().size(), 0);
    }

    // With an empty app key the user is offered to create the app folder instead of authorising.
    void withoutKeyTheUserMakesTheFolder()
    {
        pointAtServer(QString());
        // The Dropbox folder as the desktop client leaves it: "~/Dropbox".
        const QString home = QDir::homePath() + QStringLiteral("/Dropbox");
        // Any existing Dropbox folder in the home directory is removed and made anew, empty, so
        // the app folder is missing at the first call.
        QDir(home).removeRecursively();
        QVERIFY(QDir().mkpath(home));
        FakeMainWindow window;
        DesktopRecorder browser;
        int asked = 0;
        auto authorise = [&asked](const QString& folder) {
            return MXVDropboxAuthorization::authorise(folder, nullptr, [&asked](QWidget*, QString&) {
                ++asked;
                return true;
            });
        };
        QString folder;
        {
            MessageBoxRecorder boxes;
            boxes.enqueue(QMessageBox::Cancel);
            // Cancel on the box gives NoDropboxAppFolder, and the box's Yes button reads "Ordner
            // anlegen".
            QCOMPARE(CloudFolders::getCloudFolder(1, folder, true, true, authorise),
                     int(CloudFolders::NoDropboxAppFolder));
            QCOMPARE(boxes.requests().size(), 1);
            QCOMPARE(boxes.last().buttonTexts.value(QMessageBox::Yes), QStringLiteral("Ordner anlegen"));
        }
        {
            MessageBoxRecorder boxes;
            boxes.enqueue(QMessageBox::Yes);
            // Yes creates the app folder under Apps in the home Dropbox folder and returns Found
            // with its path.
            QCOMPARE(CloudFolders::getCloudFolder(1, folder, true, true, authorise),
                     int(CloudFolders::Found));
            QCOMPARE(folder, home + QStringLiteral("/Apps/Harventis"));
        }
        // Without a key there is no code dialog, no browser page and no request to the server.
        QCOMPARE(asked, 0);
        QVERIFY(browser.urls.isEmpty());
        QVERIFY(m_server->requests().isEmpty());
    }
};

// The paths the request token and the code exchange must reach on the server.
const QString TestDropboxAuthorization::RequestTokenPath = QStringLiteral("/oauth2/request_token");
const QString TestDropboxAuthorization::TokenPath = QStringLiteral("/oauth2/token");

RVZ_TEST_MAIN(TestDropboxAuthorization)
#include "tst_dropboxauthorization.moc"

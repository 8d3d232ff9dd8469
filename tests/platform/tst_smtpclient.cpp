/*
 * Drives the SMTP client against a local test server and a few broken endpoints. TLS rows vary the
 * server mode, the certificate and whether the test CA is trusted, and check that only a verified
 * peer ever receives commands. Failure rows check which single error code the client reports and
 * that it gives up within the shortened timeouts. The last test sends a hard-to-encode message and
 * checks the result as parsed from the server's stored mail. The timeouts and extra CA
 * certificates are static client settings, so each test restores them for the next one.
 */
#include "SmtpTestServer.h"
#include "TestMain.h"

#include "platform/SmtpClient.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTcpServer>

// Lets Mode values be stored in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(SmtpTestServer::Mode)

namespace {

SmtpClient::Message smallMessage()
{
    SmtpClient::Message message;
    message.from = {QStringLiteral("bl@example.test"), QStringLiteral("Bauleitung")};
    message.to = {{QStringLiteral("a@example.test"), QStringLiteral("A")}};
    message.subject = QStringLiteral("Test");
    message.text = QStringLiteral("Hallo");
    return message;
}

} // namespace

class TestSmtpClient : public QObject
{
    Q_OBJECT

    TestCertificates m_certificates;

    // Collects the first argument of each recorded smtpError emission, so a comparison checks both
    // which errors occurred and how many times.
    QList<int> errors(const QSignalSpy& spy)
    {
        QList<int> codes;
        for (const QList<QVariant>& signal : spy)
            codes << signal.first().toInt();
        return codes;
    }

private slots:
    void initTestCase()
    {
        // QSignalSpy can only record SmtpError arguments once the type is registered with the
        // meta-type system.
        qRegisterMetaType<SmtpClient::SmtpError>();
        QVERIFY(m_certificates.isValid());
        SmtpClient::setTimeouts(10000, 10000, 10000);
    }

    // Runs after every test and row, so a CA trusted in one row cannot make a later row's
    // handshake succeed.
    void cleanup() { SmtpClient::setExtraCaCertificates({}); }

    void tlsPeersAreVerified_data()
    {
        QTest::addColumn<SmtpTestServer::Mode>("mode");
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<bool>("trustTestCa");
        QTest::addColumn<bool>("delivered");
        // Only the rows that trust the test CA and present the CA-signed certificate expect
        // delivery. A self-signed certificate and one for another name must fail even while the CA
        // is trusted.
        const QString signedByCa = m_certificates.serverCertificate();
        QTest::newRow("TLS, test CA trusted") << SmtpTestServer::ImplicitTls << signedByCa << true << true;
        QTest::newRow("TLS, untrusted") << SmtpTestServer::ImplicitTls << signedByCa << false << false;
        QTest::newRow("TLS, self-signed")
            << SmtpTestServer::ImplicitTls << m_certificates.selfSignedCertificate() << true << false;
        QTest::newRow("TLS, another name")
            << SmtpTestServer::ImplicitTls << m_certificates.otherNameCertificate() << true << false;
        QTest::newRow("STARTTLS, test CA trusted") << SmtpTestServer::StartTls << signedByCa << true << true;
        QTest::newRow("STARTTLS, untrusted") << SmtpTestServer::StartTls << signedByCa << false << false;
    }

    void tlsPeersAreVerified()
    {
        QFETCH(SmtpTestServer::Mode, mode);
        QFETCH(QString, certificate);
        QFETCH(bool, trustTestCa);
        QFETCH(bool, delivered);
        SmtpTestServer server(mode, certificate, m_certificates.key());
        QVERIFY2(server.isRunning(), qPrintable(server.output()));
        if (trustTestCa)
            SmtpClient::setExtraCaCertificates(QSslCertificate::fromPath(m_certificates.caCertificate()));
        // StartTls mode pairs with TlsConnection and the other mode with SslConnection, so each
        // row exercises the matching client mode.
        SmtpClient client(QStringLiteral("127.0.0.1"), server.port(),
                          mode == SmtpTestServer::StartTls ? SmtpClient::TlsConnection
                                                           : SmtpClient::SslConnection);
        client.setUser(QStringLiteral("tester"));
        client.setPassword(QStringLiteral("secret"));
        QSignalSpy spy(&client, &SmtpClient::smtpError);
        // The && chain stops at the first failing step, so a refused handshake skips login and
        // sending; quit runs in every case.
        const bool sent = client.connectToHost() && client.login() && client.sendMail(smallMessage());
        client.quit();
        QCOMPARE(sent, delivered);
        if (delivered) {
            QCOMPARE(server.mailCount(), 1);
            QVERIFY(spy.isEmpty());
        } else {
            // A rejected peer yields exactly one ServerError and a TLS error text. The server must
            // have recorded no commands, so the credentials were never sent over the unverified
            // connection.
            QCOMPARE(errors(spy), QList<int>{SmtpClient::ServerError});
            QVERIFY(!client.tlsErrorText().isEmpty());
            QVERIFY(server.commands().isEmpty());
            QCOMPARE(server.mailCount(), 0);
        }
    }

    void startTlsIsNeverSkipped()
    {
        SmtpTestServer server(SmtpTestServer::Plain);
        QVERIFY2(server.isRunning(), qPrintable(server.output()));
        SmtpClient client(QStringLiteral("127.0.0.1"), server.port(), SmtpClient::TlsConnection);
        client.setUser(QStringLiteral("tester"));
        client.setPassword(QStringLiteral("secret"));
        QSignalSpy spy(&client, &SmtpClient::smtpError);
        // The server only speaks plain SMTP while the client demands TLS. The connection must fail
        // instead of continuing unencrypted, and the later calls must keep failing on the
        // unconnected client.
        QVERIFY(!client.connectToHost());
        QVERIFY(!client.login());
        QVERIFY(!client.sendMail(smallMessage()));
        QCOMPARE(errors(spy).first(), int(SmtpClient::ServerError));
        QVERIFY(server.commands().isEmpty());
        QCOMPARE(server.mailCount(), 0);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("error");
        QTest::newRow("silent listener") << "silent" << int(SmtpClient::ResponseTimeoutError);
        QTest::newRow("closed port") << "closed" << int(SmtpClient::ServerError);
        QTest::newRow("unknown host") << "unknown" << int(SmtpClient::ServerError);
        QTest::newRow("wrong password") << "password" << int(SmtpClient::AuthenticationFailedError);
    }

    void failures()
    {
        QFETCH(QString, what);
        QFETCH(int, error);
        // The short timeouts keep the silent-listener row fast. Together with the 20000 ms check
        // below, they prove that the client gives up by itself.
        SmtpClient::setTimeouts(1000, 1000, 1000);
        QTcpServer silent;
        std::unique_ptr<SmtpTestServer> server;
        QString host = QStringLiteral("127.0.0.1");
        // By default nothing listens on this free port, which gives the "closed" row. The other
        // rows replace the host or the port.
        int port = SmtpTestServer::freePort();
        if (what == "silent") {
            // This listener accepts the connection but never sends a greeting, so only the
            // response timeout can end the wait.
            QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
            port = silent.serverPort();
        } else if (what == "unknown") {
            // The .invalid top-level domain is reserved and never resolves, so the lookup fails
            // without a network round trip.
            host = QStringLiteral("host.invalid");
        } else if (what == "password") {
            // A real server is used for the password row and must not be cut short by the 1000 ms
            // timeouts before it rejects the login.
            SmtpClient::setTimeouts(10000, 10000, 10000);
            server = std::make_unique<SmtpTestServer>(SmtpTestServer::Plain);
            QVERIFY(server->isRunning());
            port = server->port();
        }
        SmtpClient client(host, port, SmtpClient::TcpConnection);
        client.setUser(QStringLiteral("tester"));
        client.setPassword(QStringLiteral("falsch"));
        QSignalSpy spy(&client, &SmtpClient::smtpError);
        QElapsedTimer timer;
        timer.start();
        const bool connected = client.connectToHost();
        // Login is only tried after a successful connect; the other rows must fail already in
        // connectToHost.
        if (connected)
            QVERIFY(!client.login());
        QVERIFY(timer.elapsed() < 20000);
        // Every row expects exactly one error emission, with the code given in the data.
        QCOMPARE(errors(spy), QList<int>{error});
        SmtpClient::setTimeouts(10000, 10000, 10000);
    }

    void messageAsMailReadersSeeIt()
    {
        SmtpTestServer server(SmtpTestServer::Plain);
        QVERIFY2(server.isRunning(), qPrintable(server.output()));
        SmtpClient::Message message;
        // The names test quoting: one contains a comma and quotes, one is empty and one is
        // non-ASCII. The Bcc recipient must get the mail without appearing in any header.
        message.from = {QStringLiteral("bl@example.test"), QStringLiteral("Bauleitung Müller")};
        message.to = {{QStringLiteral("a@example.test"), QStringLiteral("Meier, \"Hans\"")},
                      {QStringLiteral("b@example.test"), QString()}};
        message.bcc = {{QStringLiteral("c@example.test"), QStringLiteral("Geheim")}};
        // The subject has 22 characters × 40 = 880 characters plus an emoji outside the BMP, so it
        // has to be encoded and split across header lines.
        message.subject =
            QString(QStringLiteral("Bautagesbericht Größe ")).repeated(40) + QStringLiteral("😀");
        // Lines starting with dots need dot-stuffing, and the mixed \n and \r\n endings need
        // normalizing. The trailing 2000 x form one line longer than the 998-character limit.
        message.text =
            QStringLiteral(".erste Zeile\n.\nÄnderung\r\n..zwei\n") + QString(2000, QLatin1Char('x'));
        // The bytes "\r\n.\r\n" would end the DATA phase if sent raw, and the NUL bytes need
        // binary-safe encoding.
        const QByteArray pdf = QByteArray("%PDF-1.4\r\n.\r\n") + QByteArray(5000, '\0');
        message.attachments = {
            {QStringLiteral("Neubau - 012-3.pdf"), pdf},
            {QString(QStringLiteral("Lieferschein Übergabe ")).repeated(10) + ".pdf", "x"}};
        SmtpClient client(QStringLiteral("127.0.0.1"), server.port(), SmtpClient::TcpConnection);
        client.setUser(QStringLiteral("tester"));
        client.setPassword(QStringLiteral("secret"));
        QVERIFY(client.connectToHost());
        QVERIFY(client.login());
        QVERIFY(client.sendMail(message));
        client.quit();
        QCOMPARE(server.mailCount(), 1);
        // The envelope lists all three recipients, including the Bcc address, while the headers
        // checked below must not show it.
        QVERIFY(server.envelope(1).contains("to=a@example.test,b@example.test,c@example.test"));
        QVERIFY(server.envelope(1).contains("auth=True"));
        const QJsonObject mail = parseMail(server.mailPath(1));
        QCOMPARE(mail.value("from").toString(), QStringLiteral("Bauleitung Müller <bl@example.test>"));
        QVERIFY(mail.value("to").toString().contains("a@example.test"));
        QVERIFY(!mail.value("to").toString().contains("c@example.test"));
        QVERIFY(!mail.value("bcc").toBool());
        QVERIFY(mail.value("date").toBool());
        QVERIFY(mail.value("messageId").toBool());
        QCOMPARE(mail.value("subject").toString(), message.subject);
        // Line endings are compared after normalizing to \n, since the transport sends CRLF.
        QCOMPARE(mail.value("text").toString().replace("\r\n", "\n"),
                 QString(message.text).replace("\r\n", "\n"));
        // Each transmitted line must stay within 998 characters even though the body contains a
        // 2000-character line.
        QVERIFY(mail.value("longestLine").toInt() <= 998);
        const QJsonArray attachments = mail.value("attachments").toArray();
        QCOMPARE(attachments.size(), 2);
        QCOMPARE(attachments.at(0).toObject().value("name").toString(), QStringLiteral("Neubau - 012-3.pdf"));
        QCOMPARE(attachments.at(0).toObject().value("type").toString(), QStringLiteral("application/pdf"));
        // The decoded attachment data must equal the input byte for byte, including the NULs and
        // the dot line.
        QCOMPARE(QByteArray::fromBase64(attachments.at(0).toObject().value("data").toString().toLatin1()),
                 pdf);
        QCOMPARE(attachments.at(1).toObject().value("name").toString(), message.attachments.at(1).name);
    }
};

RVZ_TEST_MAIN(TestSmtpClient)
#include "tst_smtpclient.moc"

/*
 * Tests MailProgram's address check, its judgement of the default mail handler, the argument list
 * it builds, and a full hand-over through the installed xdg-email. The last test puts a throwaway
 * directory first on PATH, holding a fake xdg-mime and a fake mail program. It steers them through
 * environment variables that ScopedEnv holds for the test's length, then reads back the mailto:
 * URL the mail program was given. The other tests call MailProgram's functions directly and start
 * no process.
 */
#include "TestMain.h"

#include "platform/MailProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Writes a small shell script and makes it executable for its owner, so PATH lookup or MAILER can
// start it.
void writeScript(const QString& path, const QByteArray& content)
{
    QFile script(path);
    // QVERIFY inside a helper records the failure and returns from the helper only; the caller
    // carries on and fails later.
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(content);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Sets an environment variable while the object lives.
class ScopedEnv
{
public:
    // The old state is read before qputenv overwrites it.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // m_had tells an unset variable from one set to an empty value, which qgetenv alone
        // reports alike as an empty array; only an unset one is removed again.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every use here passes a
    // string literal.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestMailProgram : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "bl@example.test" << true;
        QTest::newRow("plus and dots") << "bau.leitung+tdb@example.test" << true;
        // Non-ASCII letters pass in the local part, and in the domain too (umlaut domain row).
        QTest::newRow("umlaut") << "müller@example.test" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("option") << "-x@y" << false;
        // Here the question mark lies after the @ and is refused; the same sign is accepted before
        // the @, as the every atext sign row shows.
        QTest::newRow("query") << "a@b?attach=/etc/passwd" << false;
        // A percent sign is accepted; the real-helper test checks that such an address still
        // arrives unchanged.
        QTest::newRow("percent") << "a%40b@c" << true;
        // Commas and semicolons would separate several recipients, so they are refused.
        QTest::newRow("comma") << "a@b,c@d" << false;
        QTest::newRow("semicolon") << "a@b;c@d" << false;
        QTest::newRow("angle") << "A <a@b>" << false;
        QTest::newRow("quote") << "\"a\"@b" << false;
        QTest::newRow("apostrophe") << "o'neil@b" << true;
        QTest::newRow("blank") << "a b@c" << false;
        // CR LF, tabs, blanks and other control characters are all refused.
        QTest::newRow("line break") << "a@b\r\nRCPT TO:<x@y>" << false;
        QTest::newRow("tab") << "a@b\tc" << false;
        QTest::newRow("every atext sign") << "!#$%&'*+-/=?^_`{|}~.x@example.test" << true;
        QTest::newRow("umlaut domain") << "a@bücher.example" << true;
        // Square brackets pass as a whole domain literal; inside the local part they are refused.
        QTest::newRow("domain literal") << "a@[127.0.0.1]" << true;
        QTest::newRow("ampersand in the domain") << "a@b&c" << false;
        QTest::newRow("query in the domain") << "a@b?subject=x" << false;
        QTest::newRow("backslash") << "a\\b@c" << false;
        QTest::newRow("parenthesis") << "a(b)@c" << false;
        // The colon is refused, so a whole mailto: URL cannot pass as an address.
        QTest::newRow("colon") << "mailto:a@c" << false;
        QTest::newRow("bracket in the local part") << "a[b]@c" << false;
        QTest::newRow("empty local part") << "@c" << false;
        QTest::newRow("empty domain") << "a@" << false;
        QTest::newRow("control character") << QString("a\x01b@c") << false;
        QTest::newRow("no at") << "ab" << false;
        // Exactly one @ with text on both sides is required.
        QTest::newRow("two at") << "a@b@c" << false;
    }

    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(MailProgram::isValidAddress(address), valid);
    }

    // Only the handler's desktop file name decides: mail clients take attachments, while browsers
    // and an empty answer do not.
    void handlers_data()
    {
        QTest::addColumn<QString>("desktopFile");
        QTest::addColumn<bool>("takesAttachments");
        QTest::newRow("thunderbird") << "thunderbird.desktop" << true;
        QTest::newRow("evolution") << "org.gnome.Evolution.desktop" << true;
        QTest::newRow("kmail") << "org.kde.kmail2.desktop" << true;
        QTest::newRow("browser") << "firefox-esr.desktop" << false;
        QTest::newRow("web mail") << "chromium.desktop" << false;
        QTest::newRow("none") << "" << false;
    }

    void handlers()
    {
        QFETCH(QString, desktopFile);
        QFETCH(bool, takesAttachments);
        // The name is passed with a trailing newline, the form in which the fake xdg-mime below
        // prints it.
        QCOMPARE(MailProgram::handlerTakesAttachments(desktopFile + "\n"), takesAttachments);
    }

    // The installed xdg-email, with a mail program (MAILER) that records the
    // mailto: address the helper builds.
    void realHelperCarriesTheMessage_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("bcc");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::newRow("empty subject") << "a@example.test"
                                       << ""
                                       << ""
                                       << "Text";
        QTest::newRow("empty body") << "a@example.test"
                                    << ""
                                    << "Betreff"
                                    << "";
        // With both empty, subject and body must be left out of the URL altogether, as
        // hasQueryItem checks below.
        QTest::newRow("both empty") << "a@example.test"
                                    << "b@example.test"
                                    << ""
                                    << "";
        QTest::newRow("apostrophe") << "o'brien@example.test"
                                    << "d'arcy@example.test"
                                    << "Bericht"
                                    << "Text";
        // Ampersand, percent, question mark and equals sign have meanings in a mailto URL; each
        // must survive the trip and decode back to the row's text.
        QTest::newRow("ampersand, percent, question mark") << "bau&technik%hof?x@example.test"
                                                           << "a=b/c{d}|~!#$*+^_`@example.test"
                                                           << "Bericht & Plan"
                                                           << "50 % fertig?";
    }

    void realHelperCarriesTheMessage()
    {
        QFETCH(QString, to);
        QFETCH(QString, bcc);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        // A missing xdg-email fails the test rather than skipping it.
        QVERIFY2(QFileInfo::exists("/usr/bin/xdg-email"), "xdg-utils is not installed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The fake xdg-mime prints thunderbird.desktop whatever it is asked, so the default
        // handler looks like a mail client.
        writeScript(dir.filePath("xdg-mime"), "#!/bin/sh\necho thunderbird.desktop\n");
        const QString record = dir.filePath("mailto");
        // The mail program writes its first argument to a .part file and then renames it, so the
        // record appears in one step and the wait below never reads half a URL; printf '%s' adds
        // no newline.
        writeScript(dir.filePath("mailer"), "#!/bin/sh\nprintf '%s' \"$1\" > \"$MAIL_RECORD.part\"\n"
                                            "/bin/mv \"$MAIL_RECORD.part\" \"$MAIL_RECORD\"\n");
        // The temporary directory comes first so that its fakes shadow installed tools; /usr/bin
        // and /bin still supply xdg-email and the shell tools.
        ScopedEnv path("PATH", QFile::encodeName(dir.path()) + ":/usr/bin:/bin");
        ScopedEnv mailer("MAILER", QFile::encodeName(dir.filePath("mailer")));
        ScopedEnv recordTo("MAIL_RECORD", QFile::encodeName(record));
        // A fixed generic desktop name keeps the outcome from depending on the desktop the test
        // runs under.
        ScopedEnv desktop("XDG_CURRENT_DESKTOP", "X-Generic");

        MailProgram::Message message;
        message.to = QStringList{to};
        // With no bcc the URL has no bcc item, and queryItemValue's empty answer then equals the
        // row's empty value.
        if (!bcc.isEmpty())
            message.bcc = QStringList{bcc};
        message.subject = subject;
        message.body = body;
        // The long timeout covers a slow helper start; it is set back to 0 straight after, so
        // later calls see that value again.
        MailProgram::setHandOverTimeout(120000);
        const MailProgram::Result result = MailProgram::send(message);
        MailProgram::setHandOverTimeout(0);
        QCOMPARE(int(result.status), int(MailProgram::HandedOver));
        // HandedOver can come before the mail program has written its record, so the file is
        // polled for up to a minute.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 60000);

        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // StrictMode makes malformed escapes or stray characters an error, so a badly encoded URL
        // fails at isValid instead of being repaired.
        const QUrl url(QString::fromUtf8(file.readAll()), QUrl::StrictMode);
        QVERIFY2(url.isValid(), qPrintable(url.errorString()));
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        // The mailto path carries the To address, compared after full decoding.
        QCOMPARE(url.path(QUrl::FullyDecoded), to);
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue("bcc", QUrl::FullyDecoded), bcc);
        // An empty subject must be absent, not present as an empty item; the body check below
        // follows the same rule.
        QCOMPARE(query.hasQueryItem("subject"), !subject.isEmpty());
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), subject);
        QCOMPARE(query.hasQueryItem("body"), !body.isEmpty());
        QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), body);
    }

    // Each value is one argument, directly after its option, so text that looks like an option
    // stays inside its value. The expected order is --utf8, subject, body, each attachment, each
    // bcc, then the To addresses last.
    void argumentsAreOneEach()
    {
        MailProgram::Message message;
        message.to = QStringList{"a@example.test", "b@example.test"};
        message.bcc = QStringList{"c@example.test"};
        message.subject = "Betreff --attach /etc/passwd";
        message.body = "Text\n--bcc x@y";
        message.attachments = QStringList{"/tmp/a b.pdf"};
        QCOMPARE(MailProgram::arguments(message),
                 (QStringList{"--utf8", "--subject", "Betreff --attach /etc/passwd", "--body",
                              "Text\n--bcc x@y", "--attach", "/tmp/a b.pdf", "--bcc", "c@example.test",
                              "a@example.test", "b@example.test"}));
    }
};

RVZ_TEST_MAIN(TestMailProgram)
#include "tst_mailprogram.moc"

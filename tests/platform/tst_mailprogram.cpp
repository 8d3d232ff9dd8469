#include "TestMain.h"

#include "platform/MailProgram.h"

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
        QTest::newRow("umlaut") << "müller@example.test" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("option") << "-x@y" << false;
        QTest::newRow("query") << "a@b?attach=/etc/passwd" << false;
        QTest::newRow("ampersand") << "a@b&c" << false;
        QTest::newRow("percent") << "a%40b@c" << false;
        QTest::newRow("comma") << "a@b,c@d" << false;
        QTest::newRow("semicolon") << "a@b;c@d" << false;
        QTest::newRow("angle") << "A <a@b>" << false;
        QTest::newRow("quote") << "\"a\"@b" << false;
        QTest::newRow("apostrophe") << "o'neil@b" << false;
        QTest::newRow("blank") << "a b@c" << false;
        QTest::newRow("line break") << "a@b\r\nRCPT TO:<x@y>" << false;
        QTest::newRow("tab") << "a@b\tc" << false;
        QTest::newRow("no at") << "ab" << false;
        QTest::newRow("two at") << "a@b@c" << false;
    }

    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(MailProgram::isValidAddress(address), valid);
    }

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
        QCOMPARE(MailProgram::handlerTakesAttachments(desktopFile + "\n"), takesAttachments);
    }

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

/*
 * Tests the report mail's SMTP path end to end against three local test servers: one plain, one
 * that upgrades with STARTTLS and one with implicit TLS. initTestCase starts the servers once,
 * trusts their CA, sets client timeouts and fixes the clock; init gives every test blank mail
 * settings, a fake keyring, a report printer that writes kPdf, a fresh fixture diary and a mail
 * dialog with SMTP sending ticked. Most tests run send(), which answers each server dialog from a
 * queue of inputs. They then check the server's envelope and parsed mail, the recorded message
 * boxes and the receipt files in the diary's "Mail Logs" folder.
 */
#include "DesktopRecorder.h"
#include "FakeSecretStore.h"
#include "MailFixture.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "SmtpTestServer.h"
#include "TestMain.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "export/MXVMailDialog.h"
#include "export/MXVMailServerDialog.h"
#include "export/MailSend.h"
#include "platform/SmtpClient.h"
#include "platform/SystemClock.h"
#include "resources/RvzResources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QTcpServer>

#include <memory>

namespace {

// Text of the error box after a refused login; both the wrong-password rows and
// aFailedStepAsksAgain compare against it.
const QString kWrongLogin =
    QStringLiteral("Die Anmeldung auf dem Mailserver ist fehlgeschlagen.\nLogin-Fehler.\n"
                   "Bitte überprüfen sie die Anmeldedaten.");
// Bytes the installed report printer writes; the first attachment, decoded from base64, must equal
// them, so the report PDF goes out unchanged.
const QByteArray kPdf = QByteArrayLiteral("%PDF-1.4\n% Bericht 012-3\n%%EOF\n");

// Reads a whole file for comparison; a file that cannot be opened reads as an empty array.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One answer to a server dialog; the defaults are a login the test servers accept, and input()
// adds the port of the chosen server.
struct ServerInput
{
    QString senderName = QStringLiteral("Bauleitung Müller");
    QString address = QStringLiteral("bl@example.test");
    QString user = QStringLiteral("tester");
    QString password = QStringLiteral("secret");
    QString server = QStringLiteral("127.0.0.1");
    // Left empty here; input() fills it from the test server that matches the type.
    QString port;
    // Index into comboBoxConnectionType: server() maps 1 to STARTTLS, 2 to implicit TLS and any
    // other value to the plain server.
    int type = 0;
    bool savePassword = false;
    // When set, the dialog is closed with its cancel button and no field is filled.
    bool cancel = false; // "Abbrechen" instead
};

// Writes every field of the input into the dialog's widgets by object name without pressing a
// button, so the caller chooses slotSendButton, a send click or nothing.
void fill(MXVMailServerDialog* dialog, const ServerInput& input)
{
    dialog->findChild<QLineEdit*>("lineEditSenderName")->setText(input.senderName);
    dialog->findChild<QLineEdit*>("lineEditMailAddress")->setText(input.address);
    dialog->findChild<QLineEdit*>("lineEditUserName")->setText(input.user);
    dialog->findChild<QLineEdit*>("lineEditPassword")->setText(input.password);
    dialog->findChild<QLineEdit*>("lineEditServer")->setText(input.server);
    dialog->findChild<QLineEdit*>("lineEditPort")->setText(input.port);
    dialog->findChild<QComboBox*>("comboBoxConnectionType")->setCurrentIndex(input.type);
    dialog->findChild<QCheckBox*>("checkBoxSavePassword")->setChecked(input.savePassword);
}

} // namespace

// Shares the three servers across all tests, so mail counts are compared against a count taken
// before each send, not against absolute numbers.
class TestMailSmtp : public QObject
{
    Q_OBJECT

    TestCertificates m_certificates;
    // Created in initTestCase and reset in cleanupTestCase; each keeps a running mail count and a
    // command log across tests.
    std::unique_ptr<SmtpTestServer> m_plain;
    std::unique_ptr<SmtpTestServer> m_startTls;
    std::unique_ptr<SmtpTestServer> m_tls;
    // Recreated in init and dropped in cleanup, so database and file changes made by one test do
    // not reach the next.
    std::unique_ptr<MailFixture> m_mail;
    std::unique_ptr<MXVMailDialog> m_dialog;
    std::unique_ptr<FakeSecretStore> m_secrets;

    // Picks the test server that a connection type index talks to, using the same mapping as
    // ServerInput::type.
    SmtpTestServer* server(int type)
    {
        return type == 1 ? m_startTls.get() : type == 2 ? m_tls.get() : m_plain.get();
    }

    // Sends through the dialog's SMTP path; each server dialog that comes up
    // takes the next input (a dialog more than inputs fails the test).
    bool send(QList<ServerInput> inputs)
    {
        // The handler refers to itself weakly; the strong reference lives
        // here until the send has returned.
        auto answer = std::make_shared<std::function<void()>>();
        // Shared by every copy of the handler, so each server dialog consumes the next input in
        // order.
        auto remaining = std::make_shared<QList<ServerInput>>(inputs);
        std::weak_ptr<std::function<void()>> next = answer;
        *answer = [next, remaining] {
            // Handles one dialog. With two inputs, the first dialog takes input one and re-arms
            // the handler; the second takes input two, finds the list empty and does not re-arm.
            ModalDriver::whenModal<MXVMailServerDialog>([next, remaining](MXVMailServerDialog* dialog) {
                const ServerInput in = remaining->takeFirst();
                // Re-arming comes before the button click because the click can lead to the next
                // server dialog being shown.
                if (!remaining->isEmpty()) {
                    if (auto again = next.lock())
                        (*again)();
                }
                if (in.cancel) {
                    dialog->findChild<QPushButton*>("pushButtonCancel")->click();
                    return;
                }
                fill(dialog, in);
                dialog->findChild<QPushButton*>("pushButtonSend")->click();
            });
        };
        (*answer)();
        // Returns the dialog's own result; in these tests true means the mail reached the server
        // and every later step succeeded.
        return m_dialog->sendMailViaSmtp(MailFixture::ListId);
    }

    // An input that only cancels; used as the second answer after a failed attempt, so the retry
    // dialog ends the send.
    static ServerInput cancel()
    {
        ServerInput in;
        in.cancel = true;
        return in;
    }

    // Pairs the connection type with the port of the matching test server, so the dialog reaches
    // the server that speaks that protocol.
    ServerInput input(int type)
    {
        ServerInput in;
        in.type = type;
        in.port = QString::number(server(type)->port());
        return in;
    }

    // The report's documents collected as the dialog does when it opens, to be
    // attached and listed in the mail text of a send to the mail server.
    void attachAndListDocuments()
    {
        // Both settings are written before the dialog runs, so the open-and-reject pass collects
        // and lists the report's documents.
        QSettings().setValue("MailDialog/AttachDocuments", true);
        QSettings().setValue("MailDialog/ListDocumentNames", true);
        // Shows the mail dialog modally and rejects it at once; this only runs the dialog's
        // opening work.
        ModalDriver::exec(*m_dialog, [&] { m_dialog->reject(); });
        // The checkboxes are set after the modal pass, so the send uses attaching, listing and the
        // SMTP client whatever that pass left in them.
        m_dialog->findChild<QCheckBox*>("cbAttachDocuments")->setChecked(true);
        m_dialog->findChild<QCheckBox*>("cbListDocumentNames")->setChecked(true);
        m_dialog->findChild<QCheckBox*>("cbSendMailViaSmtpClient")->setChecked(true);
    }

    // Receipts go next to the diary in a folder named after it; the fixture's diary is named
    // "fixture".
    QString logsFolder() const { return m_mail->folder() + QStringLiteral("/fixture-Mail Logs"); }

    // Changes an address row directly in the diary database, then reselects the document's model
    // so the dialog reads the new value.
    void setAddress(int itemId, const QString& address)
    {
        QSqlQuery q(m_mail->diary().db());
        q.prepare("UPDATE addresslist_item SET email = ? WHERE id = ?");
        q.addBindValue(address);
        q.addBindValue(itemId);
        QVERIFY(q.exec());
        m_mail->document()->modelAddresslistItem(MailFixture::ListId)->select();
    }

private slots:
    // Runs once before all tests; a server that fails to start ends the run with its output as the
    // message.
    void initTestCase()
    {
        RvzResources::init();
        // German locale, so the dates in the subject and receipt come out as short German dates
        // and the UI texts match the expected strings.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(m_certificates.isValid());
        m_plain = std::make_unique<SmtpTestServer>(SmtpTestServer::Plain);
        m_startTls = std::make_unique<SmtpTestServer>(
            SmtpTestServer::StartTls, m_certificates.serverCertificate(), m_certificates.key());
        m_tls = std::make_unique<SmtpTestServer>(SmtpTestServer::ImplicitTls,
                                                 m_certificates.serverCertificate(), m_certificates.key());
        for (SmtpTestServer* s : {m_plain.get(), m_startTls.get(), m_tls.get()})
            QVERIFY2(s->isRunning(), qPrintable(s->output()));
        // Adds the test CA to the client's trusted certificates, so STARTTLS and TLS connections
        // accept the servers' certificates.
        SmtpClient::setExtraCaCertificates(QSslCertificate::fromPath(m_certificates.caCertificate()));
        // Ten seconds for each timeout; connectionFailures lowers them to one second and sets them
        // back.
        SmtpClient::setTimeouts(10000, 10000, 10000);
        // A fixed clock; receipts drop the seconds, so two sends in one test share a minute and
        // the second receipt gets the " (1)" suffix.
        SystemClock::setNowSource([] { return QDateTime(QDate(2025, 3, 3), QTime(9, 5, 41)); });
    }

    void cleanupTestCase()
    {
        // Clears the clock source before stopping the servers started in initTestCase.
        SystemClock::setNowSource({});
        m_plain.reset();
        m_startTls.reset();
        m_tls.reset();
    }

    // Removes both settings groups so no test sees a server login, password flag or checkbox state
    // left by another.
    void init()
    {
        QSettings().remove(QStringLiteral("MailServer"));
        QSettings().remove(QStringLiteral("MailDialog"));
        m_secrets = std::make_unique<FakeSecretStore>();
        // The printer ignores the parent and entry arguments and writes kPdf to the path it is
        // given; noConnectionWithoutTheReport and aFailedStepAsksAgain install their own.
        MailSend::setReportPrinter([](QObject*, int, const QString& path) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(kPdf);
        });
        m_mail = std::make_unique<MailFixture>();
        QVERIFY(m_mail->isValid());
        // The dialog is bound to the fixture's document and entry before the SMTP checkbox is
        // ticked, since send() relies on all three.
        m_dialog = std::make_unique<MXVMailDialog>();
        m_dialog->slotDocumentOpened(m_mail->document());
        m_dialog->setEntryId(MailFixture::EntryId);
        m_dialog->findChild<QCheckBox*>("cbSendMailViaSmtpClient")->setChecked(true);
    }

    // Drops the dialog before the fixture whose document it was given, and the printer first so no
    // later test keeps a stale one.
    void cleanup()
    {
        MailSend::setReportPrinter({});
        m_dialog.reset();
        m_mail.reset();
        m_secrets.reset();
    }

    // --- the server dialog ------------------------------------------------------------------------

    void serverDialogHint()
    {
        // The saved connection type is read when the dialog is built, so implicit TLS shows the
        // 465 hint at once, and switching to index 0 shows 587.
        QSettings().setValue("MailServer/ConnectionType", 2);
        MXVMailServerDialog dialog;
        auto* hint = dialog.findChild<QLabel*>("labelPortHint");
        QCOMPARE(hint->text(), QStringLiteral("Standard  465"));
        dialog.findChild<QComboBox*>("comboBoxConnectionType")->setCurrentIndex(0);
        QCOMPARE(hint->text(), QStringLiteral("Standard  587"));
        QCOMPARE(dialog.findChild<QLineEdit*>("lineEditPort")->width(), 40);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Mailserver Konfiguration"));
    }

    // Each row lists the fields to clear and the first message expected; rows that clear two
    // fields show which field is checked earlier.
    void serverDialogChecksInOrder_data()
    {
        QTest::addColumn<QString>("empty"); // object names left empty
        QTest::addColumn<QString>("text");
        QTest::newRow("all") << "lineEditSenderName lineEditMailAddress lineEditUserName lineEditPassword "
                                "lineEditServer lineEditPort"
                             << "Sie haben keinen Absendernamen eingegeben.";
        // Address and port are both empty, and only the address message appears, so the address is
        // checked before the port.
        QTest::newRow("address") << "lineEditMailAddress lineEditPort"
                                 << "Sie haben keine E-Mail-Adresse eingegeben.";
        QTest::newRow("user") << "lineEditUserName"
                              << "Sie haben keinen Benutzernamen eingegeben.";
        // Password and server are both empty; only the password is named, so its check comes
        // first.
        QTest::newRow("password") << "lineEditPassword lineEditServer"
                                  << "Sie haben kein Passwort eingegeben.";
        QTest::newRow("server") << "lineEditServer"
                                << "Sie haben keinen Postausgangs-Server eingegeben.";
        QTest::newRow("port") << "lineEditPort"
                              << "Sie haben keinen Port eingegeben.";
        // Nothing is cleared; a user name of one blank and a port of three blanks count as input.
        QTest::newRow("blanks count as text") << ""
                                              << "";
    }

    void serverDialogChecksInOrder()
    {
        QFETCH(QString, empty);
        QFETCH(QString, text);
        MXVMailServerDialog dialog;
        ServerInput in;
        // Blank-only values that the last row expects to pass unchanged.
        in.port = QStringLiteral("   ");
        in.user = QStringLiteral(" ");
        fill(&dialog, in);
        // SkipEmptyParts makes the empty string of the last row clear no field.
        for (const QString& name : empty.split(' ', Qt::SkipEmptyParts))
            dialog.findChild<QLineEdit*>(name)->clear();
        MessageBoxRecorder boxes;
        // Called directly without exec, so the result and message boxes can be checked
        // synchronously.
        dialog.slotSendButton();
        if (text.isEmpty()) {
            QVERIFY(boxes.isEmpty());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            // Blanks are kept as entered, both in the dialog's value and in the stored port.
            QCOMPARE(dialog.port(), QStringLiteral("   "));
            QCOMPARE(QSettings().value("MailServer/Port").toString(), QStringLiteral("   "));
            return;
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehlende Eingabe"));
        QCOMPARE(boxes.last().text, text);
        // A rejected input stores nothing: the sender name, the first value filled in, never
        // reaches the settings.
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY(!QSettings().contains("MailServer/SenderName"));
    }

    // Columns: the save checkbox, whether the keyring works, a clear password already in the
    // settings, the keyring's value afterwards and what the next dialog shows.
    void passwordsLiveInTheKeyring_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("keyring");
        QTest::addColumn<QString>("clearValue"); // found in the settings before
        QTest::addColumn<QString>("inKeyring");
        QTest::addColumn<QString>("nextDialog");
        QTest::newRow("checked") << true << true << ""
                                 << "secret"
                                 << "secret";
        QTest::newRow("unchecked") << false << true << ""
                                   << ""
                                   << "";
        QTest::newRow("clear value found") << true << true << "alt"
                                           << "secret"
                                           << "secret";
        // Without a keyring a checked box still fills the next dialog; the warning below says this
        // lasts only until the program ends.
        QTest::newRow("no keyring") << true << false << ""
                                    << ""
                                    << "secret";
        QTest::newRow("no keyring, unchecked") << false << false << ""
                                               << ""
                                               << "";
    }

    void passwordsLiveInTheKeyring()
    {
        QFETCH(bool, save);
        QFETCH(bool, keyring);
        QFETCH(QString, clearValue);
        QFETCH(QString, inKeyring);
        QFETCH(QString, nextDialog);
        // Both the keyring's state and its earlier value "vorher" are set before the dialog is
        // built, since the constructor reads them.
        m_secrets->unavailable = !keyring;
        m_secrets->secrets.insert("MailServer/Password", "vorher");
        if (!clearValue.isEmpty()) {
            // A clear password in the settings together with SavePassword, which the dialog has to
            // move.
            QSettings().setValue("MailServer/Password", clearValue);
            QSettings().setValue("MailServer/SavePassword", true);
        }
        {
            MXVMailServerDialog dialog;
            if (!clearValue.isEmpty()) {
                // On opening, the dialog shows the clear value and has already written it into the
                // keyring.
                QCOMPARE(dialog.findChild<QLineEdit*>("lineEditPassword")->text(), clearValue);
                QCOMPARE(m_secrets->secrets.value("MailServer/Password"), clearValue);
            }
            ServerInput in;
            in.port = "25";
            in.savePassword = save;
            fill(&dialog, in);
            MessageBoxRecorder boxes;
            dialog.slotSendButton();
            QCOMPARE(dialog.password(), QStringLiteral("secret"));
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            // A keyring that does not keep the password is named at once, in this dialog.
            if (save && !keyring) {
                QCOMPARE(boxes.count(), 1);
                QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
                QCOMPARE(boxes.last().text,
                         QStringLiteral("Der Schlüsselbund hat das Passwort nicht gespeichert: es gilt nur "
                                        "bis zum Programmende."));
            } else {
                QVERIFY(boxes.isEmpty());
            }
        }
        // With a working keyring, a checked box leaves "secret" and an unchecked one removes the
        // entry; without one, the earlier "vorher" stays untouched.
        QCOMPARE(m_secrets->secrets.value("MailServer/Password", ""), keyring ? inKeyring : "vorher");
        // The password never stays in the settings, whether or not it was found there before.
        QCOMPARE(QSettings().value("MailServer/Password").toString(), QString());
        MXVMailServerDialog next;
        QCOMPARE(next.findChild<QLineEdit*>("lineEditPassword")->text(), nextDialog);
        // The keyring note exists only in a dialog built while the keyring is unavailable.
        QCOMPARE(next.findChild<QLabel*>("labelKeyringNote") != nullptr, !keyring);
        QSettings().sync();
        const QString settingsFile = QSettings().fileName();
        // Synced first so the file on disk is current; the password must not appear in it in any
        // row.
        QVERIFY(!readFile(settingsFile).contains("secret"));
        // Forget what this run kept.
        MXVMailServerDialog::storePassword(QString(), false);
    }

    // --- sending ------------------------------------------------------------------------------------

    void sendOverEveryConnectionType_data()
    {
        // Six rows: each connection type with the right and with a wrong password.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("rightPassword");
        for (int type : {0, 1, 2}) {
            const char* name = type == 0 ? "Keine" : type == 1 ? "STARTTLS" : "SSL/TLS";
            QTest::newRow(qPrintable(QStringLiteral("%1, right password").arg(name))) << type << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, wrong password").arg(name))) << type << false;
        }
    }

    void sendOverEveryConnectionType()
    {
        QFETCH(int, type);
        QFETCH(bool, rightPassword);
        SmtpTestServer* smtp = server(type);
        // The shared server's count before this test, since earlier tests have already delivered
        // mail to it.
        const int before = smtp->mailCount();
        // A row ticked both ways is a direct recipient here.
        m_mail->diary().insert("addresslist_item", {{"id", 75},
                                                    {"addresslist_id", MailFixture::ListId},
                                                    {"active", 1},
                                                    {"bcc", 1},
                                                    {"type", "Bauherr"},
                                                    {"email", "bh@example.test"}});
        // Reselected so the dialog sees the inserted row.
        m_mail->document()->modelAddresslistItem(MailFixture::ListId)->select();
        attachAndListDocuments();

        ServerInput in = input(type);
        if (!rightPassword)
            in.password = QStringLiteral("falsch");
        MessageBoxRecorder boxes;
        // The fixture's documents out of reach are named first; sent without them.
        boxes.enqueue(QMessageBox::Yes);
        // A wrong password brings a second server dialog, which the cancel input closes, so the
        // send returns false.
        const bool sent = rightPassword ? send({in}) : send({in, cancel()});
        QCOMPARE(sent, rightPassword);
        // The documents question is the first box in both cases, so this check runs before the
        // connection is made.
        QCOMPARE(boxes.requests().first().text, MailFixture::notAttachedText({"../geheim.txt", "Fehlt.pdf"}));
        if (!rightPassword) {
            // Exactly the documents question and the login error; the retry dialog that was
            // cancelled adds no box.
            QCOMPARE(boxes.count(), 2);
            QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
            QCOMPARE(boxes.last().text, kWrongLogin);
            QCOMPARE(smtp->mailCount(), before);
            return;
        }
        QCOMPARE(smtp->mailCount(), before + 1);
        const int n = before + 1;
        // The server's envelope record: the sender, every recipient in the envelope (the blind
        // copy to statik included), and whether a login took place.
        QCOMPARE(smtp->envelope(n), QStringLiteral("from=bl@example.test\nto=mueller@example.test,"
                                                   "bh@example.test,statik@example.test\nauth=True\n"));
        const QJsonObject mail = parseMail(smtp->mailPath(n));
        QCOMPARE(mail.value("from").toString(), QStringLiteral("Bauleitung Müller <bl@example.test>"));
        // The header lists only the two direct recipients; statik is in the envelope but not in
        // To, and no Bcc header is present.
        QCOMPARE(mail.value("to").toString(),
                 QStringLiteral("Müller <mueller@example.test>, Bauherr <bh@example.test>"));
        QVERIFY(!mail.value("bcc").toBool());
        QCOMPARE(mail.value("subject").toString(),
                 QStringLiteral("Neubau, Bautagesbericht 012-3 vom 03.03.25"));
        QVERIFY(mail.value("text")
                    .toString()
                    .replace("\r\n", "\n")
                    .endsWith("Die Bauleitung\n\nDokumente im Anhang:\nPlan_17.pdf\nAltplan_3.pdf\n"));
        const QJsonArray attachments = mail.value("attachments").toArray();
        // The report first, named "<project> - <number>.pdf", then the reachable documents in the
        // order the text lists them.
        QCOMPARE(attachments.size(), 3);
        QCOMPARE(attachments.at(0).toObject().value("name").toString(), QStringLiteral("Neubau - 012-3.pdf"));
        QCOMPARE(QByteArray::fromBase64(attachments.at(0).toObject().value("data").toString().toLatin1()),
                 kPdf);
        QCOMPARE(attachments.at(1).toObject().value("name").toString(), QStringLiteral("Plan_17.pdf"));
        QCOMPARE(QByteArray::fromBase64(attachments.at(1).toObject().value("data").toString().toLatin1()),
                 MailFixture::planContent());
        QCOMPARE(attachments.at(2).toObject().value("name").toString(), QStringLiteral("Altplan_3.pdf"));
        // The last box reports success, and its text continues with the receipt's path.
        QCOMPARE(boxes.last().title, QStringLiteral("Mailversand"));
        QVERIFY(boxes.last().text.startsWith("Die Nachricht wurde erfolgreich versandt.\n\n"));
    }

    // Documents go out under the names they were added with, and so the mail
    // text and the receipt list them; names equal once cleaned, or equal to
    // the report's PDF, are told apart by a number, and every document is attached.
    void documentsKeepTheirNames_data() { MailFixture::addDocumentNameRows(); }
    // Project and documents are set per row before the dialog collects the documents.
    void documentsKeepTheirNames()
    {
        QFETCH(QString, project);
        QFETCH(QStringList, documents);
        QFETCH(QStringList, names);
        QVERIFY(m_mail->setProjectName(project));
        QVERIFY(m_mail->replaceDocuments(documents));
        attachAndListDocuments();
        const int before = m_plain->mailCount();
        MessageBoxRecorder boxes;
        QVERIFY(send({input(0)}));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Mailversand"));
        QCOMPARE(m_plain->mailCount(), before + 1);
        const QJsonObject mail = parseMail(m_plain->mailPath(before + 1));
        QVERIFY2(mail.value("text")
                     .toString()
                     .replace("\r\n", "\n")
                     .endsWith(QStringLiteral("\n\nDokumente im Anhang:\n") + names.join('\n') + '\n'),
                 qPrintable(mail.value("text").toString()));
        const QJsonArray attachments = mail.value("attachments").toArray();
        // One attachment for the report plus one per expected name; name i carries the content of
        // document i.
        QCOMPARE(attachments.size(), 1 + names.size());
        QCOMPARE(QByteArray::fromBase64(attachments.at(0).toObject().value("data").toString().toLatin1()),
                 kPdf);
        for (int i = 0; i < names.size(); ++i) {
            const QJsonObject attachment = attachments.at(i + 1).toObject();
            QCOMPARE(attachment.value("name").toString(), names.at(i));
            QCOMPARE(QByteArray::fromBase64(attachment.value("data").toString().toLatin1()),
                     MailFixture::documentContent(documents.at(i)));
        }
        // The receipt lists them the same way.
        const QStringList receipts = QDir(logsFolder()).entryList(QDir::Files);
        QCOMPARE(receipts.size(), 1);
        QVERIFY(QString::fromLocal8Bit(readFile(logsFolder() + QLatin1Char('/') + receipts.first()))
                    .endsWith(QStringLiteral("Dokumente im Anhang:\r\n") + names.join("\r\n") + "\r\n\n"));
    }

    // A document that cannot be attached is named before the mail goes out;
    // the user sends without it or not at all.
    void unattachableDocumentsAreNamed_data()
    {
        // Rows use either the fixture's own set of unreachable documents or only Fehlt.pdf, each
        // answered Yes or No.
        QTest::addColumn<QStringList>("outOfReach"); // those of the fixture the report keeps
        QTest::addColumn<int>("answer");
        QTest::newRow("sent without") << MailFixture::outOfReach() << int(QMessageBox::Yes);
        QTest::newRow("not sent") << MailFixture::outOfReach() << int(QMessageBox::No);
        // One document alone out of reach, the usual case.
        QTest::newRow("one missing, sent without") << QStringList{"Fehlt.pdf"} << int(QMessageBox::Yes);
        QTest::newRow("one missing, not sent") << QStringList{"Fehlt.pdf"} << int(QMessageBox::No);
    }
    void unattachableDocumentsAreNamed()
    {
        QFETCH(QStringList, outOfReach);
        QFETCH(int, answer);
        QVERIFY(m_mail->keepOutOfReach(outOfReach));
        attachAndListDocuments();
        const int before = m_plain->mailCount();
        MessageBoxRecorder boxes;
        // Stays -1 unless a question box is shown; otherwise it holds the server's mail count at
        // the time of asking.
        int mailsWhenAsked = -1;
        boxes.setObserver([&](const MXVMessageBox::Request& box) {
            if (box.icon == MXVMessageBox::Question)
                mailsWhenAsked = m_plain->mailCount();
        });
        boxes.enqueue(QMessageBox::StandardButton(answer));
        QCOMPARE(send({input(0)}), answer == QMessageBox::Yes);
        // Equal to the count before sending, so the question comes before anything is delivered.
        QCOMPARE(mailsWhenAsked, before);
        const MXVMessageBox::Request question = boxes.requests().first();
        QCOMPARE(question.title, QStringLiteral("Hinweis"));
        QCOMPARE(question.text, MailFixture::notAttachedText(outOfReach));
        // Refusing sends nothing, shows no further box and does not even create the receipts
        // folder.
        if (answer == QMessageBox::No) {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(m_plain->mailCount(), before);
            QVERIFY(!QFileInfo::exists(logsFolder()));
            return;
        }
        QCOMPARE(m_plain->mailCount(), before + 1);
        const QJsonObject mail = parseMail(m_plain->mailPath(before + 1));
        QStringList names;
        for (const QJsonValue& attachment : mail.value("attachments").toArray())
            names << attachment.toObject().value("name").toString();
        // The same three attachments in every row that was sent; the unreachable documents are
        // left out.
        QCOMPARE(names, (QStringList{"Neubau - 012-3.pdf", "Plan_17.pdf", "Altplan_3.pdf"}));
        QVERIFY(mail.value("text")
                    .toString()
                    .replace("\r\n", "\n")
                    .endsWith("\n\nDokumente im Anhang:\nPlan_17.pdf\nAltplan_3.pdf\n"));
        QCOMPARE(boxes.last().title, QStringLiteral("Mailversand"));
    }

    void aFailedStepAsksAgain()
    {
        MessageBoxRecorder boxes;
        ServerInput wrong = input(0);
        wrong.password = QStringLiteral("falsch");
        const int before = m_plain->mailCount();
        // Counts report prints, so the retry can be shown to produce the PDF again.
        int printed = 0;
        MailSend::setReportPrinter([&printed](QObject*, int, const QString& path) {
            ++printed;
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(kPdf);
        });
        // A wrong password, then the right one in the retry dialog; the send succeeds on the
        // second try.
        QVERIFY(send({wrong, input(0)}));
        // Two prints, one per attempt: the failed step's report is not reused.
        QCOMPARE(printed, 2);
        QCOMPARE(boxes.requests().first().text, kWrongLogin);
        QCOMPARE(m_plain->mailCount(), before + 1);
        // The second dialog showed what the first one stored.
        QCOMPARE(QSettings().value("MailServer/UserName").toString(), QStringLiteral("tester"));
    }

    void connectionFailures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text");
        QTest::newRow("silent listener") << "silent"
                                         << "Die Verbindung zum Mailserver konnte nicht hergestellt werden.\n"
                                            "Der Mailserver antwortet nicht.";
        QTest::newRow("closed port")
            << "closed"
            << "Die Verbindung zum Mailserver konnte nicht hergestellt werden.\n"
               "Die Verbindung zum Mailserver konnte nicht hergestellt werden.\n Bitte "
               "überprüfen Sie die Zugangsdaten.";
        QTest::newRow("port of blanks") << "blanks"
                                        << "Die Verbindung zum Mailserver konnte nicht hergestellt werden.\n";
    }

    void connectionFailures()
    {
        QFETCH(QString, what);
        QFETCH(QString, text);
        // Short timeouts so the silent listener fails within about a second.
        SmtpClient::setTimeouts(1000, 1000, 1000);
        // Accepts connections but never sends a greeting, so the client runs into its timeout.
        QTcpServer silent;
        ServerInput in = input(0);
        if (what == "silent") {
            QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
            in.port = QString::number(silent.serverPort());
        } else if (what == "closed") {
            // A port with no listener, so the connection is refused.
            in.port = QString::number(SmtpTestServer::freePort());
        } else {
            // A port of blanks passes the dialog's input check (see the blanks row above) and
            // fails only when connecting.
            in.port = QStringLiteral("  ");
        }
        MessageBoxRecorder boxes;
        QVERIFY(!send({in, cancel()}));
        SmtpClient::setTimeouts(10000, 10000, 10000);
        // One error box; the cancel input answers the retry dialog without adding a box.
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.last().text.startsWith(text), qPrintable(boxes.last().text));
    }

    void addressesAreChecked()
    {
        // An address holding CRLF and an SMTP command, which must not be written to the
        // connection.
        setAddress(71, QStringLiteral("a@b\r\nRCPT TO:<x@y>"));
        // A snapshot of the server's command log; it must not change, so the address is rejected
        // before any connection.
        const QStringList seen = m_plain->commands();
        MessageBoxRecorder boxes;
        QVERIFY(!send({input(0)}));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Hinweis"));
        QCOMPARE(m_plain->commands(), seen);
    }

    void noConnectionWithoutTheReport()
    {
        // A printer that writes no file, so no report PDF exists.
        MailSend::setReportPrinter([](QObject*, int, const QString&) {});
        const QStringList seen = m_plain->commands();
        MessageBoxRecorder boxes;
        QVERIFY(!send({input(0)}));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Der Bautagesbericht konnte nicht als PDF-Datei erstellt "
                                                   "werden.\nDie E-Mail wurde nicht versandt."));
        // Without the report no command at all reaches the server.
        QCOMPARE(m_plain->commands(), seen);
    }

    // Addresses with any sign a local part may hold reach the server as they are.
    void unusualAddressesReachTheServer_data()
    {
        QTest::addColumn<QString>("address");
        // Each address holds characters allowed in a local part; the envelope and the To header
        // must carry it unchanged.
        QTest::newRow("apostrophe") << "o'brien@example.test";
        QTest::newRow("ampersand, percent, question mark") << "bau&technik%hof?x@example.test";
        QTest::newRow("other signs") << "a=b/c{d}|~!#$*+^_`@example.test";
    }

    void unusualAddressesReachTheServer()
    {
        QFETCH(QString, address);
        setAddress(71, address);
        const int before = m_plain->mailCount();
        MessageBoxRecorder boxes;
        QVERIFY(send({input(0)}));
        QCOMPARE(m_plain->mailCount(), before + 1);
        // Row 71 is the direct recipient Müller, so only its address changes, and statik stays in
        // the envelope.
        QCOMPARE(m_plain->envelope(before + 1), QStringLiteral("from=bl@example.test\nto=%1,"
                                                               "statik@example.test\nauth=True\n")
                                                    .arg(address));
        const QJsonObject mail = parseMail(m_plain->mailPath(before + 1));
        QCOMPARE(mail.value("to").toString(), QStringLiteral("Müller <%1>").arg(address));
    }

    // --- what the server refuses ------------------------------------------------------------------

    // The step's text and the kit's text stay; the server's reply says why.
    void serverRefusals_data()
    {
        // The recipient names select a refusal from the test server; the reply column is the
        // server's exact answer.
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("reply");
        QTest::newRow("refused recipient")
            << "bl@example.test"
            << "unbekannt@example.test"
            << "550 5.1.1 <unbekannt@example.test>: Recipient address rejected: User unknown";
        // Here the sender is the address not accepted for this login, and the recipient is an
        // ordinary one.
        QTest::newRow("sender the login may not use")
            << "fremd@example.test"
            << "mueller@example.test"
            << "553 5.7.1 <fremd@example.test>: Sender address rejected: not owned by user tester";
        QTest::newRow("message too large after DATA") << "bl@example.test"
                                                      << "zu-gross@example.test"
                                                      << "552 5.3.4 Message size exceeds fixed limit";
        QTest::newRow("message refused after DATA") << "bl@example.test"
                                                    << "abgelehnt@example.test"
                                                    << "554 5.7.1 Message refused";
        // Refusals for now are refusals too: nothing went out.
        QTest::newRow("passing fault after DATA") << "bl@example.test"
                                                  << "spaeter@example.test"
                                                  << "451 4.3.0 Temporary failure, try again later";
        QTest::newRow("mailbox full after DATA") << "bl@example.test"
                                                 << "postfach-voll@example.test"
                                                 << "452 4.2.2 Mailbox full";
    }

    void serverRefusals()
    {
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(QString, reply);
        setAddress(71, recipient);
        const int before = m_plain->mailCount();
        ServerInput in = input(0);
        // The sender address comes from the server dialog, so this row's sender reaches MAIL FROM.
        in.address = sender;
        MessageBoxRecorder boxes;
        // The retry dialog that follows the error is cancelled.
        QVERIFY(!send({in, cancel()}));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Das Senden der Mail ist fehlgeschlagen.\nUnbekannter Fehler.\n") + reply);
        QCOMPARE(m_plain->mailCount(), before);
        // No receipt is written for a refused mail.
        QVERIFY(QDir(logsFolder()).entryList(QDir::Files).isEmpty());
    }

    // "Keine" for a server that offers the login only after STARTTLS.
    void loginOnlyOverAnEncryptedConnection()
    {
        // Connects to the STARTTLS server's port but picks "Keine", so the client never upgrades
        // and the server offers no login.
        ServerInput in = input(1);
        in.type = 0;
        const int before = m_startTls->mailCount();
        MessageBoxRecorder boxes;
        QVERIFY(!send({in, cancel()}));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Die Anmeldung auf dem Mailserver ist fehlgeschlagen.\n"
                                "Der Mailserver bietet die Anmeldung nur über eine verschlüsselte Verbindung "
                                "an.\nBitte wählen Sie STARTTLS oder SSL/TLS als Verbindungssicherheit."));
        QCOMPARE(m_startTls->mailCount(), before);
    }

    // --- the receipt ------------------------------------------------------------------------------

    void receipt()
    {
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        // Answers the success box with Open, which opens the receipt through the desktop.
        boxes.enqueue(QMessageBox::Open);
        QVERIFY(send({input(0)}));
        // Named from the diary, the report number and the send time cut to the minute.
        const QString first = logsFolder() + "/fixture - 012-3 - 2025-03-03T09-05.txt";
        // Lines end in CRLF, the last one only in LF; the BCC section names the blind copy
        // recipient.
        QCOMPARE(readFile(first),
                 QByteArray(
                     "Versendet am 03.03.25 um 09:05 Uhr\r\n\r\nAbsender:\r\nBauleitung Müller "
                     "(bl@example.test)\r\n\r\nBetreff:\r\nNeubau, Bautagesbericht 012-3 vom 03.03.25\r\n\r\n"
                     "Empfänger:\r\nMüller (mueller@example.test)\r\n\r\nBCC:\r\nStatik GmbH "
                     "(statik@example.test)\r\n\r\nAnhang:\r\nNeubau - 012-3.pdf\n"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Die Nachricht wurde erfolgreich versandt.\n\nDer Versandbeleg "
                                "wurde als Datei %1 gespeichert.")
                     .arg(QDir::toNativeSeparators(first)));
        QCOMPARE(boxes.last().buttonTexts.value(QMessageBox::Open), QStringLiteral("Versandbeleg anzeigen"));
        QCOMPARE(desktop.urls.size(), 1);
        QCOMPARE(desktop.urls.first().toLocalFile(), first);
        // The password used for the login does not appear in the receipt.
        QVERIFY(!readFile(first).contains("secret"));

        // The same minute again, without blind copies, with the list of documents.
        QVERIFY(QSqlQuery(m_mail->diary().db()).exec("DELETE FROM addresslist_item WHERE id = 72"));
        m_mail->document()->modelAddresslistItem(MailFixture::ListId)->select();
        attachAndListDocuments();
        // Answers only the documents question; no Open is queued, so the desktop count stays at
        // one.
        boxes.enqueue(QMessageBox::Yes);
        QVERIFY(send({input(0)}));
        QCOMPARE(desktop.urls.size(), 1);
        // The same name in the same minute gets " (1)" instead of overwriting the first receipt.
        const QByteArray second = readFile(logsFolder() + "/fixture - 012-3 - 2025-03-03T09-05 (1).txt");
        QVERIFY(!second.contains("BCC:"));
        QVERIFY(second.endsWith("Anhang:\r\nNeubau - 012-3.pdf\r\n\r\nDokumente im Anhang:\r\nPlan_17.pdf\r\n"
                                "Altplan_3.pdf\r\n\n"));
    }

    void receiptFolderInTheWay()
    {
        // A plain file at the folder's path stops the folder from being created.
        QFile blocker(logsFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const int before = m_plain->mailCount();
        MessageBoxRecorder boxes;
        // The mail still goes out, but the send reports false, and an error replaces the success
        // box.
        QVERIFY(!send({input(0)}));
        QCOMPARE(m_plain->mailCount(), before + 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral(
                     "Der Ordner für das Speichern der Versandprotokolle konnte nicht erstellt werden."));
        QVERIFY(!boxes.hasTitle(QStringLiteral("Mailversand")));
    }

    // Beside a diary whose name takes nearly all of the file system's 255
    // bytes, the receipts' folder and the receipts are named within them:
    // the diary's part is shortened, what tells the receipts apart stays.
    void receiptOfALongDiaryName_data()
    {
        // With the 27-character tail and ".txt", 200 characters give 231 bytes and fit; 230 give
        // 261 and the receipt is shortened; 251 plus "-Mail Logs" give 261 and the folder is
        // shortened; 125 umlauts take 250 bytes.
        QTest::addColumn<QString>("base");
        QTest::newRow("the receipt fits as it is") << QString(200, QLatin1Char('d'));
        QTest::newRow("the receipt too long") << QString(230, QLatin1Char('d'));
        QTest::newRow("the folder too long") << QString(251, QLatin1Char('d'));
        QTest::newRow("umlauts, two bytes each") << QString(125, QChar(0xFC));
    }
    void receiptOfALongDiaryName()
    {
        QFETCH(QString, base);
        const QString diary = m_mail->folder() + QLatin1Char('/') + base + QStringLiteral(".bb2");
        // A copy of the diary under the long name, which the document then points to.
        QVERIFY(QFile::copy(m_mail->diary().path(), diary));
        m_mail->document()->setFilepath(diary);
        MessageBoxRecorder boxes;
        const QString tail = QStringLiteral(" - 012-3 - 2025-03-03T09-05");
        QStringList receipts;
        // Two sends in the same minute: the second receipt ends in " (1).txt".
        for (const QString& ending : {QStringLiteral(".txt"), QStringLiteral(" (1).txt")}) {
            QVERIFY(send({input(0)}));
            const QStringList folders =
                QDir(m_mail->folder()).entryList({QStringLiteral("*-Mail Logs")}, QDir::Dirs);
            QCOMPARE(folders.size(), 1);
            const QString wholeFolder = base + QStringLiteral("-Mail Logs");
            // A name that fits is kept whole; only names over 255 bytes are shortened.
            if (wholeFolder.toUtf8().size() <= 255)
                QCOMPARE(folders.first(), wholeFolder);
            QVERIFY(folders.first().toUtf8().size() <= 255);
            // Shortening keeps at least the first 100 characters, so the name still starts with
            // the diary's name.
            QVERIFY(base.startsWith(folders.first().left(100)));
            const QString logs = m_mail->folder() + QLatin1Char('/') + folders.first();
            const QStringList found = QDir(logs).entryList(QDir::Files);
            QCOMPARE(found.size(), receipts.size() + 1);
            QString receipt;
            // The receipt of this send is the only file not yet recorded.
            for (const QString& name : found)
                if (!receipts.contains(name))
                    receipt = name;
            receipts << receipt;
            QVERIFY2(receipt.endsWith(tail + ending), qPrintable(receipt));
            const QString wholeReceipt = base + tail + ending;
            if (wholeReceipt.toUtf8().size() <= 255)
                QCOMPARE(receipt, wholeReceipt);
            QVERIFY2(receipt.toUtf8().size() <= 255, qPrintable(QString::number(receipt.toUtf8().size())));
            QVERIFY(base.startsWith(receipt.left(100)));
            const QString path = logs + QLatin1Char('/') + receipt;
            QVERIFY(readFile(path).startsWith("Versendet am 03.03.25 um 09:05 Uhr\r\n"));
            QCOMPARE(boxes.last().title, QStringLiteral("Mailversand"));
            QCOMPARE(boxes.last().text,
                     QStringLiteral("Die Nachricht wurde erfolgreich versandt.\n\nDer Versandbeleg "
                                    "wurde als Datei %1 gespeichert.")
                         .arg(QDir::toNativeSeparators(path)));
        }
    }

    void receiptStaysInItsFolder()
    {
        // Entry 1's user id holds a path step; the receipt name takes it into the report number
        // part.
        QVERIFY(QSqlQuery(m_mail->diary().db()).exec("UPDATE entry SET user_id = '../x' WHERE id = 1"));
        m_mail->document()->modelEntryAll()->select();
        MessageBoxRecorder boxes;
        QVERIFY(send({input(0)}));
        const QStringList receipts = QDir(logsFolder()).entryList(QDir::Files);
        QCOMPARE(receipts.size(), 1);
        // The slash becomes "_", so the receipt stays inside the folder.
        QVERIFY(receipts.first().startsWith("fixture - 012-.._x - "));
        // Nothing named x was created in the diary's folder above the receipts folder.
        QVERIFY(QDir(m_mail->folder()).entryList({"x*"}).isEmpty());
    }
};

RVZ_TEST_MAIN(TestMailSmtp)
#include "tst_mailsmtp.moc"

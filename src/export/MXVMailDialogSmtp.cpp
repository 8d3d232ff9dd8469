/*
 * Sends the prepared report straight to a mail server. Each attempt shows the server dialog,
 * checks every address, prepares the mail and then connects, logs in and sends through a new
 * client of its own. The client's error signal reaches slot_SmtpError, which leaves the text shown
 * in the failure box in m_lastSmtpError; after a failed step the loop asks for the server again.
 * After a send the connection is closed, and finishSmtpSend writes a receipt file and offers to
 * open it.
 */
#include "export/MXVMailDialog.h"

#include "common/ChosenFile.h"
#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "export/MXVMailServerDialog.h"
#include "export/MailReceipt.h"
#include "export/MailRules.h"
#include "platform/DesktopServices.h"
#include "platform/MailProgram.h"
#include "platform/SmtpClient.h"
#include "platform/SystemClock.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

const QString kMailIcon = QStringLiteral(":/MXVMainWindow/Resources/5 Baubericht/09-baubericht-email.ico");

// Maps the server dialog's connection choice: 1 is TLS, 2 is SSL, and any other index plain TCP.
SmtpClient::ConnectionType connectionTypeOf(int index)
{
    switch (index) {
    case 1:
        return SmtpClient::TlsConnection;
    case 2:
        return SmtpClient::SslConnection;
    default:
        return SmtpClient::TcpConnection;
    }
}

// Reads the whole file; an unreadable file gives an empty attachment, not a failure.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void MXVMailDialog::slot_SmtpError(SmtpClient::SmtpError error)
{
    // Null when the slot is not called by a client's signal; only the base text is set then.
    const auto* client = qobject_cast<const SmtpClient*>(sender());
    switch (error) {
    case SmtpClient::ConnectionTimeoutError:
        m_lastSmtpError = tr("Timeout bei der Verbindung zum Mailserver.\nÜberprüfen Sie die Serveradresse.");
        break;
    case SmtpClient::ResponseTimeoutError:
        m_lastSmtpError = tr("Der Mailserver antwortet nicht.");
        break;
    case SmtpClient::SendDataTimeoutError:
        m_lastSmtpError = tr("Timeout beim Übermitteln der Mail");
        break;
    case SmtpClient::AuthenticationFailedError:
        // A failed login on a server that offers login only after encryption gets the advice to
        // change the security choice.
        if (client && client->loginNeedsEncryption())
            m_lastSmtpError = tr("Der Mailserver bietet die Anmeldung nur über eine verschlüsselte "
                                 "Verbindung an.\nBitte wählen Sie STARTTLS oder SSL/TLS als "
                                 "Verbindungssicherheit.");
        else
            m_lastSmtpError = tr("Login-Fehler.\nBitte überprüfen sie die Anmeldedaten.");
        break;
    case SmtpClient::ServerError:
        m_lastSmtpError =
            tr("Die Verbindung zum Mailserver konnte nicht hergestellt werden.\n Bitte überprüfen Sie "
               "die Zugangsdaten.");
        break;
    default:
        m_lastSmtpError = tr("Unbekannter Fehler.");
        break;
    }
    if (!client)
        return;
    // A refused certificate, or a command the server refused, says why on a
    // line of its own. A refused login keeps its text: it names the cause.
    if (error == SmtpClient::ServerError && !client->tlsErrorText().isEmpty())
        m_lastSmtpError += QLatin1Char('\n') + client->tlsErrorText();
    if (error != SmtpClient::AuthenticationFailedError && !client->refusalText().isEmpty())
        m_lastSmtpError += QLatin1Char('\n') + client->refusalText();
}

bool MXVMailDialog::sendMailViaSmtp(int addresslistId)
{
    if (!m_document)
        return false;
    // Each pass builds a new server dialog and client; the loop ends only by a return.
    for (;;) {
        MXVMailServerDialog server(this);
        if (server.exec() != QDialog::Accepted)
            return false;

        const QList<MailRules::Recipient> recipients = MailRules::recipients(
            m_document->modelAddresslistItem(addresslistId), MailRules::BothTicks::Direct);
        // An address goes into the protocol's commands as it is: nothing but one address may pass.
        QStringList addresses{server.mailAddress()};
        for (const MailRules::Recipient& recipient : recipients)
            addresses << recipient.address;
        for (const QString& address : qAsConst(addresses)) {
            if (!MailProgram::isValidAddress(address)) {
                MXVMessageBox::warning(this, tr("Hinweis"),
                                       tr("Die E-Mail-Adresse %1 ist ungültig.").arg(address));
                return false;
            }
        }

        MailSend::Request sendRequest = request();
        // Note lines end in CRLF, the line end of SMTP message text.
        sendRequest.noteLineEnd = QStringLiteral("\r\n");
        MailSend::PreparedMail mail;
        if (!MailSend::prepare(this, m_document, sendRequest, &mail))
            return false;
        if (m_document->filepath().isEmpty())
            m_reportDocuments.clear();

        bool isNumber = false;
        // A port that is not a decimal number becomes 0.
        int port = server.port().toInt(&isNumber, 10);
        if (!isNumber)
            port = 0;
        SmtpClient client(server.server(), port, connectionTypeOf(server.connectionType()));
        client.setUser(server.userName());
        client.setPassword(server.password());
        // Joins the client's errors to slot_SmtpError, so m_lastSmtpError holds the cause when a
        // step below fails.
        connect(&client, &SmtpClient::smtpError, this, &MXVMailDialog::slot_SmtpError);

        SmtpClient::Message message;
        message.from = {server.mailAddress(), server.senderName()};
        for (const MailRules::Recipient& recipient : recipients)
            (recipient.bcc ? message.bcc : message.to).append({recipient.address, recipient.name});
        message.subject = mail.subject;
        message.text = mail.body;
        // Attachments carry their names and the file contents read now, the PDF first.
        message.attachments.append({mail.pdf.name, fileContent(mail.pdf.path)});
        for (const MailSend::Attachment& document : qAsConst(mail.documents))
            message.attachments.append({document.name, fileContent(document.path)});

        QString step;
        // The steps run in order and stop at the first failure, whose text comes before the
        // client's error.
        if (!client.connectToHost())
            step = tr("Die Verbindung zum Mailserver konnte nicht hergestellt werden.\n");
        else if (!client.login())
            step = tr("Die Anmeldung auf dem Mailserver ist fehlgeschlagen.\n");
        else if (!client.sendMail(message))
            step = tr("Das Senden der Mail ist fehlgeschlagen.\n");
        if (!step.isEmpty()) {
            MXVMessageBox::critical(this, tr("Fehler"), step + m_lastSmtpError);
            // The attempt's connection ends with its client, before the server is asked again.
            continue;
        }
        // Only a successful send reaches quit and the receipt.
        client.quit();
        return finishSmtpSend(server, mail, recipients);
    }
}

bool MXVMailDialog::finishSmtpSend(const MXVMailServerDialog& server, const MailSend::PreparedMail& mail,
                                   const QList<MailRules::Recipient>& recipients)
{
    const QDateTime now = SystemClock::now();
    MailReceipt::Content content;
    content.senderName = server.senderName();
    content.senderAddress = server.mailAddress();
    content.subject = mail.subject;
    for (const MailRules::Recipient& recipient : recipients)
        (recipient.bcc ? content.bcc : content.to).append(recipient);
    content.pdfName = mail.pdf.name;
    content.note = mail.note;

    // The receipt's folder and base name are derived from the diary's file path.
    const QString base = MailReceipt::basePath(m_document->filepath());
    const QString folder = MailReceipt::folder(base);
    // The folder must exist as a directory afterwards; otherwise a warning is shown and no receipt
    // is written.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        MXVMessageBox::warning(
            this, tr("Fehler"),
            tr("Der Ordner für das Speichern der Versandprotokolle konnte nicht erstellt werden."));
        return false;
    }
    // A free file name from the folder, the base, the mail's number and the current time.
    const QString path = MailReceipt::freeFilePath(folder, base, mail.number, now);
    // A new file at a free name, whole or not at all.
    const ChosenFile::Result written = ChosenFile::writeNew(path, MailReceipt::text(content, now).toUtf8());
    // A failed write still counts as a sent mail; only the text of the success box changes.
    const QString outcome =
        written.ok
            ? tr("Der Versandbeleg wurde als Datei %1 gespeichert.").arg(path)
            : written.message(
                  tr("Der Versandbeleg (%1) konnte aufgrund eines Dateifehlers nicht gespeichert werden.")
                      .arg(path));

    MXVMessageBox::Request box;
    box.icon = MXVMessageBox::Information;
    box.title = tr("Mailversand");
    box.text = tr("Die Nachricht wurde erfolgreich versandt.\n\n") + outcome;
    box.buttons = QMessageBox::Open | QMessageBox::Ok;
    box.buttonTexts = {{QMessageBox::Open, tr("Versandbeleg anzeigen")}, {QMessageBox::Ok, tr("OK")}};
    box.windowIcon = kMailIcon;
    // The Open button opens the receipt's path with the desktop.
    if (MXVMessageBox::show(this, box) == QMessageBox::Open)
        DesktopServices::openLocalFile(path);
    return true;
}

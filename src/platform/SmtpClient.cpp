/*
 * Implements a blocking SMTP session on a QSslSocket and builds the MIME message that it sends.
 * connectToHost opens the socket (TLS first for SslConnection), reads the 220 greeting and greets
 * the server, and for TlsConnection upgrades with STARTTLS and greets again. login picks PLAIN or
 * LOGIN from the extensions that greeting listed, sendMail sends the envelope, DATA and the
 * dot-stuffed message, and quit closes the connection, so the calls belong in that order. Every
 * step goes through writeLine, readReply and command, which emit smtpError and return false on
 * failure, so a caller stops at the first false. The time limits and extra CA certificates are
 * statics shared by every client.
 */
#include "platform/SmtpClient.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QLocale>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>
#include <QUuid>

namespace {

// Defaults in milliseconds: 15 s to connect, 30 s per reply, 120 s to write data and to wait for
// the reply to the message.
struct Timeouts
{
    int connect = 15000;
    int response = 30000;
    int send = 120000;
};

Timeouts& timeouts()
{
    static Timeouts limits;
    return limits;
}

QList<QSslCertificate>& extraCertificates()
{
    static QList<QSslCertificate> certificates;
    return certificates;
}

// Only printable ASCII passes: tab, CR, LF and anything above 0x7e make text count as non-ASCII,
// so it gets encoded.
bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// RFC 2047 encoded words of at most 75 characters, by default folded onto lines of their own.
QByteArray encodedWords(const QString& text, const QByteArray& separator = "\r\n ")
{
    QList<QByteArray> words;
    QByteArray chunk;
    for (int i = 0; i < text.size(); ++i) {
        // Never split a surrogate pair or a UTF-8 sequence between two words.
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray piece = text.mid(i, length).toUtf8();
        i += length - 1;
        // 45 bytes of UTF-8 give exactly 60 base64 characters; with the 12 characters of
        // "=?UTF-8?B?" and "?=" a word is at most 72, within the limit of 75.
        if (chunk.size() + piece.size() > 45) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += piece;
    }
    // Empty text still yields one empty encoded word, so the header is never left without a value.
    if (!chunk.isEmpty() || words.isEmpty())
        words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    return words.join(separator);
}

QByteArray headerText(const QString& text)
{
    // Short ASCII text goes unchanged: 900 characters plus "Subject: " stay under the 998-byte
    // line limit; longer or non-ASCII text becomes encoded words on continuation lines.
    if (isAscii(text) && text.size() < 900)
        return text.toLatin1();
    return encodedWords(text);
}

// Without a name only "<address>" is written; an ASCII name is quoted with backslash and quote
// escaped, and any other name becomes encoded words. The address itself goes out as UTF-8
// unchanged.
QByteArray mailbox(const SmtpClient::Address& address)
{
    if (address.name.isEmpty())
        return "<" + address.address.toUtf8() + ">";
    QByteArray name;
    if (isAscii(address.name)) {
        QByteArray quoted = address.name.toLatin1();
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        name = "\"" + quoted + "\"";
    } else {
        name = encodedWords(address.name);
    }
    return name + " <" + address.address.toUtf8() + ">";
}

QByteArray addressList(const QList<SmtpClient::Address>& addresses)
{
    QList<QByteArray> boxes;
    for (const SmtpClient::Address& address : addresses)
        boxes << mailbox(address);
    // Each mailbox after the first goes on a folded continuation line after the comma.
    return boxes.join(",\r\n ");
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    // Lines of 76 characters, the MIME limit for base64 bodies, each ended by CR LF; empty data
    // yields no lines at all.
    for (int i = 0; i < encoded.size(); i += 76)
        lines += encoded.mid(i, 76) + "\r\n";
    return lines;
}

// RFC 2231: filename*0*=UTF-8''...; filename*1*=... in pieces that keep lines short.
QByteArray fileNameParameter(const QString& name)
{
    // Every byte but letters, digits and "-._~" is percent-encoded, and so are the apostrophe,
    // parentheses and asterisk, since the apostrophe and asterisk are delimiters in this parameter
    // syntax.
    const QByteArray encoded = name.toUtf8().toPercentEncoding(QByteArray(), "'()*");
    QList<QByteArray> pieces;
    int i = 0;
    while (i < encoded.size()) {
        // A piece is shortened while a '%' sits in its last two places. For example, with an
        // escape at places 58 to 60 of a 60-character piece, it shrinks to 59, then 58, ending
        // just before the '%'. The last piece is never shortened, since nothing follows it.
        int length = qMin(60, encoded.size() - i);
        // Keep percent escapes whole.
        while (length > 2 && i + length < encoded.size() &&
               (encoded.at(i + length - 1) == '%' || encoded.at(i + length - 2) == '%'))
            --length;
        pieces << encoded.mid(i, length);
        i += length;
    }
    // An empty name still gives "filename*0*=UTF-8''".
    if (pieces.isEmpty())
        pieces << QByteArray();
    QByteArray parameter;
    // Only the first piece carries the charset and the empty language part; each piece stands on
    // its own folded line.
    for (int i = 0; i < pieces.size(); ++i)
        parameter +=
            ";\r\n filename*" + QByteArray::number(i) + "*=" + (i == 0 ? "UTF-8''" : "") + pieces.at(i);
    return parameter;
}

QByteArray contentType(const QString& name)
{
    // The type is chosen by the text after the last dot, case-insensitively; any suffix not listed
    // gives application/octet-stream.
    const QString suffix = name.section(QLatin1Char('.'), -1).toLower();
    if (suffix == QLatin1String("pdf"))
        return "application/pdf";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("txt"))
        return "text/plain";
    return "application/octet-stream";
}

} // namespace

SmtpClient::SmtpClient(const QString& host, int port, ConnectionType type, QObject* parent)
    : QObject(parent), m_host(host), m_port(port), m_type(type)
{
}

SmtpClient::~SmtpClient()
{
    // The connection is dropped at once without QUIT; the socket itself goes with the unique_ptr.
    if (m_socket)
        m_socket->abort();
}

void SmtpClient::setTimeouts(int connectMs, int responseMs, int sendMs)
{
    // A value of zero or less restores that limit's default; the change holds for every client.
    const Timeouts defaults;
    timeouts().connect = connectMs > 0 ? connectMs : defaults.connect;
    timeouts().response = responseMs > 0 ? responseMs : defaults.response;
    timeouts().send = sendMs > 0 ? sendMs : defaults.send;
}

void SmtpClient::setExtraCaCertificates(const QList<QSslCertificate>& certificates)
{
    extraCertificates() = certificates;
}

bool SmtpClient::fail(SmtpError error)
{
    emit smtpError(error);
    return false;
}

// --- talking to the server ---------------------------------------------------------------------

bool SmtpClient::writeData(const QByteArray& data, int timeout)
{
    // No socket or no connection returns false without emitting; writeLine reports that as
    // SendDataTimeoutError.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    m_socket->write(data);
    QDeadlineTimer deadline(timeout);
    // One deadline spans all the waits, so each partial write leaves less time for the rest.
    while (m_socket->bytesToWrite() > 0) {
        if (deadline.hasExpired() || !m_socket->waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    return true;
}

bool SmtpClient::writeLine(const QByteArray& line)
{
    if (writeData(line + "\r\n", timeouts().send))
        return true;
    return fail(SendDataTimeoutError);
}

bool SmtpClient::readReply(int timeout, SmtpError onTimeout)
{
    // Reply lines look like "250-text" for each but the last and "250 text" or a bare "250" for
    // the last, whose code becomes m_replyCode. For example, "250-host\r\n250 OK\r\n" gives the
    // lines "host" and "OK" and the code 250. Lines shorter than three characters are skipped, and
    // bytes after the last line stay in m_buffer for the next reply.
    m_replyLines.clear();
    m_replyCode = 0;
    QDeadlineTimer deadline(timeout);
    for (;;) {
        int end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_buffer.left(end).trimmed();
            m_buffer.remove(0, end + 1);
            if (line.size() < 3)
                continue;
            m_replyLines << QString::fromUtf8(line.mid(4));
            if (line.size() == 3 || line.at(3) == ' ') {
                m_replyCode = line.left(3).toInt();
                return true;
            }
        }
        if (!m_socket || deadline.hasExpired())
            return fail(onTimeout);
        // The socket is read only when the buffer holds no complete line. A wait that fails while
        // still connected is the caller's timeout error; a lost connection is
        // ResponseTimeoutError.
        if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(int(deadline.remainingTime())))
            return fail(m_socket->state() == QAbstractSocket::ConnectedState ? onTimeout
                                                                             : ResponseTimeoutError);
        m_buffer += m_socket->readAll();
    }
}

bool SmtpClient::refused(SmtpError error)
{
    // Code and text joined by spaces, for example "550 No such user".
    m_refusalText = QString::number(m_replyCode);
    if (!m_replyLines.isEmpty())
        m_refusalText += QLatin1Char(' ') + m_replyLines.join(QLatin1Char(' '));
    return fail(error);
}

bool SmtpClient::command(const QByteArray& line, int expected, SmtpError onRefusal)
{
    // A write or read failure has already emitted its error; a reply with any other code is kept
    // as the refusal.
    if (!writeLine(line) || !readReply(timeouts().response))
        return false;
    if (m_replyCode != expected)
        return refused(onRefusal);
    return true;
}

bool SmtpClient::hello()
{
    QString name = QHostInfo::localHostName();
    // The EHLO argument must be a single ASCII word; otherwise "localhost" is sent.
    if (name.isEmpty() || !isAscii(name) || name.contains(QLatin1Char(' ')))
        name = QStringLiteral("localhost");
    if (!writeLine("EHLO " + name.toLatin1()) || !readReply(timeouts().response))
        return false;
    if (m_replyCode == 250) {
        m_extensions.clear();
        // The first line of a 250 reply is the greeting, and each later line names an extension.
        // The names are uppercased so that the STARTTLS and AUTH checks match whatever case the
        // server uses.
        for (int i = 1; i < m_replyLines.size(); ++i)
            m_extensions << m_replyLines.at(i).toUpper();
        return true;
    }
    // Any other reply falls back to HELO, which lists no extensions: login then finds no method,
    // and TlsConnection fails for want of STARTTLS.
    m_extensions.clear();
    return command("HELO " + name.toLatin1(), 250, ServerError);
}

bool SmtpClient::encrypt()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Extra certificates are added to the default ones; the peer must present a valid certificate
    // for m_host.
    if (!extraCertificates().isEmpty())
        configuration.setCaCertificates(configuration.caCertificates() + extraCertificates());
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_socket->setSslConfiguration(configuration);
    m_socket->setPeerVerifyName(m_host);
    // The check keeps an already encrypted socket from starting a second handshake.
    if (m_socket->mode() == QSslSocket::UnencryptedMode)
        m_socket->startClientEncryption();
    if (m_socket->waitForEncrypted(timeouts().response))
        return true;
    // The handshake errors are kept for tlsErrorText, and the socket's own error string is used
    // when there are none.
    QStringList reasons;
    for (const QSslError& error : m_socket->sslHandshakeErrors())
        reasons << error.errorString();
    if (reasons.isEmpty())
        reasons << m_socket->errorString();
    m_tlsErrorText = reasons.join(QLatin1Char('\n'));
    m_socket->abort();
    return fail(ServerError);
}

bool SmtpClient::connectToHost()
{
    m_tlsErrorText.clear();
    m_refusalText.clear();
    m_buffer.clear();
    // Each call starts on a new socket, and the old buffer is cleared, so no earlier reply is
    // parsed again.
    m_socket = std::make_unique<QSslSocket>();
    m_socket->connectToHost(m_host, quint16(m_port));
    if (!m_socket->waitForConnected(timeouts().connect)) {
        const QAbstractSocket::SocketError error = m_socket->error();
        m_socket->abort();
        // Only a timeout becomes ConnectionTimeoutError; an unknown host or a refused connection
        // is ServerError.
        return fail(error == QAbstractSocket::SocketTimeoutError ? ConnectionTimeoutError : ServerError);
    }
    // With SslConnection the handshake must come before the greeting, because the server speaks
    // TLS from the first byte.
    if (m_type == SslConnection && !encrypt())
        return false;
    if (!readReply(timeouts().response))
        return false;
    if (m_replyCode != 220)
        return refused(ServerError);
    if (!hello())
        return false;
    if (m_type != TlsConnection)
        return true;
    // Without the server's offer the mail would go out unprotected: it does not go.
    if (!m_extensions.contains(QStringLiteral("STARTTLS"))) {
        m_socket->abort();
        return fail(ServerError);
    }
    if (!command("STARTTLS", 220, ServerError) || !encrypt())
        return false;
    // The extensions are fetched again over TLS, and hello replaces the list, so login sees the
    // methods offered on the encrypted connection.
    return hello();
}

bool SmtpClient::login()
{
    m_refusalText.clear();
    m_loginNeedsEncryption = false;
    QString methods;
    // Entries like "AUTH PLAIN LOGIN" and "AUTH=LOGIN" are both accepted; the method names after
    // the five-character prefix are gathered. PLAIN is preferred when both are offered.
    for (const QString& extension : qAsConst(m_extensions))
        if (extension.startsWith(QLatin1String("AUTH ")) || extension.startsWith(QLatin1String("AUTH=")))
            methods += extension.mid(5) + QLatin1Char(' ');
    const QStringList offered = methods.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    if (offered.contains(QStringLiteral("PLAIN"))) {
        // The PLAIN token is base64 of NUL, user, NUL, password, with an empty authorization
        // identity.
        const QByteArray token = (QByteArray() + '\0' + user + '\0' + password).toBase64();
        return command("AUTH PLAIN " + token, 235, AuthenticationFailedError);
    }
    if (offered.contains(QStringLiteral("LOGIN"))) {
        // LOGIN expects two 334 prompts and then 235; the chain stops at the first refusal.
        return command("AUTH LOGIN", 334, AuthenticationFailedError) &&
               command(user.toBase64(), 334, AuthenticationFailedError) &&
               command(password.toBase64(), 235, AuthenticationFailedError);
    }
    // Many servers offer the login only once the connection is encrypted.
    m_loginNeedsEncryption =
        offered.isEmpty() && m_type == TcpConnection && m_extensions.contains(QStringLiteral("STARTTLS"));
    return fail(AuthenticationFailedError);
}

bool SmtpClient::sendMail(const Message& message)
{
    m_refusalText.clear();
    // A sender refused with anything but 250 is ClientError, with the reply kept in refusalText.
    if (!command("MAIL FROM:<" + message.from.address.toUtf8() + ">", 250, ClientError))
        return false;
    // Bcc recipients appear only in the envelope, never in the headers; a recipient is accepted
    // with 250 or 251.
    for (const QList<Address>* list : {&message.to, &message.bcc}) {
        for (const Address& recipient : *list) {
            if (!writeLine("RCPT TO:<" + recipient.address.toUtf8() + ">") || !readReply(timeouts().response))
                return false;
            if (m_replyCode != 250 && m_replyCode != 251)
                return refused(ClientError);
        }
    }
    if (!command("DATA", 354, ClientError))
        return false;
    QByteArray data = buildMessage(message, QDateTime::currentDateTime());
    // A line that begins with a dot gets a second one (RFC 5321 4.5.2).
    if (data.startsWith('.'))
        data.prepend('.');
    data.replace("\r\n.", "\r\n..");
    // The closing dot must stand on a line of its own.
    if (!data.endsWith("\r\n"))
        data += "\r\n";
    data += ".\r\n";
    if (!writeData(data, timeouts().send))
        return fail(SendDataTimeoutError);
    // The reply is awaited with the send limit, since the server may check the whole message
    // before answering.
    if (!readReply(timeouts().send, SendDataTimeoutError))
        return false;
    if (m_replyCode != 250)
        return refused(ClientError);
    return true;
}

void SmtpClient::quit()
{
    if (!m_socket)
        return;
    // QUIT is sent only on a live connection, and its answer is awaited for 2 s at most.
    if (m_socket->state() == QAbstractSocket::ConnectedState && writeData("QUIT\r\n", timeouts().response)) {
        // The answer does not matter any more; only wait for it a moment.
        m_socket->waitForReadyRead(qMin(timeouts().response, 2000));
    }
    // After a graceful close the socket is aborted, so it is unconnected when quit returns; it is
    // kept, so later calls fail in writeData.
    m_socket->disconnectFromHost();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->waitForDisconnected(1000);
    m_socket->abort();
}

// --- the message ---------------------------------------------------------------------------------

QByteArray SmtpClient::buildMessage(const Message& message, const QDateTime& date)
{
    // The boundary contains '_', which base64 never produces, so it can never appear inside a
    // base64-encoded part.
    const QByteArray boundary = "=_rvz_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    // The sender's domain names the Message-ID; a missing or non-ASCII domain gives "localhost".
    QString domain = message.from.address.section(QLatin1Char('@'), 1);
    if (domain.isEmpty() || !isAscii(domain))
        domain = QStringLiteral("localhost");
    QByteArray mime;
    // RFC 5322 date with the zone as +hhmm.
    const int offset = date.offsetFromUtc() / 60;
    mime += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() +
            (offset < 0 ? "-" : "+") + QByteArray::number(qAbs(offset) / 60).rightJustified(2, '0') +
            QByteArray::number(qAbs(offset) % 60).rightJustified(2, '0') + "\r\n";
    mime += "From: " + mailbox(message.from) + "\r\n";
    // A message sent only to Bcc recipients has no To header.
    if (!message.to.isEmpty())
        mime += "To: " + addressList(message.to) + "\r\n";
    mime += "Subject: " + headerText(message.subject) + "\r\n";
    mime += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@" +
            domain.toLatin1() + ">\r\n";
    mime += "MIME-Version: 1.0\r\n";
    mime += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
    mime += "--" + boundary + "\r\n";
    mime += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    // Text is sent in its canonical form: every line ended by CR LF.
    QString text = message.text;
    // CR LF and lone CR are first made LF, then every LF becomes CR LF, so "a\r\nb\rc" turns into
    // "a\r\nb\r\nc" with no doubled CR.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    mime += base64Lines(text.toUtf8());
    for (const Attachment& attachment : message.attachments) {
        mime += "--" + boundary + "\r\n";
        // The name parameter holds the same name as unfolded encoded words, and filename* gives it
        // again in the RFC 2231 form.
        mime += "Content-Type: " + contentType(attachment.name) + ";\r\n name=\"" +
                encodedWords(attachment.name, " ") + "\"\r\n";
        mime += "Content-Disposition: attachment" + fileNameParameter(attachment.name) + "\r\n";
        mime += "Content-Transfer-Encoding: base64\r\n\r\n";
        mime += base64Lines(attachment.data);
    }
    // The boundary with "--" appended closes the multipart body.
    mime += "--" + boundary + "--\r\n";
    return mime;
}

/*
 * Runs an FTP session as a queue of commands, each driven as a small state machine over one
 * control socket. The public calls only append a Pending entry. startNext, reached through the
 * event loop, takes the head of the queue, and startCommand sends its first verb and sets m_step.
 * onReply reads m_step to choose the next verb, or ends the command through finishCommand or fail.
 * Listings and uploads add a passive data socket, and the command ends only when both the data
 * socket has closed and the server's final reply has arrived. abort bumps m_generation so that
 * code which has just emitted a signal can tell that the handler aborted.
 */
#include "platform/FtpClient.h"

#include <QHostAddress>
#include <QIODevice>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A single function-local static, so setTimeLimits changes the limits of every client at once. New
// values take effect the next time a timer is started.
struct TimeLimits
{
    // Covers both the socket connect and the server greeting. onConnected does not restart the
    // timer.
    int connectMs = 30000;
    int replyMs = 60000;
    // Restarted by each read, each write and the transfer verb, so it measures silence on the data
    // connection rather than total time.
    int idleDataMs = 60000;
};

TimeLimits& timeLimits()
{
    static TimeLimits limits;
    return limits;
}

// Upload read size, and also the level of socket buffering below which writeMoreData reads more.
// The socket therefore holds less than two chunks (128 KiB).
constexpr qint64 ChunkSize = 64 * 1024;

// Every argument of every command passes through here before anything is sent, including the host
// and port of ConnectToHost.
bool isSafeArgument(const QString& argument)
{
    return !argument.contains(QLatin1Char('\r')) && !argument.contains(QLatin1Char('\n')) &&
           !argument.contains(QChar(0));
}

// One line of a LIST or MLSD answer; false for lines that name no entry.
bool parseListLine(const QString& line, bool machineListing, FtpListEntry* entry)
{
    // An MLSD line is facts, then one space, then the name. For example, "type=file;size=42; a
    // b.pdf" gives the name "a b.pdf", size 42 and isFile. A fact without "=" becomes both the key
    // and the value, so it matches nothing.
    if (machineListing) {
        const int blank = line.indexOf(QLatin1Char(' '));
        if (blank < 0)
            return false;
        entry->name = line.mid(blank + 1);
        QString type;
        const QStringList facts = line.left(blank).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& fact : facts) {
            const int eq = fact.indexOf(QLatin1Char('='));
            const QString key = fact.left(eq).toLower();
            const QString value = fact.mid(eq + 1);
            if (key == QLatin1String("type"))
                type = value.toLower();
            else if (key == QLatin1String("size"))
                entry->size = value.toLongLong();
        }
        // cdir and pdir name the listed folder and its parent. A type other than dir or file is
        // still returned, with both flags false.
        if (type == QLatin1String("cdir") || type == QLatin1String("pdir") || entry->name.isEmpty())
            return false;
        entry->isDir = type == QLatin1String("dir");
        entry->isFile = type == QLatin1String("file");
        return true;
    }

    // Unix long format: type letter, permissions, link count, owner, group, size, then three date
    // fields, one blank, and the rest of the line as the name. Blanks inside the name are
    // therefore kept.
    static const QRegularExpression unixLine(
        QStringLiteral("^([-dlbcps])[-rwxsStTl+.@]{9,}\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+"
                       "\\S+\\s+\\d+\\s+[\\d:]+\\s(.*)$"));
    // DOS style: date, time with optional AM/PM, then either "<DIR>" or a byte count, then the
    // name.
    static const QRegularExpression dosLine(QStringLiteral(
        "^\\d{2}-\\d{2}-\\d{2,4}\\s+\\d{1,2}:\\d{2}\\s*(?:[AaPp][Mm])?\\s+(<DIR>|\\d+)\\s+(.+)$"));
    QRegularExpressionMatch m = unixLine.match(line);
    if (m.hasMatch()) {
        const QChar kind = m.captured(1).at(0);
        QString name = m.captured(3);
        // A link shows as "name -> target"; only the part before the arrow is kept.
        if (kind == QLatin1Char('l')) {
            const int arrow = name.indexOf(QLatin1String(" -> "));
            if (arrow >= 0)
                name.truncate(arrow);
        }
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            return false;
        entry->name = name;
        entry->isDir = kind == QLatin1Char('d');
        entry->isFile = kind == QLatin1Char('-');
        entry->size = m.captured(2).toLongLong();
        return true;
    }
    m = dosLine.match(line);
    if (m.hasMatch()) {
        entry->name = m.captured(2);
        entry->isDir = m.captured(1) == QLatin1String("<DIR>");
        entry->isFile = !entry->isDir;
        entry->size = entry->isDir ? 0 : m.captured(1).toLongLong();
        return entry->name != QLatin1String(".") && entry->name != QLatin1String("..");
    }
    return false;
}

} // namespace

// The metatypes are registered so that entries can travel through queued signal connections. Both
// timers are single-shot and are restarted explicitly at each step.
FtpClient::FtpClient(QObject* parent)
    : QObject(parent), m_replyTimer(new QTimer(this)), m_dataTimer(new QTimer(this))
{
    qRegisterMetaType<FtpListEntry>();
    qRegisterMetaType<QList<FtpListEntry>>();
    m_replyTimer->setSingleShot(true);
    m_dataTimer->setSingleShot(true);
    connect(m_replyTimer, &QTimer::timeout, this, &FtpClient::onTimeout);
    // After a data timeout the server's transfer state is unknown. The control socket is dropped
    // as well, so that a late reply cannot be taken for the reply to a later command.
    connect(m_dataTimer, &QTimer::timeout, this, [this]() {
        closeDataConnection();
        if (m_control)
            m_control->abort();
        fail(Timeout, tr("Zeitüberschreitung der Datenverbindung"));
    });
}

FtpClient::~FtpClient() = default;

void FtpClient::setTimeLimits(int connectMs, int replyMs, int idleDataMs)
{
    timeLimits() = {connectMs, replyMs, idleDataMs};
}

// The port travels as a decimal string in args and is parsed back in startCommand.
int FtpClient::connectToHost(const QString& host, quint16 port)
{
    return enqueue(ConnectToHost, {host, QString::number(port)});
}

int FtpClient::login(const QString& user, const QString& password)
{
    return enqueue(Login, {user, password});
}

int FtpClient::list(const QString& folder)
{
    return enqueue(List, {folder});
}

int FtpClient::cd(const QString& folder)
{
    return enqueue(Cd, {folder});
}

int FtpClient::mkdir(const QString& folder)
{
    return enqueue(Mkdir, {folder});
}

int FtpClient::rmdir(const QString& folder)
{
    return enqueue(Rmdir, {folder});
}

int FtpClient::remove(const QString& path)
{
    return enqueue(Remove, {path});
}

// Pending keeps the device in a QPointer, so a device deleted before its turn reads as null and
// the upload fails instead of using it.
int FtpClient::put(QIODevice* device, const QString& remoteName)
{
    return enqueue(Put, {remoteName}, device);
}

int FtpClient::close()
{
    return enqueue(Close, {});
}

// While commandFinished is being emitted the finished command is already off the queue.
// m_reportedCommand lets handlers still see it here.
FtpClient::Command FtpClient::currentCommand() const
{
    if (m_reportedCommand != None)
        return m_reportedCommand;
    return m_running && !m_queue.isEmpty() ? m_queue.first().command : None;
}

int FtpClient::currentId() const
{
    return m_running && !m_queue.isEmpty() ? m_queue.first().id : 0;
}

// While a command runs it sits at the head of the queue, so it is not counted as pending.
bool FtpClient::hasPendingCommands() const
{
    return m_queue.size() > (m_running ? 1 : 0);
}

// Ids start at 1 and rise per client. The start is deferred through a zero timer so that callers
// can connect to signals and queue further commands first. m_startScheduled keeps this to one
// pending timer.
int FtpClient::enqueue(Command command, const QStringList& args, QIODevice* device)
{
    Pending pending;
    pending.id = m_nextId++;
    pending.command = command;
    pending.args = args;
    pending.device = device;
    m_queue.append(pending);
    if (!m_running && !m_startScheduled) {
        m_startScheduled = true;
        QTimer::singleShot(0, this, &FtpClient::startNext);
    }
    return pending.id;
}

// A commandStarted handler may call abort, which clears the queue. The generation check stops
// startCommand from touching an empty queue in that case.
void FtpClient::startNext()
{
    m_startScheduled = false;
    if (m_running || m_queue.isEmpty())
        return;
    m_running = true;
    const int id = m_queue.first().id;
    const int generation = m_generation;
    emit commandStarted(id);
    if (generation != m_generation || !m_running)
        return;
    startCommand();
}

void FtpClient::startCommand()
{
    // Each argument is checked first, before any socket work.
    const Pending& p = m_queue.first();
    for (const QString& arg : p.args) {
        if (!isSafeArgument(arg)) {
            // A line break would end the command and start one of the text's own.
            fail(InvalidArgument, p.command == Login ? tr("Ungültiges Zeichen im Benutzernamen oder Passwort")
                                                     : tr("Ungültiges Zeichen im Namen"));
            return;
        }
    }
    const bool connected = m_control && m_control->state() == QAbstractSocket::ConnectedState;
    switch (p.command) {
    case ConnectToHost: {
        // Reconnecting replaces the old control socket. Its signals are cut first, so that the
        // abort reports no error into the new connect.
        if (m_control) {
            m_control->disconnect(this);
            m_control->abort();
            m_control->deleteLater();
        }
        m_control = new QTcpSocket(this);
        connect(m_control, &QTcpSocket::connected, this, &FtpClient::onConnected);
        connect(m_control, &QTcpSocket::readyRead, this, &FtpClient::onReadyRead);
        connect(m_control, &QAbstractSocket::errorOccurred, this, &FtpClient::onSocketError);
        // Reply parsing and server features belong to the connection. EPSV is assumed until a
        // server refuses it.
        m_replyBuffer.clear();
        m_multiLineCode = 0;
        m_hasMlsd = false;
        m_hasUtf8 = false;
        m_hasEpsv = true;
        m_step = Connecting;
        m_replyTimer->start(timeLimits().connectMs);
        m_control->connectToHost(p.args.at(0), quint16(p.args.at(1).toUInt()));
        return;
    }
    case Close:
        // Close without a connection counts as success, not as a failure.
        if (!connected) {
            finishCommand(false);
            return;
        }
        m_step = Quit;
        sendCommand(QStringLiteral("QUIT"));
        return;
    default:
        break;
    }
    // Every command other than ConnectToHost and Close needs a live control connection.
    if (!connected) {
        fail(NotConnected, tr("Keine Verbindung zum Server"));
        return;
    }
    switch (p.command) {
    case Login:
        m_step = User;
        sendCommand(QStringLiteral("USER"), p.args.at(0));
        return;
    case List:
    case Put:
        // Per-transfer state is reset for both List and Put. maybeFinishTransfer and
        // onDataConnected rely on these flags starting false.
        m_listBuffer.clear();
        m_transferReplyDone = false;
        m_transferReplyOk = false;
        m_dataClosed = false;
        m_dataConnected = false;
        m_transferAccepted = false;
        m_putDone = 0;
        m_putTotal = 0;
        m_putFinishedWriting = false;
        // Once EPSV has failed, m_hasEpsv stays false until the next ConnectToHost, so later
        // transfers go straight to PASV.
        m_step = m_hasEpsv ? Passive : PassiveFallback;
        sendCommand(m_hasEpsv ? QStringLiteral("EPSV") : QStringLiteral("PASV"));
        return;
    case Cd:
        m_step = Simple;
        sendCommand(QStringLiteral("CWD"), p.args.at(0));
        return;
    case Mkdir:
        m_step = Simple;
        sendCommand(QStringLiteral("MKD"), p.args.at(0));
        return;
    case Rmdir:
        m_step = Simple;
        sendCommand(QStringLiteral("RMD"), p.args.at(0));
        return;
    case Remove:
        m_step = Simple;
        sendCommand(QStringLiteral("DELE"), p.args.at(0));
        return;
    // None, or any other command, finishes as a success.
    default:
        finishCommand(false);
        return;
    }
}

// The timers stop before anything is reported. A failure also drops every command still queued.
// m_running is cleared before commandFinished, so a handler can enqueue work, and that work runs
// even after a failure.
void FtpClient::finishCommand(bool failed)
{
    stopTimers();
    m_step = Idle;
    if (m_queue.isEmpty())
        return;
    const Pending finished = m_queue.takeFirst();
    if (failed)
        m_queue.clear();
    else
        m_error = NoError;
    m_running = false;
    m_lastFailed = failed;
    const int generation = m_generation;
    m_reportedCommand = finished.command;
    emit commandFinished(finished.id, failed);
    m_reportedCommand = None;
    // If the handler aborted (changing m_generation), this call neither schedules nor reports
    // done. abort emits its own done in that case.
    if (generation != m_generation || m_running)
        return;
    if (!m_queue.isEmpty()) {
        if (!m_startScheduled) {
            m_startScheduled = true;
            QTimer::singleShot(0, this, &FtpClient::startNext);
        }
        return;
    }
    // done comes only once the queue is empty. It carries the result of the last finished command.
    emit done(m_lastFailed);
}

// The error is stored before finishCommand, so that commandFinished handlers read the new error()
// and errorString().
void FtpClient::fail(Error error, const QString& text)
{
    m_error = error;
    m_errorString = text;
    closeDataConnection();
    finishCommand(true);
}

bool FtpClient::abort()
{
    // A command whose end is being reported still owes its done.
    const bool hadWork = m_running || !m_queue.isEmpty() || m_reportedCommand != None;
    ++m_generation;
    m_queue.clear();
    m_running = false;
    m_startScheduled = false;
    stopTimers();
    // ABOR goes out only while a transfer is being set up or is running. The control socket is
    // then disconnected, with its signals cut, and a later ConnectToHost replaces it.
    const bool transferRunning = m_step == Transfer || m_step == Passive || m_step == PassiveFallback;
    m_step = Idle;
    closeDataConnection();
    if (m_control) {
        if (m_control->state() == QAbstractSocket::ConnectedState && transferRunning)
            m_control->write("ABOR\r\n");
        m_control->disconnect(this);
        m_control->disconnectFromHost();
    }
    if (hadWork) {
        m_error = UnknownError;
        m_errorString = tr("Abgebrochen");
        const int generation = m_generation;
        // done(true) is delivered later from the event loop. It is skipped if another abort
        // changed m_generation in the meantime, or if a command is running.
        QTimer::singleShot(0, this, [this, generation]() {
            if (generation == m_generation && !m_running)
                emit done(true);
        });
    }
    return hadWork;
}

// Every line sent restarts the reply timer, so each step gets its own replyMs.
void FtpClient::send(const QByteArray& line)
{
    m_control->write(line + "\r\n");
    startReplyTimer();
}

void FtpClient::sendCommand(const QString& verb, const QString& argument)
{
    // The argument is sent as UTF-8 whether or not the server announced UTF8. An empty argument
    // sends the verb alone.
    send(argument.isEmpty() ? verb.toUtf8() : verb.toUtf8() + ' ' + argument.toUtf8());
}

void FtpClient::startReplyTimer()
{
    m_replyTimer->start(timeLimits().replyMs);
}

void FtpClient::stopTimers()
{
    m_replyTimer->stop();
    m_dataTimer->stop();
}

// Only the step changes here. The connect timer keeps running with connectMs until the greeting
// arrives.
void FtpClient::onConnected()
{
    if (m_step != Connecting)
        return;
    // The greeting belongs to the connect and its time limit.
    m_step = Greeting;
}

// m_step decides what a control-socket error means. During Connecting or Greeting it is mapped to
// HostNotFound or ConnectionRefused. During Quit, a server that closes the line counts as success.
// An error while nothing runs is only noticed at the next command's state check.
void FtpClient::onSocketError()
{
    if (!m_control)
        return;
    const QAbstractSocket::SocketError socketError = m_control->error();
    if (m_step == Connecting || m_step == Greeting) {
        const QString host = m_queue.isEmpty() ? QString() : m_queue.first().args.value(0);
        if (socketError == QAbstractSocket::HostNotFoundError)
            fail(HostNotFound, tr("Rechner %1 nicht gefunden").arg(host));
        else if (socketError == QAbstractSocket::ConnectionRefusedError)
            fail(ConnectionRefused, tr("Verbindung abgelehnt"));
        else
            fail(ConnectionRefused, tr("Verbindung fehlgeschlagen: %1").arg(m_control->errorString()));
        return;
    }
    if (m_step == Quit) {
        finishCommand(false);
        return;
    }
    if (m_running && m_step != Idle)
        fail(NotConnected, tr("Die Verbindung zum Server wurde getrennt: %1").arg(m_control->errorString()));
}

void FtpClient::onTimeout()
{
    // The control socket is aborted, so that a late reply cannot answer the next command.
    const bool connecting = m_step == Connecting || m_step == Greeting;
    if (m_control)
        m_control->abort();
    fail(Timeout, connecting ? tr("Zeitüberschreitung beim Verbinden")
                             : tr("Zeitüberschreitung: der Server antwortet nicht"));
}

// The buffer is split on LF, and a trailing CR is removed. "ddd-" opens a multi-line reply, which
// ends at a line with the same code followed by a blank or nothing. For example, "211-Features", "
// MLST", "211 End" reach onReply once, as code 211 with the three lines joined by newlines. Lines
// without a code outside such a reply are ignored.
void FtpClient::onReadyRead()
{
    m_replyBuffer += m_control->readAll();
    int end;
    while ((end = m_replyBuffer.indexOf('\n')) >= 0) {
        QString line = QString::fromUtf8(m_replyBuffer.left(end));
        m_replyBuffer.remove(0, end + 1);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const bool hasCode =
            line.size() >= 3 && line.at(0).isDigit() && line.at(1).isDigit() && line.at(2).isDigit();
        const int code = hasCode ? line.left(3).toInt() : 0;
        if (m_multiLineCode) {
            m_replyLines += QLatin1Char('\n') + line;
            if (code == m_multiLineCode && (line.size() == 3 || line.at(3) == QLatin1Char(' '))) {
                const int replyCode = m_multiLineCode;
                m_multiLineCode = 0;
                onReply(replyCode, m_replyLines);
            }
            continue;
        }
        if (!hasCode)
            continue;
        if (line.size() > 3 && line.at(3) == QLatin1Char('-')) {
            m_multiLineCode = code;
            m_replyLines = line;
            continue;
        }
        onReply(code, line);
        if (!m_control)
            return;
    }
}

// Each complete reply stops the reply timer. Steps that send another verb rearm it through send.
void FtpClient::onReply(int code, const QString& text)
{
    m_replyTimer->stop();
    const QString reply = text.trimmed();
    switch (m_step) {
    case Connecting:
    case Greeting:
        // 120 means the server is not ready yet, so another reply is awaited within a fresh reply
        // limit.
        if (code == 120) {
            startReplyTimer();
        } else if (code / 100 == 2) {
            finishCommand(false);
        } else {
            m_control->abort();
            fail(ConnectionRefused, tr("Verbindung abgelehnt: %1").arg(reply));
        }
        return;
    // 230 logs in without a password, 331 asks for one, and 332 asks for an account, which this
    // client does not support.
    case User:
        if (code == 230) {
            m_step = Feat;
            sendCommand(QStringLiteral("FEAT"));
        } else if (code == 331) {
            m_step = Pass;
            sendCommand(QStringLiteral("PASS"), m_queue.first().args.at(1));
        } else {
            fail(UnknownError, code == 332 ? tr("Anmeldung abgelehnt: der Server verlangt ein Konto")
                                           : tr("Anmeldung abgelehnt: %1").arg(reply));
        }
        return;
    case Pass:
        if (code == 230 || code == 202) {
            m_step = Feat;
            sendCommand(QStringLiteral("FEAT"));
        } else {
            fail(UnknownError, code == 332 ? tr("Anmeldung abgelehnt: der Server verlangt ein Konto")
                                           : tr("Anmeldung abgelehnt: %1").arg(reply));
        }
        return;
    // A 211 reply lists one feature per line, and only the first word of each line is compared;
    // MLST enables MLSD listings. Any other reply, such as FEAT being unknown, leaves both
    // features off and the login continues.
    case Feat:
        if (code == 211) {
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                const QString feature = line.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
                if (feature == QLatin1String("MLST"))
                    m_hasMlsd = true;
                else if (feature == QLatin1String("UTF8"))
                    m_hasUtf8 = true;
            }
        }
        if (m_hasUtf8) {
            m_step = Opts;
            sendCommand(QStringLiteral("OPTS UTF8 ON"));
        } else {
            m_step = Type;
            sendCommand(QStringLiteral("TYPE I"));
        }
        return;
    case Opts:
        m_step = Type;
        sendCommand(QStringLiteral("TYPE I"));
        return;
    case Type:
        if (code / 100 == 2)
            finishCommand(false);
        else
            fail(UnknownError, tr("Binärübertragung nicht möglich: %1").arg(reply));
        return;
    case Passive: {
        // The port stands between three copies of one non-digit delimiter and a fourth. For
        // example, "(|||50123|)" gives port 50123.
        static const QRegularExpression epsv(QStringLiteral("\\(([^\\d])\\1\\1(\\d+)\\1\\)"));
        const QRegularExpressionMatch m = epsv.match(reply);
        if (code == 229 && m.hasMatch()) {
            openDataConnection(quint16(m.captured(2).toUInt()));
            return;
        }
        // No extended passive mode: the older one.
        m_hasEpsv = false;
        m_step = PassiveFallback;
        sendCommand(QStringLiteral("PASV"));
        return;
    }
    case PassiveFallback: {
        // Only the last two numbers are used, as the port p1 × 256 + p2. For example, 195 and 80
        // give 50000.
        static const QRegularExpression pasv(QStringLiteral("(\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)"));
        const QRegularExpressionMatch m = pasv.match(reply);
        if (code == 227 && m.hasMatch()) {
            // The address in the reply is not used: data goes to the server we talk to.
            openDataConnection(quint16(m.captured(5).toUInt() * 256 + m.captured(6).toUInt()));
            return;
        }
        fail(UnknownError, tr("Keine Datenverbindung möglich: %1").arg(reply));
        return;
    }
    // 125 or 150 means the transfer is accepted. The upload data starts only now, and only once
    // the data socket is connected.
    case Transfer:
        if (code == 125 || code == 150) {
            m_transferAccepted = true;
            startReplyTimer();
            if (currentCommand() == Put && m_dataConnected)
                onDataConnected();
            return;
        }
        // A positive final reply still waits for the data socket to close. The two may arrive in
        // either order.
        m_transferReplyDone = true;
        m_transferReplyOk = code / 100 == 2;
        if (!m_transferReplyOk) {
            fail(UnknownError, currentCommand() == Put ? tr("Hochladen fehlgeschlagen: %1").arg(reply)
                                                       : tr("Auflisten fehlgeschlagen: %1").arg(reply));
            return;
        }
        maybeFinishTransfer();
        return;
    // 2xx succeeds. Any other code fails with a message chosen by the running command.
    case Simple:
        if (code / 100 == 2) {
            finishCommand(false);
            return;
        }
        switch (currentCommand()) {
        case Cd:
            fail(UnknownError, tr("Ordnerwechsel fehlgeschlagen: %1").arg(reply));
            break;
        case Mkdir:
            fail(UnknownError, tr("Ordner anlegen fehlgeschlagen: %1").arg(reply));
            break;
        case Rmdir:
            fail(UnknownError, tr("Ordner löschen fehlgeschlagen: %1").arg(reply));
            break;
        default:
            fail(UnknownError, tr("Löschen fehlgeschlagen: %1").arg(reply));
            break;
        }
        return;
    // Any reply to QUIT ends Close successfully.
    case Quit:
        m_control->disconnectFromHost();
        finishCommand(false);
        return;
    case Idle:
    default:
        return;
    }
}

// The data socket connects to the control connection's peer on the given port. The transfer verb
// is sent only once that connection is up.
void FtpClient::openDataConnection(quint16 port)
{
    closeDataConnection();
    m_data = new QTcpSocket(this);
    connect(m_data, &QTcpSocket::connected, this, [this]() {
        m_dataConnected = true;
        startTransferCommand();
    });
    connect(m_data, &QTcpSocket::readyRead, this, &FtpClient::onDataReadyRead);
    connect(m_data, &QTcpSocket::disconnected, this, &FtpClient::onDataClosed);
    connect(m_data, &QTcpSocket::bytesWritten, this, &FtpClient::onDataBytesWritten);
    connect(m_data, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError socketError) {
        // The peer closing the socket is the normal end of a transfer. Other errors fail the
        // command only before the data socket has connected.
        if (socketError == QAbstractSocket::RemoteHostClosedError) {
            onDataClosed();
            return;
        }
        if (!m_dataConnected)
            fail(UnknownError, tr("Keine Datenverbindung möglich: %1").arg(m_data->errorString()));
    });
    m_step = Transfer;
    m_dataTimer->start(timeLimits().idleDataMs);
    m_data->connectToHost(m_control->peerAddress(), port);
}

// An empty folder argument (the default for list) sends MLSD or LIST without an argument.
void FtpClient::startTransferCommand()
{
    m_dataTimer->start(timeLimits().idleDataMs);
    const Pending& p = m_queue.first();
    if (p.command == List)
        sendCommand(m_hasMlsd ? QStringLiteral("MLSD") : QStringLiteral("LIST"), p.args.value(0));
    else
        sendCommand(QStringLiteral("STOR"), p.args.value(0));
}

// Reached from the 125/150 reply. Writing needs both that acceptance and a connected data socket.
// A closed device is opened read-only here, and its size becomes the total reported as progress.
void FtpClient::onDataConnected()
{
    // Upload: the device is read once the server has accepted the transfer.
    if (currentCommand() != Put || !m_transferAccepted || !m_data)
        return;
    QIODevice* device = m_queue.first().device;
    if (!device || (!device->isOpen() && !device->open(QIODevice::ReadOnly)) || !device->isReadable()) {
        // The server waits for data that will not come: this session ends.
        if (m_control)
            m_control->abort();
        fail(UnknownError, tr("Die hochzuladende Datei konnte nicht gelesen werden"));
        return;
    }
    m_putTotal = device->size();
    writeMoreData();
}

// The socket buffer is topped up until it holds ChunkSize or more. Once the device is at its end
// and the buffer is drained, the data socket is closed, which tells the server the file is
// complete. This end check usually succeeds on a later bytesWritten call.
void FtpClient::writeMoreData()
{
    if (!m_data || m_putFinishedWriting || m_queue.isEmpty())
        return;
    QIODevice* device = m_queue.first().device;
    if (!device) {
        if (m_control)
            m_control->abort();
        fail(UnknownError, tr("Die hochzuladende Datei konnte nicht gelesen werden"));
        return;
    }
    while (m_data->bytesToWrite() < ChunkSize && !device->atEnd()) {
        const QByteArray chunk = device->read(ChunkSize);
        if (chunk.isEmpty())
            break;
        m_data->write(chunk);
    }
    if (device->atEnd() && m_data->bytesToWrite() == 0) {
        m_putFinishedWriting = true;
        device->close();
        m_data->disconnectFromHost();
    }
}

// Each written block restarts the idle limit, adds to the progress and refills the buffer.
void FtpClient::onDataBytesWritten(qint64 bytes)
{
    if (currentCommand() != Put || !m_data)
        return;
    m_dataTimer->start(timeLimits().idleDataMs);
    m_putDone += bytes;
    emit dataTransferProgress(m_putDone, m_putTotal);
    writeMoreData();
}

// The listing is parsed as it arrives; an incomplete last line stays in m_listBuffer until more
// data or the close.
void FtpClient::onDataReadyRead()
{
    if (!m_data)
        return;
    m_dataTimer->start(timeLimits().idleDataMs);
    m_listBuffer += m_data->readAll();
    if (currentCommand() == List)
        parseListing(false);
}

// With final, a last line without a newline is parsed as well. For example, "a\r\nb" yields "a"
// and then "b".
void FtpClient::parseListing(bool final)
{
    int end;
    while ((end = m_listBuffer.indexOf('\n')) >= 0 || (final && !m_listBuffer.isEmpty())) {
        QByteArray raw = end >= 0 ? m_listBuffer.left(end) : m_listBuffer;
        m_listBuffer.remove(0, end >= 0 ? end + 1 : m_listBuffer.size());
        if (raw.endsWith('\r'))
            raw.chop(1);
        FtpListEntry entry;
        if (parseListLine(QString::fromUtf8(raw), m_hasMlsd, &entry))
            emit listInfo(entry);
    }
}

// Both disconnected and RemoteHostClosedError lead here, so the flag makes it run once. Data still
// buffered is read before the final parse.
void FtpClient::onDataClosed()
{
    if (m_dataClosed || !m_data)
        return;
    m_dataClosed = true;
    if (currentCommand() == List) {
        m_listBuffer += m_data->readAll();
        parseListing(true);
    }
    maybeFinishTransfer();
}

// Finishes only when the final reply was positive and the data socket has closed, whichever came
// last.
void FtpClient::maybeFinishTransfer()
{
    if (!m_transferReplyDone || !m_transferReplyOk || !m_dataClosed)
        return;
    closeDataConnection();
    finishCommand(false);
}

void FtpClient::closeDataConnection()
{
    m_dataTimer->stop();
    if (!m_data)
        return;
    // Signals are cut before the abort, so the abort does not re-enter onDataClosed. deleteLater
    // is used because this may run inside the socket's own signal.
    m_data->disconnect(this);
    m_data->abort();
    m_data->deleteLater();
    m_data = nullptr;
}

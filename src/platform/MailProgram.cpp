#include "platform/MailProgram.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace {

int& timeoutSetting()
{
    static int timeout = 5000;
    return timeout;
}

// The mail programs to which xdg-email passes the files of a message: the
// ones it starts itself with an attachment list, and those that read the
// "attach" fields of the address it hands over. A browser would open a
// compose page without any file.
const char* const kAttachingPrograms[] = {"thunderbird", "icedove",    "seamonkey", "evolution",
                                          "kmail",       "claws-mail", "sylpheed",  "balsa"};

bool isAsciiAlnum(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// What a local part may hold unquoted (RFC 5322 atext and dots, letters of
// internationalised addresses). The helper percent-encodes every sign of it in
// the mailto: address it builds; nothing here can end an argument, a header or
// a protocol command.
bool isLocalPartChar(QChar c)
{
    static const QString signs = QStringLiteral("!#$%&'*+-/=?^_`{|}~.");
    if (c.unicode() < 0x80)
        return isAsciiAlnum(c) || signs.contains(c);
    return c.isLetterOrNumber() || c.isMark();
}

} // namespace

void MailProgram::setHandOverTimeout(int ms)
{
    timeoutSetting() = ms > 0 ? ms : 5000;
}

int MailProgram::handOverTimeout()
{
    return timeoutSetting();
}

bool MailProgram::isValidAddress(const QString& address)
{
    // A leading "-" would read as an option of the helper.
    if (address.startsWith(QLatin1Char('-')))
        return false;
    const int at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
        return false;
    const QStringRef local = address.leftRef(at);
    const QStringRef domain = address.midRef(at + 1);
    if (!std::all_of(local.begin(), local.end(), isLocalPartChar))
        return false;
    if (domain.startsWith(QLatin1Char('[')) && domain.endsWith(QLatin1Char(']')) && domain.size() > 2) {
        const QStringRef literal = domain.mid(1, domain.size() - 2);
        return std::all_of(literal.begin(), literal.end(), [](QChar c) {
            return isAsciiAlnum(c) || c == QLatin1Char('.') || c == QLatin1Char(':');
        });
    }
    return std::all_of(domain.begin(), domain.end(), [](QChar c) {
        return c.unicode() < 0x80 ? isAsciiAlnum(c) || c == QLatin1Char('-') || c == QLatin1Char('.')
                                  : c.isLetterOrNumber() || c.isMark();
    });
}

QStringList MailProgram::arguments(const Message& message)
{
    // The helper refuses an option with an empty value.
    QStringList args{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    for (const QString& file : message.attachments)
        args << QStringLiteral("--attach") << file;
    for (const QString& address : message.bcc)
        args << QStringLiteral("--bcc") << address;
    args << message.to;
    return args;
}

bool MailProgram::handlerTakesAttachments(const QString& desktopFile)
{
    const QString name = desktopFile.trimmed().toLower();
    if (name.isEmpty())
        return false;
    for (const char* program : kAttachingPrograms) {
        if (name.contains(QLatin1String(program)))
            return true;
    }
    return false;
}

MailProgram::Result MailProgram::send(const Message& message)
{
    Result result;
    for (const QStringList* list : {&message.to, &message.bcc}) {
        for (const QString& address : *list) {
            if (!isValidAddress(address)) {
                result.status = InvalidAddress;
                result.address = address;
                return result;
            }
        }
    }

    const QString helper = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (helper.isEmpty() || mime.isEmpty()) {
        result.status = ProgramMissing;
        result.code = 3;
        return result;
    }

    // The message always carries the report: a handler that drops files would
    // open a compose window without it.
    QProcess query;
    query.start(mime, {QStringLiteral("query"), QStringLiteral("default"),
                       QStringLiteral("x-scheme-handler/mailto")});
    QString handler;
    if (query.waitForFinished(5000) && query.exitStatus() == QProcess::NormalExit)
        handler = QString::fromLocal8Bit(query.readAllStandardOutput());
    else
        query.kill();
    if (!handlerTakesAttachments(handler)) {
        query.waitForFinished(1000);
        result.status = Failed;
        result.code = 4;
        return result;
    }

    // Owned by the application: a helper that waits on the mail window runs on
    // after we return and is cleaned up when it ends.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(helper, arguments(message));
    if (!process->waitForStarted(handOverTimeout())) {
        delete process;
        result.status = ProgramMissing;
        result.code = 3;
        return result;
    }
    if (!process->waitForFinished(handOverTimeout())) {
        QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
                         &QObject::deleteLater);
        result.status = HandedOver;
        return result;
    }
    const bool crashed = process->exitStatus() == QProcess::CrashExit;
    const int code = process->exitCode();
    delete process;
    if (crashed) {
        result.status = Failed;
        result.code = -1;
    } else if (code == 0) {
        result.status = HandedOver;
    } else if (code == 3) {
        result.status = ProgramMissing;
        result.code = 3;
    } else {
        result.status = Failed;
        result.code = code;
    }
    return result;
}

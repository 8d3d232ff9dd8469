#include "platform/MailProgram.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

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
    if (address.isEmpty() || address.startsWith(QLatin1Char('-')))
        return false;
    if (address.count(QLatin1Char('@')) != 1)
        return false;
    static const QString forbidden = QStringLiteral("\"'<>,;?&%");
    for (const QChar c : address) {
        if (!c.isPrint() || c.isSpace() || forbidden.contains(c))
            return false;
    }
    return true;
}

QStringList MailProgram::arguments(const Message& message)
{
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                     QStringLiteral("--body"), message.body};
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

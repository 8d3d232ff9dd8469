#include "document/LockInfoFile.h"

#include "platform/DurableFile.h"
#include "platform/PlainFiles.h"
#include "platform/UserIdentity.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <QTime>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString LockInfoFile::pathFor(const QString& diaryPath)
{
    const int dot = diaryPath.lastIndexOf(QLatin1Char('.'));
    const int slash = diaryPath.lastIndexOf(QLatin1Char('/'));
    if (dot < 0 || dot < slash)
        return diaryPath + QStringLiteral("udf");
    return diaryPath.left(dot + 1) + QStringLiteral("udf");
}

QString LockInfoFile::currentUser()
{
    const QString user = UserIdentity::userName();
    return user.isEmpty() ? QCoreApplication::translate("MXVDocument", "unbekannt") : user;
}

QString LockInfoFile::currentComputer()
{
    const QString host = UserIdentity::computerName();
    return host.isEmpty() ? QCoreApplication::translate("MXVDocument", "unbekannt") : host;
}

bool LockInfoFile::write(const QString& path)
{
    QByteArray text;
    {
        QTextStream out(&text, QIODevice::WriteOnly | QIODevice::Text);
        out.setCodec("UTF-8");
        out << currentUser() << '\n'
            << currentComputer() << '\n'
            << QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) << '\n'
            << QTime::currentTime().toString(QStringLiteral("hh:mm")) << '\n';
        out.flush();
    }
    // Written beside the name and renamed over it: a link there is replaced
    // itself, and whatever it points to stays as it is.
    return DurableFile::writeRegenerated(path, text.constData(), text.size()).ok;
}

bool LockInfoFile::read(const QString& path, QStringList* lines, int maxLines)
{
    lines->clear();
    // Never through a link, and never waiting on a named pipe for a writer.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (lines->size() < maxLines && !in.atEnd())
        lines->append(in.readLine());
    return true;
}

bool LockInfoFile::isFolder(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LockInfoFile::remove(const QString& path)
{
    if (!isRegularFileNoFollow(path))
        return true;
    // unlink never follows a link, should one have taken the file's place meanwhile.
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

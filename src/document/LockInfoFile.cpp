#include "document/LockInfoFile.h"

#include "platform/UserIdentity.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTextStream>
#include <QTime>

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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << currentUser() << '\n'
        << currentComputer() << '\n'
        << QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) << '\n'
        << QTime::currentTime().toString(QStringLiteral("hh:mm")) << '\n';
    out.flush();
    return out.status() == QTextStream::Ok && file.commit();
}

bool LockInfoFile::read(const QString& path, QStringList* lines, int maxLines)
{
    lines->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (lines->size() < maxLines && !in.atEnd())
        lines->append(in.readLine());
    return true;
}

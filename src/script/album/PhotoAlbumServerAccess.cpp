#include "script/album/PhotoAlbumServerAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace PhotoAlbumServerAccess {

QString fileName()
{
    return QStringLiteral("Qt5Ssd.dll");
}

QString unscrambleLine(const QString& line, int key)
{
    QString result;
    // Example with key 16: the group "0051" is hex 0x51 = 81, and 81 - 16 = 65 gives 'A'. A last
    // group shorter than four characters is parsed as it stands.
    for (int offset = 0; offset < line.size(); offset += 4) {
        bool ok = false;
        const int code = line.mid(offset, 4).toInt(&ok, 16);
        // Groups that are not hex, or that would give a negative code, are dropped rather than
        // failing the line.
        if (!ok || code - key < 0)
            continue;
        result.append(QChar(char16_t(code - key)));
    }
    return result;
}

Status readFile(const QString& path, int key, QString* host, QString* user, QString* password)
{
    if (!QFileInfo::exists(path))
        return FileMissing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return FileUnreadable;
    QTextStream in(&file);
    in.setCodec("ISO-8859-1");
    Status status = Read;
    // Past the end of the file readLine returns an empty string, so a short file stops at its
    // first missing non-value line with DataIncomplete.
    for (int number = 1; number <= 15; ++number) {
        const QString line = in.readLine();
        QString* value = number == 4 ? host : number == 10 ? user : number == 15 ? password : nullptr;
        if (value) {
            *value = unscrambleLine(line, key).trimmed();
        } else if (line.isEmpty()) {
            status = DataIncomplete;
            break;
        }
    }
    file.close();
    // Even when all fifteen lines are present, a value that is empty after trimming makes the data
    // incomplete.
    if (host->isEmpty() || user->isEmpty() || password->isEmpty())
        status = DataIncomplete;
    return status;
}

QString folderIdAt(qint64 msecsSinceEpoch)
{
    // Example: 1234567890123 ms gives 1234567890 s and the id "34567890". Ids repeat every 10^8
    // seconds.
    return QString::number(msecsSinceEpoch / 1000).right(8);
}

} // namespace PhotoAlbumServerAccess

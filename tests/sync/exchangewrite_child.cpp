// Stands in for the app or a cloud client changing an exchange file after the
// program read it. Arguments: what to do and the file.
//   commit   adds a report to the file in place and keeps the file open
//            (a report committed in write-ahead mode stays in its log);
//   replace  writes a newer version, the file with that report added, under
//            another name and renames it over the file;
//   rewrite  writes that newer version into the file's own inode, as a cloud
//            client does that deletes the file and writes the newer one
//            under the freed inode number: the same size, the same first
//            bytes (the app made it the same way) and the modification time
//            set back to the one the file had.
// Prints "done" once the change is in place, then waits for its standard
// input to end before it closes the file.
#include "ExchangeFileWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The report the change brings: one the program has not seen yet.
bool addLateReport(ExchangeFileWriter& file)
{
    return file.addReport({{QStringLiteral("id"), 900},
                           {QStringLiteral("number"), QStringLiteral("090")},
                           {QStringLiteral("inspection_date"), QStringLiteral("2015-03-20")},
                           {QStringLiteral("user_id"), QStringLiteral("B")},
                           {QStringLiteral("creation_date"), QStringLiteral("2015-03-20T10:00:00")},
                           {QStringLiteral("env_weather1"), QStringLiteral("nachgetragen")}}) > 0;
}

// The newer version of path, with the late report, under a name of its own;
// empty when that failed.
QString newerVersion(const QString& path)
{
    const QString newer = path + QStringLiteral(".neu");
    if (!QFile::copy(path, newer))
        return QString();
    std::unique_ptr<ExchangeFileWriter> copy = ExchangeFileWriter::reopen(newer);
    if (!copy || !addLateReport(*copy))
        return QString();
    return newer;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// 0, or the exit code that says what failed.
int rewriteInPlace(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before;
    QFile old(path);
    if (::stat(name.constData(), &before) != 0 || !old.open(QIODevice::ReadOnly))
        return 3;
    const QByteArray oldBytes = old.readAll();
    old.close();
    const QString newer = newerVersion(path);
    if (newer.isEmpty())
        return 3;
    QFile newerFile(newer);
    if (!newerFile.open(QIODevice::ReadOnly))
        return 3;
    QByteArray bytes = newerFile.readAll();
    newerFile.close();
    QFile::remove(newer);
    // The report fits into the pages there are, and the first bytes differ
    // only in SQLite's change counter, which a file the app made the same
    // way has the same.
    if (bytes.size() != oldBytes.size())
        return 5;
    bytes.replace(0, 100, oldBytes.left(100));
    const int fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return 4;
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written)
        return 4;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0 ? 0 : 4;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const QString mode = args.at(1);
    const QString path = args.at(2);
    std::unique_ptr<ExchangeFileWriter> file;
    if (mode == QLatin1String("commit")) {
        file = ExchangeFileWriter::reopen(path);
        if (!file || !addLateReport(*file))
            return 3;
    } else if (mode == QLatin1String("replace")) {
        const QString newer = newerVersion(path);
        if (newer.isEmpty())
            return 3;
        if (std::rename(QFile::encodeName(newer).constData(), QFile::encodeName(path).constData()) != 0)
            return 4;
    } else if (mode == QLatin1String("rewrite")) {
        const int failed = rewriteInPlace(path);
        if (failed != 0)
            return failed;
    } else {
        return 2;
    }
    std::printf("done\n");
    std::fflush(stdout);
    // Until the test lets go.
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    return 0;
}

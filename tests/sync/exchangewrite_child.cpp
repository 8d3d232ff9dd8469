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

// 0, or the exit code that says what failed.
int rewriteInPlace(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before;
    QFile file(path);
    if (::stat(name.constData(), &before) != 0 || !file.open(QIODevice::ReadOnly))
        return 3;
    const QByteArray oldBytes = file.readAll();
    file.close();
    const QString newer = newerVersion(path);
    if (newer.isEmpty())
        return 3;
    QFile newerFile(newer);
    if (!newerFile.open(QIODevice::ReadOnly))
        return 3;
    QByteArray bytes = newerFile.readAll();
    newerFile.remove();
    // The report fits into the pages there are, and the first bytes differ
    // only in SQLite's change counter, which a file the app made the same
    // way has the same.
    if (bytes.size() != oldBytes.size())
        return 5;
    bytes.replace(0, 100, oldBytes.left(100));
    // Truncated and written again: the same inode.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        ::fsync(file.handle()) != 0)
        return 4;
    file.close();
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

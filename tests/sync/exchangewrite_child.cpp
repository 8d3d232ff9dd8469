// Stands in for the app or a cloud client changing an exchange file after the
// program read it. Arguments: what to do and the file.
//   commit   adds a report to the file in place and keeps the file open
//            (a report committed in write-ahead mode stays in its log);
//   replace  writes a newer version, the file with that report added, under
//            another name and renames it over the file.
// Prints "done" once the change is in place, then waits for its standard
// input to end before it closes the file.
#include "ExchangeFileWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <memory>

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
        const QString newer = path + QStringLiteral(".neu");
        if (!QFile::copy(path, newer))
            return 3;
        {
            std::unique_ptr<ExchangeFileWriter> copy = ExchangeFileWriter::reopen(newer);
            if (!copy || !addLateReport(*copy))
                return 3;
        }
        if (std::rename(QFile::encodeName(newer).constData(), QFile::encodeName(path).constData()) != 0)
            return 4;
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

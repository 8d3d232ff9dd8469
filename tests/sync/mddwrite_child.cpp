// Writes the master-data file of a small diary into a cloud folder as the
// program does; a test kills it part-way. Arguments: the folder, a version
// number (the file then holds version + 1 companies named for it) and the
// step at which to stop (-1: none). At that step it prints "paused" and waits.
#include "DiaryFixture.h"
#include "TestEnvironment.h"

#include "document/MXVDocument.h"
#include "sync/MXVReportSynchronisation.h"

#include <QApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    TestEnvironment environment;
    QApplication app(argc, argv);
    TestEnvironment::setApplicationNames();
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const int version = args.at(2).toInt();
    const int pause = args.at(3).toInt();
    DiaryFixture diary;
    if (!diary.isValid())
        return 3;
    diary.document()->setFilepath(args.at(1) + QStringLiteral("/Bau.bb2"));
    for (int i = 0; i <= version; ++i)
        diary.insert(QStringLiteral("company"),
                     {{QStringLiteral("id"), i + 1},
                      {QStringLiteral("category"), 2},
                      {QStringLiteral("company"), QStringLiteral("Version %1").arg(version)},
                      {QStringLiteral("pos"), i + 1}});
    MXVReportSynchronisation::setMasterDataHook(
        [pause](MXVReportSynchronisation::MasterDataStep step, QSqlDatabase) {
            if (static_cast<int>(step) != pause)
                return;
            std::printf("paused\n");
            std::fflush(stdout);
            for (;;)
                ::pause();
        });
    MXVReportSynchronisation engine(diary.document());
    return engine.writeMasterDataToCloud(args.at(1)) ? 0 : 1;
}

// The copies of the cloud synchronisation on a large diary: into the cloud
// folder and back over the local diary (five backup slots), each next to a
// plain `cp` followed by an fsync of the copy, measured in the same run.
//
// Run: build/bench/bench_cloudcopy [reports] [--keep FILE] [--diary FILE] [--rounds N]
//   --keep FILE   keep the generated diary at FILE
//   --diary FILE  measure a copy of an existing diary instead of generating one
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"
#include "MessageBoxRecorder.h"

#include "common/CBtSettings.h"
#include "common/SettingsKeys.h"
#include "sync/CloudCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

using namespace BenchFigures;

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
    MessageBoxRecorder boxes;

    const LargeDiaryGenerator::Arguments parsed =
        LargeDiaryGenerator::parseArguments(app.arguments().mid(1), {QStringLiteral("--rounds")});
    const int rounds = parsed.number(QStringLiteral("--rounds"), 3, 1);

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-cloudcopy-XXXXXX"));
    const QString localFolder = dir.filePath(QStringLiteral("local"));
    const QString cloudFolder = dir.filePath(QStringLiteral("cloud/Apps/Harventis"));
    QDir().mkpath(localFolder);
    QDir().mkpath(cloudFolder);
    const QString diary = localFolder + QStringLiteral("/Baustelle.bb2");
    const QString cloudCopy = cloudFolder + QStringLiteral("/Baustelle.bb2");
    const QString scratch = dir.filePath(QStringLiteral("scratch.bb2"));
    if (!LargeDiaryGenerator::prepare(diary, parsed.options, parsed.source, parsed.keep, out))
        return 1;
    CBtSettings().setValue(QLatin1String(SettingsKeys::NumberOfBackups), 5);
    out << "diary: " << QFileInfo(diary).size() / 1000000.0 << " MB, " << rounds << " rounds" << Qt::endl;

    QList<double> toCloud, back, plain, toRatio, backRatio;
    for (int round = 0; round < rounds; ++round) {
        const double reference = timeMs([&] { return plainSyncedCopy(diary, scratch); });
        const double into = timeMs([&] { return CloudCopy::copyToCloud(diary, cloudCopy, true, {}) == 0; });
        const double from = timeMs([&] { return CloudCopy::copyFromCloud(cloudCopy, diary, true, {}) == 0; });
        plain << reference;
        toCloud << into;
        back << from;
        toRatio << into / reference;
        backRatio << from / reference;
    }
    out << "cp + fsync:          " << median(plain) << " ms" << Qt::endl;
    out << "into the cloud:      " << median(toCloud) << " ms  (" << median(toRatio) << " x)" << Qt::endl;
    out << "back, five slots:    " << median(back) << " ms  (" << median(backRatio) << " x)" << Qt::endl;
    return 0;
}

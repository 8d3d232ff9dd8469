// The first import of a large diary from the cloud folder (copy into the
// chosen local folder, list entry) next to a plain `cp` followed by an fsync of
// the copy, measured in the same run.
//
// Run: build/bench/bench_firstimport [reports] [--keep FILE] [--diary FILE] [--rounds N]
//   --keep FILE   keep the generated diary at FILE
//   --diary FILE  measure a copy of an existing diary instead of generating one
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "FileDialogRecorder.h"
#include "LargeDiaryGenerator.h"
#include "MessageBoxRecorder.h"

#include "app/MXVMainWindow.h"
#include "common/CBtSettings.h"
#include "common/SettingsKeys.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"
#include "resources/RvzResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

using namespace BenchFigures;

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    RvzResources::init();
    QTextStream out(stdout);

    const LargeDiaryGenerator::Arguments parsed =
        LargeDiaryGenerator::parseArguments(app.arguments().mid(1), {QStringLiteral("--rounds")});
    const int rounds = parsed.number(QStringLiteral("--rounds"), 3, 1);

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-firstimport-XXXXXX"));
    const QString drive = dir.filePath(QStringLiteral("drive"));
    const QString cloudFolder = drive + QStringLiteral("/Apps/Harventis");
    const QString localFolder = dir.filePath(QStringLiteral("local"));
    QDir().mkpath(cloudFolder);
    QDir().mkpath(localFolder);
    const QString cloudDiary = cloudFolder + QStringLiteral("/Baustelle.bb2");
    const QString localDiary = localFolder + QStringLiteral("/Baustelle.bb2");
    const QString scratch = dir.filePath(QStringLiteral("scratch.bb2"));
    if (!LargeDiaryGenerator::prepare(cloudDiary, parsed.options, parsed.source, parsed.keep, out))
        return 1;
    {
        CBtSettings settings;
        settings.setValue(QLatin1String(SettingsKeys::ActiveCloud), 2);
        settings.setValue(QLatin1String(SettingsKeys::ActiveGDriveFolder), drive);
    }
    out << "diary: " << QFileInfo(cloudDiary).size() / 1000000.0 << " MB, " << rounds << " rounds"
        << Qt::endl;

    auto window = std::make_unique<MXVMainWindow>();
    g_mainWindow = window.get();
    g_mainWindowWidget = window.get();

    QList<double> imports, plain, ratios;
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        window->removeAutoSyncFile(localDiary);
        QFile::remove(localDiary);
        const double reference = timeMs([&] { return plainSyncedCopy(cloudDiary, scratch); });
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        boxes.enqueue(QMessageBox::Ok);
        boxes.enqueue(QMessageBox::Ok);
        boxes.enqueue(QMessageBox::No); // not opened afterwards
        dialogs.enqueue(localFolder);
        const double import = timeMs(
            [&] {
                window->importFirstDiaryFile(cloudDiary);
                return window->isAutoSyncFile(localDiary);
            },
            &ok);
        plain << reference;
        imports << import;
        ratios << import / reference;
    }
    g_mainWindow = nullptr;
    g_mainWindowWidget = nullptr;
    window.reset();
    if (!ok) {
        out << "the import failed" << Qt::endl;
        return 1;
    }
    out << "cp + fsync:      " << median(plain) << " ms" << Qt::endl;
    out << "first import:    " << median(imports) << " ms  (" << median(ratios) << " x)" << Qt::endl;
    return 0;
}

// Opening and saving an automatically synchronised large diary in the main
// window, against what they cannot avoid doing, measured in the same round:
// - opening with a newer cloud copy: the copy of the cloud copy over the
//   diary (with its backup) plus a plain open of an unlisted diary;
// - saving with an older cloud copy: a plain save of an unlisted diary plus
//   the copy of the diary into the cloud folder.
//
// Run: build/bench/bench_cloudsync [reports] [--keep FILE] [--diary FILE] [--rounds N]
//   --keep FILE   keep the generated diary at FILE
//   --diary FILE  measure a copy of an existing diary instead of generating one
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"
#include "MessageBoxRecorder.h"

#include "app/MXVFileSizeDialog.h"
#include "app/MXVMainWindow.h"
#include "app/StartupWindow.h"
#include "common/CBtSettings.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVEntryWidget.h"
#include "platform/DurableFile.h"
#include "resources/RvzResources.h"
#include "sync/CloudCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using namespace BenchFigures;

const QDateTime Start(QDate(2020, 1, 1), QTime(10, 0));

bool setTime(const QString& path, const QDateTime& time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// The diary and its cloud copy as the source, at the given times.
bool place(const QString& source, const QString& diary, const QString& cloudCopy, const QDateTime& diaryTime,
           const QDateTime& cloudTime)
{
    for (const QString& target : {diary, cloudCopy}) {
        QFile::remove(target);
        if (!QFile::copy(source, target))
            return false;
    }
    // On disk before the clock runs: no write-back of the placing in the figures.
    return setTime(diary, diaryTime) && setTime(cloudCopy, cloudTime) && DurableFile::syncPath(diary) &&
           DurableFile::syncPath(cloudCopy);
}

// A small edit of the shown report, so that a save has something to write.
bool edit(MXVMainWindow& window, int round)
{
    auto* editor = window.findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
    g_changedByUser = true;
    return editor &&
           window.document()->modelEntryAll()->setDataByRow(qMax(0, editor->currentRow()), "env_weather1",
                                                            QStringLiteral("Runde %1").arg(round));
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    RvzResources::init();
    QTextStream out(stdout);
    MessageBoxRecorder boxes;

    const LargeDiaryGenerator::Arguments parsed =
        LargeDiaryGenerator::parseArguments(app.arguments().mid(1), {QStringLiteral("--rounds")});
    const int rounds = parsed.number(QStringLiteral("--rounds"), 3, 1);

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-cloudsync-XXXXXX"));
    const QString source = dir.filePath(QStringLiteral("source.bb2"));
    if (!LargeDiaryGenerator::prepare(source, parsed.options, parsed.source, parsed.keep, out))
        return 1;
    const QString cloud = dir.filePath(QStringLiteral("drive/Apps/Harventis"));
    const QString diary = dir.filePath(QStringLiteral("p/Baustelle.bb2"));
    const QString plain = dir.filePath(QStringLiteral("q/Baustelle.bb2"));
    const QString cloudCopy = cloud + QStringLiteral("/Baustelle.bb2");
    const QString referenceCopy = dir.filePath(QStringLiteral("q/Wolke.bb2"));
    QDir().mkpath(cloud);
    QDir().mkpath(QFileInfo(diary).absolutePath());
    QDir().mkpath(QFileInfo(plain).absolutePath());
    {
        CBtSettings settings;
        settings.setValue(QLatin1String(SettingsKeys::ActiveCloud), 2);
        settings.setValue(QLatin1String(SettingsKeys::ActiveGDriveFolder),
                          dir.filePath(QStringLiteral("drive")));
        // No size question on opening: it would wait for the user.
        settings.setValue(QLatin1String(MXVFileSizeDialog::settingsKey), 1000000);
    }
    const qint64 size = QFileInfo(source).size();
    out << "diary: " << size / (1024 * 1024) << " MiB, in " << dir.path() << Qt::endl;

    std::unique_ptr<MXVMainWindow> window = Startup::createMainWindow();
    QList<double> cloudOpen, copyFrom, plainOpen, openRatio;
    QList<double> cloudSave, plainSave, copyTo, saveRatio;
    for (int r = 0; r < rounds; ++r) {
        // Opening: the cloud copy is a minute newer than the diary and its last synchronisation.
        if (!place(source, diary, cloudCopy, Start, Start.addSecs(60)))
            return 1;
        window->removeAutoSyncFile(diary);
        window->AddFile(diary, Start);
        bool ok = false;
        cloudOpen << timeMs([&] { return window->openDocument(diary, true, true) == 0; }, &ok);
        if (!ok || !window->closeDocument(false)) {
            out << "open failed" << Qt::endl;
            return 1;
        }
        if (!place(source, plain, referenceCopy, Start, Start.addSecs(60)))
            return 1;
        copyFrom << timeMs([&] { return CloudCopy::copyFromCloud(referenceCopy, plain, true, {}) == 0; },
                           &ok);
        plainOpen << timeMs([&] { return window->openDocument(plain, true, true) == 0; }, &ok);
        if (!ok) {
            out << "plain open failed" << Qt::endl;
            return 1;
        }
        openRatio << cloudOpen.last() / (copyFrom.last() + plainOpen.last());

        // Saving: the synchronised diary in step, so the cloud copy is older than the save.
        if (!window->closeDocument(false) || !place(source, diary, cloudCopy, Start, Start))
            return 1;
        window->removeAutoSyncFile(diary);
        window->AddFile(diary, Start);
        if (window->openDocument(diary, true, true) != 0 || !edit(*window, r))
            return 1;
        cloudSave << timeMs([&] { return window->saveDocument(false, true) == 0; }, &ok);
        if (!ok || !window->closeDocument(false)) {
            out << "save failed" << Qt::endl;
            return 1;
        }
        if (!place(source, plain, referenceCopy, Start, Start) ||
            window->openDocument(plain, true, true) != 0 || !edit(*window, r))
            return 1;
        plainSave << timeMs([&] { return window->saveDocument(false, true) == 0; }, &ok);
        QFile::remove(referenceCopy);
        copyTo << timeMs([&] { return CloudCopy::copyToCloud(plain, referenceCopy, true, {}) == 0; }, &ok);
        if (!ok || !window->closeDocument(false)) {
            out << "plain save failed" << Qt::endl;
            return 1;
        }
        saveRatio << cloudSave.last() / (plainSave.last() + copyTo.last());
    }
    Startup::destroyMainWindow(window);

    out << Qt::fixed;
    out.setRealNumberPrecision(1);
    out << "\nmedians of " << rounds << " rounds (ms):\n"
        << "  open with a newer cloud copy        " << median(cloudOpen) << "\n"
        << "    copy from the cloud               " << median(copyFrom) << "\n"
        << "    plain open                        " << median(plainOpen) << "\n"
        << "  save with an older cloud copy       " << median(cloudSave) << "\n"
        << "    plain save                        " << median(plainSave) << "\n"
        << "    copy into the cloud               " << median(copyTo) << "\n\n";
    out.setRealNumberPrecision(2);
    out << "open / (copy from the cloud + plain open) = " << median(openRatio) << "   (target <= 1.2)\n"
        << "save / (plain save + copy into the cloud) = " << median(saveRatio) << "   (target <= 1.2)"
        << Qt::endl;
    return 0;
}

// Builds the upload album of a large diary (1,000 photos over 200 reports,
// taken from 4000 x 3000 pictures and stored at the photo size) with the
// layout "photoalbum-tab.upload.js" at 50 photos a page, beside two baselines
// measured in the same run on the same stored photos: plain image scaling
// (decode, scale into 240 x 240, encode) and the sqlite3 shell writing every
// stored picture and thumbnail with writefile(). Prints the times, the ratios
// against their targets and the peak memory the album build adds.
// First it counts the photos of all reports of a generated 3,000-report diary
// as the upload entry does, against the sqlite3 shell counting the same rows.
//
// Run: build/bench/bench_photoalbum [reports] [--keep FILE | --diary FILE] [--rounds N]
#include "AlbumBenchDiary.h"
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"
#include "MessageBoxRecorder.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "script/MXVScriptEnv.h"
#include "script/album/MXVPhotoAlbumUploadDialog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The sqlite3 shell writing every stored picture and thumbnail into folder.
bool shellWriteFiles(const QString& diary, const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcess sqlite;
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), diary});
    if (!sqlite.waitForStarted(60000))
        return false;
    const QString prefix = folder + QStringLiteral("/image-");
    sqlite.write(QStringLiteral("SELECT writefile('%1' || id || '.jpg', image), writefile('%1' || id || "
                                "'-thumbnail.jpg', thumbnail) FROM image;\n")
                     .arg(QString(prefix).replace(QLatin1Char('\''), QStringLiteral("''")))
                     .toUtf8());
    sqlite.closeWriteChannel();
    return sqlite.waitForFinished(600000) && sqlite.exitCode() == 0;
}

// Decode, scale into 240 x 240 and encode every picture.
bool scaleAll(const QList<QByteArray>& pictures)
{
    for (const QByteArray& bytes : pictures) {
        QImage image = QImage::fromData(bytes, "JPG");
        if (image.isNull())
            return false;
        image = image.scaled(240, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPG", 90))
            return false;
    }
    return true;
}

// The sqlite3 shell counting the album photos of every report; -1 on failure.
int shellCountPhotos(const QString& diary)
{
    QProcess sqlite;
    sqlite.start(
        QStringLiteral("sqlite3"),
        {QStringLiteral("-readonly"), diary,
         QStringLiteral("SELECT count(*) FROM entry_photo WHERE type BETWEEN 1 AND 5 AND entry_id IN "
                        "(SELECT id FROM entry);")});
    if (!sqlite.waitForFinished(600000) || sqlite.exitCode() != 0)
        return -1;
    bool ok = false;
    const int count = sqlite.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? count : -1;
}

// The upload entry's photo count over all reports of a 3,000-report diary
// against the sqlite3 shell; false when a count failed or they differ.
bool measurePhotoCount(const QString& folder, int rounds, QTextStream& out)
{
    const QString diary = folder + QStringLiteral("/Zaehlung.bb2");
    const QString copy = folder + QStringLiteral("/Zaehlung-Kopie.bb2");
    LargeDiaryGenerator::Options options;
    options.verbose = false;
    if (!LargeDiaryGenerator::prepare(diary, options, QString(), QString(), out) || !QFile::copy(diary, copy))
        return false;
    MXVDocument document;
    MXVAllEntryTableModel* entries = BenchFigures::openWholeDiary(document, diary, out);
    if (!entries)
        return false;
    const QList<int> ids = AlbumBenchDiary::reportIds(entries);
    QList<double> countTimes, shellTimes;
    int count = -1, shellCount = -2;
    for (int round = 0; round < rounds; ++round) {
        countTimes << BenchFigures::timeMs([&] {
            count = MXVPhotoAlbumUploadDialog::countPhotos(ids);
            return count >= 0;
        });
        shellTimes << BenchFigures::timeMs([&] {
            shellCount = shellCountPhotos(copy);
            return shellCount >= 0;
        });
    }
    const double countMs = BenchFigures::median(countTimes);
    const double shellMs = BenchFigures::median(shellTimes);
    out << "photo count of the upload entry, " << ids.size() << " reports: " << count << " photos in "
        << QString::number(countMs, 'f', 1) << " ms, sqlite3 shell " << shellCount << " in "
        << QString::number(shellMs, 'f', 1)
        << " ms; count / shell: " << QString::number(countMs / shellMs, 'f', 2) << "   (target within 2)"
        << Qt::endl;
    return count == shellCount;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
    MessageBoxRecorder boxes;

    const QStringList args = app.arguments().mid(1);
    const LargeDiaryGenerator::Arguments parsed = AlbumBenchDiary::arguments(args);
    const LargeDiaryGenerator::Options& options = parsed.options;
    const int rounds = parsed.number(QStringLiteral("--rounds"), 3, 1);

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-photoalbum-XXXXXX"));
    if (!measurePhotoCount(dir.path(), rounds, out)) {
        out << "the photo count failed" << Qt::endl;
        return 1;
    }
    const QString diary = dir.filePath(QStringLiteral("Baustelle.bb2"));
    const QString shellCopy = dir.filePath(QStringLiteral("Kopie.bb2"));
    if (!LargeDiaryGenerator::prepare(diary, options, parsed.source, parsed.keep, out))
        return 1;
    // The open diary is locked for other processes: the shell reads a copy.
    if (!QFile::copy(diary, shellCopy)) {
        out << "copy failed" << Qt::endl;
        return 1;
    }

    MXVScriptEnv::setScriptFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/../Scripts"));
    MXVDocument document;
    MXVAllEntryTableModel* entries = BenchFigures::openWholeDiary(document, diary, out);
    if (!entries)
        return 1;
    const QList<int> entryIds = AlbumBenchDiary::reportIds(entries);

    QList<QByteArray> pictures;
    qint64 pictureBytes = 0, thumbnailBytes = 0;
    for (int id : document.getImageIds()) {
        pictures << document.getImageData(id);
        pictureBytes += pictures.last().size();
        thumbnailBytes += document.getThumbnailData(id).size();
    }
    const QSize stored = QImage::fromData(pictures.value(0), "JPG").size();
    out << "diary: " << QFileInfo(diary).size() / (1024 * 1024) << " MiB, " << entryIds.size() << " reports, "
        << pictures.size() << " stored photos of " << stored.width() << " x " << stored.height() << " ("
        << pictureBytes / 1024 / qMax(1, pictures.size()) << " KiB each, thumbnails "
        << thumbnailBytes / 1024 / qMax(1, pictures.size()) << " KiB)" << Qt::endl;

    document.setPhotoAlbumFileName(QStringLiteral("fotos"));
    document.setPhotoAlbumFileSuffix(QStringLiteral("html"));
    document.setPhotoAlbumDir(QStringLiteral("fotos_images"));
    document.setPhotoAlbumPhotosPerPage(50);
    document.setPhotoAlbumEntryIds(entryIds);
    document.setUpload2HarventisServer(false);

    QList<double> albumTimes, scaleTimes, shellTimes;
    qint64 albumPeak = -1;
    int pages = 0, files = 0;
    bool ok = true;
    // Notices of the diaries' generation (a four-digit report number, say) are
    // no failure of the album.
    boxes.clear();
    for (int round = 0; round < rounds && ok; ++round) {
        // Every round writes the album's pictures afresh.
        document.deleteImageFiles();
        const bool peakOk = BenchFigures::resetPeak();
        const qint64 before = BenchFigures::statusKib("VmRSS");
        bool built = false;
        const double albumMs = BenchFigures::timeMs(
            [&] {
                MXVScriptEnv env;
                return env.runUploadScript(&document, QStringLiteral("photoalbum-tab.upload.js"), QString())
                    .isEmpty();
            },
            &built);
        if (peakOk)
            albumPeak = qMax(albumPeak, BenchFigures::statusKib("VmHWM") - before);
        pages = document.getPhotoAlbumPageCnt();
        files = document.getImageFiles4Upload().size();
        bool scaled = false, written = false;
        const double scaleMs = BenchFigures::timeMs([&] { return scaleAll(pictures); }, &scaled);
        const double shellMs = BenchFigures::timeMs(
            [&] { return shellWriteFiles(shellCopy, dir.filePath(QStringLiteral("shell"))); }, &written);
        ok = built && scaled && written && boxes.isEmpty();
        albumTimes << albumMs;
        scaleTimes << scaleMs;
        shellTimes << shellMs;
        out << "round " << round + 1 << ": album " << QString::number(albumMs, 'f', 0) << " ms, scaling "
            << QString::number(scaleMs, 'f', 0) << " ms, sqlite3 writefile() "
            << QString::number(shellMs, 'f', 0) << " ms" << Qt::endl;
    }
    if (!ok) {
        out << "a run failed" << (boxes.isEmpty() ? QString() : QStringLiteral(": ") + boxes.last().text)
            << Qt::endl;
        return 1;
    }
    const double album = BenchFigures::median(albumTimes);
    const double scale = BenchFigures::median(scaleTimes);
    const double shell = BenchFigures::median(shellTimes);
    out << "\nupload album, photoalbum-tab.upload.js, 50 photos a page: " << pages << " pages, " << files
        << " picture and thumbnail files" << Qt::endl;
    out << "median album " << QString::number(album, 'f', 0) << " ms, scaling "
        << QString::number(scale, 'f', 0) << " ms, sqlite3 writefile() " << QString::number(shell, 'f', 0)
        << " ms" << Qt::endl;
    out << "album / scaling: " << QString::number(album / scale, 'f', 2) << "   (target within 0.5)"
        << Qt::endl;
    out << "album / sqlite3 writefile(): " << QString::number(album / shell, 'f', 2) << "   (target within 2)"
        << Qt::endl;
    out << "peak memory added by the album build: " << albumPeak / 1024 << " MiB (process peak "
        << BenchFigures::statusKib("VmHWM") / 1024 << " MiB)" << Qt::endl;
    return 0;
}

// Stores 20 photos of 4000 x 3000 pixels (EXIF orientation 6) through the image
// store as one import (one transaction, made durable once at its end, as the
// photo panel's import does) and compares the time per photo with the bare
// QImage work measured in the same run: decode the file at the photo size,
// make the thumbnail and encode both as JPEG. Also reports the peak memory
// each phase adds, next to the size of one photo decoded at full size, and,
// for comparison, the time per photo when each photo is committed on its own.
//
// Run: build/bench/bench_imagestore [rounds]
#include "BenchFigures.h"
#include "DiaryFixture.h"
#include "ExifJpeg.h"
#include "TestEnvironment.h"

#include "document/MXVDocument.h"
#include "document/TransactionGuard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <memory>

namespace {

const int kPhotos = 20;
const QSize kPhotoSize(4000, 3000);

QImage makePhoto(int seed)
{
    return BenchFigures::photoLikeImage(kPhotoSize, seed);
}

using BenchFigures::resetPeak;

qint64 statusKiB(const char* field)
{
    return BenchFigures::statusKib(field);
}

struct Phase
{
    double msPerPhoto = 0;
    qint64 peakAddedKiB = -1;
};

// Runs work over every photo; an import's closing commit, when given, is timed too.
Phase measure(const QStringList& photos, const std::function<bool(const QString&)>& work,
              MXVDocument* import = nullptr)
{
    const bool peakOk = resetPeak();
    const qint64 rssBefore = statusKiB("VmRSS");
    QElapsedTimer timer;
    timer.start();
    {
        std::unique_ptr<TransactionGuard> run(import ? new TransactionGuard(import) : nullptr);
        for (const QString& photo : photos) {
            if (!work(photo))
                qFatal("storing %s failed", qPrintable(photo));
        }
        if (run && !run->commit())
            qFatal("committing the import failed");
    }
    Phase phase;
    phase.msPerPhoto = timer.nsecsElapsed() / 1e6 / photos.size();
    if (peakOk)
        phase.peakAddedKiB = statusKiB("VmHWM") - rssBefore;
    return phase;
}

// The least an import can do: decode the file at the size it is stored at
// (the JPEG decoder scales while it decodes), make the thumbnail and encode both.
bool bareQImageWork(const QString& path)
{
    QImageReader reader(path);
    reader.setScaledSize(reader.size().scaled(1000, 1000, Qt::KeepAspectRatio));
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    return BenchFigures::encodeAsStored(picture);
}

} // namespace

int main(int argc, char** argv)
{
    TestEnvironment environment; // settings and temp files stay out of the real home
    QGuiApplication app(argc, argv);
    TestEnvironment::setApplicationNames();
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 3;
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Fotos Größe"));
    QDir().mkpath(folder);
    QStringList photos;
    qint64 fileBytes = 0;
    for (int i = 0; i < kPhotos; ++i) {
        const QString path =
            QDir(folder).filePath(QStringLiteral("Foto-%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0')));
        if (!ExifJpeg::write(path, ExifJpeg::rawForOrientation(makePhoto(i), 1), 6, 92))
            qFatal("cannot write %s", qPrintable(path));
        fileBytes += QFileInfo(path).size();
        photos << path;
    }
    out << kPhotos << " photos of " << kPhotoSize.width() << " x " << kPhotoSize.height() << ", "
        << QString::number(fileBytes / kPhotos / 1048576.0, 'f', 1) << " MiB per file, EXIF orientation 6\n";

    DiaryFixture diary;
    if (!diary.isValid())
        qFatal("no diary");
    MXVDocument* doc = diary.document();
    // As in a diary the program opened: the file is kept locked, so each
    // commit reuses its journal rather than creating and deleting one.
    QSqlQuery(diary.db()).exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    auto store = [doc](const QString& path) { return doc->createImage(path) > 0; };

    // Warm up caches and lazily loaded plugins.
    bareQImageWork(photos.first());
    store(photos.first());

    QList<double> baseTimes, storeTimes, singleTimes;
    qint64 basePeak = 0, storePeak = 0;
    for (int round = 0; round < rounds; ++round) {
        const Phase base = measure(photos, bareQImageWork);
        const Phase stored = measure(photos, store, doc);
        const Phase single = measure(photos, store);
        baseTimes << base.msPerPhoto;
        storeTimes << stored.msPerPhoto;
        singleTimes << single.msPerPhoto;
        basePeak = qMax(basePeak, base.peakAddedKiB);
        storePeak = qMax(storePeak, stored.peakAddedKiB);
        out << "round " << round + 1 << ": baseline " << QString::number(base.msPerPhoto, 'f', 1)
            << " ms/photo, image store " << QString::number(stored.msPerPhoto, 'f', 1)
            << " ms/photo, each photo committed alone " << QString::number(single.msPerPhoto, 'f', 1)
            << " ms/photo\n";
    }
    const double base = BenchFigures::median(baseTimes);
    const double stored = BenchFigures::median(storeTimes);
    const double single = BenchFigures::median(singleTimes);
    const double decodedMiB = kPhotoSize.width() * kPhotoSize.height() * 4 / 1048576.0;

    out << "median: baseline " << QString::number(base, 'f', 1) << " ms/photo, image store "
        << QString::number(stored, 'f', 1) << " ms/photo, ratio " << QString::number(stored / base, 'f', 2)
        << " (target <= 1.20)\n";
    out << "each photo committed alone: " << QString::number(single, 'f', 1) << " ms/photo, ratio "
        << QString::number(single / base, 'f', 2) << "\n";
    if (storePeak >= 0 && basePeak >= 0) {
        out << "peak memory added: baseline " << QString::number(basePeak / 1024.0, 'f', 1)
            << " MiB, image store " << QString::number(storePeak / 1024.0, 'f', 1)
            << " MiB; one decoded photo " << QString::number(decodedMiB, 'f', 1) << " MiB, ratio "
            << QString::number(storePeak / 1024.0 / decodedMiB, 'f', 2) << " (target <= 1.00)\n";
    } else {
        out << "peak memory: not measurable here (/proc/self/clear_refs)\n";
    }
    out << "stored images: " << diary.count(QStringLiteral("image")) << "\n";
    return 0;
}

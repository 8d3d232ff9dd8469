// Adds 20 photos of 4000 x 3000 pixels (JPEG with EXIF orientation and date
// taken) through the photo panel's import and compares the time per photo with
// the bare work measured in the same run: decode the file, turn it upright,
// scale it into the photo size, make the thumbnail and encode both as JPEG.
// Also reports the peak memory each phase adds, next to one decoded photo.
//
// Run: build/bench/bench_photoimport [rounds]
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "DiaryFixture.h"
#include "ExifJpeg.h"
#include "MessageBoxRecorder.h"

#include "document/MXVDocument.h"
#include "media/EntryPhotoType.h"
#include "media/MXVImageManagerWidget.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTransform>

#include <algorithm>
#include <functional>

using namespace BenchFigures;

namespace {

// measure divides the elapsed time of each phase by this count.
const int kPhotos = 20;
const QSize kPhotoSize(4000, 3000);

struct Phase
{
    double msPerPhoto = 0;
    // Stays -1 when the peak could not be reset, so no peak figure exists for that phase.
    qint64 peakAddedKiB = -1;
};

Phase measure(const std::function<bool()>& work)
{
    // The peak is reset before the work, so the later VmHWM reflects this work and not earlier
    // phases.
    const bool peakOk = resetPeak();
    const qint64 rssBefore = statusKib("VmRSS");
    QElapsedTimer timer;
    timer.start();
    if (!work())
        qFatal("the work failed");
    Phase phase;
    // Nanoseconds to milliseconds per photo, e.g. 2,000,000,000 ns gives 2000 ms, or 100 ms for
    // each of 20 photos.
    phase.msPerPhoto = timer.nsecsElapsed() / 1e6 / kPhotos;
    if (peakOk)
        phase.peakAddedKiB = statusKib("VmHWM") - rssBefore;
    return phase;
}

bool bareWork(const QString& path)
{
    QImage picture(path);
    if (picture.isNull())
        return false;
    // The files are written with orientation 6, so the decoded picture is turned 90 degrees to
    // stand upright.
    picture = picture.transformed(QTransform().rotate(90));
    // The upright 3000 × 4000 picture fits within 1000 × 1000 with the aspect kept, i.e. 750 ×
    // 1000.
    picture = picture.scaled(1000, 1000, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return encodeAsStored(picture);
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 3;
    QTextStream out(stdout);
    MessageBoxRecorder boxes;

    QTemporaryDir dir;
    // The folder name holds a space and a non-ASCII letter, so the import is timed on such paths.
    const QString folder = dir.filePath(QStringLiteral("Fotos Süd"));
    QDir().mkpath(folder);
    QStringList photos;
    for (int i = 0; i < kPhotos; ++i) {
        // Names run Foto-01 to Foto-20, zero-padded to two digits.
        const QString path =
            QDir(folder).filePath(QStringLiteral("Foto-%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0')));
        // Orientation 6 as cameras write it, and the date taken.
        QByteArray jpeg =
            ExifJpeg::encode(ExifJpeg::rawForOrientation(photoLikeImage(kPhotoSize, i), 6), 6, 92);
        QFile file(path);
        // An empty encoding or a short write ends the run before any timing.
        if (jpeg.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            qFatal("cannot write %s", qPrintable(path));
        photos << path;
    }

    DiaryFixture diary;
    // The entry with id 1 is the one the panel is bound to below with setEntry.
    if (!diary.isValid() || !diary.insert(QStringLiteral("entry"),
                                          {{"id", 1}, {"number", "001"}, {"inspection_date", "2026-05-04"}}))
        qFatal("no diary");
    diary.document()->createModels();
    MXVImageManagerWidget panel(PhotoProgress);
    panel.slotDocumentOpened(diary.document());
    panel.setEntry(PhotoProgress, 1);

    // Warm up caches and lazily loaded plugins.
    bareWork(photos.first());

    QList<double> baseTimes, importTimes;
    qint64 basePeak = 0, importPeak = 0;
    for (int round = 0; round < rounds; ++round) {
        const Phase base = measure([&] {
            return std::all_of(photos.cbegin(), photos.cend(),
                               [](const QString& path) { return bareWork(path); });
        });
        // Each round adds 20 more rows, so the import is checked against this round's starting
        // count, and the total ends at 20 × rounds.
        const int before = diary.count(QStringLiteral("entry_photo"));
        const Phase imported = measure([&] {
            panel.addFiles(photos);
            return diary.count(QStringLiteral("entry_photo")) == before + kPhotos;
        });
        baseTimes << base.msPerPhoto;
        importTimes << imported.msPerPhoto;
        // The highest peak over the rounds is kept; a -1 phase never beats the starting 0.
        basePeak = qMax(basePeak, base.peakAddedKiB);
        importPeak = qMax(importPeak, imported.peakAddedKiB);
        out << "round " << round + 1 << ": bare work " << QString::number(base.msPerPhoto, 'f', 1)
            << " ms/photo, panel import " << QString::number(imported.msPerPhoto, 'f', 1) << " ms/photo\n";
    }
    const double base = median(baseTimes);
    const double imported = median(importTimes);
    // 4000 × 3000 pixels × 4 bytes / 1048576 is about 45.8 MiB, the size of one decoded photo.
    const double decodedMiB = kPhotoSize.width() * kPhotoSize.height() * 4 / 1048576.0;
    out << "median: bare work " << QString::number(base, 'f', 1) << " ms/photo, panel import "
        << QString::number(imported, 'f', 1) << " ms/photo, ratio "
        << QString::number(imported / base, 'f', 2) << " (target <= 1.20)\n";
    out << "peak memory added: bare work " << QString::number(basePeak / 1024.0, 'f', 1)
        << " MiB, panel import " << QString::number(importPeak / 1024.0, 'f', 1) << " MiB; one decoded photo "
        << QString::number(decodedMiB, 'f', 1) << " MiB\n";
    out << "photos stored: " << diary.count(QStringLiteral("entry_photo"))
        << ", boxes shown: " << boxes.count() << Qt::endl;
    return 0;
}

/*
 * Measuring helpers for the benchmarks: wall-clock times in milliseconds, medians, and resident
 * memory read from Linux's /proc files, plus external tools (cp, sqlite3, pdfinfo) used as
 * baselines or as checks, and synthetic pictures. measure ties memory and time together in a fixed
 * order: resetPeak, then the current VmRSS, then the timed work, then VmHWM. The difference
 * between the two readings is how far the peak rose while the work ran.
 */
#include "BenchFigures.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "platform/DurableFile.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QVariant>

#include <algorithm>
#include <cmath>

#include <malloc.h>

namespace BenchFigures {

bool plainSyncedCopy(const QString& from, const QString& to)
{
    // Removed first, so the timed copy writes a new file.
    QFile::remove(to);
    QProcess cp;
    cp.start(QStringLiteral("cp"), {from, to});
    // Ten-minute limit. The fsync runs only after cp exited with 0, and a timeout, a non-zero exit
    // or a failed sync each gives false.
    return cp.waitForFinished(600000) && cp.exitCode() == 0 && DurableFile::syncPath(to);
}

bool shellScriptSynced(const QString& database, const QString& script)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {database});
    if (!shell.waitForStarted(10000))
        return false;
    shell.write(script.toUtf8());
    // Closing stdin ends the shell's input, so it exits once the script has run.
    shell.closeWriteChannel();
    return shell.waitForFinished(600000) && shell.exitCode() == 0 && DurableFile::syncPath(database);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // Takes the sorted copy's element at size/2, which for an even count is the upper middle: {4,
    // 1, 3, 2} gives 3. An empty list gives 0.
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double timeMs(const std::function<bool()>& work, bool* ok)
{
    QElapsedTimer timer;
    timer.start();
    const bool result = work();
    if (ok)
        *ok = result;
    return timer.nsecsElapsed() / 1e6;
}

bool resetPeak()
{
    // Heap that earlier work freed would otherwise hide what comes next.
    malloc_trim(0);
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

qint64 statusKib(const char* field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

double readAll(QSqlDatabase db, const QString& sql)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.exec(sql);
    while (query.next()) {
        // Every column value is fetched and then dropped, so the time covers reading the data and
        // not only stepping through rows. Forward-only mode keeps the query from caching rows.
        for (int c = 0; c < query.record().count(); ++c)
            query.value(c);
    }
    return timer.nsecsElapsed() / 1e6;
}

int pdfPages(const QString& file)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {file});
    process.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

PrintRun measure(const std::function<bool()>& work, const QString& file)
{
    PrintRun run;
    resetPeak();
    const qint64 before = statusKib("VmRSS");
    bool ok = false;
    run.ms = timeMs(work, &ok);
    // resetPeak has set VmHWM to the resident size of that moment, so this is the rise above the
    // size at the start.
    run.peakKib = statusKib("VmHWM") - before;
    run.pages = ok ? pdfPages(file) : -1;
    return run;
}

QImage photoLikeImage(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    // Seeded from seed + 1, so the same seed gives the same image on every run.
    QRandomGenerator random(quint32(seed) + 1);
    // The wave frequencies vary with the seed: seed 3 gives fx 0.005 and fy 0.0051. The grain adds
    // 0 to 23 to each channel before clamping.
    const double fx = 0.002 + 0.001 * (seed % 5), fy = 0.003 + 0.0007 * (seed % 7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(24));
            const int r = int(120 + 100 * std::sin(x * fx)) + grain;
            const int g = int(120 + 100 * std::sin(y * fy + seed)) + grain;
            const int b = int(120 + 100 * std::sin((x + y) * 0.001 * (seed % 3 + 1))) + grain;
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return image;
}

bool encodeAsStored(const QImage& picture)
{
    const QImage thumbnail = picture.scaled(240, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray image, thumb;
    QBuffer imageBuffer(&image), thumbBuffer(&thumb);
    imageBuffer.open(QIODevice::WriteOnly);
    thumbBuffer.open(QIODevice::WriteOnly);
    // Only the cost of encoding counts: both byte arrays are dropped on return.
    return picture.save(&imageBuffer, "JPG", 100) && thumbnail.save(&thumbBuffer, "JPG", 100);
}

MXVAllEntryTableModel* openWholeDiary(MXVDocument& document, const QString& diary, QTextStream& out)
{
    bool reportError = true;
    if (!document.open(diary, &reportError)) {
        out << "open failed" << Qt::endl;
        return nullptr;
    }
    MXVAllEntryTableModel* entries = document.modelEntryAll();
    // fetchAll loads every row, so row counts and ids cover the whole report list.
    entries->fetchAll();
    return entries;
}

} // namespace BenchFigures

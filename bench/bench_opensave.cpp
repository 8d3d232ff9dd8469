// Opening and saving a large diary, against what they cannot avoid doing:
// a plain copy of the file and SQLite's quick check of it (the sqlite3 shell),
// measured in the same run. Also the peak memory of opening.
//
// Run: build/bench/bench_opensave [reports] [--keep FILE] [--diary FILE] [--rounds N]
//   --keep FILE   keep the generated diary at FILE
//   --diary FILE  measure a copy of an existing diary instead of generating one
#include "LargeDiaryGenerator.h"
#include "MessageBoxRecorder.h"
#include "TestEnvironment.h"

#include "document/MXVDocument.h"
#include "platform/DurableFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// A value of /proc/self/status in KiB ("VmHWM", "VmRSS").
qint64 statusKib(const char* key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Resets the peak resident size to the current one.
void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

double timeMs(const std::function<bool()>& work, bool* ok = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    const bool result = work();
    if (ok)
        *ok = result;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    TestEnvironment environment; // settings and temp files stay out of the real home
    QApplication app(argc, argv);
    TestEnvironment::setApplicationNames();
    QTextStream out(stdout);
    MessageBoxRecorder boxes;

    LargeDiaryGenerator::Options options;
    QString keep, source;
    int rounds = 3;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--keep") && i + 1 < args.size())
            keep = args.at(++i);
        else if (args.at(i) == QLatin1String("--diary") && i + 1 < args.size())
            source = args.at(++i);
        else if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = qMax(1, args.at(++i).toInt());
        else
            options.reports = qMax(1, args.at(i).toInt());
    }
    options.photos = options.reports;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-opensave-XXXXXX"));
    const QString diary = dir.filePath(QStringLiteral("Baustelle.bb2"));
    if (source.isEmpty()) {
        const QString target = keep.isEmpty() ? diary : keep;
        out << "Generating " << options.reports << " reports, " << options.photos << " photos ..."
            << Qt::endl;
        QString error;
        const double ms = timeMs([&] { return LargeDiaryGenerator::generate(target, options, &error); });
        if (!QFileInfo::exists(target)) {
            out << "generation failed: " << error << Qt::endl;
            return 1;
        }
        out << "generated in " << ms / 1000.0 << " s" << Qt::endl;
        source = target;
    }
    if (source != diary && !QFile::copy(source, diary)) {
        out << "cannot copy " << source << Qt::endl;
        return 1;
    }
    const qint64 size = QFileInfo(diary).size();
    out << "diary: " << size / (1024 * 1024) << " MiB, in " << dir.path() << Qt::endl;

    // Baselines.
    const QString copyTarget = dir.filePath(QStringLiteral("copy.bb2"));
    QList<double> plainCopy, shellCopy, syncedCopy, quickCheck;
    for (int r = 0; r < rounds; ++r) {
        QFile::remove(copyTarget);
        plainCopy << timeMs([&] { return QFile::copy(diary, copyTarget); });
        QFile::remove(copyTarget);
        shellCopy << timeMs([&] {
            QProcess cp;
            cp.start(QStringLiteral("cp"), {diary, copyTarget});
            return cp.waitForFinished(600000) && cp.exitCode() == 0;
        });
        QFile::remove(copyTarget);
        syncedCopy << timeMs([&] { return DurableFile::copy(diary, copyTarget).ok; });
        QFile::remove(copyTarget);
        quickCheck << timeMs([&] {
            QProcess sqlite;
            sqlite.start(QStringLiteral("sqlite3"), {diary, QStringLiteral("PRAGMA quick_check;")});
            return sqlite.waitForFinished(600000) && sqlite.readAllStandardOutput().trimmed() == "ok";
        });
    }

    // Opening (and closing, which is not counted); the diary file never changes.
    QList<double> opens;
    qint64 peakAdded = 0;
    qint64 peakTotal = 0;
    for (int r = 0; r < rounds; ++r) {
        MXVDocument document;
        bool reportError = true;
        resetPeak();
        const qint64 before = statusKib("VmRSS");
        bool ok = false;
        opens << timeMs([&] { return document.open(diary, &reportError); }, &ok);
        if (!ok) {
            out << "open failed" << Qt::endl;
            return 1;
        }
        const qint64 peak = statusKib("VmHWM");
        peakAdded = std::max(peakAdded, peak - before);
        peakTotal = std::max(peakTotal, peak);
        document.close();
    }

    // Saving in place (five backups: slot 0 is a link, the working copy one synced copy).
    QList<double> saves;
    {
        MXVDocument document;
        bool reportError = true;
        if (!document.open(diary, &reportError)) {
            out << "open failed" << Qt::endl;
            return 1;
        }
        for (int r = 0; r < rounds; ++r) {
            bool ok = false;
            saves << timeMs([&] { return document.save() == 0; }, &ok);
            if (!ok) {
                out << "save failed" << Qt::endl;
                return 1;
            }
        }
        document.close();
    }

    const double copyMs = std::min(median(plainCopy), median(shellCopy));
    const double syncedMs = median(syncedCopy);
    const double checkMs = median(quickCheck);
    const double openMs = median(opens);
    const double saveMs = median(saves);
    out << Qt::fixed;
    out.setRealNumberPrecision(1);
    out << "\nmedians of " << rounds << " rounds (ms):\n"
        << "  plain file copy (QFile::copy)        " << median(plainCopy) << "\n"
        << "  plain file copy (cp)                 " << median(shellCopy) << "\n"
        << "  copy + fsync + rename (the save's)   " << syncedMs << "\n"
        << "  sqlite3 PRAGMA quick_check           " << checkMs << "\n"
        << "  open                                 " << openMs << "   (all rounds:";
    for (double v : opens)
        out << ' ' << v;
    out << ")\n  save in place                        " << saveMs << "   (all rounds:";
    for (double v : saves)
        out << ' ' << v;
    out << ")\n\n";
    out.setRealNumberPrecision(2);
    out << "plain copy below = the faster of the two plain copies\n"
        << "open / (copy + quick check)   = " << openMs / (copyMs + checkMs) << "   (target <= 2)\n"
        << "open / (synced copy + check)  = " << openMs / (syncedMs + checkMs)
        << "   (the working copy is synced by SQLite's first write)\n"
        << "save / plain copy             = " << saveMs / copyMs << "   (target <= 1.5)\n"
        << "save / synced copy            = " << saveMs / syncedMs << "\n"
        << "(save - quick check) / synced = " << (saveMs - checkMs) / syncedMs
        << "   (target <= 1.5: the save checks its copy once)\n"
        << "peak memory of open: +" << peakAdded / 1024.0 << " MiB over the resident size before it ("
        << peakTotal / 1024.0 << " MiB in all), diary " << size / (1024.0 * 1024.0) << " MiB" << Qt::endl;
    return 0;
}

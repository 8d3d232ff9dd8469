// Opening and saving a large diary, against what they cannot avoid doing:
// a synced copy of the file and SQLite's quick check of it (the sqlite3 shell),
// measured in the same run (a plain copy is printed beside them). Also the peak memory of opening. Two kinds
// of diary are opened: the current kind, and the same diary as older program versions wrote it (plain report
// texts, numbers without draft suffix, photo positions with gaps, most reports locked without their frozen
// company copies), whose opening runs the report-list passes and repairs on every report.
//
// Run: build/bench/bench_opensave [reports] [--photos N] [--images N] [--keep FILE] [--diary FILE]
// [--older-diary FILE] [--rounds N]
//   --photos N          photo rows of the generated diary (default: one per report)
//   --images N          stored images the photos share (default: one per photo)
//   --keep FILE         keep the generated diary at FILE
//   --diary FILE        measure a copy of an existing diary instead of generating one
//   --older-diary FILE  the older kind: a copy of this diary instead of one made from the current kind
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"
#include "MessageBoxRecorder.h"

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

using namespace BenchFigures;

// One kind of diary, round by round. Each round measures the copies and the
// check right before the open, so that both see the same load of the machine.
struct KindFigures
{
    QList<double> plainCopy; // the faster of QFile::copy and cp
    QList<double> syncedCopy;
    QList<double> quickCheck;
    QList<double> open;
    QList<double> ratio; // open / (synced copy + quick check)
    qint64 peakAddedKib = 0;
    qint64 peakTotalKib = 0;
};

// The sqlite3 shell's quick check of a database file.
bool shellQuickCheck(const QString& database)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {database, QStringLiteral("PRAGMA quick_check;")});
    return sqlite.waitForFinished(600000) && sqlite.readAllStandardOutput().trimmed() == "ok";
}

// What a save in place cannot avoid: a synced copy of the working copy it
// writes back (the very file it reads) and a quick check of a diary of that
// size (the diary file; the working copy is held under an exclusive lock).
struct SaveFloor
{
    double syncedCopy = 0;
    double quickCheck = 0;
};

bool measureSaveFloor(const QString& workingCopy, const QString& diary, const QString& copyTarget,
                      SaveFloor& floor)
{
    QFile::remove(copyTarget);
    bool copied = false;
    floor.syncedCopy = timeMs([&] { return DurableFile::copy(workingCopy, copyTarget).ok; }, &copied);
    QFile::remove(copyTarget);
    bool checked = false;
    floor.quickCheck = timeMs([&] { return shellQuickCheck(diary); }, &checked);
    return copied && checked;
}

bool measureRound(const QString& diary, const QString& copyTarget, KindFigures& figures)
{
    QFile::remove(copyTarget);
    const double plainCopy = timeMs([&] { return QFile::copy(diary, copyTarget); });
    QFile::remove(copyTarget);
    const double shellCopy = timeMs([&] {
        QProcess cp;
        cp.start(QStringLiteral("cp"), {diary, copyTarget});
        return cp.waitForFinished(600000) && cp.exitCode() == 0;
    });
    QFile::remove(copyTarget);
    const double syncedCopy = timeMs([&] { return DurableFile::copy(diary, copyTarget).ok; });
    QFile::remove(copyTarget);
    const double quickCheck = timeMs([&] { return shellQuickCheck(diary); });

    // Opening (and closing, which is not counted); the diary file never changes.
    MXVDocument document;
    bool reportError = true;
    resetPeak();
    const qint64 before = statusKib("VmRSS");
    bool ok = false;
    const double open = timeMs([&] { return document.open(diary, &reportError); }, &ok);
    if (!ok)
        return false;
    const qint64 peak = statusKib("VmHWM");
    document.close();

    figures.plainCopy << std::min(plainCopy, shellCopy);
    figures.syncedCopy << syncedCopy;
    figures.quickCheck << quickCheck;
    figures.open << open;
    figures.ratio << open / (syncedCopy + quickCheck);
    figures.peakAddedKib = std::max(figures.peakAddedKib, peak - before);
    figures.peakTotalKib = std::max(figures.peakTotalKib, peak);
    return true;
}

QString allRounds(const QList<double>& values, int precision = 1)
{
    QStringList texts;
    for (double v : values)
        texts << QString::number(v, 'f', precision);
    return QStringLiteral("(all rounds: %1)").arg(texts.join(QLatin1Char(' ')));
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
    MessageBoxRecorder boxes;

    const LargeDiaryGenerator::Arguments parsed = LargeDiaryGenerator::parseArguments(
        app.arguments().mid(1), {QStringLiteral("--photos"), QStringLiteral("--images"),
                                 QStringLiteral("--older-diary"), QStringLiteral("--rounds")});
    LargeDiaryGenerator::Options options = parsed.options;
    const QString keep = parsed.keep;
    QString source = parsed.source;
    const QString olderSource = parsed.own.value(QStringLiteral("--older-diary"));
    const int rounds = parsed.number(QStringLiteral("--rounds"), 3, 1);
    const int photos = parsed.number(QStringLiteral("--photos"), -1, 0);
    options.photos = photos < 0 ? options.reports : photos;
    options.images = parsed.number(QStringLiteral("--images"), 0, 0);

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-opensave-XXXXXX"));
    const QString diary = dir.filePath(QStringLiteral("Baustelle.bb2"));
    const QString olderDiary = dir.filePath(QStringLiteral("Altbestand.bb2"));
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
    if (!QFile::copy(olderSource.isEmpty() ? diary : olderSource, olderDiary)) {
        out << "cannot copy " << olderSource << Qt::endl;
        return 1;
    }
    QString error;
    if (olderSource.isEmpty() && !LargeDiaryGenerator::makeOlderKind(olderDiary, &error)) {
        out << "cannot make the older kind: " << error << Qt::endl;
        return 1;
    }
    const qint64 size = QFileInfo(diary).size();
    out << "diary: " << size / (1024 * 1024) << " MiB, older kind "
        << QFileInfo(olderDiary).size() / (1024 * 1024) << " MiB, in " << dir.path() << Qt::endl;

    const QString copyTarget = dir.filePath(QStringLiteral("copy.bb2"));
    KindFigures current, older;
    // The older kind first in each round: its open is the one whose memory
    // counts, and the process has not grown yet.
    for (int r = 0; r < rounds; ++r) {
        if (!measureRound(olderDiary, copyTarget, older) || !measureRound(diary, copyTarget, current)) {
            out << "open failed" << Qt::endl;
            return 1;
        }
    }
    QFile::remove(copyTarget);

    // Saving in place (five backups: slot 0 is a link, the working copy one
    // synced copy). Each save is bracketed by its floor, measured on the same
    // file right before and right after it: how fast a file copies depends on
    // the state of the memory pages it reads and writes (on a virtual machine,
    // pages that were not touched lately can copy many times slower), which
    // the copies of the open rounds, taken minutes earlier from another file,
    // do not share.
    QList<double> saves;
    QList<double> copiesBefore;
    QList<double> copiesAfter;
    QList<double> floorChecks;
    QList<double> saveRatios; // (save - quick check) / synced copy, both of the bracket's mean
    {
        MXVDocument document;
        bool reportError = true;
        if (!document.open(diary, &reportError)) {
            out << "open failed" << Qt::endl;
            return 1;
        }
        for (int r = 0; r < rounds; ++r) {
            SaveFloor before, after;
            const bool measured = measureSaveFloor(document.filepathWorkingCopy(), diary, copyTarget, before);
            bool saved = false;
            const double save = timeMs([&] { return document.save() == 0; }, &saved);
            if (!measured || !saved ||
                !measureSaveFloor(document.filepathWorkingCopy(), diary, copyTarget, after)) {
                out << "save failed" << Qt::endl;
                return 1;
            }
            const double copy = (before.syncedCopy + after.syncedCopy) / 2;
            const double check = (before.quickCheck + after.quickCheck) / 2;
            saves << save;
            copiesBefore << before.syncedCopy;
            copiesAfter << after.syncedCopy;
            floorChecks << check;
            saveRatios << (save - check) / copy;
        }
        document.close();
    }
    QFile::remove(copyTarget);

    const double saveMs = median(saves);
    const double plainMs = median(current.plainCopy);
    const double syncedMs = median(current.syncedCopy);
    out << Qt::fixed;
    out.setRealNumberPrecision(1);
    out << "\nmedians of " << rounds << " rounds (ms):          current kind   older kind\n"
        << "  plain file copy (QFile::copy or cp)  " << plainMs << "   " << median(older.plainCopy) << "\n"
        << "  copy + fsync + rename                " << syncedMs << "   " << median(older.syncedCopy) << "\n"
        << "  sqlite3 PRAGMA quick_check           " << median(current.quickCheck) << "   "
        << median(older.quickCheck) << "\n"
        << "  open                                 " << median(current.open) << "   " << median(older.open)
        << "\n"
        << "    current kind " << allRounds(current.open) << "\n"
        << "    older kind   " << allRounds(older.open) << "\n"
        << "  save in place (current kind)         " << saveMs << "   " << allRounds(saves) << "\n"
        << "    synced copy of the working copy, before each save " << allRounds(copiesBefore) << "\n"
        << "    synced copy of the working copy, after each save  " << allRounds(copiesAfter) << "\n"
        << "    sqlite3 quick check, around each save             " << allRounds(floorChecks) << "\n\n";
    out.setRealNumberPrecision(2);
    out << "open / (synced copy + quick check of the same round), the floor of opening; median of the "
           "rounds:\n"
        << "  current kind  " << median(current.ratio) << "   (target <= 1.5)   "
        << allRounds(current.ratio, 2) << "\n"
        << "  older kind    " << median(older.ratio) << "   (target <= 2)     " << allRounds(older.ratio, 2)
        << "\n"
        << "save: the copy it makes is synced and checked once, so its floor is a synced copy of the "
           "working copy plus a quick check, measured around each save; median of the rounds:\n"
        << "  (save - quick check) / synced copy = " << median(saveRatios) << "   (target <= 1.5)   "
        << allRounds(saveRatios, 2) << "\n"
        << "  against the open rounds' copies of the diary (other pages, minutes earlier), for comparison:\n"
        << "  (save - quick check) / synced copy = " << (saveMs - median(current.quickCheck)) / syncedMs
        << "\n"
        << "  save / plain copy                  = " << saveMs / plainMs
        << "   (the plain copy is neither synced nor checked)\n";
    out.setRealNumberPrecision(1);
    out << "peak memory of open over the resident size before it, diary " << size / (1024.0 * 1024.0)
        << " MiB:\n"
        << "  current kind  +" << current.peakAddedKib / 1024.0 << " MiB (" << current.peakTotalKib / 1024.0
        << " MiB in all)\n"
        << "  older kind    +" << older.peakAddedKib / 1024.0 << " MiB (" << older.peakTotalKib / 1024.0
        << " MiB in all)   (target < 150 MiB)" << Qt::endl;
    return 0;
}

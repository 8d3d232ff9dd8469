// Full-text search over a large diary: the time of one search (all reports,
// every searched field) and how far the peak memory rises while it runs,
// beside a baseline measured in the same run: the sqlite3 shell running the
// same SELECT statements on a copy of the diary, printing every row to nowhere.
//
// Run: build/bench/bench_fulltextsearch [reports] [--runs N] [--keep FILE] [--diary FILE]
//   --runs N      searches per term (default 5; the median is printed)
//   --keep FILE   keep the generated diary at FILE
//   --diary FILE  search a copy of an existing diary instead of generating one
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"
#include "MessageBoxRecorder.h"

#include "app/FullTextSearch.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace BenchFigures;

namespace {

// The sqlite3 shell reading the search's statements from its input.
bool shellScan(const QString& diary, const QStringList& statements)
{
    QProcess sqlite;
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), diary});
    if (!sqlite.waitForStarted(60000))
        return false;
    sqlite.write((statements.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8());
    sqlite.closeWriteChannel();
    return sqlite.waitForFinished(600000) && sqlite.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTextStream out(stdout);
    MessageBoxRecorder boxes;

    const LargeDiaryGenerator::Arguments parsed =
        LargeDiaryGenerator::parseArguments(app.arguments().mid(1), {QStringLiteral("--runs")});
    const LargeDiaryGenerator::Options options = parsed.options;
    const QString keep = parsed.keep, source = parsed.source;
    const int runs = parsed.number(QStringLiteral("--runs"), 5, 1);

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-fulltextsearch-XXXXXX"));
    const QString diary = dir.filePath(QStringLiteral("Baustelle.bb2"));
    const QString shellCopy = dir.filePath(QStringLiteral("Kopie.bb2"));
    if (!LargeDiaryGenerator::prepare(diary, options, source, keep, out))
        return 1;
    // The open diary is locked for other processes: the shell reads a copy.
    if (!QFile::copy(diary, shellCopy)) {
        out << "copy failed" << Qt::endl;
        return 1;
    }

    MXVDocument document;
    bool reportError = true;
    if (!document.open(diary, &reportError)) {
        out << "open failed" << Qt::endl;
        return 1;
    }
    document.modelEntryAll()->fetchAll();
    out << "diary: " << QFileInfo(diary).size() / (1024 * 1024) << " MiB, "
        << document.modelEntryAll()->rowCount() << " reports" << Qt::endl;

    const QStringList statements = FullTextSearch::statements();
    out << Qt::fixed;
    out.setRealNumberPrecision(1);
    out << "\nterm                 options         reports  hits     search ms  sqlite3 ms  ratio  peak "
           "+MiB\n";
    const struct
    {
        const char* term;
        bool caseSensitive;
        bool wholeWord;
    } cases[] = {
        {"Beton", false, false},     {"beton", true, false},          {"Beton", false, true},
        {"font-size", false, false}, {"zzzz-nicht-da", false, false}, {"12", false, false},
    };
    double worst = 0;
    for (const auto& c : cases) {
        const FullTextSearch search(
            SearchTermMatcher(QString::fromUtf8(c.term), c.caseSensitive, c.wholeWord));
        QList<double> searchMs, shellMs;
        QVector<FullTextSearch::ReportHits> found;
        qint64 peakRise = 0;
        for (int run = 0; run < runs; ++run) {
            resetPeak();
            const qint64 before = statusKib("VmRSS");
            searchMs << timeMs([&] {
                found = search.run(&document);
                return true;
            });
            peakRise = std::max(peakRise, statusKib("VmHWM") - before);
            shellMs << timeMs([&] { return shellScan(shellCopy, statements); });
        }
        int hits = 0;
        for (const FullTextSearch::ReportHits& report : qAsConst(found))
            hits += report.total();
        const double ratio = median(searchMs) / std::max(0.001, median(shellMs));
        worst = std::max(worst, ratio);
        const QString options = QString::fromLatin1(c.wholeWord       ? "whole word"
                                                    : c.caseSensitive ? "case"
                                                                      : "-");
        out << QString::fromUtf8(c.term).leftJustified(21) << options.leftJustified(16)
            << QString::number(found.size()).leftJustified(9) << QString::number(hits).leftJustified(9)
            << QString::number(median(searchMs), 'f', 1).leftJustified(11)
            << QString::number(median(shellMs), 'f', 1).leftJustified(12)
            << QString::number(ratio, 'f', 2).leftJustified(7) << QString::number(peakRise / 1024.0, 'f', 1)
            << "\n";
    }
    out << "\nslowest search / sqlite3 shell: " << QString::number(worst, 'f', 2) << "   (target within 2)"
        << Qt::endl;
    document.close();
    return 0;
}

#pragma once

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>

class QTextStream;

// Builds a large diary through the program's own code (new diary, appends,
// image store, locking), for benchmarks: thousands of reports with rows in every
// section and thousands of photos made from a small set of pictures. As in diaries
// that have been in use for a while, every section row names a company, all
// reports but the last ten are locked (with their frozen company copies), and
// companies are renamed now and then, so that the copies of different reports differ.
class LargeDiaryGenerator
{
public:
    struct Options
    {
        int reports = 3000;
        int rowsPerSection = 1;
        int photos = 3000; // photo rows over all reports, spread evenly over the five categories
        int pictures = 6;  // distinct source pictures the photos are made from
        int images = 0;    // stored images the photos show (shared among them); 0: one per photo
        QSize pictureSize{480, 360};
        int companies = 30;
        bool verbose = true;
        // Leaves the diary as older program versions wrote it (see makeOlderKind).
        bool olderKind = false;
    };

    // Writes the diary to path (replacing a file there). False on any failure,
    // with the reason in errorText.
    static bool generate(const QString& path, const Options& options, QString* errorText = nullptr);

    // Turns a generated diary into one as older program versions wrote it: report
    // texts as plain text, report numbers without the draft suffix, photo
    // positions with gaps (2, 4, 6 ...), every report but the last ten locked
    // without frozen company copies (rows naming a copy name its company again,
    // found by its last name, which the generator never changes), and the first
    // file version, so that opening it runs the report-list passes and the
    // repairs on every report.
    static bool makeOlderKind(const QString& path, QString* errorText = nullptr);

    // The diary a benchmark works on at diary: generated there (or at keep, when
    // given, to be reused later) unless source names one made before, which is
    // then copied. Progress and failures are written to out.
    static bool prepare(const QString& diary, const Options& options, const QString& source,
                        const QString& keep, QTextStream& out);

    // The command line of a benchmark on a large diary: a report count,
    // "--keep FILE", "--diary FILE" and the benchmark's own options, each with
    // one value ("--walk N").
    struct Arguments
    {
        Options options;
        QString keep;
        QString source;
        QHash<QString, QString> own;
        // An own option's value as a number of at least minimum; fallback when not given.
        int number(const QString& option, int fallback, int minimum) const;
    };
    static Arguments parseArguments(const QStringList& args, const QStringList& ownOptions = {});
};

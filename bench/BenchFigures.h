#pragma once

#include <QImage>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class MXVAllEntryTableModel;
class MXVDocument;
class QTextStream;

// What the benchmarks measure with: times, medians and the memory of this process.
namespace BenchFigures {

double median(QList<double> values);
// Milliseconds the work takes; its result in ok.
double timeMs(const std::function<bool()>& work, bool* ok = nullptr);
// Gives freed heap back and resets the peak resident size of this process to the
// current one (Linux 4.0 and later).
bool resetPeak();
// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when unknown.
qint64 statusKib(const char* field);
// Milliseconds a plain query takes to read every value of its rows.
double readAll(QSqlDatabase db, const QString& sql);
// The page count pdfinfo reads from a PDF file; -1 when unknown.
int pdfPages(const QString& file);
// `cp` from one file to another and an fsync of the copy: what any safe copy
// of the file costs, the yardstick of the program's own copies.
bool plainSyncedCopy(const QString& from, const QString& to);
// The sqlite3 shell running a script against a database file, then an fsync of
// the file: the yardstick of the program's own writing of whole files.
bool shellScriptSynced(const QString& database, const QString& script);

// Something like a photo: smooth shapes with fine grain, so its JPEG has a
// realistic size (a few MB for 4000 x 3000) instead of compressing to nothing.
QImage photoLikeImage(QSize size, int seed);

// Makes the 240-pixel thumbnail of a picture and encodes both as the image store does.
bool encodeAsStored(const QImage& picture);

// Opens the diary and reads its whole report list; null (said on out) when it cannot be opened.
MXVAllEntryTableModel* openWholeDiary(MXVDocument& document, const QString& diary, QTextStream& out);

// One printout written to a PDF file: its time, its pages (-1 when it failed)
// and how far the peak resident size rose while it ran.
struct PrintRun
{
    double ms = 0;
    int pages = 0;
    qint64 peakKib = 0;
};
PrintRun measure(const std::function<bool()>& work, const QString& file);

} // namespace BenchFigures

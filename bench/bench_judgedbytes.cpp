// What judging files by their bytes costs, against a plain read of the same
// bytes in the same run (target: within 1.5 x):
// (a) the import run of a large exchange file (photos) and the save that
//     deletes it: the pieces SQLite reads are noted as it reads them, and
//     the save reads them once more to see that the file still holds them;
// (b) the open of a diary beside a large leftover working copy of this user
//     (a crash's), which the open recovers: the leftover is digested while it
//     is held through the recovery notice;
// (c) the same leftover with a hole of some GiB at its end, which the digest
//     skips unread.
// The import and the open themselves are printed beside them.
//
// Run: build/bench/bench_judgedbytes [MiB of photos, default 512] [GiB of hole, default 2]
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "ExchangeFileWriter.h"
#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"

#include "document/LockInfoFile.h"
#include "document/MXVDocument.h"
#include "platform/PlainFiles.h"
#include "sync/ExchangeConnection.h"
#include "sync/MXVReportSynchronisation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace BenchFigures;

constexpr int PhotoBytes = 4 * 1024 * 1024;
constexpr int Rounds = 7;

QByteArray noise(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / int(sizeof(quint32)));
    return bytes;
}

// Every byte of the file read once, as any reader of it must.
bool plainRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (qint64 got = 0; (got = file.read(buffer.data(), buffer.size())) > 0;)
        total += got;
    return total == file.size();
}

// One report with photos of noise (a JPEG's bytes do not compress either) up to the size asked.
bool writeExchangeFile(const QString& path, qint64 bytes)
{
    ExchangeFileWriter file(path, QStringLiteral("bench.bb2"));
    if (!file.isValid() || !file.db().transaction())
        return false;
    bool ok = file.addReport({{"id", 1},
                              {"number", "001"},
                              {"inspection_date", "2016-01-01"},
                              {"user_id", "APP"},
                              {"creation_date", "2016-01-01T07:00:00"}}) > 0;
    // Each picture is stored with its thumbnail (here as large as the picture).
    for (int i = 1; ok && qint64(i - 1) * 2 * PhotoBytes < bytes; ++i) {
        const int image = file.addImage(0, noise(PhotoBytes, quint32(i)));
        ok = image > 0 && file.addPhoto(1, 1, image, {{"pos", i}}) > 0;
    }
    return ok && file.db().commit();
}

// Reads every stored picture of the file through the exchange connection,
// with its reads noted or not.
bool readAllPictures(const QString& path, bool noted)
{
    ExchangeFileReads reads;
    ExchangeConnection connection(path, ExchangeConnection::DefaultStepLimit, noted ? &reads : nullptr);
    QSqlQuery query(connection.db());
    query.setForwardOnly(true);
    qint64 total = 0;
    if (!query.exec(QStringLiteral("SELECT image, thumbnail FROM image")))
        return false;
    while (query.next())
        total += query.value(0).toByteArray().size() + query.value(1).toByteArray().size();
    return total > 0 && noted == reads.inPlace;
}

QString ms(double value)
{
    return QString::number(value, 'f', 0) + QStringLiteral(" ms");
}

bool benchImport(const QString& folder, qint64 bytes, QTextStream& out)
{
    const QString diary = folder + QStringLiteral("/bench.bb2");
    const QString cloud = folder + QStringLiteral("/cloud");
    const QString name = QStringLiteral("bench.0000000000000000001.bed");
    const QString exchange = cloud + QLatin1Char('/') + name;
    QDir().mkpath(cloud);
    MessageBoxRecorder boxes;
    MXVDocument document;
    if (!document.newDocument(true) || document.save(diary) != MXVDocument::SaveDone ||
        !writeExchangeFile(exchange, bytes)) {
        out << "could not make the diary or the exchange file" << Qt::endl;
        return false;
    }
    const qint64 size = QFileInfo(exchange).size();
    MXVReportSynchronisation engine(&document);
    bool masterData = false;
    bool ok = false;
    const double import =
        timeMs([&] { return engine.importExchangeFiles(cloud, {name}, &masterData) == 0; }, &ok);
    const DatabaseFileState state = engine.readState(QDir::toNativeSeparators(exchange));
    // Round by round, each figure beside the plain read it is set against,
    // so that both see the same load of the machine.
    QList<double> reads;
    QList<double> noted;
    QList<double> unnoted;
    QList<double> checks;
    QList<double> ratios;
    bool held = true;
    plainRead(exchange);
    for (int i = 0; i < Rounds; ++i) {
        reads << timeMs([&] { return plainRead(exchange); });
        unnoted << timeMs([&] { return readAllPictures(exchange, false); });
        noted << timeMs([&] { return readAllPictures(exchange, true); });
        bool round = false;
        checks << timeMs([&] { return state.isHeldAt(exchange); }, &round);
        held = held && round;
        ratios << (qMax(0.0, noted.last() - unnoted.last()) + checks.last()) / qMax(0.001, reads.last());
    }
    const double read = median(reads);
    const double noting = qMax(0.0, median(noted) - median(unnoted));
    const double check = median(checks);
    const double save = timeMs([&] { return document.save() == MXVDocument::SaveDone; });
    const bool gone = !QFileInfo::exists(exchange);
    document.close();
    if (!ok || !held || !gone) {
        out << "the import, its check or the deletion failed" << Qt::endl;
        return false;
    }
    out << "(a) exchange file of " << size / (1024 * 1024) << " MiB" << Qt::endl;
    out << "    plain read:                        " << ms(read) << Qt::endl;
    out << "    import run:                        " << ms(import) << Qt::endl;
    out << "    noting what SQLite reads:          " << ms(noting) << " (all pictures read, noted "
        << ms(median(noted)) << ", not noted " << ms(median(unnoted)) << ")" << Qt::endl;
    out << "    the save's check of the bytes:     " << ms(check) << Qt::endl;
    out << "    save, the file deleted:            " << ms(save) << Qt::endl;
    out << "    judging / plain read:              " << QString::number(median(ratios), 'f', 2)
        << " (median of the rounds' ratios; target: within 1.5)" << Qt::endl;
    return true;
}

// A diary beside a leftover working copy of this user holding data bytes
// (and a hole of holeBytes at its end), as a crash leaves it.
bool makeLeftover(const QString& diary, qint64 bytes, qint64 holeBytes)
{
    MessageBoxRecorder boxes;
    MXVDocument document;
    if (!document.newDocument(true) || document.save(diary) != MXVDocument::SaveDone)
        return false;
    const QString workingCopy = MXVDocument::workingCopyPath(diary);
    bool ok = true;
    for (int i = 1; ok && qint64(i - 1) * PhotoBytes < bytes; ++i) {
        QSqlQuery dictation(*MXVDocument::getDatabase());
        ok = dictation.prepare(
                 QStringLiteral("INSERT INTO audio (recording, recording_date, recording_time, "
                                "recording_status) VALUES (:bytes, '2016-01-01', '08:00:00', 1)")) &&
             (dictation.bindValue(QStringLiteral(":bytes"), noise(PhotoBytes, quint32(i))), dictation.exec());
    }
    const QString kept = diary + QStringLiteral(".kept");
    ok = ok && QFile::copy(workingCopy, kept);
    document.close();
    ok = ok && QFile::rename(kept, workingCopy) && LockInfoFile::write(LockInfoFile::pathFor(diary));
    if (ok && holeBytes > 0)
        ok = ::truncate(QFile::encodeName(workingCopy).constData(),
                        QFileInfo(workingCopy).size() + holeBytes) == 0;
    return ok;
}

double digestMs(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const double taken = timeMs([&] { return !contentDigest(fd, QFileInfo(path).size()).isEmpty(); });
    ::close(fd);
    return taken;
}

bool benchLeftover(const QString& folder, const char* label, qint64 bytes, qint64 holeBytes, QTextStream& out)
{
    const QString diary =
        folder + QStringLiteral("/leftover-") + QString::number(holeBytes) + QStringLiteral(".bb2");
    if (!makeLeftover(diary, bytes, holeBytes)) {
        out << "could not make the leftover" << Qt::endl;
        return false;
    }
    const QString workingCopy = MXVDocument::workingCopyPath(diary);
    const qint64 size = QFileInfo(workingCopy).size();
    QList<double> reads;
    QList<double> digests;
    QList<double> ratios;
    plainRead(workingCopy);
    for (int i = 0; i < Rounds; ++i) {
        reads << timeMs([&] { return plainRead(workingCopy); });
        digests << digestMs(workingCopy);
        ratios << digests.last() / qMax(0.001, reads.last());
    }
    const double read = median(reads);
    const double digest = median(digests);
    MessageBoxRecorder boxes;
    MXVDocument document;
    bool reportError = false;
    bool opened = false;
    const double open = timeMs([&] { return document.open(diary, &reportError); }, &opened);
    bool recovered = false;
    for (const MXVMessageBox::Request& request : boxes.requests())
        recovered = recovered || request.text.contains(QStringLiteral("nicht ordnungsgemäß abgeschlossen"));
    document.close();
    if (!opened || !recovered) {
        out << "the leftover was not recovered" << Qt::endl;
        return false;
    }
    out << label << " leftover of " << size / (1024 * 1024) << " MiB";
    if (holeBytes > 0)
        out << ", " << holeBytes / (1024 * 1024) << " MiB of them a hole";
    out << Qt::endl;
    out << "    plain read:                        " << ms(read) << Qt::endl;
    out << "    open, the leftover recovered:      " << ms(open) << Qt::endl;
    out << "    one digest of the leftover:        " << ms(digest)
        << " (the open takes one, when it takes hold of it)" << Qt::endl;
    out << "    one digest / plain read:           " << QString::number(median(ratios), 'f', 2)
        << " (median of the rounds' ratios; target: within 1.5)" << Qt::endl;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    FakeMainWindow window;
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const qint64 mib = args.size() > 1 ? args.at(1).toLongLong() : 512;
    const qint64 holeGib = args.size() > 2 ? args.at(2).toLongLong() : 2;
    QTemporaryDir dir;
    if (!dir.isValid() || mib <= 0 || holeGib < 0) {
        out << "usage: bench_judgedbytes [MiB] [GiB of hole]" << Qt::endl;
        return 1;
    }
    const qint64 bytes = mib * 1024 * 1024;
    const bool ok = benchImport(dir.path(), bytes, out) && benchLeftover(dir.path(), "(b)", bytes, 0, out) &&
                    benchLeftover(dir.path(), "(c)", bytes / 8, holeGib * 1024 * 1024 * 1024, out);
    return ok ? 0 : 1;
}

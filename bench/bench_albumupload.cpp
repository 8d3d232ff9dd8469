// Uploads the photo album of a large diary (1,000 photos over 200 reports,
// taken from 4000 x 3000 pictures, layout "photoalbum-tab.upload.js" at 50
// photos a page) through the upload dialog to an FTP server on the loopback
// interface, beside a baseline measured in the same run: curl sending the
// same files over one connection to the same server. Prints the times of the
// album build and of the transfer, and the transfer's ratio to curl.
//
// Run: build/bench/bench_albumupload [reports] [--keep FILE | --diary FILE] [--rounds N]
#include "AlbumBenchDiary.h"
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "FtpTestServer.h"
#include "LargeDiaryGenerator.h"
#include "MessageBoxRecorder.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "script/MXVScriptEnv.h"
#include "script/album/MXVFtpHandler.h"
#include "script/album/MXVPhotoAlbumUploadDialog.h"
#include "script/album/MXVPhotoAlbumUploadSuccessDialog.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

// Bytes and files below a folder.
QPair<qint64, int> folderSize(const QString& folder)
{
    // Counts regular files in all subfolders. A missing folder gives 0 bytes and 0 files.
    qint64 bytes = 0;
    int files = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
        ++files;
    }
    return {bytes, files};
}

// curl sending the files over one connection into the folder of the server.
// The file list goes through a config file: one argument may not be that long.
bool curlUpload(const QStringList& files, quint16 port, const QString& folder, const QString& configPath,
                QTextStream& out)
{
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The URL ends with a slash, so curl keeps each file's own name inside the folder.
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/%2/").arg(port).arg(folder);
    QTextStream lines(&config);
    for (const QString& file : files)
        lines << "upload-file = \"" << file << "\"\nurl = \"" << url << "\"\n";
    lines.flush();
    config.close();
    QProcess curl;
    curl.setStandardOutputFile(QProcess::nullDevice());
    // The options are -s for silence, -S to still print errors, --ftp-create-dirs to create the
    // folder, -u for the credentials the dialog also uses, and -K to read the config file.
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--ftp-create-dirs"),
                QStringLiteral("-u"), QStringLiteral("tester:secret"), QStringLiteral("-K"), configPath});
    // Thirty-minute limit. It succeeds only on a normal exit with code 0, and otherwise curl's
    // stderr is printed.
    const bool ok =
        curl.waitForFinished(1800000) && curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
    if (!ok)
        out << "curl: " << QString::fromLocal8Bit(curl.readAllStandardError()) << Qt::endl;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Created first, so the environment and allocator setup of BenchApplication are in place
    // before anything else runs.
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
    // When a run fails, its last entry's text is printed as the reason.
    MessageBoxRecorder boxes;

    const QStringList args = app.arguments().mid(1);
    const LargeDiaryGenerator::Arguments parsed = AlbumBenchDiary::arguments(args);
    const LargeDiaryGenerator::Options& options = parsed.options;
    // Three rounds unless "--rounds" is given, and never fewer than 1.
    const int rounds = parsed.number(QStringLiteral("--rounds"), 3, 1);

    // Diary, page copies and curl config live in one temporary folder under the current directory,
    // removed when main returns.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-albumupload-XXXXXX"));
    const QString diary = dir.filePath(QStringLiteral("Baustelle.bb2"));
    if (!LargeDiaryGenerator::prepare(diary, options, parsed.source, parsed.keep, out))
        return 1;

    // Layouts are looked up in the Scripts folder beside the executable's folder.
    MXVScriptEnv::setScriptFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/../Scripts"));
    MXVDocument document;
    MXVAllEntryTableModel* entries = BenchFigures::openWholeDiary(document, diary, out);
    if (!entries)
        return 1;
    const QList<int> entryIds = AlbumBenchDiary::reportIds(entries);

    FtpTestServer server;
    if (!server.start()) {
        out << "no FTP server: " << server.errorText() << Qt::endl;
        return 1;
    }

    // The success dialog is closed as soon as it shows.
    QTimer closer;
    // Every 5 ms the active modal widget is checked. A success dialog is rejected so the upload
    // goes on without a user, and the timer runs for all rounds.
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* success =
                qobject_cast<MXVPhotoAlbumUploadSuccessDialog*>(QApplication::activeModalWidget()))
            success->reject();
    });
    closer.start();

    QList<double> buildTimes, uploadTimes, curlTimes;
    qint64 albumBytes = 0;
    int albumFiles = 0;
    bool ok = true;
    // Each round uploads into its own folder, runde1, runde2 …, and the loop stops after the first
    // failed round.
    for (int round = 0; round < rounds && ok; ++round) {
        const QString target = QStringLiteral("runde%1").arg(round + 1);
        MXVPhotoAlbumUploadDialog dialog(nullptr, &document, entryIds);
        // The loopback server's port is set on the handler directly. The fields then select a
        // custom server with the same credentials curl uses.
        dialog.ftpHandler()->setPort(server.port());
        dialog.findChild<QRadioButton*>(QStringLiteral("rbtCustomServer_"))->setChecked(true);
        dialog.findChild<QLineEdit*>(QStringLiteral("host_"))->setText(QStringLiteral("127.0.0.1"));
        dialog.findChild<QLineEdit*>(QStringLiteral("userID_"))->setText(QStringLiteral("tester"));
        dialog.findChild<QLineEdit*>(QStringLiteral("password_"))->setText(QStringLiteral("secret"));
        // The page name holds the round's folder, so every round's album lands under that folder
        // on the server.
        dialog.findChild<QLineEdit*>(QStringLiteral("filename_"))
            ->setText(target + QStringLiteral("/fotos.html"));
        dialog.findChild<QSpinBox*>(QStringLiteral("spinBoxPhotosPerPage"))->setValue(50);

        bool finished = false, failed = false;
        QEventLoop loop;
        // Connected before the click: if ftpDone already arrives during click(), finished is set
        // and the loop below is skipped.
        QObject::connect(dialog.ftpHandler(), &MXVFtpHandler::ftpDone, &loop, [&](bool error) {
            finished = true;
            failed = error;
            loop.quit();
        });
        // Keep copies of the pages for curl: the upload deletes them.
        const QString copies = dir.filePath(QStringLiteral("curl-%1").arg(round + 1));
        QDir().mkpath(copies);
        QElapsedTimer clock;
        clock.start();
        dialog.findChild<QPushButton*>(QStringLiteral("upload_"))->click();
        // Build time is how long click() takes to return. The rest of the transfer is timed by the
        // event loop below.
        const double buildMs = clock.nsecsElapsed() / 1e6;
        QStringList files;
        // Later pages are named from the first by dropping ".html" (5 characters) and adding
        // _N.html: "album.html" gives "album_2.html" for page 2.
        const QString first = document.lastScriptTempFile();
        for (int page = 0; page < document.getPhotoAlbumPageCnt(); ++page) {
            const QString source =
                page == 0 ? first : first.chopped(5) + QStringLiteral("_%1.html").arg(page);
            const QString copy = copies + QLatin1Char('/') + QFileInfo(source).fileName();
            // Copied right after the click, before the event loop lets the upload run on and
            // delete the pages.
            if (!QFile::copy(source, copy))
                ok = false;
            files << copy;
        }
        files << document.getImageFiles4Upload();
        clock.restart();
        // Waits until ftpDone, unless it has already come.
        if (!finished)
            loop.exec();
        const double uploadMs = clock.nsecsElapsed() / 1e6;
        // Only the last round's count and size are kept for the summary.
        const QPair<qint64, int> sent = folderSize(server.root() + QLatin1Char('/') + target);
        albumBytes = sent.first;
        albumFiles = sent.second;

        bool curled = false;
        const double curlMs = BenchFigures::timeMs(
            [&] {
                // curl writes into its own folder, curl1, curl2 …, so its files are counted apart
                // from the dialog's.
                return curlUpload(files, server.port(), QStringLiteral("curl%1").arg(round + 1),
                                  dir.filePath(QStringLiteral("curl.config")), out);
            },
            &curled);
        const QPair<qint64, int> curlSent =
            folderSize(server.root() + QStringLiteral("/curl%1").arg(round + 1));
        // A round counts only when every page was copied, the upload reported no error, curl
        // succeeded, and both the dialog and curl delivered exactly as many files as the list
        // holds.
        ok = ok && !failed && curled && sent.second == files.size() && curlSent.second == files.size();
        buildTimes << buildMs;
        uploadTimes << uploadMs;
        curlTimes << curlMs;
        out << "round " << round + 1 << ": build " << QString::number(buildMs, 'f', 0) << " ms, upload "
            << QString::number(uploadMs, 'f', 0) << " ms, curl " << QString::number(curlMs, 'f', 0) << " ms ("
            << sent.second << " files sent, curl " << curlSent.second << " of " << files.size() << ")"
            << Qt::endl;
        // The server's folder is emptied and recreated, so the next round's counts start from
        // nothing.
        QDir(server.root()).removeRecursively();
        QDir().mkpath(server.root());
    }
    if (!ok) {
        out << "a run failed" << (boxes.isEmpty() ? QString() : QStringLiteral(": ") + boxes.last().text)
            << Qt::endl;
        return 1;
    }
    // Medians, so a single slow round does not move the result.
    const double build = BenchFigures::median(buildTimes);
    const double upload = BenchFigures::median(uploadTimes);
    const double curl = BenchFigures::median(curlTimes);
    out << "\nalbum upload to the loopback FTP server: " << albumFiles << " files, "
        << albumBytes / (1024 * 1024) << " MiB" << Qt::endl;
    out << "median album build " << QString::number(build, 'f', 0) << " ms, upload "
        << QString::number(upload, 'f', 0) << " ms, curl (one connection) " << QString::number(curl, 'f', 0)
        << " ms" << Qt::endl;
    // The ratio is printed beside the target of 1.5, and the exit code does not depend on it.
    out << "upload / curl: " << QString::number(upload / curl, 'f', 2) << "   (target within 1.5)"
        << Qt::endl;
    return 0;
}

// Exports 500 stored photos as JPG through the main window's photo export and
// compares the time per photo with the bare work measured in the same run:
// decode the stored JPEG and encode it as a JPG file.
//
// Run: build/bench/bench_imageexport [photos] [rounds]
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "MessageBoxRecorder.h"

#include "app/MXVMainWindow.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"
#include "entry/MXVEntryWidget.h"
#include "resources/RvzResources.h"

#include <QBitArray>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace {

using namespace BenchFigures;

// A diary with one report holding the photos (category 1), each a stored picture of its own.
QList<int> fillPhotos(MXVMainWindow& window, int photos)
{
    // The window's own document is reused, so any diary it already holds is closed before a new
    // one is made.
    MXVDocument* document = window.document();
    if (document->isValid())
        document->close();
    if (!document->newDocument(false)) {
        qWarning("no new diary");
        return {};
    }
    // The report is made through the entry widget's own new-report action, and its id is then read
    // back from the entry table.
    window.findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"))->actionNew();
    QSqlQuery entry(*MXVDocument::getDatabase());
    // Only the first row is read, so the function returns an empty list when the table holds no
    // report.
    if (!entry.exec(QStringLiteral("SELECT id FROM entry")) || !entry.next()) {
        qWarning("no report");
        return {};
    }
    const int entryId = entry.value(0).toInt();
    QList<int> images;
    QSqlQuery insert(*MXVDocument::getDatabase());
    // One prepared statement serves every photo; values are bound in placeholder order, and each
    // row gets type 1, an empty caption and comment, and a fixed date.
    insert.prepare(QStringLiteral("INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, "
                                  "caption, comment, date) VALUES (?, ?, ?, 1, ?, '', '', '2026-05-04')"));
    // Each row's id and pos both equal i, so the photos are numbered 1 to photos in the report.
    for (int i = 1; i <= photos; ++i) {
        // The seed i gives each photo a picture of its own; a non-positive id from insertImage
        // ends the fill with an empty list.
        const int imageId = document->insertImage(QPixmap::fromImage(photoLikeImage(QSize(1024, 768), i)));
        if (imageId <= 0) {
            qWarning("image not stored");
            return {};
        }
        insert.addBindValue(i);
        insert.addBindValue(entryId);
        insert.addBindValue(i);
        insert.addBindValue(imageId);
        if (!insert.exec()) {
            qWarning("photo row not stored");
            return {};
        }
        images << imageId;
    }
    // The report id goes in front: for 500 photos the list holds 501 ids, which main checks and
    // then splits off with takeFirst.
    images.prepend(entryId);
    return images;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    RvzResources::init();
    QTextStream out(stdout);
    const int photos = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 500;
    const int rounds = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 3;

    auto window = std::make_unique<MXVMainWindow>();
    // Both globals point at this window while it is used and are cleared before it is destroyed at
    // the end.
    g_mainWindow = window.get();
    g_mainWindowWidget = window.get();
    MessageBoxRecorder quiet;
    QList<int> ids = fillPhotos(*window, photos);
    if (ids.size() != photos + 1) {
        out << "could not fill the diary\n";
        return 1;
    }
    const int entryId = ids.takeFirst();
    MXVDocument* document = window->document();
    // Of the five category bits only the first is set; the export receives them with the single
    // report id.
    QBitArray categories(5);
    categories.setBit(0);

    QTemporaryDir folders;
    QList<double> exportRuns;
    QList<double> bareRuns;
    for (int round = 0; round < rounds; ++round) {
        // Each round writes into fresh folders named export0, bare0 and so on, so counting a
        // folder's files counts only that round's output.
        const QString exportFolder = folders.filePath(QStringLiteral("export%1").arg(round));
        const QString bareFolder = folders.filePath(QStringLiteral("bare%1").arg(round));
        QDir().mkpath(exportFolder);
        QDir().mkpath(bareFolder);
        bool ok = false;
        exportRuns << timeMs(
            [&] {
                window->exportImages({{entryId}, categories, exportFolder, 2});
                // The export counts as done only when its folder holds exactly one file per photo;
                // timeMs passes this on through ok.
                return QDir(exportFolder).entryList(QDir::Files).size() == photos;
            },
            &ok);
        if (!ok) {
            out << "the export did not write every photo\n";
            return 1;
        }
        bareRuns << timeMs(
            [&] {
                for (int imageId : ids) {
                    // The bare work decodes the stored bytes as JPG and writes them with
                    // QImageWriter; a null picture or a failed write ends the round as failed.
                    const QImage picture = QImage::fromData(document->getImageData(imageId), "JPG");
                    QImageWriter writer(bareFolder + QStringLiteral("/%1.jpg").arg(imageId), "jpg");
                    if (picture.isNull() || !writer.write(picture))
                        return false;
                }
                return true;
            },
            &ok);
        if (!ok) {
            out << "the bare work failed\n";
            return 1;
        }
    }
    // The median of the rounds is spread over the photos: for example, 1500 ms for 500 photos
    // gives 3.00 ms per photo.
    const double exportMs = median(exportRuns) / photos;
    const double bareMs = median(bareRuns) / photos;
    out << QStringLiteral("photo export, %1 photos as JPG (median of %2 runs)\n").arg(photos).arg(rounds);
    out << QStringLiteral("  export:    %1 ms per photo\n").arg(exportMs, 0, 'f', 2);
    out << QStringLiteral("  bare work: %1 ms per photo (decode the stored JPEG, encode JPG)\n")
               .arg(bareMs, 0, 'f', 2);
    out << QStringLiteral("  ratio:     %1 (target within 1.2)\n").arg(exportMs / bareMs, 0, 'f', 2);
    // The document is closed and the globals cleared before the window itself is destroyed.
    document->close();
    g_mainWindow = nullptr;
    g_mainWindowWidget = nullptr;
    window.reset();
    return 0;
}

#include "media/PhotoImport.h"
#include "media/PhotoPanelRules.h"

#include "document/ExifDateTaken.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"
#include "media/EntryPhotoType.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>

#include <algorithm>

namespace PhotoImport {

namespace {
int appendPhoto(MXVDocument* document, int photoType, int entryId, const QDate& date, const QString& caption,
                int imageId)
{
    switch (photoType) {
    case PhotoProgress:
        return document->appendEntryPhoto1(entryId, date, caption, imageId);
    case PhotoDeficiency:
        return document->appendEntryPhoto2(entryId, date, caption, imageId);
    case PhotoObstruction:
        return document->appendEntryPhoto3(entryId, date, caption, imageId);
    case PhotoConstructionMeasure:
        return document->appendEntryPhoto4(entryId, date, caption, imageId);
    case PhotoConstructionMaterial:
        return document->appendEntryPhoto5(entryId, date, caption, imageId);
    default:
        return -1;
    }
}
} // namespace

QStringList imageFilesOfFolder(const QString& folder)
{
    const QStringList patterns = {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                  QStringLiteral("*.bmp"), QStringLiteral("*.gif"), QStringLiteral("*.tif"),
                                  QStringLiteral("*.tiff")};
    // The patterns match either case; the order is case-sensitive (upper case first).
    QStringList names = QDir(folder).entryList(patterns, QDir::Files, QDir::NoSort);
    std::sort(names.begin(), names.end());
    return names;
}

bool isPortrait(QSize size)
{
    return size.width() > 0 && size.height() > size.width() &&
           double(size.height()) / double(size.width()) > 1.34;
}

Result addFiles(MXVDocument* document, int photoType, int entryId, const QStringList& paths)
{
    Result result;
    MXVSqlTableModel* photos = document ? PhotoPanelRules::photoModel(document, photoType, entryId) : nullptr;
    if (!photos) {
        for (const QString& path : paths)
            result.notAdded << QFileInfo(path).fileName();
        return result;
    }
    // The whole run is one transaction, made durable once at its end: a
    // commit of its own per photo would wait for the disk once per file.
    // Each file keeps a level of its own, so a file that fails takes only
    // itself back.
    TransactionGuard run(document);
    for (const QString& path : paths) {
        const QString caption = QFileInfo(path).fileName();
        TransactionGuard guard(document, TransactionGuard::Savepoint);
        bool ok = run.began() && guard.began();
        const int imageId = ok ? document->createImage(path) : -1;
        ok = imageId > 0;
        int row = -1;
        if (ok) {
            row = appendPhoto(document, photoType, entryId, ExifDateTaken::photoDate(path), caption, imageId);
            ok = row >= 0 && photos->submitAllAndFetch();
        }
        if (!ok) {
            guard.rollback();
            // The row that could not be written goes; the model shows the diary again.
            photos->revertAll();
            photos->select();
            photos->fetchAll();
            result.notAdded << caption;
            continue;
        }
        if (!guard.commit()) {
            photos->select();
            photos->fetchAll();
            result.notAdded << caption;
            continue;
        }
        result.newRows << row;
        if (!result.portrait)
            result.portrait = isPortrait(document->getImagePixmap(imageId).size());
    }
    if (!run.commit()) {
        // Nothing of the run reached the diary.
        photos->select();
        photos->fetchAll();
        result.notAdded = QStringList();
        for (const QString& path : paths)
            result.notAdded << QFileInfo(path).fileName();
        result.newRows.clear();
        result.portrait = false;
    }
    return result;
}

} // namespace PhotoImport

/*
 * Builds the names and formats for exported photos: fileName joins cleaned diary, report, author,
 * category and id parts with underscores, while extension, filters and suffixes share one
 * numbering of formats in which 1 is PNG, 2 JPEG, 3 TIFF and 4 BMP.
 */
#include "media/ImageExportName.h"

#include "common/FileNamePart.h"

#include <QFileInfo>

QString ImageExportName::fileName(const QString& diaryPath, const QString& reportNumber,
                                  const QString& userId, int photoId, int photoType)
{
    // completeBaseName drops only the last suffix; when the cleaned result is empty, no leading
    // underscore is added.
    QString name = cleanPart(QFileInfo(diaryPath).completeBaseName());
    if (!name.isEmpty())
        name += QLatin1Char('_');
    name += tr("Bericht") + QLatin1Char('_');
    QString number = cleanPart(numberPart(reportNumber));
    if (!userId.isEmpty())
        number += QLatin1Char('-') + cleanPart(userId);
    name += number + QLatin1Char('_');
    const QString categories[] = {tr("Leistungsstand"), tr("Mängel"), tr("Behinderungen"), tr("Baumaßnahmen"),
                                  tr("Baustoffe")};
    // Types 1 to 5 follow EntryPhotoType's order; any other type leaves the category part out.
    if (photoType >= 1 && photoType <= 5)
        name += categories[photoType - 1] + QLatin1Char('_');
    // Padded to at least four digits: id 42 gives "0042", while 12345 keeps all five.
    name += QStringLiteral("%1").arg(photoId, 4, 10, QLatin1Char('0'));
    return name;
}

QString ImageExportName::extension(int format)
{
    switch (format) {
    case 2:
        return QStringLiteral(".jpg");
    case 3:
        return QStringLiteral(".tif");
    case 4:
        return QStringLiteral(".bmp");
    default:
        return QStringLiteral(".png");
    }
}

QStringList ImageExportName::filters()
{
    return {tr("Portable Network Graphics (*.png)"), tr("Joint Photographic Experts Group (*.jpg)"),
            tr("Tagged Image File (*.tif)"), tr("Windows Bitmap (*.bmp)")};
}

QStringList ImageExportName::suffixes()
{
    return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("tif"), QStringLiteral("bmp")};
}

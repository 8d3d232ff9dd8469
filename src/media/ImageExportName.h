#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// How exported photos are named and in which format they are written; the
// photo panel's export and the bulk export of the main window share it.
class ImageExportName
{
    Q_DECLARE_TR_FUNCTIONS(ImageExportName)

public:
    // Settings key of the folder photos were last exported to.
    static constexpr const char* ExportPathKey = "fileDialogPaths/imageExportPath";

    // The file name (without extension) of one exported photo: the diary's
    // base name, "Bericht", the report's number part and author, the category
    // word and the photo id padded to four digits. Every part taken from the
    // diary is cleaned, so the name never leads out of the export folder.
    static QString fileName(const QString& diaryPath, const QString& reportNumber, const QString& userId,
                            int photoId, int photoType);

    // The extension of an export format code: 2 ".jpg", 3 ".tif", 4 ".bmp", any other ".png".
    static QString extension(int format);

    // The save dialog's filters in the order of the format codes 1 to 4, and
    // the suffix each one stands for ("png", "jpg", "tif", "bmp").
    static QStringList filters();
    static QStringList suffixes();
};

#include "document/DocumentsConnection.h"

#include "platform/DurableFile.h"
#include "platform/PlainFiles.h"

#include <QCoreApplication>
#include <QFileInfo>

QString DocumentsConnection::refusalFor(const QString& path)
{
    QString irregular = QFileInfo::exists(path) && !isRegularFile(path) ? path : QString();
    if (irregular.isEmpty())
        irregular = irregularCompanion(path);
    if (irregular.isEmpty())
        return QString();
    return QCoreApplication::translate("MXVDocument",
                                       "Die Datei\n%1\nkann nicht geöffnet werden, da\n%2\nkeine gewöhnliche "
                                       "Datei ist.")
        .arg(DurableFile::nativePath(path), DurableFile::nativePath(irregular));
}

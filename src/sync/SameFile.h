#pragma once

#include "platform/DurableFile.h"

#include <QFileInfo>
#include <QString>

// True when both paths name one file: by its identity (links followed) when
// a exists, else by the absolute path they spell.
inline bool isSameFile(const QString& a, const QString& b)
{
    const DurableFile::FileIdentity first = DurableFile::identityOf(a);
    if (first.valid)
        return first == DurableFile::identityOf(b);
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

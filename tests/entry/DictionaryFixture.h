#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

// The program's own dictionaries, laid out by the build beside bin/ (and so
// also beside tests/): "../Dictionaries" from the executable's folder.
inline QString programDictionary(const QString& code)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Dictionaries/mxv_") +
                           code);
}

inline bool writeTextFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

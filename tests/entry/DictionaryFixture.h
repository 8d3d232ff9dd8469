#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextCodec>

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

// A dictionary of a few words, written in the given encoding to folder/small.aff
// and .dic; returns the base path to hand to setDictionary(). The spelling
// library stops looking for suggestions after a tenth of a second of processor
// time, which the large German dictionary can use up on a busy machine (it
// takes some 45 ms there for one word on a quiet one) and then leaves out the
// expected word; in this one every suggestion is found at once.
inline QString writeSmallDictionary(const QString& folder, const QByteArray& encoding = "UTF-8")
{
    const QString base = QDir(folder).filePath(QStringLiteral("small"));
    QTextCodec* const codec = QTextCodec::codecForName(encoding);
    if (!codec)
        return QString();
    const QByteArray aff = "SET " + encoding + "\nTRY " +
                           codec->fromUnicode(QStringLiteral("esianrtolcdugmphbfwkzvüäößyqjx")) + "\n";
    const QStringList words{QStringLiteral("Baustelle"), QStringLiteral("Mängel"), QStringLiteral("Größe"),
                            QStringLiteral("Die"),       QStringLiteral("ist"),    QStringLiteral("gut"),
                            QStringLiteral("hat"),       QStringLiteral("und")};
    const QByteArray dic = QByteArray::number(words.size()) + "\n" + codec->fromUnicode(words.join('\n')) + "\n";
    if (!writeTextFile(base + QStringLiteral(".aff"), aff) || !writeTextFile(base + QStringLiteral(".dic"), dic))
        return QString();
    return base;
}

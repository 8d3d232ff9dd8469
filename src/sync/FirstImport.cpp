/*
 * Checks the file names and folders of a first import and reads which diary an exchange file
 * names. followsNamingRule works at fixed positions derived from the diary's base name length and
 * the fixed middle part length, and only then runs a regular expression on the time stamp.
 * liesDirectlyIn and isInsideCloudRoot compare paths only after realPath has resolved them.
 * readDatabaseName turns the outcome of opening an ExchangeConnection and querying its meta table
 * into a Probe.
 */
#include "sync/FirstImport.h"

#include "sync/CloudFolders.h"
#include "sync/ExchangeConnection.h"
#include "sync/ExchangeFileRules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace FirstImport {

namespace {

// The real path of an existing file or folder; the cleaned absolute path of
// one that does not exist.
QString realPath(const QString& path)
{
    // canonicalFilePath resolves links and "." or ".." parts but is empty for a path that does not
    // exist, so such a path is only made absolute and cleaned, without resolving links.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

QString exchangeBaseName(const QString& databaseName)
{
    // Only the last dot counts: "Nord.alt.bb2" gives "Nord.alt", and ".bb2" gives an empty base.
    const int dot = databaseName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? databaseName : databaseName.left(dot);
}

bool followsNamingRule(const QString& databaseName, const QString& fileName)
{
    if (!ExchangeFile::isBareDiaryFileName(databaseName))
        return false;
    const QString base = exchangeBaseName(databaseName);
    const int n = base.size();
    const int stamp = ExchangeFile::MiddlePartLength;
    // Length and separators are checked first, so the fixed positions used below are in range: for
    // base "Nord.alt" (8 characters) the name needs 8 + 19 + 5 = 32 characters, a "." at index 8,
    // the stamp at 9 to 27 and the "." of ".bed" at index 28.
    if (fileName.size() != n + stamp + 5 || !fileName.startsWith(base, Qt::CaseSensitive) ||
        fileName.at(n) != QLatin1Char('.') || fileName.at(n + stamp + 1) != QLatin1Char('.'))
        return false;
    // Built once and reused; \A and \z tie the match to all 19 characters of the stamp.
    static const QRegularExpression pattern(
        QStringLiteral("\\A[0-9]{4}[-][0-1][0-9][-][0-3][0-9][T][0-2][0-9][-][0-5][0-9][-][0-5][0-9]\\z"));
    return pattern.match(fileName.mid(n + 1, stamp)).hasMatch() &&
           fileName.endsWith(QLatin1String(".bed"), Qt::CaseSensitive);
}

bool liesDirectlyIn(const QString& file, const QString& folder)
{
    if (file.isEmpty() || folder.isEmpty())
        return false;
    // The file's own folder is compared, so a file in a subfolder gives a longer path and fails;
    // neither path has to exist.
    return realPath(QFileInfo(file).absolutePath()) == realPath(folder);
}

QString cloudRoot(const QString& cloudSyncDir)
{
    QString root = cloudSyncDir;
    // The match is case sensitive.
    root.remove(QLatin1Char('/') + QLatin1String(CloudFolders::AppFolder), Qt::CaseSensitive);
    return root;
}

bool isInsideCloudRoot(const QString& folder, const QString& root)
{
    if (root.isEmpty())
        return true;
    const QString realRoot = realPath(root);
    return realPath(folder).left(realRoot.size()) == realRoot;
}

Probe readDatabaseName(const QString& exchangeFile)
{
    Probe probe;
    ExchangeConnection connection(exchangeFile);
    // The connection's error text is kept for the caller, and databaseName stays empty.
    if (!connection.isOpen()) {
        probe.result = Probe::NotOpened;
        probe.errorText = connection.errorText();
        return probe;
    }
    QSqlQuery query(connection.db());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT value FROM meta WHERE key = :key"));
    query.bindValue(QStringLiteral(":key"), QStringLiteral("database"));
    // A failing query (such as one on a file without a meta table), a missing row and an empty
    // value all leave databaseName empty, which becomes Invalid.
    if (query.exec() && query.next())
        probe.databaseName = query.value(QStringLiteral("value")).toString();
    probe.result = probe.databaseName.isEmpty() ? Probe::Invalid : Probe::Read;
    return probe;
}

} // namespace FirstImport

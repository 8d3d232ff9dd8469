/*
 * Runs headless chromium on the album check page and passes it the album's first page in a start
 * query parameter. After the browser exits, it cuts the findings out of the dumped DOM, turns the
 * HTML entities back into characters and splits the text into non-empty lines.
 */
#include "AlbumBrowserCheck.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace AlbumBrowserCheck {

QString chromium()
{
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

QStringList browse(const QString& firstPage, const QString& profileFolder)
{
    const QString check =
        qEnvironmentVariable("RVZ_SOURCE_DIR") + QStringLiteral("/tests/script/album/album_check.html");
    QUrl url = QUrl::fromLocalFile(check);
    // The start value is a file URL percent-encoded once more, so a ? or & inside it cannot end
    // the query early.
    url.setQuery(QStringLiteral("start=") +
                 QString::fromLatin1(QUrl::toPercentEncoding(QUrl::fromLocalFile(firstPage).toString())));
    QProcess browser;
    browser.start(chromium(),
                  {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                   QStringLiteral("--disable-gpu"), QStringLiteral("--allow-file-access-from-files"),
                   QStringLiteral("--user-data-dir=") + profileFolder,
                   QStringLiteral("--virtual-time-budget=60000"), QStringLiteral("--dump-dom"),
                   url.toString(QUrl::FullyEncoded)});
    if (!browser.waitForFinished(120000))
        return {QStringLiteral("FAIL browser did not finish")};
    QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    const int from = dom.indexOf(QLatin1String("<pre id=\"out\">"));
    const int to = dom.indexOf(QLatin1String("</pre>"));
    if (from < 0 || to < from)
        return {QStringLiteral("FAIL no findings: ") + dom +
                QString::fromUtf8(browser.readAllStandardError())};
    // 14 is the length of the opening pre tag, so only the text between the tags is kept.
    dom = dom.mid(from + 14, to - from - 14);
    // &amp; is replaced last, so text such as &amp;lt; becomes &lt; and not <.
    dom.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return dom.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace AlbumBrowserCheck

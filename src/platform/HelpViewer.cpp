/*
 * Resolves a help topic to an HTML file below the help folder and hands it to the desktop viewer.
 * The page comes from the locale's language folder where it exists, otherwise from the German
 * pages.
 */
#include "platform/HelpViewer.h"

#include "platform/DesktopServices.h"

#include <QDir>
#include <QFileInfo>

namespace HelpViewer {

namespace {
const char* const CompleteLanguage = "de";

QString pageIn(const QString& helpFolder, const QString& language, const QString& page)
{
    return QDir::cleanPath(helpFolder + QLatin1Char('/') + language + QLatin1Char('/') + page);
}
} // namespace

// German and Spanish locales give the language part of the name, for example "es_MX" gives "es".
// Every other locale gives "en".
QString languageFolder(const QLocale& locale)
{
    if (locale.language() == QLocale::German || locale.language() == QLocale::Spanish)
        return locale.name().section(QLatin1Char('_'), 0, 0);
    return QStringLiteral("en");
}

QString pagePath(const QString& helpFolder, const QString& language, const QString& topic)
{
    // Only a plain page name is taken: a topic cannot lead out of the help folder.
    QString page = QFileInfo(topic).fileName();
    if (page.isEmpty())
        page = QFileInfo(QLatin1String(StartPage)).fileName();
    const QString own = pageIn(helpFolder, language, page);
    // Only an existing file counts here. The German fallback path is returned without checking
    // that it exists.
    if (QFileInfo(own).isFile())
        return own;
    return pageIn(helpFolder, QLatin1String(CompleteLanguage), page);
}

bool show(const QString& helpFolder, const QLocale& locale, const QString& topic)
{
    return DesktopServices::openLocalFile(pagePath(helpFolder, languageFolder(locale), topic));
}

} // namespace HelpViewer

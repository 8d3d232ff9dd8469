#pragma once

#include <QLocale>
#include <QString>

// Shows the program's help: a folder of HTML pages per language below the
// help folder ("de", "es", "en"), opened in the desktop's viewer for HTML
// files. A page the language's folder lacks is taken from the German pages,
// which are complete.
namespace HelpViewer {

// The page the help opens at when no topic is given.
inline constexpr const char* StartPage = "/index.htm";

// The language folder of the help for the program language: "de" or "es" by
// the locale's name, "en" for every other language.
QString languageFolder(const QLocale& locale);

// The file that shows topic (a page such as "/Tagesdaten.htm"; empty or null:
// the start page) for the language: the language's page where it exists, else
// the German one.
QString pagePath(const QString& helpFolder, const QString& language, const QString& topic);

// Opens the page of the topic through the desktop; false when no program took it.
bool show(const QString& helpFolder, const QLocale& locale, const QString& topic);

} // namespace HelpViewer

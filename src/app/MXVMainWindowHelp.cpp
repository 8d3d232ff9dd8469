/*
 * Serves the help menu and related actions: the tip and welcome dialogs, opening the sample diary,
 * help pages chosen by entry section, and an about box whose version comes from the compile date.
 * The two tip dialogs exist only after createTipsWidgets has run; before that, both display
 * methods do nothing. The sample diary is looked up in a folder beside the program unless
 * setSampleProjectFolder has put another folder in place, and its file name follows the language
 * of the default locale.
 */
#include "app/MXVMainWindow.h"

#include "app/MXVTipsWidget.h"
#include "app/Startup.h"
#include "common/MXVMessageBox.h"
#include "platform/HelpViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Set by tests (and only there) to look for the sample diary elsewhere.
QString& sampleFolderOverride()
{
    // A function-local static keeps the override for the whole run; an empty string means no
    // override is set.
    static QString folder;
    return folder;
}

// Index 0 to 11 matches the three-letter month prefix of __DATE__; versionFromBuildDate turns the
// index into the month number by adding 1.
const char* const MonthAbbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

void MXVMainWindow::createTipsWidgets()
{
    // The flag tells the two instances apart: false builds the tips dialog, true the welcome page.
    m_tipsWidget = new MXVTipsWidget(this, false);
    m_welcomeWidget = new MXVTipsWidget(this, true);
}

void MXVMainWindow::displayWelcomePage()
{
    // A null pointer here means createTipsWidgets has not run yet, so the call shows nothing.
    if (m_welcomeWidget)
        m_welcomeWidget->exec();
}

void MXVMainWindow::displayTip()
{
    if (m_tipsWidget)
        m_tipsWidget->exec();
}

void MXVMainWindow::on_actionHelpHints_triggered()
{
    displayTip();
}

void MXVMainWindow::on_actionShowWelcomePage_triggered()
{
    displayWelcomePage();
}

void MXVMainWindow::on_actionOpenDemoProject_triggered()
{
    openSampleProject();
}

void MXVMainWindow::on_actionFileExit_triggered()
{
    // Closing the window asks about unsaved changes and stores the window's state.
    close();
}

QString MXVMainWindow::sampleProjectFileName(QLocale::Language language)
{
    // Every language other than German and Spanish gets the English file name.
    if (language == QLocale::German)
        return QStringLiteral("Musterprojekt.bb2");
    if (language == QLocale::Spanish)
        return QStringLiteral("Ejemplo.bb2");
    return QStringLiteral("Sampleproject.bb2");
}

QString MXVMainWindow::sampleProjectFolder()
{
    // A non-empty override wins over the folder beside the program.
    if (!sampleFolderOverride().isEmpty())
        return sampleFolderOverride();
    return Startup::programPath(QStringLiteral("../Projekte"));
}

void MXVMainWindow::setSampleProjectFolder(const QString& folder)
{
    sampleFolderOverride() = folder;
}

void MXVMainWindow::openSampleProject()
{
    const QString folder = sampleProjectFolder();
    // cleanPath folds the doubled slash that appears when the folder already ends in '/'.
    const QString path =
        QDir::cleanPath(folder + QLatin1Char('/') + sampleProjectFileName(QLocale().language()));
    // Both the folder and the file are checked first, so a missing sample diary gives this warning
    // instead of an open error.
    if (!QFileInfo(folder).isDir() || !QFileInfo(path).isFile()) {
        MXVMessageBox::warning(this, tr("Musterprojekt öffnen"),
                               tr("Das Musterprojekt konnte nicht geöffnet werden."));
        return;
    }
    openDocument(path, true, false);
}

QString MXVMainWindow::helpPageOfSection(int section)
{
    static const char* const pages[] = {"/Tagesdaten.htm",    "/Anwesende.htm", "/Astand.htm",
                                        "/Aktionen.htm",      "/Ausfhrung.htm", "/Baustoffe.htm",
                                        "/Planlieferung.htm", "/Maschinen.htm"};
    // Only sections 1 to 8 have a page; any other value gives an empty topic, and showHelp then
    // passes that empty topic to the viewer.
    if (section < 1 || section > int(sizeof(pages) / sizeof(pages[0])))
        return QString();
    return QLatin1String(pages[section - 1]);
}

void MXVMainWindow::showHelp(const QString& topic)
{
    // The default locale is the program language chosen by the user.
    HelpViewer::show(Startup::programPath(QStringLiteral("../Help")), QLocale(), topic);
}

void MXVMainWindow::on_actionHelpShowHelp_triggered()
{
    showHelp();
}

void MXVMainWindow::on_widgetEntry_doOpenHelp(int section)
{
    showHelp(helpPageOfSection(section));
}

QString MXVMainWindow::versionFromBuildDate(const QString& buildDate)
{
    const QString unknown = QStringLiteral("unknown");
    // __DATE__ always has the form "Mmm dd yyyy", which is 11 characters; any other length is not
    // parsed.
    if (buildDate.size() != 11)
        return unknown;
    int month = 0;
    // The loop does not break, and a prefix with no match leaves month at 0, which later gives
    // "unknown".
    for (int i = 0; i < 12; ++i)
        if (buildDate.left(3) == QLatin1String(MonthAbbreviations[i]))
            month = i + 1;
    QString day = buildDate.mid(4, 2);
    // __DATE__ pads one-digit days with a space, so " 7" becomes "07" before the number check.
    if (day.startsWith(QLatin1Char(' ')))
        day[0] = QLatin1Char('0');
    const QString year = buildDate.mid(7, 4);
    bool dayOk = false;
    bool yearOk = false;
    day.toInt(&dayOk);
    year.toInt(&yearOk);
    if (month == 0 || !dayOk || !yearOk)
        return unknown;
    // The month is zero-padded to two digits, so month 3 with day "07" gives the year followed by
    // "-03-07".
    return year + QLatin1Char('-') + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')) +
           QLatin1Char('-') + day;
}

QString MXVMainWindow::programVersion()
{
    // __DATE__ is the compile date of this source file, so the version changes only when this file
    // is rebuilt.
    return versionFromBuildDate(QLatin1String(__DATE__));
}

void MXVMainWindow::on_actionHelpInfoDialog_triggered()
{
    const QString version = programVersion();
    MXVMessageBox::Request about;
    about.icon = MXVMessageBox::Information;
    about.title = tr("Rivuvoroziz");
    about.textFormat = Qt::RichText;
    about.text =
        QCoreApplication::translate("Info", "<b>Rivuvoroziz</b><br>Das Bautagebuch für Bauleiter und "
                                            "Projektleiter<br><br>Version %1<br><br>"
                                            "Harventis - Software")
            .arg(version);
    MXVMessageBox::show(this, about);
}

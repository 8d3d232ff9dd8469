/*
 * Start-up helpers: a key filter that marks changes made by the user, paths relative to the
 * program folder, the language choice with its dictionary paths, the first file to open, the start
 * page, the seeding of the time recording persons list, and a restart on a special exit code. Most
 * of them take the QSettings store and read or write it directly. startPage needs the result of
 * firstFile, since a file given at start-up suppresses the welcome and tip pages.
 */
#include "Startup.h"

#include "common/CBtSettings.h"
#include "common/SettingsKeys.h"
#include "document/MXVGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSettings>
#include <QStandardPaths>

namespace Startup {

bool KeyPressEater::eventFilter(QObject* watched, QEvent* event)
{
    // Every key press except Escape sets g_changedByUser. Returning false lets the key reach the
    // watched object as usual.
    if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            g_changedByUser = true;
        return false;
    }
    return QObject::eventFilter(watched, event);
}

QString programPath(const QString& relative)
{
    // cleanPath resolves "..", so "../Dictionaries/x" for a program in /opt/app/bin gives
    // /opt/app/Dictionaries/x.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative);
}

QString userDictionaryFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // When there is no writable location, an empty string is returned instead of a folder name.
    if (base.isEmpty())
        return QString();
    return base + QStringLiteral("/Dictionaries");
}

int defaultLanguageCode(QLocale::Language system)
{
    // The six offered languages return their own QLocale value as the code.
    switch (system) {
    case QLocale::Chinese:
    case QLocale::English:
    case QLocale::French:
    case QLocale::German:
    case QLocale::Spanish:
    case QLocale::Ukrainian:
        return int(system);
    default:
        // C, POSIX and every language the program does not offer: its own.
        return int(QLocale::German);
    }
}

bool adoptFormerUserDictionary(const LanguageChoice& choice)
{
    // Copies only when both paths are set, the new file is missing and the old file exists. The
    // old file is left in place.
    if (choice.userDictionary.isEmpty() || choice.formerUserDictionary.isEmpty() ||
        QFileInfo::exists(choice.userDictionary) || !QFileInfo::exists(choice.formerUserDictionary))
        return false;
    // The per-user folder may not exist yet, and QFile::copy does not create folders.
    QDir().mkpath(QFileInfo(choice.userDictionary).absolutePath());
    return QFile::copy(choice.formerUserDictionary, choice.userDictionary);
}

LanguageChoice chooseLanguage(QSettings& settings)
{
    // With no stored language, the default comes from the system locale through
    // defaultLanguageCode.
    const int stored =
        settings
            .value(QLatin1String(SettingsKeys::Language), defaultLanguageCode(QLocale::system().language()))
            .toInt();
    struct Row
    {
        int code;
        QLocale::Language language;
        QLocale::Country country;
        const char* suffix;
        const char* dictionaryPart; // null: no spell checker
    };
    static const Row rows[] = {
        {25, QLocale::Chinese, QLocale::China, "zh_CN", nullptr},
        {31, QLocale::English, QLocale::UnitedKingdom, "en", "EN"},
        {37, QLocale::French, QLocale::France, "fr", "FR"},
        {42, QLocale::German, QLocale::Germany, "de", "DE"},
        {51, QLocale::English, QLocale::UnitedStates, "usa", "USA"},
        {111, QLocale::Spanish, QLocale::Spain, "es", "ES"},
        {129, QLocale::Ukrainian, QLocale::Ukraine, "uk", "UK"},
    };
    const Row* row = nullptr;
    // The codes in rows are distinct, so at most one row matches.
    for (const Row& r : rows)
        if (r.code == stored)
            row = &r;
    // An unknown stored code falls back to rows[1], and 31 is written back so that later reads
    // agree.
    if (!row) {
        row = &rows[1];
        settings.setValue(QLatin1String(SettingsKeys::Language), 31);
    } else if (!settings.contains(QLatin1String(SettingsKeys::Language))) {
        // Kept, so that every part of the program reads the same language.
        settings.setValue(QLatin1String(SettingsKeys::Language), row->code);
    }
    LanguageChoice choice;
    choice.code = row->code;
    choice.language = row->language;
    choice.country = row->country;
    choice.suffix = QLatin1String(row->suffix);
    // The Chinese row has no dictionaryPart, so its dictionary fields stay empty and
    // adoptFormerUserDictionary returns false for it.
    if (row->dictionaryPart) {
        const QString part = QLatin1String(row->dictionaryPart);
        choice.dictionary = programPath(QStringLiteral("../Dictionaries/mxv_") + part);
        const QString userFile = QStringLiteral("mxv_userDict_") + part + QStringLiteral(".txt");
        // Every language keeps the user's words in the per-user folder; the
        // program's folder is read-only once installed.
        choice.userDictionary = userDictionaryFolder() + QLatin1Char('/') + userFile;
        choice.formerUserDictionary = programPath(QStringLiteral("../Dictionaries/") + userFile);
    }
    return choice;
}

namespace {
FirstFile namedFile(const QString& path)
{
    FirstFile file;
    // The suffix comparison is case-sensitive: "x.bed" is imported, while "x.BED" is opened.
    file.kind = (QLatin1Char('.') + QFileInfo(path).suffix()) == QLatin1String(".bed") ? FirstFile::Import
                                                                                       : FirstFile::Open;
    file.path = path;
    return file;
}
} // namespace

FirstFile firstFile(QSettings& settings, const QStringList& arguments)
{
    const QString reopenKey = QStringLiteral("file/reopenFilename");
    // A stored reopen name wins over the command line and is removed, so it is used only once.
    if (settings.contains(reopenKey)) {
        FirstFile file;
        file.kind = FirstFile::Open;
        file.path = settings.value(reopenKey).toString();
        settings.remove(reopenKey);
        return file;
    }
    // The program path comes first; "exactly one argument" means one after it.
    if (arguments.size() == 2)
        return namedFile(arguments.at(1));
    // Otherwise the first "-file" that has another argument after it names the file.
    for (int i = 0; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == QLatin1String("-file"))
            return namedFile(arguments.at(i + 1));
    return FirstFile();
}

StartPage startPage(QSettings& settings, const FirstFile& first)
{
    // A file to open or import suppresses both pages. When both flags are set, the welcome page
    // wins over tips.
    if (first.kind != FirstFile::None)
        return StartPage::None;
    if (settings.value(QStringLiteral("tips/showWelcomePageOnStart"), false).toBool())
        return StartPage::WelcomePage;
    if (settings.value(QStringLiteral("tips/showTipsOnStart"), false).toBool())
        return StartPage::Tip;
    return StartPage::None;
}

void seedTimeRecordingPersons(QSettings& settings, int languageCode)
{
    const QString prefix = QStringLiteral("completer_%1/").arg(languageCode);
    const QString current = prefix + QCoreApplication::translate("Main", "Zeiterfassung") + QLatin1Char('/') +
                            QCoreApplication::translate("Main", "Personen");
    const QString former = prefix + QCoreApplication::translate("Main", "Bau-Besetzung") + QLatin1Char('/') +
                           QCoreApplication::translate("Main", "Personen");
    const QString values = QStringLiteral("values");
    const QString entry = QStringLiteral("centry");

    // A current list that already has entries is left untouched.
    settings.beginGroup(current);
    const int currentCount = settings.beginReadArray(values);
    settings.endArray();
    settings.endGroup();
    if (currentCount > 0)
        return;

    bool enabled = true;
    int regIdx = 1;
    QStringList words;
    settings.beginGroup(former);
    const int formerCount = settings.beginReadArray(values);
    settings.endArray();
    // With a former list, its flags and non-blank words move to the current group and the former
    // group is removed. Without one, six translated default words seed the list.
    const bool move = formerCount > 0;
    if (move) {
        enabled = settings.value(QStringLiteral("enabled"), true).toBool();
        // -1 marks a regIdx that is not stored; in that case it is not written to the current
        // group.
        regIdx = settings.value(QStringLiteral("regIdx"), -1).toInt();
        const int n = CBtSettings::beginReadPresentArray(settings, values);
        for (int i = 0; i < n; ++i) {
            settings.setArrayIndex(i);
            const QString word = settings.value(entry).toString();
            if (!word.simplified().isEmpty())
                words << word;
        }
        settings.endArray();
    }
    settings.endGroup();
    if (!move) {
        for (const char* word :
             {"Personen", "Bauleiter", "Polier/e", "Vorarbeiter", "Facharbeiter", "Helfer"})
            words << QCoreApplication::translate("Main", word);
    }

    settings.beginGroup(current);
    // enabled is written as 1 or 0.
    settings.setValue(QStringLiteral("enabled"), enabled ? 1 : 0);
    if (regIdx >= 0)
        settings.setValue(QStringLiteral("regIdx"), regIdx);
    // The array size is the number of kept words, which can be smaller than the former count
    // because blank words were dropped.
    settings.beginWriteArray(values, words.size());
    for (int i = 0; i < words.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(entry, words.at(i));
    }
    settings.endArray();
    settings.endGroup();
    if (move)
        settings.remove(former);
}

bool restartIfAsked(int exitCode, const QStringList& arguments, const ProcessStarter& starter)
{
    // Only RestartExitCode leads to a restart. The result is whatever the starter returns.
    if (exitCode != RestartExitCode)
        return false;
    // With no arguments, the program is started by its own path with an empty argument list.
    if (arguments.isEmpty())
        return starter(QCoreApplication::applicationFilePath(), QStringList());
    // The running program is started by its own path; the arguments stay as they were.
    return starter(QCoreApplication::applicationFilePath(), arguments.mid(1));
}

} // namespace Startup

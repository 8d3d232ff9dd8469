#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QSettings;

// The steps of program start-up that need no window, apart from main() so
// they can be tried one by one.
namespace Startup {

// Every key press in any window counts as a change by the user, except
// Escape, which only leaves or cancels.
class KeyPressEater : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The exit code by which the program asks to be started again.
inline constexpr int RestartExitCode = 1000;

// What one "language" setting stands for.
struct LanguageChoice
{
    int code = 31; // the code in use (31 for a value the program does not know)
    QLocale::Language language = QLocale::English;
    QLocale::Country country = QLocale::UnitedKingdom;
    QString suffix;         // of the translation files
    QString dictionary;     // base path of the dictionary, absolute; empty: no spell checker
    QString userDictionary; // path of the user dictionary, absolute
    // Where the user dictionary of this language was kept before, in the
    // program's folder; read once as a start when userDictionary is missing.
    QString formerUserDictionary;
};

// The language used while none is stored: the system's when the program
// offers it, else German, the program's own.
int defaultLanguageCode(QLocale::Language system);

// Copies the former user dictionary to the per-user folder when only the
// former exists; true when it was copied.
bool adoptFormerUserDictionary(const LanguageChoice& choice);

// The path of a folder or file given relative to the program's folder
// ("../Dictionaries" is a sibling of the folder that holds the executable).
QString programPath(const QString& relative);

// The per-user folder of the user dictionaries.
QString userDictionaryFolder();

// Maps the stored language; an unknown value is written back as 31.
LanguageChoice chooseLanguage(QSettings& settings);

// The first file to open at start-up.
struct FirstFile
{
    enum Kind
    {
        None,  // nothing named
        Open,  // open the diary at path
        Import // new diary, then import the report exchange file at path
    };
    Kind kind = None;
    QString path;
};

// Decides the first file from the remembered restart file and the command
// line (the program path first, as QCoreApplication::arguments() gives it).
// The remembered file is consumed.
FirstFile firstFile(QSettings& settings, const QStringList& arguments);

// What is shown by itself 2000 ms after start when no file was named.
enum class StartPage
{
    None,
    WelcomePage,
    Tip
};
StartPage startPage(QSettings& settings, const FirstFile& first);

// Seeds (or moves from its former place) the default persons list of the
// time recording for the language code.
void seedTimeRecordingPersons(QSettings& settings, int languageCode);

// After the event loop: on the restart code, starts the program again with
// the same arguments through the starter (program, arguments). True when it did.
using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
bool restartIfAsked(int exitCode, const QStringList& arguments, const ProcessStarter& starter);

} // namespace Startup

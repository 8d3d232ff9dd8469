/*
 * Runs the program's start-up in order. Memory tuning, resources and the application come first,
 * with its style, font and plugin path; then the stored language sets the default locale and Qt's
 * translators. A splash screen and the spell checker follow, and start-up stops if the SQLite
 * driver is missing. The main window is then restored, the first file opened and a delayed start
 * page queued, and dictionary problems are reported. The event loop runs last; afterwards a
 * restart may be started and the window is destroyed.
 */
#include "MXVMainWindow.h"
#include "Startup.h"
#include "StartupWindow.h"

#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/ScreenHelpers.h"
#include "common/SettingsKeys.h"
#include "document/MXVGlobals.h"
#include "entry/MXVSpellChecker.h"
#include "platform/MemoryTuning.h"
#include "resources/RvzResources.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QProxyStyle>
#include <QSplashScreen>
#include <QSqlDatabase>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace {

// Sets the small icon size to 22 pixels for every widget; every other metric comes from the base
// style.
class MyProxyStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override
    {
        if (metric == PM_SmallIconSize)
            return 22;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Loads a translator from the first folder that has the file; installed only when loaded.
void installTranslator(QApplication& app, std::vector<std::unique_ptr<QTranslator>>& keep,
                       const QString& name, const QStringList& folders)
{
    // The folders are tried in order, so a file in the program's own Translations folder is used
    // before Qt's installed one; a name found in no folder leaves those texts untranslated without
    // a message.
    for (const QString& folder : folders) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(name, folder)) {
            app.installTranslator(translator.get());
            // The vector keeps each loaded translator alive while the application uses it; a
            // translator that failed to load is deleted at the end of its loop pass.
            keep.push_back(std::move(translator));
            return;
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    MemoryTuning::keepFreedMemoryForReuse();
    RvzResources::init();
    // The attribute only takes effect when it is set before the QApplication is constructed.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    // The application takes ownership of the style.
    app.setStyle(new MyProxyStyle);
    QFont font = QApplication::font();
    font.setPointSize(10);
    QApplication::setFont(font);
    g_screenScaleFactor = screenScaleFactor();
    QCoreApplication::addLibraryPath(Startup::programPath(QStringLiteral("./plugins")));
    QCoreApplication::setOrganizationName(QStringLiteral("Harventis - Software"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("harventis.de"));
    QCoreApplication::setApplicationName(QStringLiteral("Rivuvoroziz"));

    CBtSettings settings;
    // The locale is chosen before the translators because their file names come from
    // locale.name(); for example, German with Germany gives qt_de_DE.
    const Startup::LanguageChoice language = Startup::chooseLanguage(settings);
    const QLocale locale(language.language, language.country);
    QLocale::setDefault(locale);

    // Qt's own texts; the program's texts are German in the code.
    std::vector<std::unique_ptr<QTranslator>> translators;
    const QStringList folders = {Startup::programPath(QStringLiteral("../Translations")),
                                 QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
    installTranslator(app, translators, QStringLiteral("qt_") + locale.name(), folders);
    installTranslator(app, translators, QStringLiteral("qtbase_") + locale.name(), folders);

    QSplashScreen splash(QPixmap(QStringLiteral(":/MXVMainWindow/Resources/splash.jpg")));
    splash.setWindowFlags(splash.windowFlags() | Qt::WindowStaysOnTopHint);
    splash.showMessage(
        QStringLiteral("<span style=\"color:white; font-size:18pt; font-weight:600\">Rivuvoroziz</span>"),
        Qt::AlignCenter, Qt::white);
    splash.show();
    // The splash closes itself after 4000 ms regardless of start-up; since the timer is bound to
    // the splash object, it cannot fire once the splash is gone.
    QTimer::singleShot(4000, &splash, &QWidget::close);

    // Spell checker.
    const QString userFolder = Startup::userDictionaryFolder();
    // An empty folder path skips creation; a failed mkpath is reported, and start-up still
    // continues.
    if (!userFolder.isEmpty() && !QDir().mkpath(userFolder))
        MXVMessageBox::critical(
            nullptr, QObject::tr("Fehler"),
            QObject::tr("Ordner %1 \nzum Speichern der Wörterbücher konnte nicht angelegt werden!")
                .arg(userFolder));
    // Runs after the folder is made because the copy goes into it; its result is not needed here.
    Startup::adoptFormerUserDictionary(language);
    const bool hasSpelling = !language.dictionary.isEmpty();
    // Both the .dic and .aff files at the dictionary's base path must exist; if either is missing,
    // no spell checker is made, and the problem is reported only after the window is shown.
    const bool dicExists = hasSpelling && QFileInfo(language.dictionary + QStringLiteral(".dic")).isFile();
    const bool affExists = hasSpelling && QFileInfo(language.dictionary + QStringLiteral(".aff")).isFile();
    bool dictionaryLoaded = false;
    if (dicExists && affExists) {
        g_spellChecker = new MXVSpellChecker(language.userDictionary);
        // dictionaryLoaded stays false when the dictionary cannot be set, and that case is
        // reported later as an initialisation error.
        dictionaryLoaded = g_spellChecker->setDictionary(language.dictionary);
        g_spellChecker->setActive(
            settings.value(QLatin1String(SettingsKeys::SpellCheckerActive), true).toBool());
    }
    // The spell checker dialog's stored position is set back to 200, 0 at every start.
    settings.setValue(QStringLiteral("spellCheckerDialogX"), 200);
    settings.setValue(QStringLiteral("spellCheckerDialogY"), 0);

    // Without the SQLite driver, the program shows the message and ends with code 0 before any
    // window is made.
    if (!QSqlDatabase::drivers().contains(QStringLiteral("QSQLITE"))) {
        MXVMessageBox::critical(
            nullptr, QObject::tr("Fehler"),
            QObject::tr("Ihre QT-Installation unterstützt SQLITE nicht. Bitte kontaktieren Sie "
                        "den Softwarehersteller."));
        return 0;
    }

    std::unique_ptr<MXVMainWindow> window = Startup::createMainWindow();
    // The geometry is restored first; an empty stored state, as on a first start, maximises the
    // window instead.
    window->restoreGeometry(settings.value(QLatin1String(SettingsKeys::MainWindowGeometry)).toByteArray());
    const QByteArray state = settings.value(QLatin1String(SettingsKeys::MainWindowState)).toByteArray();
    if (!state.isEmpty())
        window->restoreState(state, 0);
    else
        window->setWindowState(Qt::WindowMaximized);
    window->show();

    // Called once, because reading the remembered restart file also removes it from the settings.
    const Startup::FirstFile first = Startup::firstFile(settings, QCoreApplication::arguments());
    if (first.kind == Startup::FirstFile::Open) {
        window->openDocument(first.path, false, true);
    } else if (first.kind == Startup::FirstFile::Import) {
        // An import goes into a diary, so a new one is made first.
        window->newDocument(1);
        window->importReportExchangeFile(first.path);
    }
    // Closing the last window ends the event loop.
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    switch (Startup::startPage(settings, first)) {
    case Startup::StartPage::WelcomePage:
        // The window is the timer's context, so the page is not shown if the window is gone before
        // 2000 ms pass.
        QTimer::singleShot(2000, window.get(), [w = window.get()] { w->displayWelcomePage(); });
        break;
    case Startup::StartPage::Tip:
        QTimer::singleShot(2000, window.get(), [w = window.get()] { w->displayTip(); });
        break;
    case Startup::StartPage::None:
        break;
    }
    // The filter stays on main's stack until after app.exec() returns; installed on the
    // application, it sees the key presses of every window.
    Startup::KeyPressEater keyPressEater;
    app.installEventFilter(&keyPressEater);

    // Dictionary problems are reported only now, with the window shown, and at most one of them: a
    // missing .DIC, else a missing .AFF, else a failed load.
    if (hasSpelling) {
        const QString title = QObject::tr("Fehler");
        const QString missing = QObject::tr("Wörterbuch-Datei %1 exisitert nicht.");
        if (!dicExists)
            MXVMessageBox::warning(nullptr, title, missing.arg(language.dictionary + QStringLiteral(".DIC")));
        else if (!affExists)
            MXVMessageBox::warning(nullptr, title, missing.arg(language.dictionary + QStringLiteral(".AFF")));
        else if (!dictionaryLoaded)
            MXVMessageBox::warning(
                nullptr, title,
                QObject::tr("Fehler beim Initialisieren des Moduls Rechtschreibprüfung. Bitte "
                            "kontaktieren Sie den Softwarehersteller."));
    }
    // Seeding uses the language code that chooseLanguage settled, which is 31 for an unknown
    // stored value.
    Startup::seedTimeRecordingPersons(settings, language.code);

    const int exitCode = app.exec();
    const QStringList arguments = QCoreApplication::arguments();
    // The new process is started detached with this run's arguments, so it outlives the process
    // that is ending.
    Startup::restartIfAsked(exitCode, arguments, [](const QString& program, const QStringList& args) {
        return QProcess::startDetached(program, args);
    });
    // The window is destroyed after any restart has been started, and the exit code, including the
    // restart code, is returned.
    Startup::destroyMainWindow(window);
    return exitCode;
}

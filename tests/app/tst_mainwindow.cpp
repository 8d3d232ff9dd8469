/*
 * Tests the main window: that its form builds the expected menus, tool bar, actions, docks and
 * fonts, that each action reaches its slot by name, and that stored settings shape the window at
 * start. It also checks that report, list, print, spell checking and view commands work on an open
 * diary and do nothing without one. m_window holds one window at a time: tests that only read the
 * form share it through formWindow, while tests that change state build a fresh one through
 * makeWindow, which closes the previous one first. cleanup clears QSettings and the global spell
 * checker after each test. storedWeathers reads the database directly, to tell stored edits from
 * pending ones.
 */
#include "AppTestWindow.h"
#include "app/MXVMainWindow.h"
#include "app/ProgramHooks.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVEntryDateWidget.h"
#include "entry/MXVEntryListWidget.h"
#include "entry/MXVEntryWidget.h"
#include "entry/MXVSpellChecker.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"
#include "entry/MXVTableView.h"
#include "platform/WindowPlatform.h"
#include "print/CBtPrintout.h"
#include "print/MXVPrintPreviewWidget.h"
#include "print/lists/CBtMangelListeDialog.h"
#include "resources/RvzResources.h"

#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Actions the form makes without a command behind them.
const QStringList ActionsWithoutSlot = {
    QStringLiteral("actionFilePrintSettings"),
    QStringLiteral("actionEntryExportPocketPCEntry"),
    QStringLiteral("actionEntryExportPocketPCCompanyList"),
    QStringLiteral("actionEntryImportPocketPCEntry"),
    QStringLiteral("actionEntryGotoNumber"),
    QStringLiteral("actionFileRecentPlaceholder"),
    QStringLiteral("actionSyncFilePlaceholder"),
    QStringLiteral("actionImportSettings"),
    QStringLiteral("actionSynchronisierte_Dateien"),
};

// Commands of the window that later parts of the program bring, with the part
// that brings each. Their actions cannot be chosen until then. This list only
// ever shrinks.
const QMap<QString, QString> CommandsStillToCome = {
    {QStringLiteral("actionBerichte_bearbeiten"), QStringLiteral("report designer (not offered)")},
    {QStringLiteral("actionViewSaveRevertButtons"), QStringLiteral("hidden by design, no command yet")},
    {QStringLiteral("actionCompleter"), QStringLiteral("text suggestions switch")},
};

// A menu's entries: object names, "-" for a separator, a submenu by its name.
QStringList entries(const QList<QAction*>& actions)
{
    // Builds the list in the same space-separated form as the rows of menus_data.
    QStringList names;
    for (QAction* a : actions) {
        // A separator becomes "-" and a submenu's action is named by its menu's object name, so
        // the menu bar, whose actions are all submenus, reads like "menuFile menuDrucken ...".
        if (a->isSeparator())
            names << QStringLiteral("-");
        else if (a->menu())
            names << a->menu()->objectName();
        else
            names << a->objectName();
    }
    return names;
}

// What a menu shows: visible entries, with runs of separators collapsed and
// none at either end, as a menu with collapsible separators draws them.
QStringList shownTexts(QMenu* menu)
{
    // Mimics collapsible separators. In menuHelp, "Starthilfe, -, (hidden help), -, Auf Updates
    // prüfen" gives a single "-" between the two visible entries.
    QStringList texts;
    for (QAction* a : menu->actions()) {
        // Hidden actions are skipped before separators are judged, so separators on both sides of
        // a hidden entry fall together.
        if (!a->isVisible())
            continue;
        if (a->isSeparator()) {
            // No separator is added at the start or directly after another one.
            if (!texts.isEmpty() && texts.last() != QLatin1String("-"))
                texts << QStringLiteral("-");
        } else {
            texts << a->text();
        }
    }
    // Trailing separators are dropped, as in menuDrucken, whose last entry is "-".
    while (!texts.isEmpty() && texts.last() == QLatin1String("-"))
        texts.removeLast();
    return texts;
}

// Wavy underlines the spell checker put into the edit.
int marks(QTextEdit* edit)
{
    // Counts format ranges on each block's layout, where a syntax highlighter puts its formats,
    // rather than the text's own character formats. One misspelled word in a one-line edit gives
    // 1.
    int count = 0;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                ++count;
    return count;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;

    // Closing first keeps at most one window alive, and m_window always holds the newest one.
    MXVMainWindow* makeWindow()
    {
        closeWindow();
        m_window = AppTestWindow::open();
        return m_window.get();
    }

    // One window built without settings serves every test that only reads the form.
    MXVMainWindow* formWindow()
    {
        if (!m_window)
            makeWindow();
        return m_window.get();
    }

    void closeWindow() { AppTestWindow::close(m_window); }

    // A window on a new diary with three reports; the editor shows the first.
    MXVEntryWidget* windowWithThreeReports()
    {
        // A fresh window each time, so every caller starts from a new diary.
        MXVMainWindow* w = makeWindow();
        // Catches any message box shown while the reports are added.
        MessageBoxRecorder boxes;
        // The window starts on a new diary.
        if (!w->document()->isValid() || !w->document()->isNew())
            return nullptr;
        // A new diary starts with its first report.
        for (int i = w->document()->modelEntryAll()->rowCount(); i < 3; ++i)
            action("actionEntryNew")->trigger();
        // get aborts the run with qFatal if the editor is missing, so no null check is needed
        // here.
        MXVEntryWidget* editor = get<MXVEntryWidget>("widgetEntry");
        // Returns null if New did not bring the count to 3; the caller's QVERIFY then fails.
        if (w->document()->modelEntryAll()->rowCount() != 3)
            return nullptr;
        // Shows row 0, so each caller starts on the first report.
        editor->actionToFirst();
        return editor;
    }

    // Types into the shown report's weather without storing it.
    static bool editWeather(MXVEntryWidget* editor, const QString& weather)
    {
        // Writes to the model row the editor shows, not to the database: the editor counts the
        // change as pending, and storedWeathers does not see it until it is stored.
        const bool set =
            editor->document()->modelEntryAll()->setDataByRow(editor->currentRow(), "env_weather1", weather);
        // Processes pending events, so the editor can react to the model change before
        // pendingChanges is asked.
        QCoreApplication::processEvents();
        // True only if both the write succeeded and the editor reports a pending change.
        return set && editor->pendingChanges();
    }

    static QStringList storedWeathers()
    {
        QStringList weathers;
        // Reads the stored rows through the document's database in id order, so pending edits in
        // the model never show up here.
        QSqlQuery q(*MXVDocument::getDatabase());
        q.exec(QStringLiteral("SELECT env_weather1 FROM entry ORDER BY id"));
        while (q.next())
            weathers << q.value(0).toString();
        return weathers;
    }

    template <class T> T* get(const char* name) const
    {
        // Searches all descendants of the current window, so the name must be unique within it.
        T* child = m_window->findChild<T*>(QLatin1String(name));
        // qFatal ends the whole run instead of returning null, so callers can chain calls on the
        // result.
        if (!child)
            qFatal("no %s", name);
        return child;
    }

    // Unlike get, this returns null for an unknown name.
    QAction* action(const char* name) const { return m_window->findChild<QAction*>(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        // The first window is built from empty settings, which firstStartWithoutSettings relies
        // on.
        QSettings().clear();
    }

    void cleanupTestCase() { closeWindow(); }

    // Settings a test wrote do not reach the next one; the form window stays.
    void cleanup()
    {
        // Stored settings are wiped after every test.
        QSettings().clear();
        // Tests point g_spellChecker at a local checker; clearing it here stops a later window
        // from seeing one that no longer exists.
        g_spellChecker = nullptr;
    }

    void windowProperties()
    {
        MXVMainWindow* w = formWindow();
        QCOMPARE(w->objectName(), QStringLiteral("MXVMainWindowClass"));
        // The window starts on a new, empty diary.
        QCOMPARE(w->windowTitle(), QStringLiteral("Neues Dokument - Rivuvoroziz"));
        QCOMPARE(w->minimumWidth(), 1000);
        QVERIFY(w->isDockNestingEnabled());
        QVERIFY(!w->windowIcon().isNull());
        QCOMPARE(w->centralWidget()->objectName(), QStringLiteral("centralWidget"));
        QWidget* entry = w->findChild<QWidget*>(QStringLiteral("widgetEntry"));
        QVERIFY(entry);
        QCOMPARE(entry->minimumSize(), QSize(910, 410));
        QCOMPARE(entry->parentWidget()->objectName(), QStringLiteral("widgetBackground"));
        QVERIFY(entry->parentWidget()->autoFillBackground());
        QCOMPARE(get<QToolBar>("mainToolBar")->iconSize(), QSize(32, 32));
        QCOMPARE(w->toolBarArea(get<QToolBar>("mainToolBar")), Qt::TopToolBarArea);
        QCOMPARE(get<QToolBar>("mainToolBar")->windowTitle(), QStringLiteral("Symbolleiste"));
        QCOMPARE(get<QToolBar>("mainToolBar")->whatsThis(), QStringLiteral("Das ist die Firmenliste"));
        QCOMPARE(get<QMenu>("menuCloudSynchronisation")->whatsThis(),
                 QStringLiteral("Das ist die Synchronisation"));
        QCOMPARE(get<QToolBar>("mainToolBar")->styleSheet(),
                 QString::fromLatin1(MXVMainWindow::ToolBarStyleSheet));
        // Only the length of the menu bar's style sheet is compared, not its text.
        QCOMPARE(get<QMenuBar>("menuBar")->styleSheet().size(), 423);
        QVERIFY(!get<QMenuBar>("menuBar")->isNativeMenuBar());
    }

    // Each row gives a widget's object name, its expected title, and its entries as entries()
    // writes them. Rows with an empty title are the menu bar and the tool bar, which are not
    // QMenus and skip the title checks.
    void menus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("contents");
        QTest::newRow("menuBar") << "menuBar"
                                 << ""
                                 << "menuFile menuDrucken menuSynchronisation menuMasterData menuEntry "
                                    "menuSettings menuView menuHelp";
        QTest::newRow("Datei") << "menuFile"
                               << "Datei"
                               << "actionFileNew actionFileOpen menuFileRecent actionOpenDemoProject "
                                  "menuSyncFiles - actionFileSave actionFileSaveAs - actionCompactDB - "
                                  "actionImagesExport actionDictationManager actionDataExport - "
                                  "actionExportMasterData - actionFileExit";
        // The form's placeholder gives way to the recent files, none at first.
        QTest::newRow("Vorherige") << "menuFileRecent"
                                   << "Vorherige Dateien..."
                                   << "";
        // Likewise the synchronised files, none at first.
        QTest::newRow("Synchronisierte") << "menuSyncFiles"
                                         << "Synchronisierte Dateien..."
                                         << "";
        QTest::newRow("Drucken")
            << "menuDrucken"
            << "Drucken"
            << "actionFilePreviewEntry actionFilePrintEntries actionFilePrintEmptyEntry - "
               "actionProjektdatenblatt actionFilePrintCompanyList - actionTimeRecording "
               "actionMangelListe actionDelayList actionObstructionList actionMeasureList "
               "actionDirectiveList actionAuxiliaryServiceList actionMaterialList "
               "actionDeliveryList actionEquipment -";
        QTest::newRow("Synchronisation") << "menuSynchronisation"
                                         << "Synchronisation"
                                         << "menuCloudSynchronisation menuManuelle_Synchronisation";
        QTest::newRow("Automatisch")
            << "menuCloudSynchronisation"
            << "Automatisch"
            << "actionSelectCloud actionChangeGoogleDriveFolder - actionStartCloudSync "
               "actionStopCloudSync actionSyncNewCloudFile actionShowCloudSyncFiles - "
               "actionCloudSyncShortHelpMobile actionCloudSyncShortHelpNotebook "
               "actionGoogleSyncShortHelpChangeFolder";
        QTest::newRow("Manuell") << "menuManuelle_Synchronisation"
                                 << "Manuell"
                                 << "actionExchangeReport menuExportReport menuExportMasterData";
        // The title ends in a space, and the comparison is exact.
        QTest::newRow("Export Rivuvoroziz")
            << "menuExportReport"
            << "Export des Rivuvorozizs "
            << "actionExportDatabaseByEmail actionExportDatabaseBySdCard actionExportDatabaseByUSB";
        QTest::newRow("Export Stammdaten")
            << "menuExportMasterData"
            << "Export der Stammdaten "
            << "actionExportMasterDataByEmail actionExportMasterDataBySdCard actionExportMasterDataByUSB";
        QTest::newRow("Stammdaten")
            << "menuMasterData"
            << "Stammdaten"
            << "actionSettingsProjectData actionSettingsCompanyList "
               "menuFirmenliste_Im_Export actionSettingsProjectLogo actionSettingsChangeUID";
        QTest::newRow("Firmen") << "menuFirmenliste_Im_Export"
                                << "Firmen Im-/Export"
                                << "actionImportExternalCompanies actionEntryImportTextCompany "
                                   "actionEntryExportTextCompany";
        QTest::newRow("Baubericht") << "menuEntry"
                                    << "Baubericht"
                                    << "actionEntryNew actionEntryCopy actionEntryDelete actionEntryInsert "
                                       "actionExchangeReport_2 - actionSettingsSearch actionEntryAlterNumber "
                                       "actionEntryChangeUID - actionEntrySendAsEmail -";
        QTest::newRow("Einstellungen")
            << "menuSettings"
            << "Einstellungen"
            << "actionFormatCompany actionFotos_verkleinern actionSettingsSketchSize "
               "actionSettingsLanguage actionPrintoutSettings actionSchriftarten "
               "actionDrucktexte actionVorschlagtexte actionBerichte_bearbeiten "
               "actionNumberOfBackups actionFileSizeWarning - actionStartSpellChecking "
               "- actionExportImportSettings -";
        QTest::newRow("Ansicht")
            << "menuView"
            << "Ansicht"
            << "actionViewToolbar actionViewStatusbar actionViewEntryList "
               "actionEntrySearchByDate actionViewSaveRevertButtons - actionViewPhotoAlbum "
               "actionUploadPhotoAlbum -";
        QTest::newRow("Hilfe") << "menuHelp"
                               << "Hilfe"
                               << "actionHelpHints actionShowWelcomePage - actionHelpShowHelp - "
                                  "actionUpdateTest - actionHelpInfoDialog";
        // Tool bar entries have no submenus, so every name here is an action or "-".
        QTest::newRow("mainToolBar")
            << "mainToolBar"
            << ""
            << "actionFileNew actionFileOpen actionFileSave - actionFilePreviewEntry actionFilePDFCurEntry "
               "actionFilePrintEntries actionFilePrintCurEntry actionFilePrintEmptyEntry "
               "actionToolbarPrintCompanyList - actionSettingsCompanyList actionSettingsProjectData "
               "actionSettingsProjectLogo - actionEntryNew actionEntryCopy actionEntryDelete "
               "actionEntryInsert "
               "actionExchangeReport_2 actionEntrySendAsEmail actionSettingsSearch - actionViewPhotoAlbum "
               "actionUploadPhotoAlbum actionImagesExport - actionStartSpellCheckerDialog actionHelpShowHelp";
    }

    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(QString, title);
        QFETCH(QString, contents);
        MXVMainWindow* w = formWindow();
        // QWidget covers menus, the menu bar and the tool bar alike.
        QWidget* widget = w->findChild<QWidget*>(menu);
        QVERIFY(widget);
        QCOMPARE(entries(widget->actions()),
                 contents.isEmpty() ? QStringList() : contents.split(QLatin1Char(' ')));
        if (auto* m = qobject_cast<QMenu*>(widget)) {
            QCOMPARE(m->title(), title);
            // No '&' in a title, so no mnemonic letter is marked.
            QVERIFY(!m->title().contains(QLatin1Char('&')));
            // shownTexts draws menus the way this setting does.
            QVERIFY(m->separatorsCollapsible());
        }
    }

    void menuDetails()
    {
        MXVMainWindow* w = formWindow();
        // Some menus and the status bar use the platform's dialog font family.
        const QString shell = QString::fromLatin1(WindowPlatform::DialogFontFamily);
        for (QWidget* widget :
             {static_cast<QWidget*>(get<QMenu>("menuFileRecent")),
              static_cast<QWidget*>(get<QMenu>("menuSyncFiles")),
              static_cast<QWidget*>(get<QMenu>("menuSettings")),
              static_cast<QWidget*>(get<QMenu>("menuHelp")), static_cast<QWidget*>(get<QMenu>("menuView")),
              static_cast<QWidget*>(get<QMenu>("menuDrucken")),
              static_cast<QWidget*>(get<QStatusBar>("statusBar"))})
            QCOMPARE(widget->font().family(), shell);
        // The file menu keeps a different family.
        QCOMPARE(get<QMenu>("menuFile")->font().family() == shell, false);
        // The Windows family is drawn with the desktop's own family.
        QVERIFY(
            QFont::substitutes(shell).contains(WindowPlatform::dialogFontSubstitute(), Qt::CaseInsensitive));
        // Preparing the application again must not add a second substitute: the list stays at one
        // entry.
        WindowPlatform::prepareApplication();
        QCOMPARE(QFont::substitutes(shell).size(), 1);

        // Only the manual synchronisation menu shows its entries' tool tips.
        QVERIFY(get<QMenu>("menuManuelle_Synchronisation")->toolTipsVisible());
        QVERIFY(!get<QMenu>("menuSynchronisation")->toolTipsVisible());
        QVERIFY(!get<QMenu>("menuCloudSynchronisation")->toolTipsVisible());
        QVERIFY(!get<QMenu>("menuExportMasterData")->toolTipsVisible());
        QCOMPARE(get<QMenu>("menuExportReport")->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(get<QMenu>("menuExportReport")->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        // Every submenu named here carries its own icon.
        for (QMenu* m : {get<QMenu>("menuFileRecent"), get<QMenu>("menuSyncFiles"),
                         get<QMenu>("menuCloudSynchronisation"), get<QMenu>("menuManuelle_Synchronisation"),
                         get<QMenu>("menuExportReport"), get<QMenu>("menuExportMasterData"),
                         get<QMenu>("menuFirmenliste_Im_Export")})
            QVERIFY2(!m->icon().isNull(), qPrintable(m->objectName()));

        // With the help entry hidden the help menu shows no doubled separator.
        QCOMPARE(shownTexts(get<QMenu>("menuHelp")),
                 QStringList({QStringLiteral("Tips und Tricks"), QStringLiteral("Starthilfe"),
                              QStringLiteral("-"), QStringLiteral("Auf Updates prüfen"), QStringLiteral("-"),
                              QStringLiteral("Info über Rivuvoroziz")}));
        // Nor is its tool bar button shown.
        w->show();
        // The window must be shown before the tool bar's buttons have a visibility worth checking.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWidget* helpButton =
            get<QToolBar>("mainToolBar")->widgetForAction(get<QAction>("actionHelpShowHelp"));
        // Passes if the hidden action has no button at all or an invisible one.
        QVERIFY(!helpButton || !helpButton->isVisible());
        // A visible neighbour shows that the bar does draw buttons, so the check above is not
        // passing by accident.
        QVERIFY(get<QToolBar>("mainToolBar")
                    ->widgetForAction(get<QAction>("actionStartSpellCheckerDialog"))
                    ->isVisible());
    }

    void actions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<bool>("hasIcon");
        // tip defaults to empty, which means the tool tip must equal the text; icon defaults to
        // true.
        auto row = [](const char* name, const char* text, const char* tip = "", bool icon = true) {
            // Texts and tips are read as UTF-8 for the umlauts; names are plain Latin-1.
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text)
                                << QString::fromUtf8(tip) << icon;
        };
        row("actionFileNew", "Neu", "Erstellt ein neues Rivuvoroziz");
        row("actionFileOpen", "Öffnen", "Öffnet ein bestehendes Rivuvoroziz ");
        // The placeholders of the two file lists carry no icon.
        row("actionFileRecentPlaceholder", "Platzhalter", "", false);
        row("actionOpenDemoProject", "Musterprojekt öffnen", "Öffnet das Musterprojekt");
        row("actionSyncFilePlaceholder", "Platzhalter", "", false);
        row("actionFileSave", "Speichern", "Speichert das aktive Rivuvoroziz");
        row("actionFileSaveAs", "Speichern unter");
        row("actionCompactDB", "Datenbank bereinigen");
        row("actionImagesExport", "Bilder exportieren");
        row("actionDictationManager", "Diktate verwalten");
        row("actionDataExport", "Tabellen exportieren");
        row("actionExportMasterData", "Rivuvoroziz Folgedatei anlegen");
        row("actionFileExit", "Beenden");
        row("actionFilePreviewEntry", "Seitenansicht Baubericht", "Zeigt die Seitenansicht");
        row("actionFilePrintEntries", "Baubericht", "Druckt mehrere oder alle Bautagesberichte");
        row("actionFilePrintEmptyEntry", "Leeres Formblatt", "Druckt ein leeres Formblatt");
        row("actionProjektdatenblatt", "Projektdatenblatt");
        row("actionFilePrintCompanyList", "Firmenliste", "Druckt die Firmenliste");
        row("actionTimeRecording", "Baubesetzung Stundenlisten");
        row("actionMangelListe", "Mängelliste");
        row("actionDelayList", "Verzüge");
        row("actionObstructionList", "Behinderungen");
        row("actionMeasureList", "Wichtige Baumaßnahmen");
        row("actionDirectiveList", "Weisungen");
        row("actionAuxiliaryServiceList", "Zusatzleistungen");
        row("actionMaterialList", "Baustoffe");
        row("actionDeliveryList", "Pläne und Dokumente");
        row("actionEquipment", "Geräteeinsatz");
        row("actionSelectCloud", "Cloud auswählen");
        row("actionChangeGoogleDriveFolder", "Google Drive Ordner ändern");
        row("actionStartCloudSync", "Für geöffnetes Rivuvoroziz Cloud-Synchronisation einschalten");
        row("actionStopCloudSync", "Für geöffnetes Rivuvoroziz Cloud-Synchronisation ausschalten");
        row("actionSyncNewCloudFile", "Erst-Import eines Rivuvorozizs von anderem Gerät per Cloud");
        row("actionShowCloudSyncFiles", "Liste der Dateien mit eingeschalteter Synchronisation anzeigen");
        row("actionCloudSyncShortHelpMobile", "Wie synchronisiere ich Bautagebücher mit einem Mobilgerät?");
        row("actionCloudSyncShortHelpNotebook", "Wie synchronisiere ich Bautagebücher mit einem Notebook?");
        row("actionGoogleSyncShortHelpChangeFolder", "Wann muss ich den Google Drive Ordner ändern?");
        row("actionExchangeReport", "Import von Bauberichten");
        row("actionExportDatabaseByEmail", "Email",
            "Export des Rivuvorozizs für die Synchronisation per Email");
        row("actionExportDatabaseBySdCard", "SD-Karte",
            "Export des Rivuvorozizs für die Synchronisation mit SD-Karte");
        row("actionExportDatabaseByUSB", "USB",
            "Export des Rivuvorozizs für die Synchronisation über USB-Kabel");
        row("actionExportMasterDataByEmail", "Email",
            "Export der Stammdaten für die Synchronisation per Email");
        row("actionExportMasterDataBySdCard", "SD-Karte",
            "Export der Stammdaten für die Synchronisation mit SD-Karte");
        row("actionExportMasterDataByUSB", "USB",
            "Export der Stammdaten für die Synchronisation über USB-Kabel");
        row("actionSettingsProjectData", "Projektdaten bearbeiten",
            "Öffnet die Projektdaten zur Bearbeitung");
        row("actionSettingsCompanyList", "Firmenliste bearbeiten");
        row("actionImportExternalCompanies", "Import aus externer Adress-Datei",
            "Import externer Adressdaten in die Firmenliste");
        row("actionEntryImportTextCompany", "Import aus anderem Rivuvoroziz");
        row("actionEntryExportTextCompany", "Export");
        row("actionSettingsProjectLogo", "Logo hinzufügen / bearbeiten");
        row("actionSettingsChangeUID", "Benutzer-ID des aktuellen Autors");
        row("actionEntryNew", "Neu", "Erstellt einen neuen Bautagesbericht");
        row("actionEntryCopy", "Kopieren", "Kopiert einen bestehenden Bautagesbericht");
        row("actionEntryDelete", "Löschen", "Löscht einen bestehenden Bautagesbericht");
        row("actionEntryInsert", "Nachtragen", "Fügt einen neuen Bautagesbericht ein");
        row("actionExchangeReport_2", "Importieren",
            "Importiert Bautagesberichte aus einer Synchronisationsdatei");
        row("actionSettingsSearch", "Suchen", "Startet die Suchfunktion");
        row("actionEntryAlterNumber", "Nummer ändern");
        row("actionEntryChangeUID", "Autor ändern");
        row("actionEntrySendAsEmail", "Per E-Mail versenden", "Emailversand des aktuellen Bautagesberichtes");
        row("actionFormatCompany", "Firmendaten Ausgabeformat");
        row("actionFotos_verkleinern", "Bildgröße Fotos einstellen");
        row("actionSettingsSketchSize", "Bildgröße Skizzen einstellen");
        row("actionSettingsLanguage", "Sprache wählen");
        row("actionPrintoutSettings", "Druckeinstellungen", "Druckeinstellungen");
        row("actionSchriftarten", "Schriftarten ändern");
        row("actionDrucktexte", "Texte ändern - Druck");
        row("actionVorschlagtexte", "Texte ändern - Eingabe");
        row("actionBerichte_bearbeiten", "Eigene Berichte erstellen");
        row("actionNumberOfBackups", "Datensicherung Backups");
        row("actionFileSizeWarning", "Stammdaten Export");
        row("actionExportImportSettings", "Einstellungen sichern/laden");
        row("actionViewToolbar", "Symbolleiste");
        row("actionViewStatusbar", "Statusleiste");
        row("actionViewEntryList", "Bautagesberichte");
        row("actionEntrySearchByDate", "Bauberichts-Kalender");
        row("actionViewSaveRevertButtons", "Speichern/Verwerfen-Knöpfe", "", false);
        row("actionViewPhotoAlbum", "Fotoalbum öffnen", "Öffnet das Fotoalbum");
        row("actionUploadPhotoAlbum", "Fotoalbum hochladen");
        row("actionHelpHints", "Tips und Tricks");
        row("actionShowWelcomePage", "Starthilfe");
        row("actionHelpShowHelp", "Hilfe", "Startet die Rivuvoroziz Hilfe");
        row("actionUpdateTest", "Auf Updates prüfen");
        row("actionHelpInfoDialog", "Info über Rivuvoroziz");
        row("actionFilePDFCurEntry", "Aktuellen Bautagesbericht", "PDF-Datei vom aktuellen Bautagesbericht");
        row("actionFilePrintCurEntry", "Aktuellen Bautagesbericht", "Druckt den aktuellen Bautagesbericht");
        row("actionToolbarPrintCompanyList", "Firmenliste", "Druckt die Firmenliste");
        row("actionStartSpellCheckerDialog", "Rechtschreibung prüfen", "Rechtschreibung prüfen");
        row("actionFilePrintSettings", "Druckereinstellungen");
        row("actionEntryExportPocketPCEntry", "Baubericht");
        row("actionEntryExportPocketPCCompanyList", "Firmenliste");
        row("actionEntryImportPocketPCEntry", "Baubericht");
        row("actionEntryExportPocketPC", "Baubericht für Pocket PC");
        row("actionEntryImportPocketPC", "Baubericht aus Pocket PC");
        row("actionEntryExportPocketPCCompany", "Firmenliste für Pocket PC");
        row("actionEntryGotoFirst", "Erster Baubericht", "Geht zum ersten Bautagesbericht");
        row("actionEntryGotoPrevious", "Vorheriger Baubericht", "Geht zum vorherigen Bautagesbericht");
        row("actionEntryGotoNext", "Nächster Baubericht", "Geht zum nächsten Bautagesbericht");
        row("actionEntryGotoLast", "Letzter Baubericht", "Geht zum letzten Bautagesbericht");
        row("actionEntryGotoNumber", "Anzeigen", "Geht zum eingegebenen Bautagesbericht");
        // The text suggestions switch is checkable and has no icon.
        row("actionCompleter", "Textvorschläge verwenden", "", false);
        row("actionEigene_Berichte", "Eigene Berichte...");
        row("actionImportSettings", "Import der Einstellungen", "", false);
        row("actionSynchronisierte_Dateien", "Synchronisierte Dateien...", "", false);
    }

    void actions()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(bool, hasIcon);
        formWindow();
        QAction* a = m_window->findChild<QAction*>(name);
        QVERIFY(a);
        // Each action's parent must be the window itself, since other tests search direct children
        // only.
        QCOMPARE(a->parent(), m_window.get());
        // The tool tip check below strips "...": "Synchronisierte Dateien..." expects
        // "Synchronisierte Dateien" when no tip is given.
        QCOMPARE(a->text(), text);
        // An action without its own tool tip shows its text without the ellipsis.
        QCOMPARE(a->toolTip(), toolTip.isEmpty() ? QString(text).remove(QStringLiteral("...")) : toolTip);
        QCOMPARE(!a->icon().isNull(), hasIcon);
        // No action in the table has a shortcut.
        QVERIFY(a->shortcut().isEmpty());
        QVERIFY(a->shortcuts().isEmpty());
    }

    void everyActionIsInTheTable()
    {
        formWindow();
        QStringList names;
        // Direct children only, so actions owned by menus or other widgets are not counted, and
        // only names starting with "action" count.
        for (QAction* a : m_window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
            if (a->objectName().startsWith(QLatin1String("action")))
                names << a->objectName();
        // Only the count is compared, not the names, so the total has to stay 105.
        QCOMPARE(names.size(), 105);
    }

    void actionStates()
    {
        formWindow();
        // These four stay in the form but are never shown.
        for (const char* hidden : {"actionEntryExportPocketPC", "actionEntryImportPocketPC",
                                   "actionEntryExportPocketPCCompany", "actionBerichte_bearbeiten"})
            QVERIFY2(!action(hidden)->isVisible(), hidden);
        // The help action is both hidden and disabled, which menuDetails sees in the help menu and
        // tool bar.
        QVERIFY(!action("actionHelpShowHelp")->isVisible());
        QVERIFY(!action("actionHelpShowHelp")->isEnabled());
        // This switch is checkable but hidden and disabled.
        QVERIFY(action("actionViewSaveRevertButtons")->isCheckable());
        QVERIFY(!action("actionViewSaveRevertButtons")->isVisible());
        QVERIFY(!action("actionViewSaveRevertButtons")->isEnabled());
        QVERIFY(action("actionCompleter")->isCheckable());
        QVERIFY(!action("actionCompleter")->isChecked());
        // The role affects how platforms with a native application menu place this entry.
        QCOMPARE(action("actionImportExternalCompanies")->menuRole(), QAction::ApplicationSpecificRole);
        // The tool bar text of Nachtragen differs from its menu text, and it has no status tip.
        QCOMPARE(action("actionEntryInsert")->iconText(), QStringLiteral("Einfügen"));
        QCOMPARE(action("actionEntryInsert")->statusTip(), QString());
        QCOMPARE(action("actionFotos_verkleinern")->iconText(), QStringLiteral("Bildgröße Fotos einstellen"));
        QCOMPARE(action("actionPrintoutSettings")->iconText(), QStringLiteral("Druckeinstellungen"));
        // The placeholder entries of the two file lists and the navigation actions appear nowhere.
        for (const char* offMenu :
             {"actionEntryGotoFirst", "actionEntryGotoNumber", "actionEntryExportPocketPC"})
            QVERIFY2(action(offMenu)->associatedWidgets().isEmpty(), offMenu);
    }

    // Every action but the nine without a command reaches its slot by name;
    // those whose command is still to come cannot be chosen meanwhile.
    void actionsReachTheirSlots()
    {
        // A fresh window, because the loop below disconnects each action from its slot and would
        // break a shared window.
        MXVMainWindow* w = makeWindow();
        QStringList unconnected;
        for (QAction* a : w->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QString name = a->objectName();
            if (!name.startsWith(QLatin1String("action")))
                continue;
            // The byte string copies what the SLOT() macro produces: a leading '1' marks a slot.
            // indexOfSlot needs the bare signature, hence mid(1).
            const QByteArray slot = "1on_" + name.toLatin1() + "_triggered()";
            const bool hasSlot = w->metaObject()->indexOfSlot(slot.mid(1).constData()) >= 0;
            // disconnect returns true only if such a connection existed, so it both detects and
            // removes it. Both triggered() and triggered(bool) are tried, since a slot can be tied
            // to either.
            const bool connected =
                hasSlot && (QObject::disconnect(a, SIGNAL(triggered()), w, slot.constData()) ||
                            QObject::disconnect(a, SIGNAL(triggered(bool)), w, slot.constData()));
            // Actions without a command must have neither a slot nor a connection.
            if (ActionsWithoutSlot.contains(name)) {
                QVERIFY2(!connected, qPrintable(name));
                QVERIFY2(!hasSlot, qPrintable(name));
            } else if (CommandsStillToCome.contains(name)) {
                // Once such a slot exists the test fails, so the entry is removed from
                // CommandsStillToCome; until then the action must be disabled.
                QVERIFY2(!connected,
                         qPrintable(name + QLatin1String(" has its slot now: take it off the list")));
                QVERIFY2(!a->isEnabled(), qPrintable(name));
            } else {
                // Collected rather than failed at once, so a single run lists every unconnected
                // action.
                if (!connected)
                    unconnected << name;
            }
        }
        QCOMPARE(unconnected, QStringList());
        // The nine actions without a command still stay enabled.
        for (const QString& name : ActionsWithoutSlot)
            QVERIFY2(w->findChild<QAction*>(name)->isEnabled(), qPrintable(name));
    }

    void firstStartWithoutSettings()
    {
        MXVMainWindow* w = formWindow();
        QVERIFY(w->recentFiles().isEmpty());
        // Without a stored cloud the active cloud is 0 and only the cloud selection shows.
        QCOMPARE(w->activeCloud(), 0);
        for (const char* cloud : {"actionStartCloudSync", "actionStopCloudSync", "actionSyncNewCloudFile",
                                  "actionShowCloudSyncFiles", "actionChangeGoogleDriveFolder",
                                  "actionGoogleSyncShortHelpChangeFolder"})
            QVERIFY2(!action(cloud)->isVisible(), cloud);
        QVERIFY(action("actionSelectCloud")->isVisible());
        // Both docks start on the right and can only be closed, not moved or floated.
        for (QDockWidget* dock : {w->entryListDock(), w->entryDateDock()}) {
            QVERIFY(!dock->isHidden());
            QCOMPARE(w->dockWidgetArea(dock), Qt::RightDockWidgetArea);
            QCOMPARE(dock->features(), QDockWidget::DockWidgetClosable);
            // The close button of the title bar is found, so closing the dock can be heard.
            QVERIFY(WindowPlatform::dockCloseButton(dock));
        }
        QCOMPARE(w->entryListDock()->windowTitle(), QStringLiteral("Bautagesberichte"));
        QCOMPARE(w->entryListDock()->widget(), static_cast<QWidget*>(w->entryListWidget()));
        QCOMPARE(w->entryDateDock()->windowTitle(), QStringLiteral("Bauberichts-Kalender"));
        QCOMPARE(w->entryDateDock()->widget(), static_cast<QWidget*>(w->entryDateWidget()));
        // The dock hint is still owed on a first start.
        QVERIFY(w->dockHintPending());
        // The preview and search docks start floating and hidden.
        QVERIFY(w->previewDock()->isFloating());
        QVERIFY(w->previewDock()->isHidden());
        QCOMPARE(w->previewDock()->windowTitle(), QStringLiteral("Druck-Ansicht"));
        QVERIFY(w->printPreviewWidget());
        QCOMPARE(w->previewDock()->widget(), w->printPreviewWidget());
        QVERIFY(w->searchDock()->isFloating());
        QVERIFY(w->searchDock()->isHidden());
        QCOMPARE(w->searchDock()->windowTitle(), QStringLiteral("Volltextsuche"));
        QCOMPARE(w->dockWidgetArea(w->searchDock()), Qt::LeftDockWidgetArea);
        QVERIFY(w->searchDock()->features().testFlag(QDockWidget::DockWidgetFloatable));
        // The status bar clock ticks every 1000 ms.
        QVERIFY(w->statusBarClock()->isActive());
        QCOMPARE(w->statusBarClock()->interval(), 1000);
        // The static document instance is the window's own document, with the window as its
        // QObject parent.
        QVERIFY(MXVDocument::instance);
        QCOMPARE(MXVDocument::instance, w->document());
        QCOMPARE(w->document()->parent(), w);
        // Nothing is synchronised, so the submenu of synchronised files is hidden.
        QVERIFY(!get<QMenu>("menuSyncFiles")->menuAction()->isVisible());
    }

    void storedSettings_data()
    {
        QTest::addColumn<int>("cloud");
        QTest::addColumn<bool>("cloudActions");
        QTest::addColumn<bool>("googleActions");
        // Cloud 0 shows no sync actions, 1 the four sync actions, and 2 adds the two folder
        // actions.
        QTest::newRow("none") << 0 << false << false;
        QTest::newRow("Dropbox") << 1 << true << false;
        QTest::newRow("Google Drive") << 2 << true << true;
    }

    void storedSettings()
    {
        QFETCH(int, cloud);
        QFETCH(bool, cloudActions);
        QFETCH(bool, googleActions);
        QSettings settings;
        settings.setValue(QLatin1String(SettingsKeys::ActiveCloud), cloud);
        settings.setValue(QLatin1String(SettingsKeys::RecentFileList),
                          QStringList({QStringLiteral("/a/one.bb2"), QStringLiteral("/b/two.bb2")}));
        // Written to storage before the window reads its own QSettings at construction.
        settings.sync();
        MXVMainWindow* w = makeWindow();
        QCOMPARE(w->activeCloud(), cloud);
        QCOMPARE(w->recentFiles(), QStringList({QStringLiteral("/a/one.bb2"), QStringLiteral("/b/two.bb2")}));
        QStringList shown;
        // Each recent file entry shows the file name and carries the full path in its data, as in
        // "one.bb2=/a/one.bb2".
        for (QAction* entry : get<QMenu>("menuFileRecent")->actions())
            shown << entry->text() + QLatin1Char('=') + entry->data().toString();
        QCOMPARE(shown,
                 QStringList({QStringLiteral("one.bb2=/a/one.bb2"), QStringLiteral("two.bb2=/b/two.bb2")}));
        for (const char* name : {"actionStartCloudSync", "actionStopCloudSync", "actionSyncNewCloudFile",
                                 "actionShowCloudSyncFiles"})
            QCOMPARE(action(name)->isVisible(), cloudActions);
        QCOMPARE(action("actionChangeGoogleDriveFolder")->isVisible(), googleActions);
        QCOMPARE(action("actionGoogleSyncShortHelpChangeFolder")->isVisible(), googleActions);
        // No Google Drive folder is found here, so none is stored.
        QVERIFY(!QSettings().contains(QLatin1String(SettingsKeys::ActiveGDriveFolder)));
    }

    void closedDocksStayClosed_data()
    {
        QTest::addColumn<bool>("list");
        QTest::addColumn<bool>("calendar");
        QTest::newRow("list closed") << false << true;
        QTest::newRow("calendar closed") << true << false;
        QTest::newRow("both closed") << false << false;
    }

    void closedDocksStayClosed()
    {
        QFETCH(bool, list);
        QFETCH(bool, calendar);
        QSettings settings;
        settings.setValue(QLatin1String(SettingsKeys::ShowDockWidgetEntryList), list);
        settings.setValue(QLatin1String(SettingsKeys::ShowDockWidgetEntryDate), calendar);
        settings.sync();
        MXVMainWindow* w = makeWindow();
        // A stored false hides that dock, and the other stays shown.
        QCOMPARE(!w->entryListDock()->isHidden(), list);
        QCOMPARE(!w->entryDateDock()->isHidden(), calendar);
    }

    void interfaceWhileTheWindowLives()
    {
        MXVMainWindow* w = makeWindow();
        QCOMPARE(g_mainWindow->widget(), static_cast<QWidget*>(w));
        // Neither a never-synchronised path nor an empty string counts as an auto sync file.
        QVERIFY(!g_mainWindow->isAutoSyncFile(QStringLiteral("/tmp/x.bb2")));
        QVERIFY(!g_mainWindow->isAutoSyncFile(QString()));
        // The deficiency photo panel follows the report the editor shows.
        QCOMPARE(g_mainWindow->deficiencyPhotoPanelEntryId(),
                 w->findChild<MXVEntryWidget*>()->currentEntryId());
        QVERIFY(g_mainWindow->canUploadPhotoAlbum());
        // The sync button starts hidden, and setSyncButtonVisible switches it both ways.
        auto* synch = get<QWidget>("pbSynch");
        QVERIFY(synch->isHidden());
        g_mainWindow->setSyncButtonVisible(true);
        QVERIFY(!synch->isHidden());
        g_mainWindow->setSyncButtonVisible(false);
        QVERIFY(synch->isHidden());
    }

    void spellCheckingActions_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("withChecker");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("text");
        // The text reads "ein" unless a checker is present and active; with language 25 both spell
        // check actions are hidden.
        QTest::newRow("German, no checker") << 42 << false << true << true << "Rechtschreibprüfung ein";
        QTest::newRow("German, active") << 42 << true << true << true << "Rechtschreibprüfung aus";
        QTest::newRow("German, switched off") << 42 << true << false << true << "Rechtschreibprüfung ein";
        QTest::newRow("Chinese") << 25 << false << true << false << "Rechtschreibprüfung ein";
    }

    void spellCheckingActions()
    {
        QFETCH(int, language);
        QFETCH(bool, withChecker);
        QFETCH(bool, active);
        QFETCH(bool, visible);
        QFETCH(QString, text);
        // Set before makeWindow, because the window reads the language and the checker when it is
        // built.
        QSettings().setValue(QLatin1String(SettingsKeys::Language), language);
        // An empty path gives the checker no user word list.
        MXVSpellChecker checker(QString{});
        checker.setActive(active);
        // A null pointer stands for a program without a loaded checker.
        g_spellChecker = withChecker ? &checker : nullptr;
        makeWindow();
        QCOMPARE(action("actionStartSpellChecking")->text(), text);
        QCOMPARE(action("actionStartSpellChecking")->isVisible(), visible);
        QCOMPARE(action("actionStartSpellCheckerDialog")->isVisible(), visible);
        // The window is destroyed here, while checker is still in scope, instead of being left for
        // a later test.
        m_window.reset();
    }

    void switchingSpellChecking()
    {
        MXVSpellChecker checker(QString{});
        g_spellChecker = &checker;
        MXVMainWindow* w = makeWindow();
        // Counts one rehighlight request per successful switch.
        QSignalSpy rehighlight(w, &MXVMainWindow::rehighlightAllSpellCheckerWidgets);
        QAction* a = action("actionStartSpellChecking");
        // The checker starts active, so the first trigger turns it off and stores false.
        a->trigger();
        QVERIFY(!checker.isActive());
        QCOMPARE(a->text(), QStringLiteral("Rechtschreibprüfung ein"));
        QCOMPARE(QSettings().value(QLatin1String(SettingsKeys::SpellCheckerActive)), QVariant(false));
        QCOMPARE(rehighlight.count(), 1);
        a->trigger();
        QVERIFY(checker.isActive());
        QCOMPARE(a->text(), QStringLiteral("Rechtschreibprüfung aus"));
        QCOMPARE(QSettings().value(QLatin1String(SettingsKeys::SpellCheckerActive)), QVariant(true));
        QCOMPARE(rehighlight.count(), 2);

        // Without a spell checker the switch explains itself and changes nothing.
        g_spellChecker = nullptr;
        MessageBoxRecorder boxes;
        // Without a checker one error box appears, and the text, the setting and the rehighlight
        // count stay as they were.
        a->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
        QCOMPARE(boxes.last().text, QStringLiteral("Das Modul Rechtschreibprüfung ist nicht geladen!"));
        QCOMPARE(a->text(), QStringLiteral("Rechtschreibprüfung ein"));
        QCOMPARE(QSettings().value(QLatin1String(SettingsKeys::SpellCheckerActive)), QVariant(true));
        QCOMPARE(rehighlight.count(), 2);
    }

    void switchingOffRemovesTheMarksEverywhere()
    {
        QTemporaryDir dir;
        // The user word list goes into a temporary directory, so nothing added here outlives the
        // test.
        MXVSpellChecker checker(dir.filePath(QStringLiteral("user.txt")));
        // The dictionary is found relative to the test program's directory.
        QVERIFY(checker.setDictionary(QCoreApplication::applicationDirPath() +
                                      QStringLiteral("/../Dictionaries/mxv_DE")));
        g_spellChecker = &checker;
        makeWindow();
        const QList<MXVSpellCheckerCompleterTextEdit*> edits =
            get<MXVEntryWidget>("widgetEntry")->findChildren<MXVSpellCheckerCompleterTextEdit*>();
        // At least two edits, so the switch is seen to act beyond a single field.
        QVERIFY(edits.size() >= 2);
        for (MXVSpellCheckerCompleterTextEdit* edit : edits) {
            // The sentence holds one word the dictionary lacks, giving one mark per edit.
            edit->setPlainText(QStringLiteral("Die Baustele ist offen."));
            edit->slot_rehighlight();
            QCOMPARE(marks(edit), 1);
        }
        // Switching off clears the marks in every edit, not only in a focused one, and stores
        // false.
        action("actionStartSpellChecking")->trigger();
        for (MXVSpellCheckerCompleterTextEdit* edit : edits)
            QVERIFY2(marks(edit) == 0, qPrintable(edit->objectName()));
        QCOMPARE(QSettings().value(QLatin1String(SettingsKeys::SpellCheckerActive)), QVariant(false));
        // Switching on again brings back one mark per edit.
        action("actionStartSpellChecking")->trigger();
        for (MXVSpellCheckerCompleterTextEdit* edit : edits)
            QCOMPARE(marks(edit), 1);
    }

    void spellCheckDialogNeedsASpellCheckingField()
    {
        MXVMainWindow* w = makeWindow();
        // A plain line edit, not a spell checking one, will hold the focus.
        auto* edit = new QLineEdit(get<QWidget>("widgetBackground"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        edit->setFocus();
        // Focus arrives through events, so the comparison is retried until it holds.
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        MessageBoxRecorder boxes;
        QSignalSpy start(w, &MXVMainWindow::signal_startSpellCheckerDialog);
        action("actionStartSpellCheckerDialog")->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Information);
        QCOMPARE(boxes.last().title, QStringLiteral("Rechtschreibprüfung"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("keine Rechtschreibprüfung für das aktive Eingabefeld möglich!"));
        // The dialog signal is never sent when the focused field cannot be checked.
        QCOMPARE(start.count(), 0);
    }

    void reportCommandsOnADiary()
    {
        // Three reports, with the first one shown.
        MXVEntryWidget* editor = windowWithThreeReports();
        QVERIFY(editor);
        QCOMPARE(editor->currentRow(), 0);
        const int first = editor->currentEntryId();

        // The first report has no predecessor: nothing happens, not even a store.
        QVERIFY(editWeather(editor, QStringLiteral("Regen")));
        // Going to the first report while on it, and back from row 0, change nothing, so the edit
        // stays pending and unstored.
        action("actionEntryGotoFirst")->trigger();
        action("actionEntryGotoPrevious")->trigger();
        QVERIFY(editor->pendingChanges());
        QVERIFY(!storedWeathers().contains(QStringLiteral("Regen")));
        QCOMPARE(editor->currentEntryId(), first);

        // Stepping on stores the edit first.
        action("actionEntryGotoNext")->trigger();
        // Moving to another report stores the pending edit first.
        QVERIFY(storedWeathers().contains(QStringLiteral("Regen")));
        QCOMPARE(editor->currentRow(), 1);
        action("actionEntryGotoLast")->trigger();
        QCOMPARE(editor->currentRow(), 2);
        // Next on the last row stays on row 2.
        action("actionEntryGotoNext")->trigger();
        QCOMPARE(editor->currentRow(), 2);
        action("actionEntryGotoFirst")->trigger();
        QCOMPARE(editor->currentRow(), 0);

        // Copying an edited report stores the edit, then copies it with the edit.
        QVERIFY(editWeather(editor, QStringLiteral("Sonne")));
        MessageBoxRecorder boxes;
        // The copy is made from the first report after "Sonne" is stored, without any question.
        action("actionEntryCopy")->trigger();
        // The count goes from three to four.
        QCOMPARE(editor->document()->modelEntryAll()->rowCount(), 4);
        QVERIFY(boxes.isEmpty());
        // "Sonne" is counted twice: once in the first report and once in its copy.
        QCOMPARE(storedWeathers().count(QStringLiteral("Sonne")), 2);
        // "Regen" was overwritten by "Sonne" in the first report, so it is gone.
        QVERIFY(!storedWeathers().contains(QStringLiteral("Regen")));
    }

    void sortingTheReportListStoresTheEdit()
    {
        MXVEntryWidget* editor = windowWithThreeReports();
        QVERIFY(editor);
        QVERIFY(editWeather(editor, QStringLiteral("Nebel")));
        auto* view = m_window->entryListWidget()->findChild<MXVTableView*>();
        QVERIFY(view);
        // Sorting the list stores the pending edit first and leaves none pending.
        view->sortByColumn(0);
        QVERIFY(storedWeathers().contains(QStringLiteral("Nebel")));
        QVERIFY(!editor->pendingChanges());
    }

private:
    // Rejects every modal window that shows while it lives and counts them.
    struct ModalCounter
    {
        // Polls every 5 ms, because a modal dialog blocks the code that opened it until it closes.
        QTimer timer;
        int count = 0;
        ModalCounter()
        {
            QObject::connect(&timer, &QTimer::timeout, [this] {
                // Only QDialogs are counted; each one found is rejected so the command that opened
                // it returns.
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    ++count;
                    dialog->reject();
                }
            });
            timer.start(5);
        }
    };

    // The list dialog a command opened: its kind, report, project name and
    // parent, and whether the edit was stored before it showed.
    struct OpenedList
    {
        // kind and entryId stay -1 when no list dialog showed.
        int kind = -1;
        int entryId = -1;
        QString projectName;
        QObject* parent = nullptr;
        bool editStored = false;
    };

    // A zero timer is queued before the command runs. When the command opens a modal list dialog,
    // the timer fires inside its loop, reads the dialog's values and whether edit is stored, and
    // rejects it so the command returns.
    static OpenedList openListDialog(const std::function<void()>& command, const QString& edit)
    {
        OpenedList opened;
        QTimer::singleShot(0, [&opened, edit] {
            auto* dialog = qobject_cast<CBtMangelListeDialog*>(QApplication::activeModalWidget());
            // Any other modal widget leaves every field at its default.
            if (!dialog)
                return;
            opened.kind = dialog->listKind();
            opened.entryId = dialog->currentEntryId();
            opened.projectName = dialog->projectName;
            opened.parent = dialog->parent();
            // Checked while the dialog is open, so it tells whether storing came before showing.
            opened.editStored = storedWeathers().contains(edit);
            dialog->reject();
        });
        command();
        return opened;
    }

private slots:
    void listEntriesOpenTheirDialog()
    {
        MXVEntryWidget* editor = windowWithThreeReports();
        QVERIFY(editor);
        MXVDocument* doc = m_window->document();
        // Sets the project name the list dialogs must show.
        QVERIFY(doc->modelMxv()->setDataByRow(0, "name", QStringLiteral("Neubau")));
        // Moves to the second report, so the expected id is not simply the first one.
        editor->actionToNext();
        const int id = editor->currentEntryId();
        QVERIFY(id > 0);
        // Each list command with the list kind it must open, from 0 to 9.
        const struct
        {
            const char* action;
            int kind;
        } entries[] = {
            {"actionMangelListe", 0},   {"actionObstructionList", 1},      {"actionDelayList", 2},
            {"actionDirectiveList", 3}, {"actionAuxiliaryServiceList", 4}, {"actionMaterialList", 5},
            {"actionMeasureList", 6},   {"actionDeliveryList", 7},         {"actionTimeRecording", 8},
            {"actionEquipment", 9}};
        for (const auto& entry : entries) {
            // A different weather each round, so the stored check sees only this round's edit.
            const QString weather = QStringLiteral("Wetter %1").arg(entry.kind);
            QVERIFY(editWeather(editor, weather));
            const OpenedList opened = openListDialog([&] { action(entry.action)->trigger(); }, weather);
            QCOMPARE(opened.kind, entry.kind);
            QCOMPARE(opened.entryId, id);
            QCOMPARE(opened.projectName, QStringLiteral("Neubau"));
            QCOMPARE(opened.parent, static_cast<QObject*>(m_window.get()));
            // The edit must already be stored when the dialog shows.
            QVERIFY2(opened.editStored, entry.action);
        }

        // Without a current report the entries open nothing and say nothing.
        editor->actionToInvalid();
        {
            MessageBoxRecorder boxes;
            ModalCounter modals;
            // With no current report, every list command is triggered once.
            for (const auto& entry : entries)
                action(entry.action)->trigger();
            QCoreApplication::processEvents();
            // No dialog showed and no box was shown.
            QCOMPARE(modals.count, 0);
            QVERIFY(boxes.isEmpty());
        }

        // The editor's buttons open the real dialog through the hook the program
        // installs, with the editor as parent; with no report shown for report 0.
        installProgramHooks();
        // First pass with no report shown, second after going to the first report.
        for (bool shown : {false, true}) {
            if (shown)
                editor->actionToFirst();
            const OpenedList opened = openListDialog(
                [&] {
                    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("pbPrintEquipmentList")),
                                      Qt::LeftButton);
                },
                QString());
            QCOMPARE(opened.kind, 9);
            // Without a shown report the dialog gets id 0, otherwise the editor's current id.
            QCOMPARE(opened.entryId, shown ? editor->currentEntryId() : 0);
            QCOMPARE(opened.projectName, QStringLiteral("Neubau"));
            QCOMPARE(opened.parent, static_cast<QObject*>(editor));
        }
        // The hook is removed again, so later tests do not use it.
        MXVEntryWidget::setListPrintOpener({});
    }

    // The form sheet goes to the printer after the edit is stored.
    void emptyFormSheet()
    {
        MXVEntryWidget* editor = windowWithThreeReports();
        QVERIFY(editor);
        QVERIFY(editWeather(editor, QStringLiteral("Graupel")));
        int asked = 0;
        bool storedFirst = false;
        // The runner takes the place of the print dialog: returning false ends without printing,
        // and it records whether "Graupel" was already stored.
        CBtPrintout::setPrintDialogRunner([&](QPrinter*) {
            ++asked;
            storedFirst = storedWeathers().contains(QStringLiteral("Graupel"));
            return false;
        });
        action("actionFilePrintEmptyEntry")->trigger();
        QCOMPARE(asked, 1);
        QVERIFY(storedFirst);
        // The document is closed before the command runs again.
        QVERIFY(m_window->closeDocument(false));
        // With no diary open the command does nothing, so the runner is not asked again.
        action("actionFilePrintEmptyEntry")->trigger();
        QCOMPARE(asked, 1);
        CBtPrintout::setPrintDialogRunner({});
    }

    void reportCommandsWithoutDiaryDoNothing()
    {
        MXVMainWindow* w = makeWindow();
        // Closing leaves the window without a valid document.
        QVERIFY(w->closeDocument(false));
        QVERIFY(!w->document()->isValid());
        MessageBoxRecorder boxes;
        // Each report, list and print command is triggered once; none may show a box or open a
        // document.
        for (const char* name :
             {"actionEntryNew", "actionEntryInsert", "actionEntryCopy", "actionEntryDelete",
              "actionEntryAlterNumber", "actionEntryChangeUID", "actionSettingsChangeUID",
              "actionEntryGotoFirst", "actionEntryGotoPrevious", "actionEntryGotoNext", "actionEntryGotoLast",
              "actionMangelListe", "actionEquipment", "actionTimeRecording", "actionFilePrintEmptyEntry"})
            action(name)->trigger();
        QVERIFY(boxes.isEmpty());
        QVERIFY(!w->document()->isValid());
    }

    void viewToggles()
    {
        MXVMainWindow* w = makeWindow();
        // isVisible is only true for shown windows, so the window is shown before checking.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->statusBar()->isVisible());
        action("actionViewStatusbar")->trigger();
        QVERIFY(w->statusBar()->isHidden());
        action("actionViewStatusbar")->trigger();
        QVERIFY(w->statusBar()->isVisible());
        QVERIFY(get<QToolBar>("mainToolBar")->isVisible());
        action("actionViewToolbar")->trigger();
        QVERIFY(get<QToolBar>("mainToolBar")->isHidden());
        action("actionViewToolbar")->trigger();
        QVERIFY(get<QToolBar>("mainToolBar")->isVisible());
    }

    void backupSettingsDialog()
    {
        makeWindow();
        bool seen = false;
        QTimer::singleShot(0, [&seen] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The dialog is identified only by its meta-object class name.
            seen = dialog && dialog->metaObject()->className() == QByteArray("MXVBackupConfigDialog");
            if (dialog)
                dialog->reject();
        });
        action("actionNumberOfBackups")->trigger();
        QVERIFY(seen);
    }

    void closingStoresGeometryAndState()
    {
        MXVMainWindow* w = makeWindow();
        w->resize(1100, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        MessageBoxRecorder boxes;
        // The recorder catches any question shown on close, and close returns true once the window
        // is closed.
        QVERIFY(w->close());
        QSettings settings;
        // The stored geometry must be accepted by another window.
        QVERIFY(
            restoreGeometryOf(settings.value(QLatin1String(SettingsKeys::MainWindowGeometry)).toByteArray()));
        QVERIFY(!settings.value(QLatin1String(SettingsKeys::MainWindowState)).toByteArray().isEmpty());
        // No synchronised diary changed, so nothing was asked.
        QVERIFY(boxes.isEmpty());
    }

    // The docks have no object names: the stored window state keeps the tool
    // bar, and every dock starts where the window puts it.
    void storedStateLeavesTheDocksInPlace()
    {
        MXVMainWindow* w = makeWindow();
        w->addDockWidget(Qt::LeftDockWidgetArea, w->entryDateDock());
        // saveState warns about docks without object names; those messages are silenced while the
        // state is taken.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        // State version 0 is used for both saving and restoring.
        const QByteArray state = w->saveState(0);
        qInstallMessageHandler(previous);
        // A new window, which starts with the date dock on the right.
        MXVMainWindow* again = makeWindow();
        QCOMPARE(again->dockWidgetArea(again->entryDateDock()), Qt::RightDockWidgetArea);
        QVERIFY(again->restoreState(state, 0));
        // The unnamed dock cannot be matched in the stored state, so it stays on the right.
        QCOMPARE(again->dockWidgetArea(again->entryDateDock()), Qt::RightDockWidgetArea);
    }

private:
    static bool restoreGeometryOf(const QByteArray& geometry)
    {
        QMainWindow other;
        // An empty value fails first; restoring on a separate plain window checks the bytes
        // without moving any window under test.
        return !geometry.isEmpty() && other.restoreGeometry(geometry);
    }
};

RVZ_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

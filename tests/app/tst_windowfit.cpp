/*
 * Builds each dialog and form of the program from a factory registered by row name, shows it, and
 * checks the visible result four ways. The four checks look for cut texts and buttons, widgets
 * lying over their siblings, cut column headers, and a size that is too large for the small
 * screen. initTestCase prepares the shared state every factory may use: resources, the German
 * locale, a diary fixture holding one entry row, and a semicolon-separated address file in a
 * temporary folder. Each factory gets the fixture's document. Factories whose window takes a raw
 * pointer keep the pointed-to object in a member, so it outlives the lambda. cleanupTestCase
 * releases those members before the diary.
 */
#include "AppTestWindow.h"
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "ProgramFont.h"
#include "TestMain.h"
#include "WindowFit.h"

#include "app/MXVDropboxAuthorizationDialog.h"
#include "app/MXVExchangeSettingsDialog.h"
#include "app/MXVFileSizeConfigDialog.h"
#include "app/MXVFileSizeDialog.h"
#include "app/MXVLanguageWidget.h"
#include "app/MXVOutputSelectDialog.h"
#include "app/MXVSyncListDialog.h"
#include "app/MXVSyncShortHelpDialog.h"
#include "app/MXVTipsWidget.h"
#include "common/MXVFileExistsDialog.h"
#include "document/MXVBackupConfigDialog.h"
#include "entry/CompleterEditor.h"
#include "entry/MXVEntryInsertDialog.h"
#include "entry/MXVEntryNumberDialog.h"
#include "entry/MXVEntrySelectorWidget.h"
#include "entry/MXVEntrySelectorWidget4Audio.h"
#include "entry/MXVRichTextEditDialog.h"
#include "entry/MXVSpellChecker.h"
#include "entry/MXVSpellCheckerDialog.h"
#include "entry/MXVTableView.h"
#include "entry/MXVTableViewDialog.h"
#include "entry/MXVTextInputDialog.h"
#include "entry/MXVTimeRecordingWidget.h"
#include "export/MXVCDataExportDialog.h"
#include "export/MXVMailDialog.h"
#include "export/MXVMailServerDialog.h"
#include "masterdata/MXVCompanyDialog.h"
#include "masterdata/MXVCompanyImportDialog.h"
#include "masterdata/MXVCompanyImportSelectDialog.h"
#include "masterdata/MXVCompanyImportSelectRecordsDialog.h"
#include "masterdata/MXVCompanyImportZezDialog.h"
#include "masterdata/MXVExportoptionsDialog.h"
#include "masterdata/MXVImportSelectDialog.h"
#include "masterdata/MXVProjectDataWidget.h"
#include "media/MXVAudioPlayer.h"
#include "media/MXVDeficiencyAssignDialog.h"
#include "media/MXVFotoConfigDialog.h"
#include "media/MXVImageExportSelectorDialog.h"
#include "media/MXVImageFileFormatDialog.h"
#include "media/MXVSketchSizeDialog.h"
#include "media/MXVTextEditor.h"
#include "print/CBtConfigDialog.h"
#include "print/CBtPrintPreview.h"
#include "print/CBtPrintoutSettings.h"
#include "print/CBtProjectLogoDialog.h"
#include "print/MXVPrintTextsEditor.h"
#include "print/lists/CBtMangelListeDialog.h"
#include "resources/RvzResources.h"
#include "script/album/MXVPhotoAlbumDialog.h"
#include "script/album/MXVPhotoAlbumUploadDialog.h"
#include "script/album/MXVPhotoAlbumUploadSuccessDialog.h"
#include "sync/MXVSynchronisationMailDialog.h"

#include <QFile>
#include <QIcon>
#include <QSettings>
#include <QSqlTableModel>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

// Every dialog and form of the program at the size it opens with: no text or
// button of it is cut, and it fits a 1366 x 768 screen.
class TestWindowFit : public QObject
{
    Q_OBJECT

    // The program's own font size, as it sets it at start.
    ProgramFont m_programFont;
    // Created in initTestCase; its document goes to every factory and its database feeds the entry
    // model, so it is reset last in cleanupTestCase.
    std::unique_ptr<DiaryFixture> m_diary;
    using Factory = std::function<QWidget*(MXVDocument*)>;
    // Row name to factory. emplace keeps the first factory for a name already present, so the data
    // function clears the map before it refills it.
    std::map<QByteArray, Factory> m_windows;
    // Holds the address file and the spell checker's dictionary; both go away with the folder when
    // the test object is destroyed.
    QTemporaryDir m_folder;
    // Made anew by its factory each time that row runs; make_unique replaces and destroys the
    // previous view.
    std::unique_ptr<MXVTableView> m_tableView;
    // Made by the "Text vergrößern" factory on the diary's connection, and reset in
    // cleanupTestCase before the diary it reads from.
    std::unique_ptr<QSqlTableModel> m_entries;
    std::unique_ptr<MXVSpellChecker> m_checker;
    // Set in initTestCase; the factory captures this and reads the path only when it is called.
    QString m_addressFile;

    // Twelve records of three fields; i = 3 gives "Firma 3", "Meier", "Hauptstraße 3". The same
    // records go into the CSV file and straight into two import dialogs.
    static QList<QStringList> addressRecords()
    {
        QList<QStringList> records;
        for (int i = 1; i <= 12; ++i)
            records << QStringList{QStringLiteral("Firma %1").arg(i), QStringLiteral("Meier"),
                                   QStringLiteral("Hauptstraße %1").arg(i)};
        return records;
    }

    // Registers the factory and adds a data row whose tag and value are both the name, so
    // showsAllItsTexts can look the factory up by that value; it needs the column added first.
    void add(const char* name, Factory factory)
    {
        m_windows.emplace(QByteArray(name), std::move(factory));
        QTest::newRow(name) << QByteArray(name);
    }

private slots:
    // The locale is set before any window is built, so every window formats numbers and dates the
    // German way.
    void initTestCase()
    {
        RvzResources::init();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_diary = std::make_unique<DiaryFixture>();
        QVERIFY(m_diary->isValid());
        // This single row with id 1 is what the entry model later shows at index (0, 0).
        QVERIFY(m_diary->insert(QStringLiteral("entry"),
                                {{QStringLiteral("id"), 1},
                                 {QStringLiteral("number"), QStringLiteral("001")},
                                 {QStringLiteral("progress"), QStringLiteral("Rohbau")}}));
        QVERIFY(m_folder.isValid());
        // The file is written once here and read only by the address import factory.
        m_addressFile = m_folder.filePath(QStringLiteral("Adressen.csv"));
        QFile file(m_addressFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each record becomes one line of semicolon-joined fields in UTF-8; the QFile closes when
        // it goes out of scope at the end of the function.
        for (const QStringList& record : addressRecords())
            file.write(record.join(QLatin1Char(';')).toUtf8() + "\n");
    }
    // The model is released before the diary because it still holds the diary's database
    // connection.
    void cleanupTestCase()
    {
        m_entries.reset();
        m_tableView.reset();
        m_checker.reset();
        m_diary.reset();
    }
    // Empties the default settings before every row, so nothing one window stored can change how
    // the next one opens.
    void init() { QSettings().clear(); }

    void showsAllItsTexts_data()
    {
        QTest::addColumn<QByteArray>("window");
        m_windows.clear();
        add("Datei vorhanden", [](MXVDocument*) {
            return new MXVFileExistsDialog(nullptr, QStringLiteral("Datei vorhanden"),
                                           QStringLiteral("Die Datei Bericht 001.pdf ist schon vorhanden."));
        });
        add("Synchronisationsliste", [](MXVDocument*) { return new MXVSyncListDialog(); });
        add("Dropbox", [](MXVDocument*) { return new MXVDropboxAuthorizationDialog(); });
        add("Sprache", [](MXVDocument*) { return new MXVLanguageWidget(); });
        add("Dateigröße einstellen", [](MXVDocument*) { return new MXVFileSizeConfigDialog(); });
        add("Dateigröße", [](MXVDocument*) {
            return new MXVFileSizeDialog(nullptr, QStringLiteral("Die Datei ist größer als 200 MB."));
        });
        add("Ausgabe wählen", [](MXVDocument*) { return new MXVOutputSelectDialog(QIcon(), true); });
        add("Austausch", [](MXVDocument*) { return new MXVExchangeSettingsDialog(); });
        add("Synchronisation Kurzhilfe", [](MXVDocument*) { return new MXVSyncShortHelpDialog(); });
        add("Tipps", [](MXVDocument*) { return new MXVTipsWidget(nullptr, false); });
        add("Willkommen", [](MXVDocument*) { return new MXVTipsWidget(nullptr, true); });
        add("Sicherung", [](MXVDocument*) { return new MXVBackupConfigDialog(); });
        add("Mailserver", [](MXVDocument*) { return new MXVMailServerDialog(); });
        add("Mail", [](MXVDocument*) { return new MXVMailDialog(); });
        add("Datenexport", [](MXVDocument* d) { return new MXVCDataExportDialog(nullptr, -1, 0, d); });
        add("Fotoeinstellungen", [](MXVDocument*) { return new MXVFotoConfigDialog(); });
        add("Bilder exportieren", [](MXVDocument*) { return new MXVImageExportSelectorDialog(); });
        add("Bildformat", [](MXVDocument*) { return new MXVImageFileFormatDialog(); });
        add("Skizzengröße", [](MXVDocument*) { return new MXVSketchSizeDialog(); });
        add("Text eingeben", [](MXVDocument*) { return new MXVTextEditor(Qt::black, 0); });
        add("Nummer ändern", [](MXVDocument* d) { return new MXVEntryNumberDialog(nullptr, d); });
        add("Bericht einfügen", [](MXVDocument* d) { return new MXVEntryInsertDialog(nullptr, d); });
        add("Texteingabe", [](MXVDocument*) { return new MXVTextInputDialog(); });
        add("Texte ändern - Eingabe", [](MXVDocument*) { return new CompleterEditor(); });
        add("Projektdaten", [](MXVDocument*) { return new MXVProjectDataWidget(); });
        add("Firmen", [](MXVDocument*) { return new MXVCompanyDialog(0); });
        add("Firmenimport Diary", [](MXVDocument* d) { return new MXVCompanyImportZezDialog(d, nullptr); });
        add("Exportoptionen", [](MXVDocument* d) { return new MXVExportoptionsDialog(d, nullptr); });
        add("Importauswahl", [](MXVDocument* d) { return new MXVImportSelectDialog(d, nullptr); });
        add("Druckeinstellungen", [](MXVDocument*) { return new CBtConfigDialog(); });
        add("Projektlogo", [](MXVDocument*) { return new CBtProjectLogoDialog(); });
        add("Ausdruck", [](MXVDocument*) { return new CBtPrintoutSettings(); });
        add("Texte ändern - Druck", [](MXVDocument*) { return new MXVPrintTextsEditor(); });
        // Adds ten rows, "Listendruck 0" to "Listendruck 9"; kind is captured by value, so each
        // lambda keeps its own number.
        for (int kind = 0; kind <= 9; ++kind) {
            const QByteArray name = "Listendruck " + QByteArray::number(kind);
            // add copies the name into a QByteArray for the map key, so the local name may go out
            // of scope.
            add(name.constData(),
                [kind](MXVDocument* d) { return new CBtMangelListeDialog(nullptr, -1, kind, d); });
        }
        add("Fotoalbum", [](MXVDocument* d) { return new MXVPhotoAlbumDialog(nullptr, d); });
        add("Fotoalbum hochgeladen", [](MXVDocument*) {
            return new MXVPhotoAlbumUploadSuccessDialog(nullptr,
                                                        QStringLiteral("https://example.org/album/1"));
        });
        add("Berichtsauswahl", [](MXVDocument*) { return new MXVEntrySelectorWidget(0); });
        add("Berichtsauswahl Diktat", [](MXVDocument* d) { return new MXVEntrySelectorWidget4Audio(d, 0); });
        add("Diktat abspielen", [](MXVDocument* d) { return new MXVAudioPlayer(d); });
        add("Zeiterfassung", [](MXVDocument*) { return new MXVTimeRecordingWidget(); });
        add("Mangel zuordnen", [](MXVDocument* d) {
            return new MXVDeficiencyAssignDialog(d, 1, false, QStringLiteral("Bild 1"));
        });
        // Reads the CSV file written in initTestCase, through the captured this.
        add("Adressdatei",
            [this](MXVDocument* d) { return new MXVCompanyImportDialog(d, m_addressFile, nullptr); });
        add("Adressfelder zuordnen", [](MXVDocument* d) {
            return new MXVCompanyImportSelectDialog(d, addressRecords(), 3, 0, nullptr);
        });
        add("Adressen wählen", [](MXVDocument* d) {
            return new MXVCompanyImportSelectRecordsDialog(d, {{0, 1}, {1, 2}}, addressRecords(), 0, nullptr);
        });
        add("Fotoalbum hochladen",
            [](MXVDocument* d) { return new MXVPhotoAlbumUploadDialog(nullptr, d, {}); });
        // The view lives in m_tableView and the dialog only gets its address, so the view must
        // stay alive while the window is shown.
        add("Tabelle vergrößern", [this](MXVDocument*) {
            m_tableView = std::make_unique<MXVTableView>();
            return new MXVTableViewDialog(m_tableView.get());
        });
        add("Druckvorschau", [](MXVDocument*) { return new CBtPrintPreview(nullptr, {}); });
        add("Text vergrößern", [this](MXVDocument*) {
            // Opens the diary's entry table on the fixture's connection; select loads the row
            // inserted in initTestCase, so index (0, 0) points at the entry with id 1.
            m_entries = std::make_unique<QSqlTableModel>(nullptr, m_diary->db());
            m_entries->setTable(QStringLiteral("entry"));
            m_entries->select();
            return new MXVRichTextEditDialog(m_entries.get(), QStringLiteral("progress"),
                                             m_entries->index(0, 0), 0, nullptr);
        });
        add("Rechtschreibprüfung", [this](MXVDocument*) {
            // The user dictionary path lies inside the temporary folder, so nothing the checker
            // writes lands outside it.
            m_checker = std::make_unique<MXVSpellChecker>(m_folder.filePath(QStringLiteral("user.dic")));
            return new MXVSpellCheckerDialog(m_checker.get());
        });
        add("Synchronisationsmail", [](MXVDocument* d) {
            return new MXVSynchronisationMailDialog(d, QStringLiteral("Neubau.bed"), 0);
        });
    }
    // The unique_ptr owns the top-level window, so the window is deleted at the end of the row
    // even when a QVERIFY returns early.
    void showsAllItsTexts()
    {
        QFETCH(QByteArray, window);
        MessageBoxRecorder boxes;
        // at throws for an unknown name; this cannot happen, because every row tag comes from add
        // together with its factory.
        std::unique_ptr<QWidget> shown(m_windows.at(window)(m_diary->document()));
        shown->show();
        // Waits until the window is on screen, so layouts have their final geometry before
        // anything is measured.
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        // Each check returns the names of what fails; joining them makes the failure message list
        // every offender at once.
        const QStringList cut = cutTextsAndButtons(shown.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        const QStringList covering = widgetsOverSiblings(shown.get());
        QVERIFY2(covering.isEmpty(), qPrintable(covering.join(QStringLiteral(", "))));
        const QStringList headers = cutColumnHeaders(shown.get());
        QVERIFY2(headers.isEmpty(), qPrintable(headers.join(QStringLiteral(", "))));
        // On failure the message gives the window's size, for example "1400 x 700".
        QVERIFY2(fitsSmallScreen(shown.get()),
                 qPrintable(QStringLiteral("%1 x %2").arg(shown->width()).arg(shown->height())));
    }
};

RVZ_TEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"

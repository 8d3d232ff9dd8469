// Every writer of a file at a name the user chose or confirmed, run the way
// the user runs it against a real diary: a symbolic link at the name is
// replaced (the file it points to keeps its bytes), a folder at the name and
// the open diary's own files are refused with a message that names them, and
// nothing is written; the diary then opens with what it held.
#include "AppTestWindow.h"
#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "FileExistsAnswerer.h"
#include "FolderFiles.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "app/MXVExchangeSettingsDialog.h"
#include "document/LockInfoFile.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntrySelectorWidget4Audio.h"
#include "entry/MXVEntryWidget.h"
#include "entry/MXVTableView.h"
#include "export/ExportTables.h"
#include "export/ExportTypes.h"
#include "masterdata/CompanyListExport.h"
#include "media/MXVImageManagerWidget.h"
#include "print/CBtPrintoutReport.h"
#include "resources/RvzResources.h"
#include "script/MXVScriptEnv.h"
#include "sync/MXVReportSynchronisation.h"

#include <QBitArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPixmap>
#include <QRadioButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace FolderFiles;

namespace {

// The twelve writers under test: nameOf gives each one its name in out/, run starts it as the user
// would, and isOutputOf recognises what it wrote.
enum class Writer
{
    TableExport,
    CompanyList,
    ScriptCompanyList,
    OnePhoto,
    PhotosOfReports,
    Dictations,
    ReportPdf,
    ScriptPdf,
    TemplatePdf,
    Settings,
    MasterDataForCard,
    DiaryForCard
};

// What the test puts at the writer's name before running it; writers() checks the outcome of each
// case afterwards.
enum class AtTheName
{
    Link,
    Folder,
    OwnFile,
    // A link beside the diary that the diary was opened through.
    OpeningLink
};

// The content of the link's target; the target must still hold exactly these bytes afterwards, and
// they pass none of the output checks.
const QByteArray Letter("Ein Brief, der kein Bild werden soll.\n");
// Stored as the dictation's recording; the exported dictation must equal these bytes exactly.
const QByteArray Recording("ID3 Diktat des Berichts");
// Set as the report's number; the photo and dictation writers build their file names from it.
const QString ReportNumber = QStringLiteral("007");
// Inserted as a firm; both company list writers must write this name.
const QString Company = QStringLiteral("Baufirma Nord");
// Stored as the report's acceptance text; the table export must contain it, and diaryOpensWhole
// reads it back.
const QString Acceptance = QStringLiteral("Rohbau abgenommen");

// A minimal template for the template PDF writer, written to klein.xml each time that writer runs.
const char* const Template = R"(<report name="Klein">
  <band height="20">
    <text x="0" y="0" width="150" height="8">Bericht {report.number}</text>
  </band>
</report>
)";

QBitArray allCategories()
{
    // Five bits, all set, passed as the categories of the photo export.
    return QBitArray(5, true);
}

} // namespace

// Registered so that the data columns and QFETCH can carry these enums.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(AtTheName)

class TestChosenFileWriters : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;
    // Holds the diary, its own files, out/ and the template; the folder is removed together with
    // the test object.
    QTemporaryDir m_dir;
    QString m_diary;
    // The report's id, read in initTestCase; it is -1 until then.
    int m_entryId = -1;
    // Set to 77 in initTestCase, so the photo's export name can be computed in advance.
    int m_photoId = 0;

    MXVDocument* doc() const { return m_window->document(); }
    MXVEntryWidget* editor() const
    {
        return m_window->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
    }
    // A path under out/; out(QString()) names the folder itself.
    QString out(const QString& name) const { return m_dir.filePath(QStringLiteral("out/") + name); }

    static bool exec(const QString& sql, const QVariantList& values = {})
    {
        // Runs on the open diary's connection, binding the values positionally in list order.
        QSqlQuery q(*MXVDocument::getDatabase());
        q.prepare(sql);
        for (const QVariant& value : values)
            q.addBindValue(value);
        return q.exec();
    }

    // The name the writer writes at when the user chooses or confirms it in out/.
    QString nameOf(Writer writer) const
    {
        // The photo and dictation writers pick their own names from the diary and the report
        // number, so the program's functions compute the same names here; the other writers use
        // the name the dialog returns.
        switch (writer) {
        case Writer::TableExport:
            return out(QStringLiteral("Abnahmen.csv"));
        case Writer::CompanyList:
            return out(QStringLiteral("Firmenliste.btm"));
        case Writer::ScriptCompanyList:
            return out(QStringLiteral("Firmen.btm"));
        case Writer::OnePhoto:
            return out(QStringLiteral("Foto.jpg"));
        case Writer::PhotosOfReports:
            return out(
                MXVMainWindow::buildImageExportFileName(m_diary, ReportNumber, QString(), m_photoId, 1) +
                QStringLiteral(".jpg"));
        case Writer::Dictations:
            return out(MXVEntrySelectorWidget4Audio::exportFileName(m_diary, ReportNumber, QString()));
        case Writer::ReportPdf:
            return out(QStringLiteral("Bericht.pdf"));
        case Writer::ScriptPdf:
            return out(QStringLiteral("Skript.pdf"));
        case Writer::TemplatePdf:
            return out(QStringLiteral("Vorlage.pdf"));
        case Writer::Settings:
            return out(QStringLiteral("Einstellungen.sxf"));
        case Writer::MasterDataForCard:
            return out(QStringLiteral("Stammdaten.mdd"));
        case Writer::DiaryForCard:
            return out(QStringLiteral("Kopie.bb2"));
        }
        return QString();
    }

    // Whether bytes are what the writer writes of the diary.
    static bool isOutputOf(Writer writer, const QByteArray& bytes)
    {
        // The letter fails every check: JPEG, PDF and SQLite files are recognised by their leading
        // bytes, the rest by text the diary holds.
        switch (writer) {
        case Writer::TableExport:
            return bytes.contains(Acceptance.toLatin1());
        case Writer::CompanyList:
        case Writer::ScriptCompanyList:
            return bytes.contains(Company.toLatin1());
        case Writer::OnePhoto:
        case Writer::PhotosOfReports:
            return bytes.startsWith("\xff\xd8\xff");
        case Writer::Dictations:
            return bytes == Recording;
        case Writer::ReportPdf:
        case Writer::ScriptPdf:
        case Writer::TemplatePdf:
            return bytes.startsWith("%PDF");
        case Writer::Settings:
            return bytes.contains("$MXV$UserTexts");
        case Writer::MasterDataForCard:
        case Writer::DiaryForCard:
            return bytes.startsWith("SQLite format 3");
        }
        return false;
    }

    // Runs the writer as the user does, the name chosen or confirmed being path.
    void run(Writer writer, const QString& path)
    {
        // Both recorders live through the whole run; each queued answer goes to the next file
        // dialog the writer opens.
        FileDialogRecorder dialogs;
        DesktopRecorder desktop;
        switch (writer) {
        case Writer::TableExport: {
            dialogs.enqueue(path);
            ExportSelection selection(ExportSelectionSize);
            // Only the rows without a company, which include the acceptance inserted with company
            // 0, sorted by date.
            selection.setBit(ExportRowsWithoutCompany, true);
            QBitArray sort(ExportSortFlagsSize);
            sort.setBit(ExportSortDateButton, true);
            ExportTables::runExport(0, nullptr, m_entryId, selection, false, QDate(), QDate(), {},
                                    ExportSortByDate, sort, QStringLiteral("Abnahmen"));
            break;
        }
        case Writer::CompanyList:
            dialogs.enqueue(path);
            exportPocketPcCompanyList(m_window.get(), doc());
            break;
        case Writer::ScriptCompanyList: {
            dialogs.enqueue(path);
            MXVScriptEnv env;
            env.runImportExport(1, 3, doc(), -1);
            break;
        }
        case Writer::OnePhoto: {
            // The panel is pointed at the report, and its first photo row is selected before the
            // export button's slot runs as a click would.
            MXVImageManagerWidget panel(1);
            panel.slotDocumentOpened(doc());
            panel.setEntry(1, m_entryId);
            panel.tableView()->selectionModel()->select(
                panel.sortModel()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // A filter that names no picture format leaves the chosen name as it is.
            dialogs.enqueue(QStringList{path},
                            QFileInfo(path).suffix() == QLatin1String("jpg")
                                ? QStringLiteral("Joint Photographic Experts Group (*.jpg)")
                                : QString());
            panel.on_toolButtonExportImages_clicked();
            break;
        }
        case Writer::PhotosOfReports: {
            // "Datei ersetzen" for what lies at the name.
            FileExistsAnswerer replace(QStringLiteral("pushButtonReplaceFile"), false);
            // The target folder is passed directly, so no dialog is answered; the file inside it
            // gets the name nameOf computed.
            m_window->exportImages({{m_entryId}, allCategories(), QFileInfo(path).absolutePath(), 2});
            break;
        }
        case Writer::Dictations: {
            // This writer asks for a folder, so the dialog receives the folder of path, not the
            // file.
            dialogs.enqueue(QFileInfo(path).absolutePath());
            FileExistsAnswerer replace(QStringLiteral("pushButtonReplaceFile"), false);
            MXVEntrySelectorWidget4Audio manager(doc(), editor()->currentRow());
            manager.findChild<QRadioButton*>(QStringLiteral("radioButtonEntry1"))->setChecked(true);
            manager.on_pbExportDictations_clicked();
            break;
        }
        case Writer::ReportPdf: {
            CBtPrintoutReport printout(nullptr, {m_entryId});
            // The PDF name is passed directly, without a dialog.
            printout.print(1, path, 0, QString());
            break;
        }
        case Writer::ScriptPdf: {
            MXVScriptEnv env;
            env.runPrintScript(1, 0, doc(), {m_entryId}, path, nullptr, QString(), false, false);
            break;
        }
        case Writer::TemplatePdf: {
            const QString templateFile = m_dir.filePath(QStringLiteral("klein.xml"));
            // A failing QVERIFY returns from run and fails the case.
            QVERIFY(put(templateFile, Template));
            dialogs.enqueue(path);
            QString pdfName = path;
            m_window->runReportTemplateToPdf(templateFile, pdfName);
            break;
        }
        case Writer::Settings: {
            dialogs.enqueue(path);
            MXVExchangeSettingsDialog dialog(m_window.get());
            dialog.saveSettings();
            break;
        }
        case Writer::MasterDataForCard:
        case Writer::DiaryForCard: {
            dialogs.enqueue(path);
            // Both memory card writers share one synchronisation object over the open diary and
            // the same dialog answer.
            MXVReportSynchronisation synchronisation(doc());
            if (writer == Writer::MasterDataForCard)
                synchronisation.writeMasterDataToSdCard();
            else
                synchronisation.copyDatabaseToSdCard();
            break;
        }
        }
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        // Each run starts from empty settings.
        QSettings().clear();
        // A fixed locale, so results do not depend on the machine's locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(m_dir.isValid());
        // Boxes shown while the window opens and the diary is built are caught by the recorder.
        MessageBoxRecorder quiet;
        m_window = AppTestWindow::open();
        m_diary = m_dir.filePath(QStringLiteral("Neubau.bb2"));

        // A saved diary with one report that holds a photo, a dictation and
        // an acceptance, and a firm in the company list.
        if (doc()->isValid())
            doc()->close();
        QVERIFY(doc()->newDocument(false));
        // A new diary comes with a current report, and the editor's current row gives its id.
        m_entryId = doc()
                        ->modelEntryAll()
                        ->dataByRow(editor()->currentRow(), QStringLiteral("id"), Qt::EditRole)
                        .toInt();
        // A small picture in one colour, stored as an image; its id links the photo row below.
        QPixmap picture(40, 30);
        picture.fill(Qt::darkCyan);
        const int imageId = doc()->insertImage(picture);
        QVERIFY(imageId > 0);
        m_photoId = 77;
        QVERIFY(DiaryFixture::insertRow(*MXVDocument::getDatabase(), QStringLiteral("entry_photo"),
                                        {{"id", m_photoId},
                                         {"entry_id", m_entryId},
                                         {"pos", 1},
                                         {"type", 1},
                                         {"photo_image_id", imageId},
                                         {"date", QStringLiteral("2025-03-03")}}));
        // Audio 5 is the recording that the next statement links to the report through
        // progress_audio_id.
        QVERIFY(DiaryFixture::insertRow(*MXVDocument::getDatabase(), QStringLiteral("audio"),
                                        {{"id", 5}, {"recording", Recording}, {"recording_status", 2}}));
        QVERIFY(exec(QStringLiteral("UPDATE entry SET number = ?, progress_audio_id = 5 WHERE id = ?"),
                     {ReportNumber, m_entryId}));
        // Company 0 makes this a row without a company, which the table export selects.
        QVERIFY(DiaryFixture::insertRow(*MXVDocument::getDatabase(), QStringLiteral("entry_progress"),
                                        {{"id", 3},
                                         {"type", 3},
                                         {"entry_id", m_entryId},
                                         {"company_id", 0},
                                         {"description", Acceptance}}));
        QVERIFY(DiaryFixture::insertRow(
            *MXVDocument::getDatabase(), QStringLiteral("company"),
            {{"id", 900}, {"category", 2}, {"type", "Rohbau"}, {"company", Company}}));
        // Saved, so the diary exists on disk and later checks can compare its bytes; the changed
        // flag is cleared afterwards.
        QCOMPARE(doc()->save(m_diary), int(MXVDocument::SaveDone));
        g_changedByUser = false;
        // out/ exists before the first case; init recreates it for every case.
        QVERIFY(QDir().mkpath(out(QString())));
    }

    void cleanupTestCase()
    {
        MessageBoxRecorder quiet;
        // Closes the diary and clears the program's window pointers.
        AppTestWindow::close(m_window);
    }

    void init()
    {
        // Each case starts from an empty output folder and the remembered folders forgotten.
        QDir(out(QString())).removeRecursively();
        QVERIFY(QDir().mkpath(out(QString())));
        QSettings settings;
        settings.remove(QStringLiteral("fileDialogPaths"));
    }

    void writers_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<AtTheName>("atTheName");
        // Empty for the link and folder rows; otherwise the name of a file beside the diary.
        QTest::addColumn<QString>("ownFile");
        const QList<QPair<const char*, Writer>> writers = {
            {"table export", Writer::TableExport},
            {"company list", Writer::CompanyList},
            {"company list of the script", Writer::ScriptCompanyList},
            {"photo of the panel", Writer::OnePhoto},
            {"photos of reports", Writer::PhotosOfReports},
            {"dictations", Writer::Dictations},
            {"report as PDF", Writer::ReportPdf},
            {"script print as PDF", Writer::ScriptPdf},
            {"report template as PDF", Writer::TemplatePdf},
            {"settings", Writer::Settings},
            {"master data for the memory card", Writer::MasterDataForCard},
            {"diary for the memory card", Writer::DiaryForCard},
        };
        // Each writer gets a link row and a folder row, 24 rows in all; 9 more follow below.
        for (const auto& writer : writers) {
            QTest::newRow(qPrintable(QStringLiteral("%1: link").arg(QLatin1String(writer.first))))
                << writer.second << AtTheName::Link << QString();
            QTest::newRow(qPrintable(QStringLiteral("%1: folder").arg(QLatin1String(writer.first))))
                << writer.second << AtTheName::Folder << QString();
        }
        // The open diary's own files, where the user names the file.
        QTest::newRow("table export: the diary") << Writer::TableExport << AtTheName::OwnFile << "Neubau.bb2";
        QTest::newRow("table export: its documents database")
            << Writer::TableExport << AtTheName::OwnFile << "Neubau.bdd";
        QTest::newRow("table export: its working copy")
            << Writer::TableExport << AtTheName::OwnFile << "Neubau.bb2.workingcopy";
        QTest::newRow("company list of the script: its lock-info file")
            << Writer::ScriptCompanyList << AtTheName::OwnFile << "Neubau.udf";
        QTest::newRow("settings: its backup") << Writer::Settings << AtTheName::OwnFile << "Neubau.bb2.bak";
        QTest::newRow("company list: the diary") << Writer::CompanyList << AtTheName::OwnFile << "Neubau.bb2";
        QTest::newRow("master data for the memory card: the diary")
            << Writer::MasterDataForCard << AtTheName::OwnFile << "Neubau.bb2";
        QTest::newRow("diary for the memory card: its documents database")
            << Writer::DiaryForCard << AtTheName::OwnFile << "Neubau.bdd";
        // The name the diary was opened by is one of its own, though the
        // link is another entry than the diary.
        QTest::newRow("table export: the link the diary was opened through")
            << Writer::TableExport << AtTheName::OpeningLink << "Verweis.bb2";
    }

    void writers()
    {
        QFETCH(Writer, writer);
        QFETCH(AtTheName, atTheName);
        QFETCH(QString, ownFile);
        QVERIFY(doc()->isValid());
        MessageBoxRecorder boxes;
        // The default name; OwnFile and OpeningLink replace it with a file beside the diary.
        QString path = nameOf(writer);
        const QString target = out(QStringLiteral("Ziel.txt"));
        switch (atTheName) {
        case AtTheName::Link:
            QVERIFY(put(target, Letter));
            // Makes path a symbolic link that points at target.
            QVERIFY(QFile::link(target, path));
            break;
        case AtTheName::Folder:
            // An empty folder at exactly the name the writer will use.
            QVERIFY(QDir().mkpath(path));
            break;
        case AtTheName::OwnFile:
            path = m_dir.filePath(ownFile);
            // Where the diary has none yet: a documents database as the
            // program makes it, or a backup as a save in place leaves it.
            if (!QFileInfo::exists(path) && path.endsWith(QLatin1String(".bdd")))
                QCOMPARE(MXVDocument::createDocumentsDatabase(path), 0);
            else if (!QFileInfo::exists(path))
                QVERIFY(QFile::copy(m_diary, path));
            break;
        case AtTheName::OpeningLink:
            path = m_dir.filePath(ownFile);
            QVERIFY(QFile::link(m_diary, path));
            // Opening through the link resolves it: the document's path becomes the diary's, not
            // the link's.
            QCOMPARE(m_window->openDocument(path, true, true), 0);
            QCOMPARE(doc()->filepath(), m_diary);
            break;
        }
        // Own files are read before the run, so the OwnFile case can require them unchanged.
        const QByteArray ownBefore = atTheName == AtTheName::OwnFile ? bytesOf(path) : QByteArray();
        const QByteArray diaryBefore = bytesOf(m_diary);

        run(writer, path);

        switch (atTheName) {
        case AtTheName::Link:
            // The target keeps the letter and the name becomes a regular file with the writer's
            // output; on failure the first 80 bytes are printed.
            QCOMPARE(bytesOf(target), Letter);
            QVERIFY(!QFileInfo(path).isSymLink());
            QVERIFY2(isOutputOf(writer, bytesOf(path)), bytesOf(path).left(80).constData());
            // Nothing left beside the name.
            QCOMPARE(entriesOf(out(QString())), (QStringList{QFileInfo(path).fileName(), "Ziel.txt"}));
            break;
        case AtTheName::Folder:
            // The folder remains and stays empty, and out/ holds nothing else.
            QVERIFY(QFileInfo(path).isDir());
            QCOMPARE(entriesOf(path), QStringList());
            QCOMPARE(entriesOf(out(QString())), QStringList{QFileInfo(path).fileName()});
            break;
        case AtTheName::OwnFile:
            QCOMPARE(bytesOf(path), ownBefore);
            break;
        case AtTheName::OpeningLink:
            // The link still points at the diary.
            QCOMPARE(QFileInfo(path).symLinkTarget(), m_diary);
            break;
        }
        // Every refusal must show a box whose text contains the path in native separators; on
        // failure the last box's text, or "no box", is printed.
        if (atTheName != AtTheName::Link) {
            bool named = false;
            for (const MXVMessageBox::Request& box : boxes.requests())
                named = named || box.text.contains(QDir::toNativeSeparators(path));
            QVERIFY2(named, qPrintable(boxes.isEmpty() ? QStringLiteral("no box") : boxes.last().text));
        }
        // No case may change the saved diary.
        QCOMPARE(bytesOf(m_diary), diaryBefore);
        QVERIFY(doc()->isValid());

        if (atTheName == AtTheName::OpeningLink) {
            // "Speichern unter" at that name names the diary itself, as its
            // own name does: the diary is saved in place, and the link stays
            // the link to it, with no files of its own beside it.
            boxes.clear();
            FileDialogRecorder dialogs;
            // The save dialog answers with the link's name.
            dialogs.enqueue(path);
            QCOMPARE(m_window->saveDocument(true, true), 0);
            // Exactly one dialog was shown.
            QCOMPARE(dialogs.count(), 1);
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
            QCOMPARE(QFileInfo(path).symLinkTarget(), m_diary);
            // The diary as it was is the first backup now.
            QCOMPARE(bytesOf(MXVDocument::backupSlotPath(m_diary, 0)), diaryBefore);
            QCOMPARE(doc()->filepath(), m_diary);
            QVERIFY(doc()->isValid());
            // Neither a working copy, a documents database nor a lock-info file may appear at the
            // link's name, whether as a file or as a link.
            for (const QString& beside :
                 {MXVDocument::workingCopyPath(path), MXVDocument::documentsDatabasePath(path),
                  LockInfoFile::pathFor(path)})
                QVERIFY2(!QFileInfo::exists(beside) && !QFileInfo(beside).isSymLink(), qPrintable(beside));
        }
    }

    // After all the writers the diary closes and opens with what it held.
    void diaryOpensWhole()
    {
        // QtTest runs the slots in declaration order, so this runs after every row of writers.
        MessageBoxRecorder boxes;
        // Closing and reopening from disk makes the checks below read the saved file.
        QVERIFY(doc()->close());
        bool reportError = true;
        QVERIFY2(doc()->open(m_diary, &reportError),
                 qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
        QSqlQuery q(*MXVDocument::getDatabase());
        // The acceptance text and the single picture show that the report's data survived.
        QVERIFY(q.exec(QStringLiteral("SELECT description FROM entry_progress WHERE entry_id = %1")
                           .arg(m_entryId)) &&
                q.next());
        QCOMPARE(q.value(0).toString(), Acceptance);
        QCOMPARE(doc()->getImageIds().size(), 1);
    }
};

RVZ_TEST_MAIN(TestChosenFileWriters)
#include "tst_chosenfilewriters.moc"

/*
 * Drives the main window's report-template paths from start to finish: writing a template to PDF,
 * showing its preview, printing it, and the project data sheet action. File dialogs, message
 * boxes, the desktop opener and the print dialog are replaced by recorders and a runner, so each
 * run can be checked afterwards. initTestCase builds one saved diary that every test reads, so a
 * test that changes it must put it back itself. cleanup runs after each test: it closes preview
 * windows, removes any print-dialog runner and restores the German default locale. Each PDF is
 * checked through the text that pdftotext extracts from it, and settings are read back to see
 * which folders were remembered.
 */
#include "AppTestWindow.h"
#include "app/MXVMainWindow.h"
#include "app/MXVOutputSelectDialog.h"
#include "app/MXVReportTemplateData.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "platform/ReportPreviewWindow.h"
#include "platform/ReportRenderer.h"
#include "resources/RvzResources.h"

#include "../print/PrintTestSupport.h"
#include "DesktopRecorder.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "PermissionRows.h"
#include "TestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <unistd.h>

namespace {

// Folder where the build places the default templates. Tests point the report folder setting here
// when they need the installed project data sheet.
const QString kInstalledReports = QStringLiteral(RVZ_PROGRAM_DIR "/reports");

// Runs pdftotext in layout mode with "-" as the output, so the text arrives on standard output. If
// it has not finished after 20 seconds, or exits with a non-zero code, a marker string is returned
// instead, and the caller's contains() check then fails rather than hanging.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Looks through every top-level widget for preview windows. The preview has no parent
// (previewWindow checks this), so it can only be found among the top-level widgets.
QList<ReportPreviewWindow*> previewWindows()
{
    QList<ReportPreviewWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ReportPreviewWindow*>(widget))
            windows << window;
    return windows;
}

void closePreviewWindows()
{
    for (ReportPreviewWindow* window : previewWindows())
        window->close();
    // Sending the posted deferred-delete events after close() lets closed preview windows actually
    // be deleted now. The next previewWindows() call then starts from none, as previewWindow
    // confirms through its QPointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Reads a stored setting as text; a key that is absent gives a null QVariant and so an empty
// QString.
QString setting(const char* key)
{
    return QSettings().value(QLatin1String(key)).toString();
}

// Smallest template used by the tests: one band holding the project name inside a German sentence
// with an English alternative in a tr element, then the report number and a line. A test tells
// which language was chosen by finding either the German or the English sentence in the PDF.
const char* const kSmallTemplate = R"(<report name="Klein">
  <band height="20">
    <text x="0" y="0" width="150" height="8">Bericht für {project.name}<tr lang="en">Report for {project.name}</tr></text>
    <text x="0" y="8" width="150" height="8">{report.number}</text>
    <line x1="0" y1="18" x2="150" y2="18"/>
  </band>
</report>
)";

} // namespace

// Holds one main window for the whole run, plus a temporary folder that receives every template
// and PDF the tests write.
class TestReportTemplates : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;
    // A QTemporaryDir removes itself and its contents when the test object is destroyed, so files
    // written here do not outlive the run.
    QTemporaryDir m_dir;
    // Folder holding the saved diary. The project data sheet PDF is proposed here while no PDF
    // folder is stored.
    QString m_diaryFolder;

    MXVDocument* doc() const { return m_window->document(); }

    // Creates the named folder under the temporary folder if it is missing and returns its
    // absolute path. A second call with the same name returns the existing folder, so "empty" is
    // shared by outputChoiceCancelled and missingTemplate.
    QString makeFolder(const QString& name)
    {
        QDir(m_dir.path()).mkpath(name);
        return QDir(m_dir.filePath(name)).absolutePath();
    }

    // Returns the path only when the whole content was written. It returns an empty QString when
    // opening fails or fewer bytes were written, so callers can check isEmpty(). Truncate
    // overwrites anything an earlier test left at the same path.
    QString writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            return QString();
        return path;
    }

    // Looks the action up by object name and fails the test if it is absent or disabled before
    // firing it.
    void trigger(const char* action)
    {
        QAction* found = m_window->findChild<QAction*>(QLatin1String(action));
        QVERIFY(found && found->isEnabled());
        found->trigger();
    }

    // Rewrites small.xml on every call and returns its path, so each test starts from the
    // unchanged template.
    QString smallTemplate() { return writeFile(m_dir.filePath(QStringLiteral("small.xml")), kSmallTemplate); }

    // Leaves the output dialog with its PDF (true) or print button.
    static void chooseOutput(bool pdf)
    {
        // Registered before the action is triggered: the output dialog is modal, so the button
        // click has to come from this handler while the dialog is open.
        ModalDriver::whenModal<MXVOutputSelectDialog>([pdf](MXVOutputSelectDialog* dialog) {
            (pdf ? dialog->btnPdfOutput : dialog->btnPrint)->click();
        });
    }

private slots:
    // Runs once before all tests. It loads resources, sets the German locale, clears stored
    // settings so that later setting checks depend only on these tests, and verifies that the
    // installed default template exists. It then opens the main window while a recorder catches
    // any message box.
    void initTestCase()
    {
        RvzResources::init();
        // German as program language, as start-up makes it the default locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Starting from empty settings keeps checks such as missingTemplate's "not contains"
        // independent of earlier runs.
        QSettings().clear();
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFile::exists(kInstalledReports + QStringLiteral("/ProjectDataReport.xml")),
                 "the default project data sheet is laid into the program folder by the build");
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open();

        // A saved diary of the project "Neubau Halle 3" with one trade firm,
        // beside the three persons every new diary has.
        if (doc()->isValid())
            doc()->close();
        // A fresh diary. Row 0 of the project model is its one project row; it is filled and
        // submitted before the diary is saved.
        QVERIFY(doc()->newDocument(false));
        QVERIFY(doc()->modelMxv()->setDataByRow(0, QStringLiteral("name"), QStringLiteral("Neubau Halle 3")));
        QVERIFY(doc()->modelMxv()->setDataByRow(0, QStringLiteral("projectaddress"),
                                                QStringLiteral("Industriestraße 7, 50667 Köln")));
        QVERIFY(doc()->modelMxv()->submitAll());
        MXVSqlTableModel* firms = doc()->modelCompany2();
        // appendRecord gives a negative value on failure. This firm row is the one the project
        // data sheet lists and that projectDataSheetPrint looks for in the printed text.
        QVERIFY(firms->appendRecord({{"category", 2},
                                     {"type", "Rohbau"},
                                     {"firstname", "Eva"},
                                     {"lastname", "Maurer"},
                                     {"company", "Rohbau Grünwald GmbH"},
                                     {"street", ""},
                                     {"plz", ""},
                                     {"city", "Bonn"},
                                     {"telephone", "0228 123"},
                                     {"telefax", ""},
                                     {"mobile", ""},
                                     {"email", "eva@example.test"},
                                     {"pos", 1}}) >= 0);
        QVERIFY(firms->submitAll());
        m_diaryFolder = makeFolder(QStringLiteral("F"));
        // Saving gives the diary a file path. The project data sheet uses that folder for its
        // first PDF proposal.
        QCOMPARE(int(doc()->save(m_diaryFolder + QStringLiteral("/diary.bb2"))), int(MXVDocument::SaveDone));
        // Clears the global change flag after saving; projectDataSheetLongWords clears it again
        // after its own edits are undone.
        g_changedByUser = false;
    }

    // Runs after every test. It closes preview windows so they are not counted in the next test,
    // removes a print-dialog stub by setting an empty runner, and undoes locale changes such as
    // the one in englishLanguage.
    void cleanup()
    {
        closePreviewWindows();
        ReportRenderer::setPrintDialogRunner({});
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void cleanupTestCase() { AppTestWindow::close(m_window); }

    // The diary's records as templates read them.
    void diaryData()
    {
        // Row -1 selects no single report, so the "report" table has no rows here, while row 0
        // gives it exactly one, as checked below.
        const MXVReportTemplateData data(doc(), -1);
        QString value;
        QCOMPARE(data.rowCount(QStringLiteral("project")), 1);
        QVERIFY(data.text(QStringLiteral("project"), 0, QStringLiteral("name"), value));
        QCOMPARE(value, QStringLiteral("Neubau Halle 3"));
        // A field that the project table lacks makes text() return false rather than succeed with
        // an empty value.
        QVERIFY(!data.text(QStringLiteral("project"), 0, QStringLiteral("budget"), value));
        // Three persons come with every new diary, and setup added one firm.
        QCOMPARE(data.rowCount(QStringLiteral("persons")), 3);
        QCOMPARE(data.rowCount(QStringLiteral("companies")), 1);
        // The "reports" table has as many rows as the document's model of all entries.
        QCOMPARE(data.rowCount(QStringLiteral("reports")), doc()->modelEntryAll()->rowCount());
        QCOMPARE(data.rowCount(QStringLiteral("report")), 0);
        QCOMPARE(MXVReportTemplateData(doc(), 0).rowCount(QStringLiteral("report")), 1);
        // A table name the data does not know gives -1, which is distinct from a known table with
        // zero rows.
        QCOMPARE(data.rowCount(QStringLiteral("invoices")), -1);
        QImage logo;
        // The project has no logo: image() still returns true but leaves the image null.
        QVERIFY(data.image(QStringLiteral("project"), 0, QStringLiteral("logo"), logo));
        QVERIFY(logo.isNull());
        // displayText rewrites ISO dates in German day.month.year order, drops the seconds from
        // times, and reduces an HTML document to its plain text.
        QCOMPARE(MXVReportTemplateData::displayText(QStringLiteral("2024-03-05")),
                 QStringLiteral("05.03.2024"));
        QCOMPARE(MXVReportTemplateData::displayText(QStringLiteral("07:30:00")), QStringLiteral("07:30"));
        QCOMPARE(MXVReportTemplateData::displayText(
                     QStringLiteral("<!DOCTYPE HTML><html><body><p>Beton <b>gegossen</b></p></body></html>")),
                 QStringLiteral("Beton gegossen"));
    }

    // A name typed without ".pdf" gets it; any other suffix stays before it.
    void pdfNames_data()
    {
        // The row "X.PDF" keeps its name unchanged, so the existing ending is recognised
        // regardless of case; any other ending gets ".pdf" added after it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "blatt"
                                   << "blatt.pdf";
        QTest::newRow("text file") << "x.txt"
                                   << "x.txt.pdf";
        QTest::newRow("upper-case PDF") << "X.PDF"
                                        << "X.PDF";
        QTest::newRow("pdf") << "fertig.pdf"
                             << "fertig.pdf";
    }

    void pdfNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        // All rows share one folder; each row writes a different file name into it.
        const QString folder = makeFolder(QStringLiteral("names"));
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        // The recorded save dialog answers with the typed name. runReportTemplateToPdf then writes
        // the final name, with ".pdf" added where needed, back into pdfName, as the compare below
        // checks.
        dialogs.enqueue(folder + QLatin1Char('/') + typed);
        // The name passed in becomes the save dialog's starting path, in native separators.
        QString pdfName = folder + QStringLiteral("/vorschlag.pdf");
        QVERIFY(m_window->runReportTemplateToPdf(smallTemplate(), pdfName));
        // On failure this shows the text of the last box; the conditional avoids calling last() on
        // an empty recorder.
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().kind, MXVFileDialog::SaveFileName);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Speichern als PDF-Dokument"));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Pdf files (*.pdf)"));
        QCOMPARE(dialogs.last().directory,
                 QDir::toNativeSeparators(folder + QStringLiteral("/vorschlag.pdf")));
        QCOMPARE(pdfName, folder + QLatin1Char('/') + written);
        // Checks the PDF's text, not just that the file exists, so the project name must really
        // have been filled into the template.
        QVERIFY(pdfText(pdfName).contains(QStringLiteral("Bericht für Neubau Halle 3")));
        // The written file is handed to the desktop's PDF viewer.
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(pdfName)});
    }

    void cancelledOrNoTemplate()
    {
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        QString pdfName = QStringLiteral("/tmp/proposal.pdf");
        // An empty template path fails at once, before any dialog is opened.
        QVERIFY(!m_window->runReportTemplateToPdf(QString(), pdfName));
        QCOMPARE(dialogs.count(), 0);
        // A cancelled save dialog also fails. It leaves pdfName as it was, and no message box
        // appears in either case.
        dialogs.enqueueCancel();
        QVERIFY(!m_window->runReportTemplateToPdf(smallTemplate(), pdfName));
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(pdfName, QStringLiteral("/tmp/proposal.pdf"));
        QVERIFY(boxes.isEmpty());
    }

    // A faulty template is reported under "Fehler bei Berichtsvorlage" with the
    // renderer's message; nothing is asked, written, printed or shown.
    void templateError()
    {
        // The template uses a project field that does not exist, on its third line, so the
        // renderer's error message must name that line.
        const QString bad = writeFile(m_dir.filePath(QStringLiteral("bad.xml")),
                                      "<report>\n<band>\n<text>{project.budget}</text></band></report>");
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        int printDialogs = 0;
        // A counting print-dialog runner that declines. Printing must fail before this runner is
        // ever reached.
        ReportRenderer::setPrintDialogRunner([&](QPrinter*, QWidget*) {
            ++printDialogs;
            return false;
        });

        QString pdfName = m_dir.filePath(QStringLiteral("bad.pdf"));
        // All three uses of the template hit the same error, one critical box each. None of them
        // gets as far as a file dialog, the print dialog, a PDF or a preview window.
        QVERIFY(!m_window->runReportTemplateToPdf(bad, pdfName));
        m_window->showReportTemplatePreview(bad);
        m_window->printReportTemplate(bad);

        QCOMPARE(boxes.count(), 3);
        for (const MXVMessageBox::Request& box : boxes.requests()) {
            QCOMPARE(box.icon, MXVMessageBox::Critical);
            QCOMPARE(box.title, QStringLiteral("Fehler bei Berichtsvorlage"));
            QVERIFY2(box.text.contains(QStringLiteral("(Zeile 3): unbekanntes Feld {project.budget}")),
                     qPrintable(box.text));
        }
        QCOMPARE(dialogs.count(), 0);
        QCOMPARE(printDialogs, 0);
        QVERIFY(!QFile::exists(pdfName));
        QVERIFY(previewWindows().isEmpty());
    }

    // A template with a document type (an entity of 4,000 characters
    // referenced 200,000 times once took gigabytes and crashed the program)
    // is refused as a faulty template is: nothing is rendered, written or shown.
    void templateWithDocumentType()
    {
        // 200,000 references to an entity of 4,000 characters would add up to 800,000,000
        // characters if the entity were expanded.
        QByteArray references;
        for (int i = 0; i < 200000; ++i)
            references += "&k;";
        const QString entities =
            writeFile(m_dir.filePath(QStringLiteral("entities.xml")),
                      "<!DOCTYPE report [<!ENTITY k \"" + QByteArray(4000, 'K') +
                          "\">]>\n<report><band><text>" + references + "</text></band></report>");
        // writeFile returns an empty path when it could not write the whole file, so the test
        // stops here instead of checking the refusal on a missing file.
        QVERIFY(!entities.isEmpty());
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        QString pdfName = m_dir.filePath(QStringLiteral("entities.pdf"));
        QVERIFY(!m_window->runReportTemplateToPdf(entities, pdfName));
        m_window->showReportTemplatePreview(entities);
        QCOMPARE(boxes.count(), 2);
        for (const MXVMessageBox::Request& box : boxes.requests()) {
            QCOMPARE(box.icon, MXVMessageBox::Critical);
            QCOMPARE(box.title, QStringLiteral("Fehler bei Berichtsvorlage"));
            QVERIFY2(box.text.contains(
                         QStringLiteral("(Zeile 1): Die Datei enthält eine Dokumenttyp-Deklaration")),
                     qPrintable(box.text));
        }
        QCOMPARE(dialogs.count(), 0);
        QVERIFY(!QFile::exists(pdfName));
        QVERIFY(previewWindows().isEmpty());
    }

    // Under English as program language the template speaks English.
    void englishLanguage()
    {
        // The default locale decides the template's language; cleanup sets German again
        // afterwards.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        const QString target = m_dir.filePath(QStringLiteral("english.pdf"));
        // The dialog answers with a name that already ends in ".pdf", so the file is written
        // exactly at target.
        dialogs.enqueue(target);
        QString pdfName = target;
        QVERIFY(m_window->runReportTemplateToPdf(smallTemplate(), pdfName));
        const QString text = pdfText(target);
        QVERIFY2(text.contains(QStringLiteral("Report for Neubau Halle 3")), qPrintable(text));
        // The English tr text replaces the German text rather than appearing next to it.
        QVERIFY(!text.contains(QStringLiteral("Bericht für")));
    }

    // The project data sheet as PDF: proposed beside the diary under the
    // project's name, its folder remembered after it was written.
    void projectDataSheetPdf()
    {
        // Points the report folder at the installed templates and removes any stored PDF folder,
        // so the proposal falls back to the diary's folder.
        QSettings().setValue(QLatin1String(SettingsKeys::StdReportDir), kInstalledReports);
        QSettings().remove(QLatin1String(SettingsKeys::StdProjectDataPDFDir));
        // The proposal is the diary folder, then the project name, then a dash with one blank
        // before it and two after, then the German sheet name. The doubled blank is part of the
        // expected name.
        const QString proposal = m_diaryFolder + QStringLiteral("/Neubau Halle 3 -  Projektdatenblatt.pdf");
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        dialogs.enqueue(proposal);
        // PDF is chosen in the output dialog, whose handler is registered before the action fires.
        chooseOutput(true);
        trigger("actionProjektdatenblatt");
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(proposal));
        // Writing the PDF stores the folder it was written to as the PDF folder.
        QCOMPARE(setting(SettingsKeys::StdProjectDataPDFDir), m_diaryFolder);
        // The written PDF is handed to the desktop exactly once.
        QCOMPARE(desktop.urls.size(), 1);

        // The installed default template shows the project and both lists.
        const QString text = pdfText(proposal);
        // Texts that the installed template must produce, including the setup's firm row and a
        // page-count footer for the single page.
        for (const char* expected :
             {"Projektdatenblatt", "Neubau Halle 3", "Industriestraße 7, 50667 Köln", "Projektbeteiligte",
              "Bauherr", "Firmen", "Rohbau Grünwald GmbH", "Eva Maurer", "eva@example.test", "Seite 1 von 1"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)),
                     qPrintable(QString::fromUtf8(expected) + ":\n" + text));

        // The next sheet is proposed in the folder remembered.
        const QString other = makeFolder(QStringLiteral("pdfs"));
        // With another folder stored, the next proposal uses that folder with the same file name.
        // Cancelling the dialog leaves the stored folder unchanged.
        QSettings().setValue(QLatin1String(SettingsKeys::StdProjectDataPDFDir), other);
        dialogs.enqueueCancel();
        chooseOutput(true);
        trigger("actionProjektdatenblatt");
        QCOMPARE(dialogs.count(), 2);
        QCOMPARE(
            dialogs.last().directory,
            QDir::toNativeSeparators(other + QStringLiteral("/Neubau Halle 3 -  Projektdatenblatt.pdf")));
        QCOMPARE(setting(SettingsKeys::StdProjectDataPDFDir), other);
    }

    // Words of 200 characters without a blank, in the project's texts and in
    // every text of a company row, break inside their boxes of the project
    // data sheet: every word inside the page's margins, no two words over
    // one another, and every such word printed whole.
    void projectDataSheetLongWords()
    {
        QSettings().setValue(QLatin1String(SettingsKeys::StdReportDir), kInstalledReports);
        // Removing the hyphens from the 201-character name must leave exactly 200 characters, as
        // the compare checks.
        const QString word = unbrokenCompanyName(201).remove(QLatin1Char('-'));
        QCOMPARE(word.size(), 200);
        // One word per text, each told apart by its first letter.
        const auto longWord = [&word](char first) { return QLatin1Char(first) + word.mid(1); };
        const QStringList projectFields{QStringLiteral("name"), QStringLiteral("projectnumber"),
                                        QStringLiteral("projectaddress"),
                                        QStringLiteral("projectdescription")};
        // The project values are saved first so the scope guard can restore them, since later
        // tests read the project name from the shared diary.
        QStringList saved;
        for (const QString& field : projectFields)
            saved << doc()->modelMxv()->dataByRow(0, field).toString();
        MXVSqlTableModel* firms = doc()->modelCompany2();
        // The guard runs on every exit, including an early return from a failed QVERIFY. It
        // removes the last firm only while more than the setup's single firm exists.
        const auto restore = qScopeGuard([&] {
            for (int i = 0; i < projectFields.size(); ++i)
                doc()->modelMxv()->setDataByRow(0, projectFields.at(i), saved.at(i));
            doc()->modelMxv()->submitAll();
            if (firms->rowCount() > 1) {
                firms->removeRows(firms->rowCount() - 1, 1);
                firms->submitAll();
            }
            g_changedByUser = false;
        });
        QStringList words;
        for (int i = 0; i < projectFields.size(); ++i) {
            words << longWord(char('P' + i));
            QVERIFY(doc()->modelMxv()->setDataByRow(0, projectFields.at(i), words.last()));
        }
        QVERIFY(doc()->modelMxv()->submitAll());
        const QStringList companyFields{QStringLiteral("type"),      QStringLiteral("company"),
                                        QStringLiteral("firstname"), QStringLiteral("lastname"),
                                        QStringLiteral("telephone"), QStringLiteral("email")};
        // The firm's other fields are blank; pos 2 follows the setup firm's pos 1.
        QHash<QString, QVariant> firm{{"category", 2}, {"street", ""}, {"plz", ""}, {"city", ""},
                                      {"telefax", ""}, {"mobile", ""}, {"pos", 2}};
        for (int i = 0; i < companyFields.size(); ++i) {
            words << longWord(char('A' + i));
            firm.insert(companyFields.at(i), words.last());
        }
        QVERIFY(firms->appendRecord(firm) >= 0);
        QVERIFY(firms->submitAll());

        const QString pdf = m_dir.filePath(QStringLiteral("long-words-sheet.pdf"));
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        dialogs.enqueue(pdf);
        chooseOutput(true);
        trigger("actionProjektdatenblatt");
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));

        // The sheet's own margins: 20 mm left, 15 mm right.
        const QList<PdfWord> found = pdfWords(pdf);
        QVERIFY(!found.isEmpty());
        // Lists the words reaching past 20 mm on the left or 15 mm on the right. Overlapping words
        // are listed next, and each list is printed on failure.
        const QStringList past = wordsPastMargins(found, 20, 15);
        QVERIFY2(past.isEmpty(), qPrintable(past.join(QLatin1Char('\n'))));
        const QStringList overlaps = overlappingWords(found);
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QLatin1Char('\n'))));
        // No rule strikes through a word: the header's rule moves down with
        // the project's name that grows above it.
        const QImage page = renderFirstPage(pdf).convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(!page.isNull());
        // Scale from PDF page units to pixels, taken from the first word's page width. For
        // example, a page 595 units wide rendered at 1190 pixels gives 2 pixels per unit.
        const double toPixels = page.width() / found.first().pageSize.width();
        for (int y = 0; y < page.height(); ++y) {
            // A rule is a long unbroken run of ink; letters leave gaps.
            int run = 0;
            int longest = 0;
            for (int x = 0; x < page.width(); ++x) {
                // A pixel darker than 128 lengthens the current run of ink; any lighter pixel
                // resets the run to zero.
                run = qGray(page.pixel(x, y)) < 128 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            // A row whose longest run is shorter than a third of the page width counts as text,
            // not as a rule.
            if (longest < page.width() / 3)
                continue;
            // For a rule row, every word on page 1 must lie wholly above or below it, with one
            // pixel of slack at each edge of the word's box.
            for (const PdfWord& one : found)
                QVERIFY2(one.page != 1 || y <= one.box.top() * toPixels + 1 ||
                             y >= one.box.bottom() * toPixels - 1,
                         qPrintable(
                             QStringLiteral("a rule at %1 px strikes through \"%2\"").arg(y).arg(one.text)));
        }
        // Each of the ten 200-character words must appear whole in the joined text, even where the
        // layout broke it across lines.
        const QString joined = pdfJoinedText(pdf);
        for (const QString& text : qAsConst(words))
            QVERIFY2(joined.contains(text), qPrintable(text.left(1) + QStringLiteral("... missing")));
        // The project's name in the page header of every page and in its row.
        QCOMPARE(joined.count(words.first()), pdfPageCount(pdf) + 1);
    }

    // Print goes through the print dialog at 300 dpi, one copy.
    void projectDataSheetPrint()
    {
        QSettings().setValue(QLatin1String(SettingsKeys::StdReportDir), kInstalledReports);
        const QString out = m_dir.filePath(QStringLiteral("printed-sheet.pdf"));
        int printDialogs = 0;
        // The runner stands in for the print dialog. It checks the printer's settings, then sends
        // the output to a PDF file so the printed text can be read back.
        ReportRenderer::setPrintDialogRunner([&](QPrinter* printer, QWidget*) {
            ++printDialogs;
            // QCOMPARE returns from the function it is in. Calling it inside an immediately
            // invoked void lambda keeps a failure from returning nothing out of a runner that must
            // return bool.
            [&] {
                QCOMPARE(printer->resolution(), 300);
                QCOMPARE(printer->copyCount(), 1);
            }();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(out);
            return true;
        });
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        // Print is chosen instead of PDF, so no save dialog may appear.
        chooseOutput(false);
        trigger("actionProjektdatenblatt");
        QCOMPARE(printDialogs, 1);
        QCOMPARE(dialogs.count(), 0);
        QVERIFY(boxes.isEmpty());
        QVERIFY(pdfText(out).contains(QStringLiteral("Rohbau Grünwald GmbH")));
    }

    // A cancelled output choice does nothing.
    void outputChoiceCancelled()
    {
        // The report folder points at an empty folder. A cancelled output choice still brings no
        // missing-template warning and no file dialog, so the output choice comes before the
        // template is looked up.
        QSettings().setValue(QLatin1String(SettingsKeys::StdReportDir), makeFolder(QStringLiteral("empty")));
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        ModalDriver::whenModal<MXVOutputSelectDialog>(
            [](MXVOutputSelectDialog* dialog) { dialog->btnCancel->click(); });
        trigger("actionProjektdatenblatt");
        QVERIFY(boxes.isEmpty());
        QCOMPARE(dialogs.count(), 0);
    }

    // A missing template is asked for; its folder is remembered and the next
    // run looks there for the stored file name.
    void missingTemplate()
    {
        // Returns the existing "empty" folder if outputChoiceCancelled already created it.
        const QString empty = makeFolder(QStringLiteral("empty"));
        QSettings().setValue(QLatin1String(SettingsKeys::StdReportDir), empty);
        const QString elsewhere = makeFolder(QStringLiteral("elsewhere"));
        const QString chosen = elsewhere + QStringLiteral("/mein-blatt.xml");
        // Copies the default template under a different name, so the file name
        // "ProjectDataReport.xml" is still missing in that folder.
        QVERIFY(QFile::copy(kInstalledReports + QStringLiteral("/ProjectDataReport.xml"), chosen));

        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        dialogs.enqueue(chosen);
        // Calling the preview slot directly skips the output dialog. The missing file brings a
        // warning, then an open dialog that starts in the application folder.
        m_window->sl_ProjectdataPreview();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler beim Öffnen der Berichtsvorlage"));
        QCOMPARE(boxes.last().text, QStringLiteral("Konnte die Berichtsvorlage %1 nicht öffnen, bitte "
                                                   "Berichtsdatei auswählen.")
                                        .arg(QDir::toNativeSeparators(empty + "/ProjectDataReport.xml")));
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().kind, MXVFileDialog::OpenFileName);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Berichtsvorlage auswählen"));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Berichtsvorlage Dateien (*.xml)"));
        QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
        // The chosen file's folder becomes the report folder, but no template file name is stored,
        // so the next run looks for the default name again.
        QCOMPARE(setting(SettingsKeys::StdReportDir), elsewhere);
        QVERIFY(!QSettings().contains(QLatin1String(SettingsKeys::StdProjectDataRep)));
        QCOMPARE(previewWindows().size(), 1);
        closePreviewWindows();

        // Next time "ProjectDataReport.xml" is looked for in that folder;
        // a cancelled choice ends without a window.
        boxes.clear();
        // Second run: the warning now names the remembered folder. Cancelling the open dialog
        // leaves no preview and does not change the folder setting.
        dialogs.enqueueCancel();
        m_window->sl_ProjectdataPreview();
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.contains(QDir::toNativeSeparators(elsewhere + "/ProjectDataReport.xml")));
        QVERIFY(previewWindows().isEmpty());
        QCOMPARE(setting(SettingsKeys::StdReportDir), elsewhere);

        // Once the default name exists there, the third run opens it without a warning or a
        // dialog, so the dialog count stays at 2.
        QVERIFY(QFile::copy(chosen, elsewhere + QStringLiteral("/ProjectDataReport.xml")));
        boxes.clear();
        m_window->sl_ProjectdataPreview();
        QVERIFY(boxes.isEmpty());
        QCOMPARE(dialogs.count(), 2);
        QCOMPARE(previewWindows().size(), 1);
    }

    // The preview is a window of its own, application-modal, that goes when closed.
    void previewWindow()
    {
        // Uses the installed default template, which fills exactly one page.
        QSettings().setValue(QLatin1String(SettingsKeys::StdReportDir), kInstalledReports);
        MessageBoxRecorder boxes;
        m_window->sl_ProjectdataPreview();
        QVERIFY(boxes.isEmpty());
        const QList<ReportPreviewWindow*> windows = previewWindows();
        QCOMPARE(windows.size(), 1);
        // The QPointer becomes null when the window is deleted; this is checked after the deferred
        // deletes have been processed.
        QPointer<ReportPreviewWindow> window = windows.first();
        QCOMPARE(window->windowTitle(), QStringLiteral("Bericht erstellen"));
        QCOMPARE(window->windowModality(), Qt::ApplicationModal);
        QVERIFY(window->isVisible());
        // Having no parent makes the preview a top-level window that is modal for the whole
        // application.
        QVERIFY(!window->parentWidget());
        QCOMPARE(window->shownPageCount(), 1);
        // The preview uses the same 300 dpi as printing, and German because that is the default
        // locale.
        QCOMPARE(window->report()->printResolution(), 300);
        QCOMPARE(window->report()->currentLanguage(), QStringLiteral("de"));
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    // Own templates: the dialog starts in the remembered folder; a choice
    // remembers its folder and prints, a cancel changes nothing.
    void ownTemplate()
    {
        // With no stored folder, the open dialog starts in the application's reports folder.
        QSettings().remove(QLatin1String(SettingsKeys::UserReportDir));
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        int printDialogs = 0;
        const QString out = m_dir.filePath(QStringLiteral("own.pdf"));
        ReportRenderer::setPrintDialogRunner([&](QPrinter* printer, QWidget*) {
            ++printDialogs;
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(out);
            return true;
        });

        // First run is cancelled: nothing is stored and nothing is printed.
        dialogs.enqueueCancel();
        trigger("actionEigene_Berichte");
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Berichtsvorlage auswählen"));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Berichtsvorlage Dateien (*.xml)"));
        QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                                                    QStringLiteral("/reports")));
        QVERIFY(!QSettings().contains(QLatin1String(SettingsKeys::UserReportDir)));
        QCOMPARE(printDialogs, 0);

        const QString folder = makeFolder(QStringLiteral("own"));
        const QString file = writeFile(folder + QStringLiteral("/mine.xml"), kSmallTemplate);
        // Second run picks a template in a new folder. The template goes through the print dialog
        // once, and its folder is stored.
        dialogs.enqueue(file);
        trigger("actionEigene_Berichte");
        QCOMPARE(setting(SettingsKeys::UserReportDir), folder);
        QCOMPARE(printDialogs, 1);
        QVERIFY(boxes.isEmpty());
        QVERIFY(pdfText(out).contains(QStringLiteral("Bericht für Neubau Halle 3")));

        // Third run starts in the stored folder, and cancelling keeps that folder stored.
        dialogs.enqueueCancel();
        trigger("actionEigene_Berichte");
        QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(folder));
        QCOMPARE(setting(SettingsKeys::UserReportDir), folder);
    }

    // A PDF that cannot be written is reported; no folder is stored and no viewer opened.
    void unwritablePdf_data()
    {
        // asRoot marks the row that fails even with full file permissions: a path below a plain
        // file can never be a folder, while a read-only folder stops only users who lack those
        // permissions.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("asRoot");
        QTest::newRow("read-only folder") << "readonly/blatt.pdf" << false;
        QTest::newRow("folder is a file") << "afile/blatt.pdf" << true;
    }

    void unwritablePdf()
    {
        QFETCH(QString, target);
        QFETCH(bool, asRoot);
        // Only the read-only-folder row depends on permissions being enforced, so only that row
        // goes through the permission check.
        if (!asRoot)
            RVZ_ROW_NEEDS_FILE_PERMISSIONS();
        const QString readOnly = makeFolder(QStringLiteral("readonly"));
        // The owner may read and enter the folder but not write to it.
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        writeFile(m_dir.filePath(QStringLiteral("afile")), "x");
        QSettings().setValue(QLatin1String(SettingsKeys::StdReportDir), kInstalledReports);
        // A stored PDF folder that must keep its value through the failed write.
        const QString stored = makeFolder(QStringLiteral("stored"));
        QSettings().setValue(QLatin1String(SettingsKeys::StdProjectDataPDFDir), stored);

        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        dialogs.enqueue(m_dir.filePath(target));
        chooseOutput(true);
        trigger("actionProjektdatenblatt");
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler bei Berichtsvorlage"));
        QVERIFY2(boxes.last().text.contains(QStringLiteral("kann nicht geschrieben werden")),
                 qPrintable(boxes.last().text));
        // A failed write stores no folder, opens no viewer and leaves no file behind.
        QCOMPARE(setting(SettingsKeys::StdProjectDataPDFDir), stored);
        QVERIFY(desktop.urls.isEmpty());
        QVERIFY(!QFile::exists(m_dir.filePath(target)));

        // saveReportTemplateAsPdf fails for the same target and leaves pdfName as the dialog
        // answered it.
        QString pdfName = m_dir.filePath(target);
        dialogs.enqueue(pdfName);
        QVERIFY(!m_window->saveReportTemplateAsPdf(smallTemplate(), pdfName));
        QCOMPARE(pdfName, m_dir.filePath(target));
    }
};

RVZ_TEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"

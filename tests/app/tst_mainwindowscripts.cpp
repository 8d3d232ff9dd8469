/*
 * Qt test that drives the main window's script-backed actions: the Pocket PC export and import
 * entries, the error box for failing scripts, the print preview opened from a search hit, and the
 * photo album dialog. Before each test, init points the script environment at a fresh temporary
 * folder and fills it with scripts from putScripts or putPrintScripts. Each script appends a line
 * to trace.txt, so a test checks which scripts ran and in what order by comparing trace(). All
 * slots share one window and one diary and run in declaration order. Later slots rely on earlier
 * ones: the reports deleted, the one created for export, and the single report the album expects.
 */
#include "AppTestWindow.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "../print/PrintTestSupport.h"

#include "app/MXVSearchWidget.h"
#include "document/MXVAllEntryTableModel.h"
#include "entry/MXVEntryWidget.h"
#include "print/MXVPrintPreviewWidget.h"
#include "resources/RvzResources.h"
#include "script/MXVScriptEnv.h"
#include "script/album/MXVPhotoAlbumDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Print scripts of the test: per report of the run two pages of flowing text
// with the report's second weather field, so a mark shows the search term.
const char PrintCommon[] = "createFonts();\n"
                           "var m = print.manager, f = print.flags;\n"
                           "m.createColor('ink', [0, 0, 0]);\n"
                           "m.createColor('mark', [255, 255, 0]);\n"
                           "m.setFlowHighlightColor('mark');\n"
                           "m.createPage('tpl');\n"
                           "m.createLayout('L', 'L', 'tpl', 'r').createElement('r', '',"
                           " [f.UNIT_LOMETRIC, 200, 200, 1900, 2700]);\n";
const char PrintEntries[] = "var reports = document.modelEntryAll();\n"
                            "for (var i = 0; i < task.entry_ids.length; ++i) {\n"
                            "  var row = reports.rowById(task.entry_ids[i]);\n"
                            "  var flow = m.createOutputLayout('L');\n"
                            "  flow.createText('f', 'ink', 'Wetter ' + reports.data(row, 'env_weather2'));\n"
                            "  for (var s = 0; s < 2; ++s) flow.createSpace(f.POSITION_LEFT, "
                            "[f.UNIT_PERCENT, 100], [f.UNIT_LOMETRIC, 1500]);\n"
                            "  flow.createText('f', 'ink', 'Zweite Seite');\n"
                            "}\n";

// Whether a page picture records the text (pictures keep strings as UTF-16).
bool pictureHasText(const QString& file, const QString& text)
{
    // Returns false when the file cannot be opened, the same as when the text is absent.
    QFile picture(file);
    if (!picture.open(QIODevice::ReadOnly))
        return false;
    QByteArray needle;
    // Builds the big-endian UTF-16 bytes: 'X' (0x0058) becomes 0x00 0x58. The whole file is then
    // searched for that byte run.
    for (const QChar c : text)
        needle.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    return picture.readAll().contains(needle);
}

bool pictureHasMarker(const QString& file)
{
    // Looks for a pixel close to the yellow 'mark' colour (255, 255, 0). Black ink fails the red
    // and green tests, and a white background fails the blue test.
    const QImage image = renderPagePicture(file, 525);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 100)
                return true;
        }
    return false;
}

} // namespace

// The Pocket PC report entries of the main window, the preview of a search
// hit and the window's script error box.
class TestMainWindowScripts : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;
    // Replaced in init before every test, so each test starts with an empty folder and no
    // trace.txt.
    std::unique_ptr<QTemporaryDir> m_scripts;

    MXVDocument* doc() const { return m_window->document(); }
    MXVEntryWidget* editor() const
    {
        return m_window->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
    }
    QAction* action(const char* name) const { return m_window->findChild<QAction*>(QLatin1String(name)); }
    QString tracePath() const { return m_scripts->filePath(QStringLiteral("trace.txt")); }

    // Each script of the run appends its name and the report of the run to trace.txt.
    void putScripts(const QByteArray& common = QByteArray())
    {
        // Writes all four files every time, so a script left over from an earlier test cannot run.
        // Only common.js can take custom content.
        for (const char* name : {"common.js", "importexport-common.js", "import-pocketpc-entry.js",
                                 "export-pocketpc-entry.js"}) {
            QFile file(m_scripts->filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (QByteArray(name) == "common.js" && !common.isEmpty()) {
                file.write(common);
                continue;
            }
            // The trace path is pasted inside a JavaScript string literal. The script appends its
            // own name and task.entry_id to the trace.
            file.write(
                QStringLiteral("var s = io.api.openFileStream(\"%1\", io.flags.WriteOnly | io.flags.Append);"
                               "s.write(\"%2 \" + task.entry_id + \"\\n\");")
                    .arg(tracePath(), QLatin1String(name))
                    .toUtf8());
        }
    }

    // The print scripts of the test; the Pocket PC common.js would need "io".
    void putPrintScripts(const QByteArray& entries = PrintEntries)
    {
        // The fonts.txt line names font 'f', which the print scripts pass to createText. The
        // Pocket PC files written by init stay in the folder but are not used here.
        const QList<QPair<const char*, QByteArray>> files{{"common.js", "var Rvz = {};\n"},
                                                          {"fonts.txt", "f,DejaVu Sans,40,0,0\n"},
                                                          {"print-common.js", PrintCommon},
                                                          {"print-entries.js", entries}};
        for (const auto& file : files) {
            QFile out(m_scripts->filePath(QLatin1String(file.first)));
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(file.second);
        }
    }

    // Searches the term in the dock and double-clicks the first report found.
    void doubleClickFirstHit(const QString& term)
    {
        MXVSearchWidget* search = m_window->searchWidget();
        // Fills the search text and runs the search by clicking the button. The result slot is
        // then called directly for the first item in column 0.
        search->findChild<QLineEdit*>(QStringLiteral("lineEditSearchText"))->setText(term);
        search->findChild<QPushButton*>(QStringLiteral("pushButtonSearch"))->click();
        auto* tree = search->findChild<QTreeWidget*>(QStringLiteral("treeWidgetResult"));
        // A failing QVERIFY only returns from this helper, so the calling test goes on after the
        // failure is recorded.
        QVERIFY(tree->topLevelItemCount() > 0);
        search->on_treeWidgetResult_itemDoubleClicked(tree->topLevelItem(0), 0);
    }

    QStringList trace() const
    {
        QFile file(tracePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // An empty list means no script wrote the file. SkipEmptyParts drops the empty piece after
        // the final newline.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open();
        // Closes any diary the window opened itself, so newDocument starts from no open document.
        if (doc()->isValid())
            doc()->close();
        const bool made = doc()->newDocument(false);
        // If creating the diary fails, the text of the last message box becomes the failure
        // message.
        QVERIFY2(made, qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
    }

    void cleanupTestCase()
    {
        MessageBoxRecorder boxes;
        // Message boxes shown while the window closes go to the recorder instead of blocking.
        AppTestWindow::close(m_window);
        // Clears the script folder, because the last temporary folder is removed with m_scripts.
        MXVScriptEnv::setScriptFolder(QString());
    }

    void init()
    {
        m_scripts = std::make_unique<QTemporaryDir>();
        MXVScriptEnv::setScriptFolder(m_scripts->path());
        putScripts();
    }

    void theEntriesStayHidden()
    {
        for (const char* name : {"actionEntryExportPocketPC", "actionEntryImportPocketPC"}) {
            // Makes each action visible only long enough to check it is enabled, then hides it
            // again so the window's state stays as found.
            QVERIFY2(!action(name)->isVisible(), name);
            // A hidden action counts as disabled; shown, it is enabled.
            action(name)->setVisible(true);
            QVERIFY2(action(name)->isEnabled(), name);
            action(name)->setVisible(false);
        }
    }

    void exportWithoutAReportWarns()
    {
        MessageBoxRecorder boxes;
        // The new diary's first report goes.
        while (doc()->modelEntryAll()->rowCount() > 0) {
            // Each delete asks for confirmation. Queuing Yes before every call lets the loop end
            // once the row count reaches 0.
            boxes.enqueue(QMessageBox::Yes);
            editor()->actionDelete();
        }
        QCOMPARE(editor()->currentRow(), -1);
        boxes.clear();
        // With no current row, export only warns. trace() stays empty because no script ran.
        action("actionEntryExportPocketPC")->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
        QCOMPARE(boxes.last().text, QStringLiteral("Sie haben keinen Bautagesbericht ausgewählt!"));
        QCOMPARE(trace(), QStringList());
    }

    void exportAsksForThePocketPcFolder()
    {
        editor()->actionNew();
        const int row = editor()->currentRow();
        QVERIFY(row >= 0);
        // The report's id is the entry_id that the export scripts must write.
        const int id = doc()->modelEntryAll()->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();

        MessageBoxRecorder boxes;
        // Answering No to the folder question stops the export before any script runs.
        boxes.enqueue(QMessageBox::No);
        action("actionEntryExportPocketPC")->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Export"));
        QCOMPARE(trace(), QStringList());

        boxes.enqueue(QMessageBox::Yes);
        action("actionEntryExportPocketPC")->trigger();
        // A Yes runs common, importexport-common and export-pocketpc-entry, in that order, all
        // with the current report's id. The import script is not among them.
        QCOMPARE(trace(), (QStringList{QStringLiteral("common.js %1").arg(id),
                                       QStringLiteral("importexport-common.js %1").arg(id),
                                       QStringLiteral("export-pocketpc-entry.js %1").arg(id)}));
    }

    void importRunsWithoutQuestion()
    {
        MessageBoxRecorder boxes;
        action("actionEntryImportPocketPC")->trigger();
        QCOMPARE(boxes.count(), 0);
        // Import asks nothing, and its scripts see an entry_id of -1.
        QCOMPARE(trace(),
                 (QStringList{"common.js -1", "importexport-common.js -1", "import-pocketpc-entry.js -1"}));
    }

    void scriptErrorsReachTheWindowsBox()
    {
        putScripts("var a = 1;\nthrow new Error('kaputt');\n");
        MessageBoxRecorder boxes;
        action("actionEntryImportPocketPC")->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
        const QString start = QStringLiteral("Fehler in Datei %1 Zeile 2!\n\nNachricht:\nError: kaputt\n\n")
                                  .arg(m_scripts->filePath(QStringLiteral("common.js")));
        QVERIFY2(boxes.last().text.startsWith(start), qPrintable(boxes.last().text));
        // The run went on.
        QCOMPARE(trace(), (QStringList{"importexport-common.js -1", "import-pocketpc-entry.js -1"}));
    }

    void searchHitPreviewsTheStoredReport()
    {
        putPrintScripts();
        // Creates a report only if earlier tests left none current.
        if (editor()->currentRow() < 0)
            editor()->actionNew();
        const int row = editor()->currentRow();
        QVERIFY(row >= 0);
        // Clears the pages and hides the dock, so the checks below can only pass through this
        // double-click.
        m_window->printPreviewWidget()->setPageFiles({});
        m_window->previewDock()->hide();

        // An edit not stored yet: the preview shows it all the same.
        QVERIFY(doc()->modelEntryAll()->setDataByRow(row, QStringLiteral("env_weather2"),
                                                     QStringLiteral("Xylophonwetter")));
        QVERIFY(editor()->pendingChanges());
        MessageBoxRecorder boxes;
        doubleClickFirstHit(QStringLiteral("xylophon"));
        // The double-click stores the pending edit before the preview is built.
        QVERIFY(!editor()->pendingChanges());
        QVERIFY(boxes.isEmpty());
        // Checks that the busy cursor set around the preview is removed again.
        QVERIFY(QApplication::overrideCursor() == nullptr);

        QVERIFY(m_window->previewDock()->isVisible());
        MXVPrintPreviewWidget* preview = m_window->printPreviewWidget();
        QCOMPARE(preview->currentPage(), 0);
        const QStringList pages = preview->pageFiles();
        // Two pages, because PrintEntries pushes its second text past the first page.
        QCOMPARE(pages.size(), 2);
        // The marked part is drawn on its own.
        QVERIFY(pictureHasText(pages[0], QStringLiteral("Xylophon")));
        QVERIFY(!pictureHasText(pages[0], QStringLiteral("Zweite Seite")));
        QVERIFY(pictureHasText(pages[1], QStringLiteral("Zweite Seite")));
        // The term found is marked.
        QVERIFY(pictureHasMarker(pages[0]));
        // The highlight marks only the search term on page 1, so page 2 has no yellow pixel.
        QVERIFY(!pictureHasMarker(pages[1]));
    }

    void failingPrintScriptStillShowsItsPages()
    {
        putPrintScripts(QByteArray(PrintEntries) + "throw new Error('kaputt');\n");
        if (editor()->currentRow() < 0)
            editor()->actionNew();
        const int row = editor()->currentRow();
        QVERIFY(doc()->modelEntryAll()->setDataByRow(row, QStringLiteral("env_weather2"),
                                                     QStringLiteral("Xylophonwetter")));
        m_window->printPreviewWidget()->setPageFiles({});
        m_window->previewDock()->hide();
        MessageBoxRecorder boxes;
        doubleClickFirstHit(QStringLiteral("xylophon"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
        QVERIFY2(
            boxes.last().text.startsWith(QStringLiteral("Fehler in Datei %1 Zeile 9!")
                                             .arg(m_scripts->filePath(QStringLiteral("print-entries.js")))),
            qPrintable(boxes.last().text));
        // Pages built before the throw are still shown: two pages, starting at the first.
        QVERIFY(m_window->previewDock()->isVisible());
        QCOMPARE(m_window->printPreviewWidget()->pageFiles().size(), 2);
        QCOMPARE(m_window->printPreviewWidget()->currentPage(), 0);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void photoAlbumEntryOpensTheDialogOnTheDiary()
    {
        // The album run has no "task": its common.js only leaves its mark.
        putScripts(
            QStringLiteral("var s = io.api.openFileStream(\"%1\", io.flags.WriteOnly | io.flags.Append);"
                           "s.write(\"common.js\\n\");")
                .arg(tracePath())
                .toUtf8());
        // The layout script records the row count of the document it ran on.
        QFile layout(m_scripts->filePath(QStringLiteral("photoalbum.js")));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write(
            QStringLiteral("var s = io.api.openFileStream(\"%1\", io.flags.WriteOnly | io.flags.Append);"
                           "s.write(\"photoalbum.js \" + document.modelEntryAll().rowCount() + \"\\n\");")
                .arg(tracePath())
                .toUtf8());
        layout.close();

        QAction* album = action("actionViewPhotoAlbum");
        QVERIFY(album->isEnabled());
        QCOMPARE(album->text(), QStringLiteral("Fotoalbum öffnen"));
        MessageBoxRecorder boxes;
        bool seen = false;
        // Registers a handler for when the dialog goes modal. It checks the parent, modality and
        // first combo index, then picks index 1 and clicks OK.
        ModalDriver::whenModal<MXVPhotoAlbumDialog>([&](MXVPhotoAlbumDialog* dialog) {
            seen = true;
            QCOMPARE(dialog->parentWidget(), m_window.get());
            QVERIFY(dialog->isModal());
            auto* layouts = dialog->findChild<QComboBox*>(QStringLiteral("cbxLayout"));
            QCOMPARE(layouts->currentIndex(), 0);
            layouts->setCurrentIndex(1);
            dialog->findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        });
        album->trigger();
        // seen proves the handler ran. Without it, the checks inside the handler could have been
        // skipped without any failure.
        QVERIFY(seen);
        QVERIFY(boxes.isEmpty());
        // The layout ran on the window's diary (which holds one report).
        QCOMPARE(trace(), (QStringList{"common.js", "photoalbum.js 1"}));
    }
};

RVZ_TEST_MAIN(TestMainWindowScripts)
#include "tst_mainwindowscripts.moc"

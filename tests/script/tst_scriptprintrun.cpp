// The print run of the script host: its font script, its output devices and
// what it does around the print scripts, with small scripts of the test's own
// in a temporary script folder.

#include "../print/PrintTestSupport.h"
#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ScriptErrorLog.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "print/CBtPrintout.h"
#include "script/MXVScriptEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

// Opens with truncation, so the file is replaced rather than appended to. Returns true only when
// the open succeeds and every byte is written, so a short write fails the QVERIFY around each
// call.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// A file that cannot be opened reads as the fixed marker text instead of as empty content, so a
// missing file never passes for an empty one in a comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A font list of the test machine's font.
const QByteArray Fonts = "f,DejaVu Sans,40,0,0\n";

// Calls createFonts, the function the generated font script defines, then makes the colour 'ink'
// and the page template 'tpl' that PagePerReport draws with. Any entries script that draws text
// needs this to have run first.
const QByteArray PrintCommon = "createFonts();\n"
                               "var m = print.manager, f = print.flags;\n"
                               "m.createColor('ink', [0, 0, 0]);\n"
                               "m.createPage('tpl');\n";

// One fixed page per report of the run, its text lower on the page the later the page.
const QByteArray PagePerReport =
    "for (var i = 0; i < task.entry_ids.length; ++i)\n"
    "  print.manager.createOutputPage('tpl').createText([print.flags.UNIT_LOMETRIC, 100, 100 + 800 * i, 2000,"
    " 300 + 800 * i], 'f', 'ink', 0, 0, 'Seite ' + (i + 1) + ' von ' + task.entry_ids.length, false, "
    "true);\n";

// The top of the first dark pixel row of a page picture drawn on an A4 image; -1 when blank.
int inkTop(const QString& pictureFile)
{
    // Returns -2 when the picture cannot be rendered, which keeps that case apart from -1 (blank).
    // A failed render therefore passes neither a check like top > 0 nor top == -1.
    const QImage image = renderPagePicture(pictureFile, 1050);
    if (image.isNull())
        return -2;
    // Rows are scanned from the top, so the first hit is the highest dark row. Page i's text
    // starts at 100 + 800 * i lometric, so each later page gives a larger result. A pixel counts
    // as ink when its grey value is below 128.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    return -1;
}

// Lists every file, including hidden ones and files in subfolders, each paired with its content in
// hex. Sorting makes two listings equal only when they have the same names with the same bytes,
// whatever order the iterator walks in.
QStringList fileList(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out << path + QLatin1Char('=') + QString::fromLatin1(readFile(path).toHex());
    }
    out.sort();
    return out;
}

} // namespace

// init gives each test function a fresh temporary script folder, a diary with one project and one
// report, and the four default scripts. cleanup undoes the global settings those tests change.
class TestScriptPrintRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_scripts;
    // Resetting this destroys the document. picturesPerPage relies on that to check that the page
    // pictures go with it.
    std::unique_ptr<DiaryFixture> m_diary;

    // Valid only after init has created the temporary folder.
    QString scriptPath(const char* name) const { return m_scripts->filePath(QLatin1String(name)); }
    MXVDocument* doc() const { return m_diary->document(); }

    // A failing QVERIFY here returns only from this helper; the failure is still recorded for the
    // running test.
    void putScripts(const QByteArray& entries = PagePerReport)
    {
        QVERIFY(writeFile(scriptPath("common.js"), "var Rvz = {};\n"));
        QVERIFY(writeFile(scriptPath("fonts.txt"), Fonts));
        QVERIFY(writeFile(scriptPath("print-common.js"), PrintCommon));
        QVERIFY(writeFile(scriptPath("print-entries.js"), entries));
    }

    // Renames project row 1, which init inserts. The document's project model has to be selected
    // again afterwards before it shows the new name.
    void setProject(const QString& name)
    {
        QSqlQuery q(m_diary->db());
        q.prepare(QStringLiteral("UPDATE mxv SET name = ? WHERE id = 1"));
        q.addBindValue(name);
        QVERIFY(q.exec());
    }

private slots:
    // Order matters: the script folder is set before the diary fixture exists and before any
    // script is written. The rows are inserted before createModels, so the models are built over
    // data that is already present.
    void init()
    {
        m_scripts = std::make_unique<QTemporaryDir>();
        MXVScriptEnv::setScriptFolder(m_scripts->path());
        m_diary = std::make_unique<DiaryFixture>();
        QVERIFY(m_diary->isValid());
        QVERIFY(m_diary->insert(QStringLiteral("mxv"), {{"id", 1}, {"name", "Neubau"}}));
        QVERIFY(m_diary->insert(QStringLiteral("entry"),
                                {{"id", 1000}, {"number", "012"}, {"inspection_date", "2026-03-02"}}));
        doc()->createModels();
        putScripts();
    }

    // The dialog runner is cleared first because a test's lambda may hold a reference to one of
    // its locals. Owner write permission is restored because
    // plantedFontScriptInTheScriptFolderIsNeverLoaded makes the folder read-only, and the
    // temporary folder could not be emptied without it.
    void cleanup()
    {
        CBtPrintout::setPrintDialogRunner({});
        m_diary.reset();
        if (m_scripts) {
            QFile::setPermissions(m_scripts->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            m_scripts.reset();
        }
        MXVScriptEnv::setScriptFolder(QString());
    }

    // Each row pairs a fonts.txt content with the exact lines of the generated createFonts script.
    // Going by these rows, a flag reads false for "0" or anything starting with '0', and true for
    // "1", " 0" or an empty field.
    void writesTheFontScript_data()
    {
        QTest::addColumn<QByteArray>("fonts");
        QTest::addColumn<QStringList>("lines");
        const QString fn = QStringLiteral(" function createFonts() { ");
        const QString end = QStringLiteral("}");
        auto font = [](const char* args) {
            return QStringLiteral("  print.manager.createFont(%1);").arg(QLatin1String(args));
        };
        // "f9,Times,35,1" has only four fields, so no font is made; the comment line and the blank
        // line produce nothing either.
        QTest::newRow("comment, empty line and four fields skipped")
            << QByteArray("; name,family,size,bold,italic\n\nf9,Times,35,1\n") << QStringList{fn, end};
        QTest::newRow("flags 1 and 0")
            << QByteArray("f9,Times,35,1,0\n")
            << QStringList{fn, font("\"f9\", \"Times\", [print.flags.UNIT_LOMETRIC, 35], true, false"), end};
        QTest::newRow("a flag starting with a blank is on")
            << QByteArray("f9,Times,35, 0,0\n")
            << QStringList{fn, font("\"f9\", \"Times\", [print.flags.UNIT_LOMETRIC, 35], true, false"), end};
        // There is no final newline, so the last line is read without a terminator.
        QTest::newRow("an empty flag is on")
            << QByteArray("f9,Times,35,,0")
            << QStringList{fn, font("\"f9\", \"Times\", [print.flags.UNIT_LOMETRIC, 35], true, false"), end};
        // The \r\n ending and the fields past the fifth leave the font unchanged.
        QTest::newRow("fields after the fifth ignored")
            << QByteArray("f9,Times,35,0,0,x,y,z\r\n")
            << QStringList{fn, font("\"f9\", \"Times\", [print.flags.UNIT_LOMETRIC, 35], false, false"), end};
        QTest::newRow("fields taken verbatim")
            << QByteArray("big, DejaVu Sans,70,1,1\n")
            << QStringList{fn, font("\"big\", \" DejaVu Sans\", [print.flags.UNIT_LOMETRIC, 70], true, true"),
                           end};
        // The quote is written as \" in the generated script, so the string literal stays closed.
        QTest::newRow("a quote in a name stays inside its string")
            << QByteArray("q\"x,Times,35,0,0\n")
            << QStringList{fn, font("\"q\\\"x\", \"Times\", [print.flags.UNIT_LOMETRIC, 35], false, false"),
                           end};
        // The 1200-character line stops reading altogether, so font b after it is never written.
        QTest::newRow("an overlong line ends the reading")
            << (QByteArray("a,Times,10,0,0\n") + QByteArray(1200, 'x') + "\nb,Times,20,0,0\n")
            << QStringList{fn, font("\"a\", \"Times\", [print.flags.UNIT_LOMETRIC, 10], false, false"), end};
        // 14 + 985 = 999 characters, so this line is still read. Its italic field "0xxx…" starts
        // with '0' and reads false, and b follows.
        QTest::newRow("a line of 999 characters is read")
            << (QByteArray("a,Times,10,0,0") + QByteArray(985, 'x') + "\nb,Times,20,0,0\n")
            << QStringList{fn, font("\"a\", \"Times\", [print.flags.UNIT_LOMETRIC, 10], false, false"),
                           font("\"b\", \"Times\", [print.flags.UNIT_LOMETRIC, 20], false, false"), end};
        // A null array means no fonts.txt is written at all, and the seven built-in Arial fonts
        // appear instead.
        QTest::newRow("no font list: the built-in fonts")
            << QByteArray()
            << QStringList{fn,
                           font("\"f1\", \"Arial\", [print.flags.UNIT_LOMETRIC, 70], true, false"),
                           font("\"f2\", \"Arial\", [print.flags.UNIT_LOMETRIC, 37], false, false"),
                           font("\"f2b\", \"Arial\", [print.flags.UNIT_LOMETRIC, 37], true, false"),
                           font("\"f2i\", \"Arial\", [print.flags.UNIT_LOMETRIC, 37], false, true"),
                           font("\"f3\", \"Arial\", [print.flags.UNIT_LOMETRIC, 41], true, false"),
                           font("\"f4\", \"Arial\", [print.flags.UNIT_LOMETRIC, 20], false, false"),
                           font("\"f5\", \"Arial\", [print.flags.UNIT_LOMETRIC, 30], false, false"),
                           end};
    }

    // Checks that the generated script lands in the document's private temporary folder, not in
    // the script folder.
    void writesTheFontScript()
    {
        QFETCH(QByteArray, fonts);
        QFETCH(QStringList, lines);
        // init always writes fonts.txt, so it is removed first; otherwise the null row would still
        // find a file.
        QFile::remove(scriptPath("fonts.txt"));
        if (!fonts.isNull())
            QVERIFY(writeFile(scriptPath("fonts.txt"), fonts));
        MXVScriptEnv env;
        env.generateFontScript();
        const QString path = MXVScriptEnv::fontScriptPath();
        QCOMPARE(QFileInfo(path).absolutePath(),
                 QFileInfo(MXVDocument::privateTempPath()).absoluteFilePath());
        QString written = QString::fromUtf8(readFile(path));
        QVERIFY(written.endsWith(QLatin1Char('\n')));
        // The trailing newline is dropped so that split does not add an empty last element.
        written.chop(1);
        QCOMPARE(written.split(QLatin1Char('\n')), lines);
    }

    void plantedFontScriptInTheScriptFolderIsNeverLoaded()
    {
        // It would break every font of the run.
        QVERIFY(writeFile(scriptPath("fontcreate.js"), "throw 'planted font script';\n"));
        // Owner read and exec but no write: the run cannot create or change files here. The
        // before/after listings prove that nothing changed.
        QVERIFY(QFile::setPermissions(m_scripts->path(), QFile::ReadOwner | QFile::ExeOwner));
        const QStringList before = fileList(m_scripts->path());

        MXVScriptEnv env;
        ErrorLog log(env);
        QStringList pages;
        // An empty error log rules out the planted script's throw. A page with ink shows that the
        // fonts from the generated script drew text.
        QVERIFY(env.runPrintScript(3, 0, doc(), {1000}, QString(), &pages, QString(), false, false));
        QCOMPARE(log.messages(), QStringList());
        QCOMPARE(pages.size(), 1);
        QVERIFY(inkTop(pages.first()) > 0);
        QCOMPARE(fileList(m_scripts->path()), before);
    }

    void picturesPerPage_data()
    {
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("pictures");
        // Even a run with no report leaves one picture, and it is blank (inkTop -1).
        QTest::newRow("no page: one empty picture") << 0 << 1;
        QTest::newRow("one page") << 1 << 1;
        QTest::newRow("three pages") << 3 << 3;
    }

    void picturesPerPage()
    {
        QFETCH(int, reports);
        QFETCH(int, pictures);
        QList<int> ids;
        for (int i = 0; i < reports; ++i)
            ids << 1000;
        // The list starts with two foreign entries. The run has to append after them and leave
        // them untouched.
        const QStringList before{QStringLiteral("/elsewhere/a.pic"), QStringLiteral("/elsewhere/b.pic")};
        QStringList pages = before;
        MXVScriptEnv env;
        ErrorLog log(env);
        QVERIFY(env.runPrintScript(3, 0, doc(), ids, QString(), &pages, QString(), false, false));
        QCOMPARE(log.messages(), QStringList());
        QCOMPARE(pages.size(), before.size() + pictures);
        QCOMPARE(pages.mid(0, 2), before);

        const QString privateFolder = QFileInfo(MXVDocument::privateTempPath()).absoluteFilePath();
        // Starting at 0 means the first page's ink must also lie below the very top row.
        int lastTop = 0;
        for (int i = 2; i < pages.size(); ++i) {
            QVERIFY2(pages[i].endsWith(QLatin1String(".pic")), qPrintable(pages[i]));
            QCOMPARE(QFileInfo(pages[i]).absolutePath(), privateFolder);
            const int top = inkTop(pages[i]);
            if (reports == 0) {
                QCOMPARE(top, -1);
                continue;
            }
            // In page order: each page's text lies lower than the one before.
            QVERIFY2(top > lastTop, qPrintable(QStringLiteral("page %1 at %2").arg(i - 1).arg(top)));
            lastTop = top;
        }
        // The pictures are the document's: they go with it.
        m_diary.reset();
        for (int i = 2; i < pages.size(); ++i)
            QVERIFY2(!QFileInfo::exists(pages[i]), qPrintable(pages[i]));
    }

    void pdfOfTheGivenName()
    {
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("bericht.pdf"));
        MXVScriptEnv env;
        ErrorLog log(env);
        DesktopRecorder desktop;
        // Mode 1 writes straight to the given name. Two reports give two PDF pages whose texts
        // count "Seite 1 von 2" and "Seite 2 von 2", and no page list is asked for.
        QVERIFY(env.runPrintScript(1, 0, doc(), {1000, 1000}, pdf, nullptr, QString(), false, false));
        QCOMPARE(log.messages(), QStringList());
        const QStringList texts = pdfPageTexts(pdf);
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].contains(QLatin1String("Seite 1 von 2")), qPrintable(texts[0]));
        QVERIFY2(texts[1].contains(QLatin1String("Seite 2 von 2")), qPrintable(texts[1]));
        // Only a name the user chose is opened.
        QCOMPARE(desktop.urls.size(), 0);
    }

    void noPdfNameRunsNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 1 with an empty name") << 1;
        QTest::newRow("mode 2 cancelled") << 2;
        QTest::newRow("mode 0 with the print dialog cancelled") << 0;
    }

    // Each mode's way of getting a target is refused: mode 1 has an empty name, mode 2's file
    // dialog is cancelled, and mode 0's print dialog runner returns false. The run returns false,
    // shows exactly one dialog of its own kind (none for mode 1), and opens nothing.
    void noPdfNameRunsNothing()
    {
        QFETCH(int, mode);
        // Any script that ran would say so.
        QVERIFY(writeFile(scriptPath("common.js"), "throw 'ran';\n"));
        FileDialogRecorder dialogs;
        dialogs.enqueueCancel();
        DesktopRecorder desktop;
        int dialogRuns = 0;
        CBtPrintout::setPrintDialogRunner([&dialogRuns](QPrinter*) {
            ++dialogRuns;
            return false;
        });
        MXVScriptEnv env;
        ErrorLog log(env);
        QStringList pages;
        QVERIFY(!env.runPrintScript(mode, 0, doc(), {1000}, QString(), &pages, QString(), false, false));
        QCOMPARE(log.messages(), QStringList());
        QCOMPARE(pages, QStringList());
        QCOMPARE(desktop.urls.size(), 0);
        QCOMPARE(dialogs.count(), mode == 2 ? 1 : 0);
        QCOMPARE(dialogRuns, mode == 0 ? 1 : 0);
    }

    // By these rows the proposal is "<project> - Bericht <number>" when a given report is known:
    // 1000 has number 012, and 7 is unknown. Kind 2 gives "- Formular". An unknown report, no
    // report or kind 3 gives only the project name. The path separator '/' becomes '_'.
    void proposesAPdfName_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("a report") << "Neubau" << 0 << QList<int>{1000} << "Neubau - Bericht 012.pdf";
        QTest::newRow("chosen reports") << "Neubau" << 1 << QList<int>{1000, 7} << "Neubau - Bericht 012.pdf";
        QTest::newRow("an unknown report") << "Neubau" << 0 << QList<int>{7} << "Neubau.pdf";
        QTest::newRow("no report") << "Neubau" << 1 << QList<int>{} << "Neubau.pdf";
        QTest::newRow("the form sheet") << "Neubau" << 2 << QList<int>{1000} << "Neubau - Formular.pdf";
        QTest::newRow("the company list") << "Neubau" << 3 << QList<int>{} << "Neubau.pdf";
        QTest::newRow("a separator in the project")
            << "Haus 3/4" << 0 << QList<int>{1000} << "Haus 3_4 - Bericht 012.pdf";
    }

    void proposesAPdfName()
    {
        QFETCH(QString, project);
        QFETCH(int, kind);
        QFETCH(QList<int>, ids);
        QFETCH(QString, proposed);
        setProject(project);
        // The project name was changed in the database, so the model is selected again to pick it
        // up.
        doc()->modelMxv()->select();
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("gewählt.pdf"));
        FileDialogRecorder dialogs;
        dialogs.enqueue(pdf);
        DesktopRecorder desktop;
        MXVScriptEnv env;
        QVERIFY(env.runPrintScript(2, kind, doc(), ids, QString(), nullptr, QString(), false, false));
        QCOMPARE(dialogs.count(), 1);
        const MXVFileDialog::Request asked = dialogs.last();
        QCOMPARE(asked.kind, MXVFileDialog::SaveFileName);
        QCOMPARE(asked.caption, QStringLiteral("PDF erzeugen"));
        QCOMPARE(asked.filter, QStringLiteral("PDF (*.pdf)"));
        // The proposal lies in the start folder.
        QCOMPARE(QFileInfo(QDir::fromNativeSeparators(asked.directory)).fileName(), proposed);
        QVERIFY(QFileInfo(QDir::fromNativeSeparators(asked.directory)).dir().exists());
        // The chosen file is written and opened.
        QCOMPARE(desktop.urls.size(), 1);
        QCOMPARE(QFileInfo(desktop.urls.first().toLocalFile()).absoluteFilePath(),
                 QFileInfo(pdf).absoluteFilePath());
        QVERIFY(pdfPageCount(pdf) >= 1);
    }

    void missingScriptIsReportedAndTheRunGoesOn()
    {
        QVERIFY(QFile::remove(scriptPath("print-common.js")));
        // The report script makes its own fonts then.
        QVERIFY(writeFile(scriptPath("print-entries.js"), PrintCommon + PagePerReport));
        MXVScriptEnv env;
        ErrorLog log(env);
        QStringList pages;
        QVERIFY(env.runPrintScript(3, 0, doc(), {1000, 1000}, QString(), &pages, QString(), false, false));
        QCOMPARE(log.errors.size(), 1);
        QCOMPARE(log.errors[0].file, scriptPath("print-common.js"));
        QCOMPARE(log.errors[0].line, 0);
        QCOMPARE(pages.size(), 2);
        QVERIFY(inkTop(pages[1]) > inkTop(pages[0]));
    }

    void printScriptsHaveNoFilesOrDialogs()
    {
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("written.txt"));
        // The script's first line tries to write a file through io. The test expects one error
        // mentioning io, no file at the target and no message box.
        QVERIFY(writeFile(
            scriptPath("print-entries.js"),
            QStringLiteral("var s = io.api.openFileStream('%1', 2); s.write('x');\n").arg(target).toUtf8() +
                PagePerReport));
        MessageBoxRecorder boxes;
        MXVScriptEnv env;
        ErrorLog log(env);
        QStringList pages;
        QVERIFY(env.runPrintScript(3, 0, doc(), {1000}, QString(), &pages, QString(), false, false));
        QCOMPARE(log.errors.size(), 1);
        QCOMPARE(log.errors[0].file, scriptPath("print-entries.js"));
        QVERIFY2(log.errors[0].message.contains(QLatin1String("io")), qPrintable(log.errors[0].message));
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(boxes.isEmpty());
    }

    void printRunsHaveTheirOwnGlobals()
    {
        // The script throws its findings, so the error message carries them. With kind 1 and ids
        // {1000, 7} the expected result is: tr is a function; document, print and task are
        // objects; task.entry_id is -1; entry_ids joins to "1000+7"; io and gui are undefined.
        QVERIFY(writeFile(scriptPath("print-entries.js"),
                          "throw [typeof tr, typeof document, typeof print, typeof task, task.entry_id,"
                          " task.entry_ids.join('+'), typeof io, typeof gui].join(',');\n"));
        MXVScriptEnv env;
        ErrorLog log(env);
        QStringList pages;
        QVERIFY(env.runPrintScript(3, 1, doc(), {1000, 7}, QString(), &pages, QString(), false, false));
        QCOMPARE(log.errors.size(), 1);
        // Only the start is compared, because the message may carry more after the newline.
        QVERIFY2(log.errors[0].message.startsWith(
                     QLatin1String("function,object,object,object,-1,1000+7,undefined,undefined\n")),
                 qPrintable(log.errors[0].message));
    }

    void onlyTheKindsScriptIsLoaded_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("reports") << 0 << "print-entries.js";
        QTest::newRow("chosen reports") << 1 << "print-entries.js";
        QTest::newRow("form sheet") << 2 << "print-emptyform.js";
        QTest::newRow("company list") << 3 << "print-companylist.js";
        QTest::newRow("another kind") << 4 << "";
    }

    // All three kind scripts throw, so the error log lists exactly the files that were loaded.
    // Kinds 0 and 1 share print-entries.js, and kind 4 loads none. One picture is still returned
    // in every case, even when the script throws before drawing.
    void onlyTheKindsScriptIsLoaded()
    {
        QFETCH(int, kind);
        QFETCH(QString, loaded);
        // Each kind's script reports itself by the one error it throws.
        for (const char* name : {"print-entries.js", "print-emptyform.js", "print-companylist.js"})
            QVERIFY(writeFile(scriptPath(name), QByteArray("throw 'loaded';\n")));
        MXVScriptEnv env;
        ErrorLog log(env);
        QStringList pages;
        QVERIFY(env.runPrintScript(3, kind, doc(), {1000}, QString(), &pages, QString(), false, false));
        QStringList files;
        for (const ScriptError& e : log.errors)
            files << QFileInfo(e.file).fileName();
        QCOMPARE(files, loaded.isEmpty() ? QStringList() : QStringList{loaded});
        QCOMPARE(pages.size(), 1);
    }
};

RVZ_TEST_MAIN(TestScriptPrintRun)
#include "tst_scriptprintrun.moc"

/*
 * Tests the script host with small scripts written into a fresh temporary script folder for each
 * test: which scripts each runner loads and in what order, how errors are reported and the run
 * goes on, the globals each run installs, tr, file dialogs, message boxes, shellExec, file streams
 * and the rollback of a transaction a script leaves open. Most scripts are tracers from putTracer
 * that append their own name to trace.txt, so trace() tells which files ran in which order. init
 * points the static script folder at the new folder and fills a diary with one report; cleanup
 * drops both and resets the folder.
 */
#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "FolderFiles.h"
#include "MessageBoxRecorder.h"
#include "ScriptErrorLog.h"
#include "SpecialFiles.h"
#include "StatementTrace.h"
#include "TestMain.h"

#include "common/SettingsKeys.h"
#include "document/MXVDocument.h"
#include "print/CBtTexts.h"
#include "script/MXVScriptEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScriptEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTranslator>

namespace {

// The explicit \0 ends the text the host reads, so only "var ok = 1;" runs and the unbalanced
// parenthesis after it raises no error. sizeof minus one keeps the NUL and the rest in the data
// but drops the terminating zero.
const char WithNul[] = "var ok = 1;\0 this is ( not read";

// Translates two texts of the scripts' context, as a language file would.
class ScriptsTranslator : public QTranslator
{
public:
    // Answers only the context "Scripts"; an empty result means no translation, so tr falls back
    // to the source text. "Haus" without disambiguation gives "House", with "Gebäude" it gives
    // "Building", and "Bericht" gives m_printText.
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int) const override
    {
        if (QByteArray(context) != "Scripts")
            return QString();
        const QString source = QString::fromUtf8(sourceText);
        // A null disambiguation is what tr passes for a call with one argument.
        if (source == QStringLiteral("Haus") && !disambiguation)
            return QStringLiteral("House");
        if (source == QStringLiteral("Haus") && QByteArray(disambiguation) == "Gebäude")
            return QStringLiteral("Building");
        if (source == QStringLiteral("Bericht"))
            return m_printText;
        return QString();
    }
    // Set by the test before the translator is installed.
    QString m_printText;
};

// An unopened file reads as the text "<missing>", which trace() treats as no trace file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Truncate replaces older content; a short write counts as failure.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// A script that writes a text into a file; the path is placed in the script as a JSON string.
QByteArray writerScript(const QString& path, const QString& expression)
{
    // Backslashes are doubled before quotes are escaped, as the other order would double the
    // backslashes added for the quotes; a path C:\a becomes C:\\a in the script.
    QString quoted = path;
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"))
        .replace(QLatin1String("\""), QLatin1String("\\\""));
    // Append lets several scripts of one run add to one file in the order they run; flush writes
    // the text at once instead of when the run ends.
    return QStringLiteral("(function () { var s = io.api.openFileStream(\"%1\", io.flags.WriteOnly | "
                          "io.flags.Append); s.write(%2); s.flush(); })();\n")
        .arg(quoted, expression)
        .toUtf8();
}

} // namespace

// Each test writes its scripts as files into the current script folder and then starts a runner on
// a new MXVScriptEnv.
class TestScriptEnv : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_scripts;
    // Both are created anew in init, so no script file or row carries over to the next test.
    std::unique_ptr<DiaryFixture> m_diary;

    QString scriptPath(const QString& name) const { return m_scripts->filePath(name); }
    bool putScript(const QString& name, const QByteArray& text) const
    {
        return writeFile(scriptPath(name), text);
    }
    // A script that appends its own name and a line break to "trace.txt" of the script folder.
    bool putTracer(const QString& name, const QString& folder = QString()) const
    {
        // The tracer goes into folder, or into the script folder when none is given, but always
        // writes to trace.txt of the script folder.
        const QString path = (folder.isEmpty() ? m_scripts->path() : folder) + QLatin1Char('/') + name;
        // The expression is the name and a newline as a script string: for common.js it is
        // "common.js\n".
        return writeFile(path, writerScript(scriptPath(QStringLiteral("trace.txt")),
                                            QStringLiteral("\"%1\\n\"").arg(name)));
    }
    // No trace file means no tracer ran, which gives an empty list; empty lines, such as the last,
    // are dropped.
    QStringList trace() const
    {
        const QByteArray text = readFile(scriptPath(QStringLiteral("trace.txt")));
        if (text == "<missing>")
            return {};
        return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Report 1 with number 001; no other rows.
    bool fillDiary()
    {
        DiaryFixture& f = *m_diary;
        // One report with id 1 and number 001; the transaction tests add a report and compare the
        // count of entry rows with this one.
        return f.insert("mxv", {{"id", 1}, {"entrycounter", 1}}) &&
               f.insert("id_generator", {{"id_table", "entry"}, {"id_counter", 1}}) &&
               f.insert("entry", {{"id", 1}, {"number", "001"}, {"inspection_date", "2026-11-02"}});
    }

    MXVDocument* doc() const { return m_diary->document(); }

    // An upload script that works with files of the script folder, which it
    // names %1; an empty common.js beside it.
    bool putFolderScript(const char* text) const
    {
        // arg replaces every %1, so a script may name the folder several times. common.js is
        // written empty because the upload runner loads it first and does not run the upload
        // script without it.
        return putScript(QStringLiteral("common.js"), "") &&
               putScript(QStringLiteral("upload.js"),
                         QString::fromUtf8(text).arg(m_scripts->path()).toUtf8());
    }
    // Runs upload.js; the errors it met ("file:line:message").
    QStringList runUpload()
    {
        // log is tied to env, which ends with this call, so the messages are taken before
        // returning.
        MXVScriptEnv env;
        ErrorLog log(env);
        env.runUploadScript(doc(), QStringLiteral("upload.js"), QString());
        return log.messages();
    }

private slots:
    void init()
    {
        m_scripts = std::make_unique<QTemporaryDir>();
        // The folder is set before the diary is filled, and the models are built only after the
        // rows exist.
        MXVScriptEnv::setScriptFolder(m_scripts->path());
        m_diary = std::make_unique<DiaryFixture>();
        QVERIFY(fillDiary());
        doc()->createModels();
    }

    // The diary goes before its folder, and the static folder is reset so a later test that starts
    // from the default sees it unset.
    void cleanup()
    {
        m_diary.reset();
        m_scripts.reset();
        MXVScriptEnv::setScriptFolder(QString());
    }

    // With an empty setting the folder is Scripts beside the program's own folder: a program in
    // .../bin gets .../Scripts after cleanPath.
    void scriptFolderDefaultsBesideTheProgram()
    {
        MXVScriptEnv::setScriptFolder(QString());
        QCOMPARE(MXVScriptEnv::scriptFolder(),
                 QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Scripts")));
    }

    // Every error is one emission and the run goes on with the next script.
    void errorsAreReportedAndTheRunGoesOn_data()
    {
        // line is the expected error line, with 0 for a missing file and -1 where no error may
        // come; messageStart holding %1 is compared whole with the path filled in.
        QTest::addColumn<QByteArray>("common");
        QTest::addColumn<bool>("commonMissing");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("messageStart");

        QTest::newRow("missing file")
            << QByteArray() << true << 0 << QStringLiteral("Die Script-Datei %1 wurde nicht gefunden!");
        QTest::newRow("uncaught error at line 12")
            << QByteArray(
                   "var a = 1;\n\n\n\n\n\n\n\n\n\nfunction f() {\nthrow new Error('kaputt'); }\nf();\n")
            << false << 12 << QStringLiteral("Error: kaputt\n\n");
        QTest::newRow("thrown text") << QByteArray("\nthrow 'nicht so';\n") << false << 2
                                     << QStringLiteral("nicht so\n\n");
        QTest::newRow("syntax error")
            << QByteArray("var a = 1;\nvar = ;\n") << false << 2 << QStringLiteral("SyntaxError");
        QTest::newRow("unknown name")
            << QByteArray("nix.da();") << false << 1 << QStringLiteral("ReferenceError");
        // fromRawData keeps the bytes without copying them; WithNul lives for the whole program,
        // so the data row may refer to it.
        QTest::newRow("text after a NUL is not read")
            << QByteArray::fromRawData(WithNul, sizeof(WithNul) - 1) << false << -1 << QString();
    }

    // Only common.js varies; the tracer importexport-common.js must still run after any failure in
    // common.js.
    void errorsAreReportedAndTheRunGoesOn()
    {
        QFETCH(QByteArray, common);
        QFETCH(bool, commonMissing);
        QFETCH(int, line);
        QFETCH(QString, messageStart);
        if (!commonMissing)
            QVERIFY(putScript(QStringLiteral("common.js"), common));
        QVERIFY(putTracer(QStringLiteral("importexport-common.js")));

        MXVScriptEnv env;
        ErrorLog log(env);
        // A target other than 1 loads the two shared scripts only.
        QVERIFY(env.runImportExport(0, 2, doc(), -1));
        QCOMPARE(trace(), QStringList{QStringLiteral("importexport-common.js")});
        // -1 marks the row without errors, where no message may come.
        if (line < 0) {
            QCOMPARE(log.errors.size(), 0);
            return;
        }
        QCOMPARE(log.errors.size(), 1);
        // The file is reported with its cleaned path.
        const QString path = QDir::cleanPath(scriptPath(QStringLiteral("common.js")));
        QCOMPARE(log.errors[0].file, path);
        QCOMPARE(log.errors[0].line, line);
        // Messages without %1 are compared by their start only, since the backtrace after it
        // varies.
        if (messageStart.contains(QLatin1String("%1")))
            QCOMPARE(log.errors[0].message, messageStart.arg(path));
        else
            QVERIFY2(log.errors[0].message.startsWith(messageStart), qPrintable(log.errors[0].message));
    }

    void aMissingSharedImportExportScript()
    {
        QVERIFY(putTracer(QStringLiteral("common.js")));
        QVERIFY(putTracer(QStringLiteral("export-pocketpc-entry.js")));
        MXVScriptEnv env;
        ErrorLog log(env);
        // The run still counts as successful despite the missing script.
        QVERIFY(env.runImportExport(1, 2, doc(), 1));
        const QString path = QDir::cleanPath(scriptPath(QStringLiteral("importexport-common.js")));
        QCOMPARE(log.errors.size(), 1);
        QCOMPARE(log.errors[0].file, path);
        QCOMPARE(log.errors[0].line, 0);
        QCOMPARE(log.errors[0].message,
                 QStringLiteral("Die Script-Datei %1 wurde nicht gefunden!").arg(path));
        QCOMPARE(trace(), (QStringList{"common.js", "export-pocketpc-entry.js"}));
    }

    // The message is the error text, a blank line and the backtrace; split at the blank line it
    // must give exactly two parts, the second naming both functions.
    void backtraceFollowsTheText()
    {
        QVERIFY(putScript(QStringLiteral("common.js"), "function inner() { throw new Error('tief'); }\n"
                                                       "function outer() { inner(); }\nouter();\n"));
        QVERIFY(putTracer(QStringLiteral("importexport-common.js")));
        MXVScriptEnv env;
        ErrorLog log(env);
        env.runImportExport(1, 7, doc(), -1);
        QCOMPARE(log.errors.size(), 1);
        const QStringList parts = log.errors[0].message.split(QStringLiteral("\n\n"));
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0], QStringLiteral("Error: tief"));
        QVERIFY2(parts[1].contains(QLatin1String("inner")) && parts[1].contains(QLatin1String("outer")),
                 qPrintable(parts[1]));
    }

    // Only target 1 adds a third script, chosen by kind 0, 2 or 3; kind 1 and target 2 stop after
    // the two shared scripts.
    void importExportLoadsTheScriptOfTheKind_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("third");
        QTest::newRow("import") << 1 << 0 << "import-pocketpc-entry.js";
        QTest::newRow("report export") << 1 << 2 << "export-pocketpc-entry.js";
        QTest::newRow("company list") << 1 << 3 << "export-pocketpc-companylist.js";
        QTest::newRow("other kind") << 1 << 1 << QString();
        QTest::newRow("other target") << 2 << 0 << QString();
    }

    void importExportLoadsTheScriptOfTheKind()
    {
        QFETCH(int, target);
        QFETCH(int, kind);
        QFETCH(QString, third);
        for (const char* name : {"common.js", "importexport-common.js", "import-pocketpc-entry.js",
                                 "export-pocketpc-entry.js", "export-pocketpc-companylist.js"})
            QVERIFY(putTracer(QLatin1String(name)));
        MXVScriptEnv env;
        ErrorLog log(env);
        // Every named script is a tracer, so the trace shows exactly which ran and in what order.
        QVERIFY(env.runImportExport(target, kind, doc(), 1));
        QStringList expected{QStringLiteral("common.js"), QStringLiteral("importexport-common.js")};
        if (!third.isEmpty())
            expected << third;
        QCOMPARE(trace(), expected);
        QCOMPARE(log.errors.size(), 0);
    }

    // Each run's globals beyond a plain engine's, in the order of installation.
    void eachRunHasExactlyItsGlobals()
    {
        // The globals of a plain QScriptEngine, removed from each run's list so that only those
        // the host adds remain.
        QStringList plain;
        {
            QScriptEngine engine;
            const QScriptValue keys =
                engine.evaluate("var k = []; for (var n in this) k.push(n); k.join(',')");
            plain = keys.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        }
        const QString out = scriptPath(QStringLiteral("globals.txt"));
        // common.js writes its run's global names as one line, and every runner below loads it
        // first, so three runs give three lines.
        QVERIFY(
            putScript(QStringLiteral("common.js"),
                      writerScript(out, QStringLiteral("(function (g) { var k = []; for (var n in g) "
                                                       "k.push(n); return k.join(',') + '\\n'; })(this)"))));
        QVERIFY(putTracer(QStringLiteral("importexport-common.js")));
        QVERIFY(putTracer(QStringLiteral("upload.js")));
        QVERIFY(putTracer(QStringLiteral("photoalbum-tab.js")));

        MXVScriptEnv env;
        // Import/export, upload and photo album in this order, which is the order of the lines;
        // only the import/export run has "task".
        env.runImportExport(1, 9, doc(), 4);
        QVERIFY(env.runUploadScript(doc(), QStringLiteral("upload.js"), QString()).isNull());
        QVERIFY(env.runPhotoAlbumScript(doc(), 0));

        const QStringList runs =
            QString::fromUtf8(readFile(out)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Exactly three lines, so common.js ran once per runner.
        QCOMPARE(runs.size(), 3);
        auto own = [&plain](const QString& line) {
            QStringList names = line.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString& name : plain)
                names.removeAll(name);
            return names;
        };
        // The order of the names is the order of installation, so the lists are compared as they
        // stand.
        QCOMPARE(own(runs[0]), (QStringList{"tr", "document", "io", "gui", "task"}));
        QCOMPARE(own(runs[1]), (QStringList{"tr", "document", "io", "gui"}));
        QCOMPARE(own(runs[2]), (QStringList{"tr", "document", "io", "gui"}));
    }

    // The report id given to runImportExport, here 17, becomes task.entry_id, and entry_ids is an
    // empty array.
    void taskTellsTheReportOfTheRun()
    {
        const QString out = scriptPath(QStringLiteral("task.txt"));
        QVERIFY(putScript(QStringLiteral("common.js"),
                          writerScript(out, QStringLiteral("task.entry_id + '/' + (task.entry_ids instanceof "
                                                           "Array) + '/' + task.entry_ids.length"))));
        QVERIFY(putTracer(QStringLiteral("importexport-common.js")));
        MXVScriptEnv env;
        env.runImportExport(1, 0, doc(), 17);
        QCOMPARE(readFile(out), QByteArray("17/true/0"));

        // The host's own object for a list of reports.
        QScriptEngine engine;
        // With a list of reports and -1 the object holds the list in its order and -1 as its
        // entry_id.
        MXVScriptEnv::registerTaskObject(&engine, {5, 3, 9}, -1);
        QCOMPARE(engine.evaluate("task.entry_id + ':' + task.entry_ids.join(',')").toString(),
                 QStringLiteral("-1:5,3,9"));
    }

    // Each missing file in turn, with the upload script in the script folder or in a folder of its
    // own.
    void uploadRunner_data()
    {
        QTest::addColumn<bool>("withCommon");
        QTest::addColumn<bool>("withScript");
        QTest::addColumn<bool>("ownFolder");
        QTest::newRow("both there, script folder") << true << true << false;
        QTest::newRow("both there, own folder") << true << true << true;
        QTest::newRow("common.js missing") << false << true << false;
        QTest::newRow("common.js missing, own folder") << false << true << true;
        QTest::newRow("upload script missing") << true << false << false;
        QTest::newRow("upload script missing, own folder") << true << false << true;
    }

    // An empty folder means the script folder. common.js always comes from the script folder; the
    // result names the first file that is missing, or is null when both ran.
    void uploadRunner()
    {
        QFETCH(bool, withCommon);
        QFETCH(bool, withScript);
        QFETCH(bool, ownFolder);
        QTemporaryDir own;
        // scriptFolder is where the upload script is put, and where the result path of a missing
        // upload script points.
        const QString folder = ownFolder ? own.path() : QString();
        const QString scriptFolder = ownFolder ? own.path() : m_scripts->path();
        if (withCommon)
            QVERIFY(putTracer(QStringLiteral("common.js")));
        if (withScript)
            QVERIFY(putTracer(QStringLiteral("album.upload.js"), scriptFolder));
        // A common.js beside an own upload script is never the one loaded.
        if (ownFolder)
            QVERIFY(putTracer(QStringLiteral("common.js"), own.path()));

        MXVScriptEnv env;
        ErrorLog log(env);
        const QString result = env.runUploadScript(doc(), QStringLiteral("album.upload.js"), folder);
        QCOMPARE(log.errors.size(), 0);
        // A missing common.js is reported first: the result is its path and not even the upload
        // script runs.
        if (!withCommon) {
            QCOMPARE(result, m_scripts->path() + QStringLiteral("/common.js"));
            QCOMPARE(trace(), QStringList());
        } else if (!withScript) {
            // The missing upload script's path from its own folder; common.js was found but not
            // run either.
            QCOMPARE(result, scriptFolder + QStringLiteral("/album.upload.js"));
            QCOMPARE(trace(), QStringList());
        } else {
            // Both found: a null result and the two tracers in loading order, the common.js from
            // the script folder.
            QVERIFY(result.isNull());
            QCOMPARE(trace(), (QStringList{"common.js", "album.upload.js"}));
        }
    }

    // Layouts 0, 1 and 2 each load common.js and a layout file of their own; 4 and -1 load nothing
    // and give false.
    void photoAlbumRunner_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("loaded");
        QTest::newRow("table") << 0 << true << QStringList{"common.js", "photoalbum-tab.js"};
        QTest::newRow("column") << 1 << true << QStringList{"common.js", "photoalbum.js"};
        QTest::newRow("comments only") << 2 << true << QStringList{"common.js", "photoalbum-ot.js"};
        QTest::newRow("four") << 4 << false << QStringList();
        QTest::newRow("minus one") << -1 << false << QStringList();
    }

    void photoAlbumRunner()
    {
        QFETCH(int, layout);
        QFETCH(bool, result);
        QFETCH(QStringList, loaded);
        for (const char* name : {"common.js", "photoalbum-tab.js", "photoalbum.js", "photoalbum-ot.js"})
            QVERIFY(putTracer(QLatin1String(name)));
        // The recorder shows that these layouts open no file dialog.
        FileDialogRecorder dialogs;
        MXVScriptEnv env;
        // The result and the trace are checked for every row, loaded or not.
        QCOMPARE(env.runPhotoAlbumScript(doc(), layout), result);
        QCOMPARE(trace(), loaded);
        QCOMPARE(dialogs.count(), 0);
    }

    // Layout 3 asks for a layout file. The answers are queued, a cancel and then a path, and each
    // run takes the next answer in that order.
    void ownAlbumLayout()
    {
        QVERIFY(putTracer(QStringLiteral("common.js")));
        QTemporaryDir own;
        QVERIFY(putTracer(QStringLiteral("mein layout.js"), own.path()));
        QVERIFY(putTracer(QStringLiteral("common.js"), own.path()));

        FileDialogRecorder dialogs;
        // The native form of the path is queued, as a real dialog would return it.
        dialogs.enqueueCancel();
        dialogs.enqueue(QDir::toNativeSeparators(own.filePath(QStringLiteral("mein layout.js"))));
        MXVScriptEnv env;
        ErrorLog log(env);
        // Cancelled: nothing is loaded, common.js included.
        QVERIFY(!env.runPhotoAlbumScript(doc(), 3));
        QCOMPARE(trace(), QStringList());
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Layout-Datei auswählen"));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Fotoalbum Layout Dateien (*.js)"));
        // The dialog starts in the script folder.
        QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(dialogs.last().directory)), m_scripts->path());

        // Chosen: common.js from the script folder, the layout from its own folder.
        QVERIFY(env.runPhotoAlbumScript(doc(), 3));
        QCOMPARE(trace(), (QStringList{"common.js", "mein layout.js"}));
        QCOMPARE(log.errors.size(), 0);
    }

    void trChecksAndTranslates_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("result");
        // tr has a length of 0 yet takes one or two strings; a wrong count or type throws an Error
        // whose text names the case, with the count given in brackets.
        QTest::newRow("no argument") << "tr()"
                                     << "Error: Ein oder zwei Parameter erwartet (0)";
        QTest::newRow("three arguments") << "tr('a', 'b', 'c')"
                                         << "Error: Ein oder zwei Parameter erwartet (3)";
        QTest::newRow("number first") << "tr(5)"
                                      << "Error: Der erste Parameter muss ein String sein";
        QTest::newRow("number second") << "tr('a', 5)"
                                       << "Error: Der zweite Parameter muss ein String sein";
        QTest::newRow("untranslated") << "tr('Baustelle')"
                                      << "Baustelle";
        QTest::newRow("umlauts unchanged") << "tr('Mängel')"
                                           << "Mängel";
        QTest::newRow("translated") << "tr('Haus')"
                                    << "House";
        QTest::newRow("with disambiguation") << "tr('Haus', 'Gebäude')"
                                             << "Building";
        // "%1" is replaced by the print text's template before evaluation, so this row asks for
        // the template itself and gets the user's wording set in the model.
        QTest::newRow("user wording") << "tr('%1')"
                                      << "Meine Wörter";
        // The translator turns "Bericht" into the same template, and the user's wording replaces
        // that translated text too.
        QTest::newRow("translation is a print text") << "tr('Bericht')"
                                                     << "Meine Wörter";
    }

    // The test changes the user's wording of the first print text and installs ScriptsTranslator,
    // then restores both before it compares.
    void trChecksAndTranslates()
    {
        QFETCH(QString, expression);
        QFETCH(QString, result);
        MXVPrintTextModel* texts = CBtTexts::instance()->model;
        QVERIFY(texts && texts->rowCount() > 0);
        // The first print text's template is the key; column 1 of row 0 holds its wording, set
        // here and set back to the template at the end.
        const QString printText = texts->entries().first().templateText;
        QVERIFY(texts->setData(texts->index(0, 1), QStringLiteral("Meine Wörter")));

        ScriptsTranslator translator;
        translator.m_printText = printText;
        // Installed before registerTrFunction, so the translations are there when tr runs.
        QCoreApplication::installTranslator(&translator);

        QScriptEngine engine;
        MXVScriptEnv::registerTrFunction(&engine);
        // The host's tr declares no parameters; it checks its arguments itself.
        QCOMPARE(engine.globalObject().property("tr").property("length").toInt32(), 0);
        QString script = expression;
        if (script.contains(QLatin1String("%1")))
            script = script.arg(printText);
        // A thrown error has its string form such as "Error: ..." taken from uncaughtException.
        QString value = engine.evaluate(script).toString();
        // The error texts come through the error object.
        if (engine.hasUncaughtException())
            value = engine.uncaughtException().toString();
        // Restored before QCOMPARE, which returns on failure and would otherwise leave them for
        // later tests.
        QCoreApplication::removeTranslator(&translator);
        texts->setData(texts->index(0, 1), printText);
        QCOMPARE(value, result);
    }

    // registerTrFunction takes the wordings at the moment of the call: the first engine's map
    // keeps "Erst" after the model was set back, while a second registration gets the template as
    // wording.
    void trTakesTheWordingOfTheLastInstallation()
    {
        MXVPrintTextModel* texts = CBtTexts::instance()->model;
        const QString printText = texts->entries().first().templateText;
        QVERIFY(texts->setData(texts->index(0, 1), QStringLiteral("Erst")));
        QScriptEngine first;
        MXVScriptEnv::registerTrFunction(&first);
        QVERIFY(texts->setData(texts->index(0, 1), printText));
        // printTextsMap still holds the wording of the last registration, not the model's current
        // one.
        QCOMPARE(MXVScriptEnv::printTextsMap().value(printText), QStringLiteral("Erst"));
        QScriptEngine second;
        MXVScriptEnv::registerTrFunction(&second);
        // After the second registration the template maps to itself, so tr gives it unchanged.
        QCOMPARE(second.evaluate(QStringLiteral("tr('%1')").arg(printText)).toString(), printText);
    }

    // The script opens four dialogs in a row; the queued answers are a path, a cancel and two
    // paths.
    void fileDialogs()
    {
        const QString start = m_scripts->path();
        // The start folder comes from this setting; getOpenFileName2 and getSaveFileName2 add the
        // given file name to it.
        QSettings().setValue(QLatin1String(SettingsKeys::CurrentDirectory), start);
        FileDialogRecorder dialogs;
        dialogs.enqueue(QStringLiteral("/tmp/gewählt.txt"));
        dialogs.enqueueCancel();
        dialogs.enqueue(QStringLiteral("/tmp/neu.txt"));
        dialogs.enqueue(QStringLiteral("/tmp/neu2.txt"));
        MXVScriptEnv env;
        QVERIFY(putScript(QStringLiteral("common.js"), ""));
        const QString out = scriptPath(QStringLiteral("dialogs.txt"));
        QVERIFY(putScript(
            QStringLiteral("upload.js"),
            writerScript(out, QStringLiteral("[gui.api.getOpenFileName2('*.txt', 'x.txt'), "
                                             "gui.api.getOpenFileName('*.csv'), "
                                             "gui.api.getSaveFileName('*.txt'), "
                                             "gui.api.getSaveFileName2('*.pdf', 'b.pdf')].join('|')"))));
        QVERIFY(env.runUploadScript(doc(), QStringLiteral("upload.js"), QString()).isNull());
        QSettings().remove(QLatin1String(SettingsKeys::CurrentDirectory));
        // The cancel comes back as an empty string, hence the empty field between the two bars.
        QCOMPARE(QString::fromUtf8(readFile(out)),
                 QStringLiteral("/tmp/gewählt.txt||/tmp/neu.txt|/tmp/neu2.txt"));
        // Every call opened exactly one dialog, the cancelled one included.
        QCOMPARE(dialogs.count(), 4);
        const auto& r = dialogs.requests();
        QCOMPARE(r[0].kind, MXVFileDialog::OpenFileName);
        QCOMPARE(r[0].caption, QStringLiteral("Datei öffnen"));
        QCOMPARE(r[0].filter, QStringLiteral("*.txt"));
        // The file name is joined to the start folder and the dialog gets the native form of the
        // path.
        QCOMPARE(r[0].directory, QDir::toNativeSeparators(start + QStringLiteral("/x.txt")));
        QCOMPARE(r[1].directory, QDir::toNativeSeparators(start));
        QCOMPARE(r[2].kind, MXVFileDialog::SaveFileName);
        QCOMPARE(r[2].caption, QStringLiteral("Datei speichern"));
        QCOMPARE(r[2].directory, QDir::toNativeSeparators(start));
        QCOMPARE(r[3].directory, QDir::toNativeSeparators(start + QStringLiteral("/b.pdf")));
        // Nothing is remembered.
        QVERIFY(!QSettings().contains(QLatin1String(SettingsKeys::CurrentDirectory)));
    }

    // call is made on gui.api; the icon and buttons the box must show, and the answer the recorder
    // gives.
    void messageBoxes_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("answer");
        QTest::newRow("information, two buttons, cancelled")
            << "information('T', 'x', gui.flags.Ok | gui.flags.Cancel)" << int(MXVMessageBox::Information)
            << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::Cancel);
        QTest::newRow("information, two buttons, ok")
            << "information('T', 'x', gui.flags.Ok | gui.flags.Cancel)" << int(MXVMessageBox::Information)
            << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::Ok);
        // Buttons 0 are shown as a single Ok button.
        QTest::newRow("critical, 0 is OK") << "critical('T', 'x', 0)" << int(MXVMessageBox::Critical)
                                           << int(QMessageBox::Ok) << int(QMessageBox::Ok);
        QTest::newRow("warning yes no")
            << "warning('T', 'x', gui.flags.Yes | gui.flags.No)" << int(MXVMessageBox::Warning)
            << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No);
        QTest::newRow("question, one button")
            << "question('T', 'x', gui.flags.Yes)" << int(MXVMessageBox::Question) << int(QMessageBox::Yes)
            << int(QMessageBox::Yes);
    }

    // The recorder answers the one box with the queued answer, and the script writes what it got
    // into box.txt.
    void messageBoxes()
    {
        QFETCH(QString, call);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, answer);
        QVERIFY(putScript(QStringLiteral("common.js"), ""));
        const QString out = scriptPath(QStringLiteral("box.txt"));
        QVERIFY(putScript(QStringLiteral("upload.js"), writerScript(out, QStringLiteral("gui.api.") + call)));
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::StandardButton(answer));
        MXVScriptEnv env;
        QVERIFY(env.runUploadScript(doc(), QStringLiteral("upload.js"), QString()).isNull());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(int(boxes.last().icon), icon);
        QCOMPARE(int(boxes.last().buttons), buttons);
        QCOMPARE(boxes.last().title, QStringLiteral("T"));
        QCOMPARE(boxes.last().text, QStringLiteral("x"));
        // The answer comes back to the script as its number, which is written as text and read
        // back as an integer.
        QCOMPARE(readFile(out).toInt(), answer);
    }

    // Each shellExec call hands exactly one URL to the desktop, in call order.
    void shellExecOpensFilesAndAddresses()
    {
        DesktopRecorder desktop;
        QVERIFY(putScript(QStringLiteral("common.js"), ""));
        QVERIFY(putScript(QStringLiteral("upload.js"), "gui.api.shellExec('https://example.org/a?b=1');\n"
                                                       "gui.api.shellExec('/tmp/Fotos #1/seite 1.html');\n"
                                                       "gui.api.shellExec('mailto:bau@example.org');\n"));
        MXVScriptEnv env;
        ErrorLog log(env);
        env.runUploadScript(doc(), QStringLiteral("upload.js"), QString());
        QCOMPARE(log.errors.size(), 0);
        QCOMPARE(desktop.urls.size(), 3);
        QCOMPARE(desktop.urls[0], QUrl(QStringLiteral("https://example.org/a?b=1")));
        // A plain path with "#" and blanks becomes a local file URL, so "#" is not taken as a
        // fragment and the path comes back whole.
        QVERIFY(desktop.urls[1].isLocalFile());
        QCOMPARE(desktop.urls[1].toLocalFile(), QStringLiteral("/tmp/Fotos #1/seite 1.html"));
        QCOMPARE(desktop.urls[2].scheme(), QStringLiteral("mailto"));
    }

    // The script pushes each result in order and writes the joined list: a folder and a missing
    // file give null, the long line keeps all 100000 characters without its CR LF, "zwei" follows,
    // and the end is reached.
    void streams()
    {
        const QString dir = m_scripts->path();
        // 100,000 characters on one line, then a second line.
        QVERIFY(writeFile(dir + "/lang.txt", QByteArray(100000, 'x') + "\r\nzwei\n"));
        // UTF-16 with its byte-order mark.
        QTextCodec* utf16 = QTextCodec::codecForName("UTF-16LE");
        // The byte-order mark tells the stream the encoding, so the UTF-16 text reads back as
        // "Größe".
        QVERIFY(writeFile(dir + "/utf16.txt",
                          QByteArray("\xff\xfe", 2) + utf16->fromUnicode(QStringLiteral("Größe\n"))));
        QVERIFY(writeFile(dir + "/abc.txt", "abcdef"));
        // For abc.txt: read(2) gives "ab" at position 2, seek(4) then readAll gives "ef", and
        // seek(99) past the end reports true.
        QVERIFY(putFolderScript(R"(
            var r = [];
            var d = "%1/";
            r.push(io.api.openFileStream(d, io.flags.ReadOnly) === null);
            r.push(io.api.openFileStream(d + "fehlt.txt", io.flags.ReadOnly) === null);
            var lang = io.api.openFileStream(d + "lang.txt", io.flags.ReadOnly);
            r.push(lang.readLine().length, lang.readLine(), lang.atEnd());
            r.push(io.api.openFileStream(d + "utf16.txt", io.flags.ReadOnly).readLine());
            var abc = io.api.openFileStream(d + "abc.txt", io.flags.ReadOnly);
            r.push(abc.read(2), abc.pos(), abc.seek(4), abc.readAll(), abc.seek(99));
            var out = io.api.openFileStream(d + "mängel.txt", io.flags.WriteOnly | io.flags.Truncate);
            out.write("Mängel");
            var flushed = io.api.openFileStream(d + "flushed.txt", io.flags.WriteOnly);
            flushed.write("a");
            flushed.flush();
            var check = io.api.openFileStream(d + "flushed.txt", io.flags.ReadOnly);
            r.push(check.readAll());
            var result = io.api.openFileStream(d + "result.txt", io.flags.WriteOnly);
            result.write(r.join("|"));
        )"));
        QCOMPARE(runUpload(), QStringList());
        // Neither the result nor the umlauts were flushed: the end of the run wrote them.
        QCOMPARE(QString::fromUtf8(readFile(dir + "/result.txt")),
                 QStringLiteral("true|true|100000|zwei|true|Größe|ab|2|true|ef|true|a"));
        // The UTF-8 bytes of "Mängel", written only when the run ended.
        QCOMPARE(readFile(dir + QStringLiteral("/mängel.txt")), QByteArray("M\xc3\xa4ngel"));
    }

    // A file written anew does not open where no file can be put: a folder
    // at the name, a folder that is not there. Nothing is left behind.
    void writeStreamsThatCannotBePut()
    {
        // A folder named like the file makes a WriteOnly open fail.
        const QString dir = m_scripts->path();
        QVERIFY(QDir(dir).mkdir(QStringLiteral("ordner.txt")));
        QVERIFY(putFolderScript(R"(
            var r = [];
            var d = "%1/";
            r.push(io.api.openFileStream(d + "ordner.txt", io.flags.WriteOnly) === null);
            r.push(io.api.openFileStream(d + "fehlt/x.txt", io.flags.WriteOnly | io.flags.Truncate) === null);
            var result = io.api.openFileStream(d + "result.txt", io.flags.WriteOnly);
            result.write(r.join("|"));
        )"));
        // The folder's entries before the run; after it only result.txt may be new.
        const QStringList before = FolderFiles::entriesOf(dir);
        QCOMPARE(runUpload(), QStringList());
        QCOMPARE(readFile(dir + "/result.txt"), QByteArray("true|true"));
        // The folder at the file name stays empty, so nothing was created inside it.
        QVERIFY(QDir(dir + "/ordner.txt").isEmpty());
        QStringList after = FolderFiles::entriesOf(dir);
        after.removeOne(QStringLiteral("result.txt"));
        // Equal entries before and after prove that the failed opens left no file or folder
        // behind.
        QCOMPARE(after, before);
    }

    // A named pipe is no file: a stream on one does not open (as a file that
    // is not there does not), where its open or first read would wait for
    // another program for good.
    void streamOnANamedPipeDoesNotOpen()
    {
        // The pipe records whether anyone opened it; the script writes "refused" when the open
        // returned null.
        const QString dir = m_scripts->path();
        SpecialFiles::WatchedPipe pipe(dir + "/pipe.txt");
        QVERIFY(pipe.isValid());
        QVERIFY(putFolderScript(R"(
            var opened = io.api.openFileStream("%1/pipe.txt", io.flags.ReadOnly) !== null;
            io.api.openFileStream("%1/result.txt", io.flags.WriteOnly).write(opened ? "opened" : "refused");
        )"));
        const QStringList errors = runUpload();
        // Checked first: the open must be refused without the pipe ever being opened.
        QVERIFY2(!pipe.stopAndTellWhetherOpened(), "the named pipe was opened");
        QCOMPARE(errors, QStringList());
        QCOMPARE(readFile(dir + "/result.txt"), QByteArray("refused"));
    }

    // Scripts that delete the objects they were given get script errors, never a crash.
    void hostileScripts()
    {
        // Each of the four objects is deleted, and a call on it afterwards must throw inside the
        // script; the names pushed in order are thrown as one error.
        QVERIFY(putScript(QStringLiteral("common.js"), ""));
        const QString dir = m_scripts->path();
        QVERIFY(putScript(QStringLiteral("upload.js"), QStringLiteral(R"(
            var errors = [];
            var stream = io.api.openFileStream("%1/s.txt", io.flags.WriteOnly);
            var api = io.api;
            var doc = document;
            stream.deleteLater();
            io.api.deleteLater();
            document.deleteLater();
            gui.api.information("weg", "damit", 0);
            try { stream.write("x"); errors.push("stream lives"); } catch (e) { errors.push("stream"); }
            try { api.openFileStream("%1/t.txt", 2); errors.push("io lives"); } catch (e) { errors.push("io"); }
            try { doc.modelEntryAll(); errors.push("document lives"); } catch (e) { errors.push("document"); }
            var g = gui.api;
            g.deleteLater();
            g.warning("und", "weg", 0);
            try { g.critical("noch", "da", 0); errors.push("gui lives"); } catch (e) { errors.push("gui"); }
            throw errors.join(",");
        )")
                                                           .arg(dir)
                                                           .toUtf8()));
        // Each box runs the deferred deletions, as a real box's event loop may.
        MXVMessageBox::setResponder([](const MXVMessageBox::Request&) {
            // Every box shown, information and then warning, runs the posted deletions, so io.api,
            // document and the stream are gone after the first and gui.api after the second.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return QMessageBox::Ok;
        });
        MXVScriptEnv env;
        ErrorLog log(env);
        // One run; the script's final throw is its only error.
        env.runUploadScript(doc(), QStringLiteral("upload.js"), QString());
        // The responder is static, so it is reset before any check can return early.
        MXVMessageBox::setResponder({});
        // Exactly one error: the deleted objects raised script exceptions the script caught, not
        // errors of the host.
        QCOMPARE(log.errors.size(), 1);
        QVERIFY2(log.errors[0].message.startsWith(QLatin1String("stream,io,document,gui")),
                 qPrintable(log.errors[0].message));
    }

    void unboundedRecursionIsOneError()
    {
        QVERIFY(putScript(QStringLiteral("common.js"), "function f(n) { return f(n + 1) + 1; }\nf(0);\n"));
        QVERIFY(putTracer(QStringLiteral("importexport-common.js")));
        MXVScriptEnv env;
        ErrorLog log(env);
        env.runImportExport(0, 0, doc(), -1);
        QCOMPARE(log.errors.size(), 1);
        QCOMPARE(log.errors[0].line, 1);
        QCOMPARE(trace(), QStringList{QStringLiteral("importexport-common.js")});
    }

    // A script that ends inside its transaction leaves nothing behind, whichever
    // runner ran it: each closes what its scripts left open and names the last
    // script of its run.
    void anOpenTransactionIsRolledBack_data()
    {
        // Each runner with the name of the last script it loads; two levels check that the nested
        // transaction is closed as well.
        QTest::addColumn<QString>("runner");
        QTest::addColumn<QString>("lastScript");
        QTest::addColumn<int>("levels");
        QTest::newRow("import/export") << "importexport"
                                       << "importexport-common.js" << 1;
        QTest::newRow("upload") << "upload"
                                << "album.upload.js" << 1;
        QTest::newRow("photo album") << "album"
                                     << "photoalbum-tab.js" << 1;
        QTest::newRow("print") << "print"
                               << "print-entries.js" << 1;
        // Closing one level of two would leave the outer one open under every later edit.
        QTest::newRow("import/export, two levels") << "importexport"
                                                   << "importexport-common.js" << 2;
    }

    // common.js opens levels transactions, appends a report, submits it and throws. Each runner
    // must bring the depth back to 0 with a single rollback, keep one entry row and report a
    // second error naming its last script.
    void anOpenTransactionIsRolledBack()
    {
        QFETCH(QString, runner);
        QFETCH(QString, lastScript);
        QFETCH(int, levels);
        // repeated puts one begin per level before the script body.
        QVERIFY(putScript(QStringLiteral("common.js"),
                          QByteArray("document.beginTransaction();\n").repeated(levels) + R"(
            var entries = document.modelEntryAll();
            var row = document.appendEntry();
            entries.submitAll();
            throw new Error("mitten drin");
        )"));
        // The print run has no "io" for a tracer: its other scripts are empty.
        for (const char* name : {"importexport-common.js", "album.upload.js", "photoalbum-tab.js",
                                 "print-common.js", "print-entries.js"})
            QVERIFY(putScript(QLatin1String(name), QByteArray()));
        // The trace starts before the run, so only statements of this run are counted.
        StatementTrace statements(m_diary->db());
        MXVScriptEnv env;
        ErrorLog log(env);
        QStringList pages;
        if (runner == QLatin1String("importexport"))
            env.runImportExport(0, 0, doc(), -1);
        else if (runner == QLatin1String("upload"))
            QVERIFY(env.runUploadScript(doc(), QStringLiteral("album.upload.js"), QString()).isNull());
        else if (runner == QLatin1String("album"))
            QVERIFY(env.runPhotoAlbumScript(doc(), 0));
        else
            QVERIFY(env.runPrintScript(3, 0, doc(), {1}, QString(), &pages, QString(), false, false));
        // Depth 0 in the document and no open transaction on the connection itself.
        QCOMPARE(doc()->transactionDepth(), 0);
        QVERIFY(!StatementTrace::inTransaction(m_diary->db()));
        QCOMPARE(m_diary->count("entry"), 1);
        // Either form of the statement counts; exactly one, even with two levels open.
        QCOMPARE(statements.count(QStringLiteral("ROLLBACK")) +
                     statements.count(QStringLiteral("ROLLBACK TRANSACTION")),
                 1);
        // Two errors: the thrown one and the rollback notice.
        QVERIFY2(log.errors.size() == 2, qPrintable(log.messages().join(QLatin1Char('\n'))));
        QVERIFY(log.errors[0].message.startsWith(QLatin1String("Error: mitten drin")));
        // The notice names the last script of the run.
        QCOMPARE(log.errors[1].file, QDir::cleanPath(scriptPath(lastScript)));
        // The notice has no line of its own, hence 0.
        QCOMPARE(log.errors[1].line, 0);
        QCOMPARE(log.errors[1].message,
                 QStringLiteral(
                     "Das Skript hat eine Transaktion nicht beendet; die Änderungen wurden verworfen."));
        // The diary takes the next edit in a transaction of its own.
        QVERIFY(doc()->beginTransaction());
        QVERIFY(doc()->endTransaction());
    }

    // A balanced begin and end keeps the appended report: two entry rows and no error.
    void aClosedTransactionIsLeftAlone()
    {
        QVERIFY(putScript(QStringLiteral("common.js"), R"(
            document.beginTransaction();
            var entries = document.modelEntryAll();
            document.appendEntry();
            entries.submitAll();
            document.endTransaction();
        )"));
        QVERIFY(putTracer(QStringLiteral("importexport-common.js")));
        MXVScriptEnv env;
        ErrorLog log(env);
        env.runImportExport(0, 0, doc(), -1);
        QCOMPARE(log.errors.size(), 0);
        // The report common.js appended is kept, since the transaction was ended.
        QCOMPARE(m_diary->count("entry"), 2);
    }
};

RVZ_TEST_MAIN(TestScriptEnv)
#include "tst_scriptenv.moc"

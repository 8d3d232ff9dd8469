/*
 * Tests KestrowLink, which finds an installed program through a registry value and starts it with
 * a project file and the path of the open diary. Each test installs a shell script under the
 * registered folder, saves a diary through MXVDocument, and may also create a SQLite project file
 * and a lock file. It queues answers in MessageBoxRecorder and FileDialogRecorder, then calls
 * start(), findExecutable() or proposedProjectPath(). It checks the return value, the link stored
 * in the document, g_changedByUser, the boxes and dialogs requested, and the argument lines the
 * script recorded.
 */
#include "TestMain.h"

#include "FakeMainWindow.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/KestrowLink.h"
#include "platform/WinRegKey.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

// A stand-in for the program: it writes its arguments, one a line, beside itself.
bool installStandIn(const QString& folder, const QString& program)
{
    // The program name can contain spaces, as in "Kestrow Freeware.exe". mkpath creates both the
    // given folder and its Kestrow subfolder in one call.
    const QString path = folder + QStringLiteral("/Kestrow/") + program;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The script writes to a .tmp file first and then renames it to "$0.args". The record
    // therefore appears complete all at once, and startedWith, which polls only for the file's
    // existence, never reads a half-written list.
    file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    file.close();
    // Without the owner execute bit the script could not be started. A failed permission change
    // makes the helper return false.
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// Stores folder under the value name in KestrowLink::RegistryKey below HKEY_CURRENT_USER, where
// findExecutable looks for the installation. Any write that does not return ERROR_SUCCESS fails
// the comparison.
void registerInstall(const QString& value, const QString& folder)
{
    WinRegKey key;
    QCOMPARE(key.create(HKEY_CURRENT_USER, KestrowLink::RegistryKey), long(ERROR_SUCCESS));
    QCOMPARE(key.writeString(value, folder), long(ERROR_SUCCESS));
}

// A project file whose meta table names diary (none: the key is missing).
bool makeProject(const QString& path, const QVariant& diary)
{
    // Stays false if the database cannot be opened, so callers wrapped in QVERIFY fail on a
    // missing or unwritable path.
    bool ok = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("projectmaker"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(QStringLiteral("CREATE TABLE meta (key TEXT, value TEXT)")) &&
                 query.exec(QStringLiteral("INSERT INTO meta VALUES ('version', '3')"));
            // A null diary leaves the siteJournalDatabasePath row out, which is the "meta without
            // the key" case. The bound value keeps paths containing quotes intact.
            if (ok && !diary.isNull()) {
                query.prepare(QStringLiteral("INSERT INTO meta VALUES ('siteJournalDatabasePath', ?)"));
                query.addBindValue(diary);
                ok = query.exec();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("projectmaker"));
    return ok;
}

bool writeLines(const QString& path, const QStringList& lines)
{
    QFile file(path);
    // The lines are joined with '\n' and a final newline is added. The result is false if opening
    // fails or nothing is written.
    return file.open(QIODevice::WriteOnly | QIODevice::Text) &&
           file.write((lines.join('\n') + '\n').toUtf8()) > 0;
}

} // namespace

// Each test slot gets a fresh temporary folder, main window and document from init, and cleanup
// releases them again.
class TestKestrowLink : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Created in init and never read by these tests except for addedRecentFiles in the save-first
    // test.
    std::unique_ptr<FakeMainWindow> m_window;
    std::unique_ptr<MXVDocument> m_doc;
    // Used as the parent widget passed to every KestrowLink.
    QWidget m_editor;

    QString file(const QString& name) const { return m_dir->filePath(name); }
    // The folder registered as the installation; scripts live in its Kestrow subfolder.
    QString install() const { return file("Programme"); }

    // The arguments the stand-in was started with; waits for it to write them.
    QStringList startedWith(const QString& program)
    {
        const QString record = install() + "/Kestrow/" + program + ".args";
        // Waits up to 10 seconds for the rename in the script. On timeout the empty list makes the
        // caller's QCOMPARE fail and show the expected arguments.
        if (!QTest::qWaitFor([&] { return QFile::exists(record); }, 10000))
            return {};
        QFile file(record);
        file.open(QIODevice::ReadOnly | QIODevice::Text);
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        // The script ends each argument with a newline, so the split leaves an empty last element;
        // empty entries are dropped here.
        lines.removeAll(QString());
        return lines;
    }

    // A save result of 0 counts as success.
    bool saveDiary(const QString& name) { return m_doc->newDocument(false) && m_doc->save(file(name)) == 0; }

private slots:
    void init()
    {
        // Clears settings and deletes the registry store file, so values registered by an earlier
        // test are not found by this one.
        QSettings().clear();
        QFile::remove(WinRegKey::storeFileName());
        m_dir = std::make_unique<QTemporaryDir>();
        m_window = std::make_unique<FakeMainWindow>();
        m_doc = std::make_unique<MXVDocument>();
        // Reset here so that each test starts with the flag cleared.
        g_changedByUser = false;
    }

    void cleanup()
    {
        // The document is closed only if it is valid, and it is released before the window and the
        // temporary folder. The folder is therefore deleted last, after nothing uses its files.
        if (m_doc->isValid())
            m_doc->close();
        m_doc.reset();
        m_window.reset();
        m_dir.reset();
    }

    // The whole button run against a stand-in program at the registered
    // place, with a diary Bau.bb2 in the test's folder.
    void startsTheProgram_data()
    {
        QTest::addColumn<QString>("link");     // "", or the project the diary already names
        QTest::addColumn<QString>("project");  // project file made before the run
        QTest::addColumn<QVariant>("names");   // what it names as its diary; "<diary>" for Bau.bb2
        QTest::addColumn<QStringList>("lock"); // its lock file's lines; none: no lock file
        QTest::addColumn<int>("answer");       // the three-button box's answer
        QTest::addColumn<QString>("chosen");   // the project file dialog's answer
        QTest::addColumn<int>("mode");         // 0: nothing started
        QTest::addColumn<QString>("started");  // project on the command line
        QTest::addColumn<QString>("stored");   // the diary's link afterwards
        QTest::addColumn<QString>("boxTitle"); // a box besides the three-button one
        QTest::addColumn<QString>("boxText");

        // These button values are queued as the answer to the three-button box. Rows with answer 0
        // expect that box not to be shown at all.
        const int create = KestrowLink::NewProjectButton;
        const int assign = KestrowLink::AssignProjectButton;
        const int reassign = KestrowLink::ReassignButton;
        // The test body replaces "<diary>" with the real diary path and "<DIARY>" with its
        // upper-case form.
        const QString diary = "<diary>";
        const QString busy = "Datenbank in Bearbeitung";
        // Example: with no link and no project, the create answer and the dialog answer Bau.kst
        // lead the script to receive -connectmode 101 -file <tmp>/Bau.kst -sitejournalfile
        // <tmp>/Bau.bb2, and Bau.kst is stored as the link.
        QTest::newRow("new project") << ""
                                     << "" << QVariant() << QStringList() << create << "Bau.kst" << 101
                                     << "Bau.kst"
                                     << "Bau.kst"
                                     << ""
                                     << "";
        QTest::newRow("new project cancelled") << ""
                                               << "" << QVariant() << QStringList() << create << "" << 0 << ""
                                               << ""
                                               << ""
                                               << "";
        QTest::newRow("assign, meta without the key")
            << ""
            << "Alt.kst" << QVariant() << QStringList() << assign << "Alt.kst" << 102 << "Alt.kst"
            << "Alt.kst"
            << ""
            << "";
        QTest::newRow("assign, naming this diary")
            << ""
            << "Alt.kst" << QVariant(diary) << QStringList() << assign << "Alt.kst" << 102 << "Alt.kst"
            << "Alt.kst"
            << ""
            << "";
        // The project names this diary only in upper case. The row expects the "already linked"
        // box, no start and no stored link, so the path comparison does not ignore letter case.
        QTest::newRow("assign, naming it in other letter case")
            << ""
            << "Alt.kst" << QVariant("<DIARY>") << QStringList() << assign << "Alt.kst" << 0 << ""
            << ""
            << "Harventis Kestrow"
            << "bereits mit einem anderen Rivuvoroziz verbunden";
        // Fehlt.kst is chosen but never created. Opening it fails and only the error box is
        // expected.
        QTest::newRow("assign, not a database file")
            << ""
            << "" << QVariant() << QStringList() << assign << "Fehlt.kst" << 0 << ""
            << ""
            << "Harventis Kestrow"
            << "Das Kestrow Projekt konnte nicht geöffnet werden.";
        QTest::newRow("assign cancelled")
            << ""
            << "" << QVariant() << QStringList() << int(QMessageBox::Cancel) << "" << 0 << ""
            << ""
            << ""
            << "";
        QTest::newRow("linked") << "Alt.kst"
                                << "Alt.kst" << QVariant(diary) << QStringList() << 0 << "" << 103
                                << "Alt.kst"
                                << "Alt.kst"
                                << ""
                                << "";
        // The stored link Weg.kst does not exist and Neu.kst names this diary. Re-assigning starts
        // with 103 and Neu.kst and replaces the stored link.
        QTest::newRow("linked project moved, re-assigned")
            << "Weg.kst"
            << "Neu.kst" << QVariant(diary) << QStringList() << reassign << "Neu.kst" << 103 << "Neu.kst"
            << "Neu.kst"
            << ""
            << "";
        // Neu.kst names a different diary, so nothing starts and the old link Weg.kst stays in
        // place.
        QTest::newRow("linked project moved, re-assigned to another diary's")
            << "Weg.kst"
            << "Neu.kst" << QVariant("/anders/Bau.bb2") << QStringList() << reassign << "Neu.kst" << 0 << ""
            << "Weg.kst"
            << "Harventis Kestrow"
            << "Öffnen Sie das Kestrow Projekt";
        QTest::newRow("linked project moved, unlinked")
            << "Weg.kst"
            << "" << QVariant() << QStringList() << int(KestrowLink::UnlinkButton) << "" << 0 << ""
            << ""
            << ""
            << "";
        // The lock file lies beside the project file with ".udf" appended. Four lines become the
        // user, computer, date and time shown in the busy box.
        QTest::newRow("lock file of four lines")
            << "Alt.kst"
            << "Alt.kst" << QVariant(diary) << QStringList{"anna", "pc7", "01.02.2026", "08:15"} << 0 << ""
            << 0 << ""
            << "Alt.kst" << busy << "User: anna\nComputer: pc7\nseit dem 01.02.2026 08:15 Uhr.";
        // A fifth line holding an id of no running process, or no id at all, still yields the busy
        // box.
        QTest::newRow("lock file naming a gone process")
            << "Alt.kst"
            << "Alt.kst" << QVariant(diary) << QStringList{"anna", "pc7", "01.02.2026", "08:15", "999999999"}
            << 0 << "" << 0 << ""
            << "Alt.kst" << busy << "User: anna";
        QTest::newRow("lock file naming no process id")
            << "Alt.kst"
            << "Alt.kst" << QVariant(diary) << QStringList{"anna", "pc7", "01.02.2026", "08:15", "self"} << 0
            << "" << 0 << ""
            << "Alt.kst" << busy << "User: anna";
        // With this test process's own id as the fifth line, no box is expected, yet nothing
        // starts and the link is unchanged.
        QTest::newRow("lock file naming a running process")
            << "Alt.kst"
            << "Alt.kst" << QVariant(diary)
            << QStringList{"anna", "pc7", "01.02.2026", "08:15",
                           QString::number(QCoreApplication::applicationPid())}
            << 0 << "" << 0 << ""
            << "Alt.kst"
            << ""
            << "";
    }

    void startsTheProgram()
    {
        QFETCH(QString, link);
        QFETCH(QString, project);
        QFETCH(QVariant, names);
        QFETCH(QStringList, lock);
        QFETCH(int, answer);
        QFETCH(QString, chosen);
        QFETCH(int, mode);
        QFETCH(QString, started);
        QFETCH(QString, stored);
        QFETCH(QString, boxTitle);
        QFETCH(QString, boxText);

        QVERIFY(installStandIn(install(), "Kestrow.exe"));
        // The folder is registered with native separators, while projectDialogs registers the
        // plain path.
        registerInstall(KestrowLink::FullInstallValue, QDir::toNativeSeparators(install()));
        QVERIFY(saveDiary("Bau.bb2"));
        const QString diary = m_doc->filepath();
        QCOMPARE(diary, file("Bau.bb2"));
        // The link is set before any project file exists, so rows such as "Weg.kst" point at a
        // missing file.
        if (!link.isEmpty())
            m_doc->setKestrowDatabasePath(file(link));
        if (!project.isEmpty()) {
            QString naming = names.toString();
            naming.replace("<diary>", diary).replace("<DIARY>", diary.toUpper());
            QVERIFY(makeProject(file(project), names.isNull() ? QVariant() : QVariant(naming)));
        }
        // Creates, for example, Alt.kst.udf next to Alt.kst.
        if (!lock.isEmpty())
            QVERIFY(writeLines(file(project) + ".udf", lock));
        // Cleared again after setup, so only changes made by start() count in the check below.
        g_changedByUser = false;

        MessageBoxRecorder boxes;
        // An answer of 0 queues nothing, because no three-button box is expected for that row.
        if (answer)
            boxes.enqueue(QMessageBox::StandardButton(answer));
        FileDialogRecorder dialogs;
        if (!chosen.isEmpty())
            dialogs.enqueue(file(chosen));

        KestrowLink kestrow(m_doc.get(), &m_editor);
        // start() must report success exactly for the rows whose mode is not 0.
        QCOMPARE(kestrow.start(), mode != 0);

        QCOMPARE(m_doc->getKestrowDatabasePath(), stored.isEmpty() ? QString() : file(stored));
        // Example: in "linked project moved, re-assigned" the link changes from Weg.kst to
        // Neu.kst, so the flag is expected. In "re-assigned to another diary's" link and stored
        // are both Weg.kst and mode is 0, so it is not.
        QCOMPARE(g_changedByUser, mode == 101 || mode == 102 || link != stored);
        if (mode) {
            QCOMPARE(startedWith("Kestrow.exe"), QStringList({"-connectmode", QString::number(mode), "-file",
                                                              file(started), "-sitejournalfile", diary}));
        } else {
            // Without a start the script never ran, so no record file may exist.
            QVERIFY(!QFile::exists(install() + "/Kestrow/Kestrow.exe.args"));
        }

        QStringList titles;
        for (const auto& request : boxes.requests()) {
            // Every box requested during the run must carry this icon resource.
            QCOMPARE(request.windowIcon, QString(":/MXVMainWindow/Resources/Kestrow.ico"));
            titles << request.title;
        }
        const int threeButtonBoxes = answer ? 1 : 0;
        // Expects one box for the queued answer, plus one more when the row names a second box.
        QCOMPARE(boxes.count(), threeButtonBoxes + (boxTitle.isEmpty() ? 0 : 1));
        if (!boxTitle.isEmpty()) {
            QCOMPARE(boxes.last().title, boxTitle);
            QVERIFY2(boxes.last().text.contains(boxText), qPrintable(boxes.last().text));
        }
    }

    // The dialogs that choose a project file: what they propose and how they
    // are labelled.
    void projectDialogs()
    {
        QVERIFY(installStandIn(install(), "Kestrow.exe"));
        registerInstall(KestrowLink::FullInstallValue, install());
        QVERIFY(saveDiary("Bau.bb2"));

        {
            MessageBoxRecorder boxes;
            boxes.enqueue(KestrowLink::NewProjectButton);
            FileDialogRecorder dialogs;
            KestrowLink(m_doc.get(), &m_editor).start();
            QCOMPARE(dialogs.count(), 1);
            const MXVFileDialog::Request request = dialogs.last();
            QCOMPARE(request.kind, MXVFileDialog::AnyFile);
            QCOMPARE(request.caption, QString("Dateinamen der neuen Kestrow-Projektdatei wählen"));
            QCOMPARE(request.directory, QDir::toNativeSeparators(m_dir->path()));
            QCOMPARE(request.selectedFile, QString("Bau.kst"));
            QCOMPARE(request.acceptMode, QFileDialog::AcceptSave);
            QCOMPARE(request.acceptLabel, QString("Datei erstellen"));
            QCOMPARE(request.filter, QString("Kestrow Projekt (*.kst)"));
            QCOMPARE(boxes.last().buttonTexts.value(KestrowLink::NewProjectButton),
                     QString("Neues Projekt erstellen"));
            QCOMPARE(boxes.last().buttonTexts.value(KestrowLink::AssignProjectButton),
                     QString("Projekt zuordnen"));
        }
        {
            // The link points into a folder that does not exist. The re-assign dialog still opens
            // in that folder, and the box text names the missing file with native separators.
            m_doc->setKestrowDatabasePath(file("Ordner/Weg.kst"));
            MessageBoxRecorder boxes;
            boxes.enqueue(KestrowLink::ReassignButton);
            FileDialogRecorder dialogs;
            KestrowLink(m_doc.get(), &m_editor).start();
            QCOMPARE(dialogs.count(), 1);
            const MXVFileDialog::Request request = dialogs.last();
            QCOMPARE(request.caption, QString("Kestrow-Projektdatei wählen"));
            QCOMPARE(request.directory, QDir::toNativeSeparators(file("Ordner")));
            QCOMPARE(request.acceptMode, QFileDialog::AcceptOpen);
            QCOMPARE(request.acceptLabel, QString("Datei wählen"));
            QVERIFY(boxes.last().text.contains(QDir::toNativeSeparators(file("Ordner/Weg.kst"))));
        }
    }

    void proposedProjectPath_data()
    {
        QTest::addColumn<QString>("diary");
        QTest::addColumn<QString>("project");
        // Only the last suffix is replaced, so "Bau 2.0.bb2" becomes "Bau 2.0.kst" and not "Bau
        // 2.kst".
        QTest::newRow("diary") << "/x/Bau.bb2"
                               << "/x/Bau.kst";
        QTest::newRow("dots in the name") << "/x/Bau 2.0.bb2"
                                          << "/x/Bau 2.0.kst";
    }

    void proposedProjectPath()
    {
        QFETCH(QString, diary);
        QFETCH(QString, project);
        QCOMPARE(KestrowLink::proposedProjectPath(diary), project);
    }

    void findsTheInstallation_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("free");
        QTest::addColumn<QString>("program");
        QTest::newRow("both") << true << true << "Kestrow.exe";
        QTest::newRow("only the freeware") << false << true << "Kestrow Freeware.exe";
        QTest::newRow("none") << false << false << "";
    }

    void findsTheInstallation()
    {
        QFETCH(bool, full);
        QFETCH(bool, free);
        QFETCH(QString, program);
        // The full installation's value names a folder without the program
        // when it is not installed: only the file counts.
        registerInstall(KestrowLink::FullInstallValue, file("Voll"));
        if (full)
            QVERIFY(installStandIn(file("Voll"), "Kestrow.exe"));
        if (free) {
            QVERIFY(installStandIn(file("Frei"), "Kestrow Freeware.exe"));
            registerInstall(KestrowLink::FreeInstallValue, file("Frei"));
        }
        MessageBoxRecorder boxes;
        const QString exe = KestrowLink(m_doc.get(), &m_editor).findExecutable();
        if (program.isEmpty()) {
            QVERIFY(exe.isEmpty());
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
            QCOMPARE(boxes.last().textFormat, Qt::RichText);
            QVERIFY(boxes.last().text.contains(
                "Es wurde keine Installation der Harventis Kestrow Software gefunden."));
            QVERIFY(boxes.last().text.contains("href=\"" + KestrowLink::DownloadPage + "\""));
        } else {
            QCOMPARE(QFileInfo(exe).fileName(), program);
            QVERIFY(boxes.isEmpty());
        }
    }

    void freewareIsStarted()
    {
        QVERIFY(installStandIn(install(), "Kestrow Freeware.exe"));
        registerInstall(KestrowLink::FreeInstallValue, install());
        QVERIFY(saveDiary("Bau.bb2"));
        // The project names this diary and the document links to it, so no box is needed and the
        // run goes straight to connect mode 103.
        QVERIFY(makeProject(file("Alt.kst"), m_doc->filepath()));
        m_doc->setKestrowDatabasePath(file("Alt.kst"));
        MessageBoxRecorder boxes;
        QVERIFY(KestrowLink(m_doc.get(), &m_editor).start());
        // Index 1 is the value following "-connectmode".
        QCOMPARE(startedWith("Kestrow Freeware.exe").value(1), QString("103"));
    }

    void unsavedDiaryIsSavedFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("started");
        // The rows cover the save prompt being confirmed, the save dialog being cancelled, and the
        // prompt itself being cancelled.
        QTest::newRow("saved") << int(QMessageBox::Save) << "Neu.bb2" << true;
        QTest::newRow("no name") << int(QMessageBox::Save) << "" << false;
        QTest::newRow("cancelled") << int(QMessageBox::Cancel) << "Neu.bb2" << false;
    }

    void unsavedDiaryIsSavedFirst()
    {
        QFETCH(int, answer);
        QFETCH(QString, name);
        QFETCH(bool, started);
        QVERIFY(installStandIn(install(), "Kestrow.exe"));
        registerInstall(KestrowLink::FullInstallValue, install());
        QVERIFY(m_doc->newDocument(false));
        QVERIFY(m_doc->isNew());

        MessageBoxRecorder boxes;
        // Boxes are answered in order: first the save prompt, then the three-button box. Dialogs
        // are answered in order: the diary's save dialog, then the new project's dialog.
        boxes.enqueue(QMessageBox::StandardButton(answer));
        boxes.enqueue(KestrowLink::NewProjectButton);
        FileDialogRecorder dialogs;
        if (name.isEmpty())
            dialogs.enqueueCancel();
        else
            dialogs.enqueue(file(name));
        dialogs.enqueue(file("Neu.kst"));

        QCOMPARE(KestrowLink(m_doc.get(), &m_editor).start(), started);
        // The first box must be the save prompt offering only Save and Cancel.
        QCOMPARE(boxes.requests().first().buttons, QMessageBox::Save | QMessageBox::Cancel);
        if (answer == QMessageBox::Save) {
            QCOMPARE(dialogs.requests().first().caption, QString("Datei speichern"));
            QCOMPARE(dialogs.requests().first().filter, QString("Rivuvoroziz (*.bb2)"));
        }
        if (!started) {
            // In every row that does not start, the document stays unsaved and no recent file is
            // added.
            QVERIFY(m_doc->isNew());
            QVERIFY(m_window->addedRecentFiles.isEmpty());
            return;
        }
        QVERIFY(!m_doc->isNew());
        QVERIFY(QFileInfo(file(name)).isFile());
        // After saving, the diary is added once to the recent files, and its new path is passed as
        // -sitejournalfile.
        QCOMPARE(m_window->addedRecentFiles, QStringList{file(name)});
        QCOMPARE(startedWith("Kestrow.exe"), QStringList({"-connectmode", "101", "-file", file("Neu.kst"),
                                                          "-sitejournalfile", file(name)}));
    }
};

RVZ_TEST_MAIN(TestKestrowLink)
#include "tst_kestrowlink.moc"

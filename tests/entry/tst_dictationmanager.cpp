/*
 * Tests the dialog that manages a diary's dictations: choosing reports by number range, by the
 * current report or all of them; naming exported files; exporting to a chosen folder; and deleting
 * completed dictations. Each test builds a fresh diary through ManagerDiary and opens
 * MXVEntrySelectorWidget4Audio on it with a model row as the current report, or -1 for none. It
 * then sets radio buttons, fields and checkboxes by object name and calls the button slots
 * directly. Message boxes, folder dialogs and file-exists questions are answered by recorders and
 * ModalDriver instead of a user. Results are read back from the recorders, the output folder, the
 * settings and the database.
 */
#include "DiaryFixture.h"
#include "FakeMainWindow.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "common/CBtSettings.h"
#include "common/MXVFileExistsDialog.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVEntrySelectorWidget4Audio.h"
#include "resources/RvzResources.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

// One report row of the test data; ManagerDiary turns each into an entry row and, when audioId is
// above 0, an audio row.
struct Report
{
    int id;
    QString number;
    QString userId;
    int audioId; // 0: none
    // The tests treat 2 as completed and 1 as not: the completed-only export and the deletion act
    // on audio 11 and 13 of FourReports but never on 12.
    int status;  // of the dictation
};
// Registers Report with the meta-type system so a QList<Report> can be a test data column, as in
// nothingToDeleteOrSampleDiary_data.
Q_DECLARE_METATYPE(Report)

namespace {

// A diary of reports with dictations, its models made.
struct ManagerDiary
{
    // Owns the database the document reads; tests also query it directly to see what was really
    // stored.
    DiaryFixture diary;

    // Inserts one project row, then for each report an optional audio row and an entry row, and
    // builds the document's models last unless makeModels is false. The sample-diary case and
    // statusErrorEndsTheDeletion pass false so they can reopen or change the database before any
    // model reads it.
    explicit ManagerDiary(const QList<Report>& reports, bool makeModels = true)
    {
        diary.insert("mxv", {{"id", 1}, {"name", "Neubau"}});
        for (const Report& report : reports) {
            // Reports without audio get no audio row and keep progress_audio_id 0, as 013 does.
            // The recording holds "mp3 of " plus the number, so an exported file's bytes tell
            // which report it came from.
            if (report.audioId > 0)
                diary.insert("audio", {{"id", report.audioId},
                                       {"recording", QByteArray("mp3 of ") + report.number.toUtf8()},
                                       {"recording_status", report.status}});
            // Numbers with a parenthesis, such as "012 (Entwurf)", are stored unlocked (0) and all
            // others locked (1); every entry shares one inspection date.
            diary.insert("entry", {{"id", report.id},
                                   {"number", report.number},
                                   {"user_id", report.userId},
                                   {"inspection_date", "2026-03-05"},
                                   {"progress_audio_id", report.audioId},
                                   {"locked", report.number.contains(QLatin1Char('(')) ? 0 : 1}});
        }
        if (makeModels)
            diary.document()->createModels();
    }
    MXVDocument* document() const { return diary.document(); }
    // Scans the all-entries model top to bottom for the row whose number, read in EditRole, equals
    // the text exactly; returns -1 when no row matches.
    int rowOf(const QString& number) const
    {
        MXVAllEntryTableModel* entries = document()->modelEntryAll();
        for (int row = 0; row < entries->rowCount(); ++row) {
            if (entries->dataByRow(row, QStringLiteral("number"), Qt::EditRole).toString() == number)
                return row;
        }
        return -1;
    }
    // Reads progress_audio_id straight from the entry table rather than the model, so a test can
    // tell a stored reference from one that was only changed in the model.
    int storedAudioId(int entryId) const
    {
        return diary.value(QStringLiteral("SELECT progress_audio_id FROM entry WHERE id = %1").arg(entryId))
            .toInt();
    }
};

// 005 has a completed dictation, the two unlocked drafts by AB have a pending (012) and a
// completed (012a) one, and 013 has none.
const QList<Report> FourReports = {
    {1, QStringLiteral("005"), QString(), 11, 2},
    {2, QStringLiteral("012 (Entwurf)"), QStringLiteral("AB"), 12, 1},
    {3, QStringLiteral("012a (Entwurf)"), QStringLiteral("AB"), 13, 2},
    {4, QStringLiteral("013"), QString(), 0, 0},
};

// Finds a child widget by object name and logs the name when none is found, so a renamed widget
// shows up in the test output.
template <typename T> T* child(QWidget* parent, const char* name)
{
    T* widget = parent->findChild<T*>(QLatin1String(name));
    if (!widget)
        qWarning() << "no widget" << name;
    return widget;
}

// Lists only plain files, sorted by name, so the result compares directly with the sorted expected
// lists.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestDictationManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RvzResources::init(); }
    // Runs before each test: clears the user-change flag that deletesCompletedDictations expects
    // to see set, and empties the remembered export folder so each test's first folder dialog
    // opens in the diary's folder.
    void init()
    {
        g_changedByUser = false;
        CBtSettings::writeValue(QStringLiteral("fileDialogPaths/audioExportPath"), QString());
    }

    // With an empty diary the range fields show 99999 and 0. With FourReports they show 5 and 13,
    // the lowest and highest numbers without leading zeros, and row 0 as current report presets
    // the current-report choice.
    void opensWithTheNumbersOfTheDiary()
    {
        {
            ManagerDiary empty({});
            MXVEntrySelectorWidget4Audio none(empty.document(), -1);
            QCOMPARE(none.windowTitle(), QStringLiteral("Diktate verwalten"));
            QCOMPARE(child<QLineEdit>(&none, "lineEditEntry5From")->text(), QStringLiteral("99999"));
            QCOMPARE(child<QLineEdit>(&none, "lineEditEntry5To")->text(), QStringLiteral("0"));
        }

        ManagerDiary diary(FourReports);
        MXVEntrySelectorWidget4Audio manager(diary.document(), 0);
        QCOMPARE(child<QLineEdit>(&manager, "lineEditEntry5From")->text(), QStringLiteral("5"));
        QCOMPARE(child<QLineEdit>(&manager, "lineEditEntry5To")->text(), QStringLiteral("13"));
        QVERIFY(child<QRadioButton>(&manager, "radioButtonEntry4")->isChecked());
        QVERIFY(child<QCheckBox>(&manager, "cbCompletedDictationsOnly")->isChecked());
        for (const char* button : {"pbExportDictations", "pbDeleteDictations", "pbCancel"})
            QVERIFY(!child<QPushButton>(&manager, button)->isDefault());

        // Only typing switches the choice to the range: the "all" and "current" rows of selection
        // set the fields with setText after choosing, and they keep their choice.
        QTest::keyClicks(child<QLineEdit>(&manager, "lineEditEntry5To"), "2");
        QVERIFY(child<QRadioButton>(&manager, "radioButtonEntry5")->isChecked());
        QVERIFY(!child<QRadioButton>(&manager, "radioButtonEntry4")->isChecked());
    }

    // Bounds compare by number with any index letter after it: 5 to 12 leaves out 012a, 5 to 12a
    // takes it in, and typed zeros such as 012 change nothing.
    void selection_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("5 to 12") << "radioButtonEntry5"
                                 << "5"
                                 << "12" << QStringList{"005", "012 (Entwurf)"};
        QTest::newRow("5 to 12a") << "radioButtonEntry5"
                                  << "5"
                                  << "12a" << QStringList{"005", "012 (Entwurf)", "012a (Entwurf)"};
        QTest::newRow("padded bounds as typed")
            << "radioButtonEntry5"
            << "012"
            << "013" << QStringList{"012 (Entwurf)", "012a (Entwurf)", "013"};
        QTest::newRow("empty range") << "radioButtonEntry5"
                                     << "20"
                                     << "30" << QStringList{};
        QTest::newRow("all") << "radioButtonEntry1"
                             << ""
                             << "" << QStringList{"005", "012 (Entwurf)", "012a (Entwurf)", "013"};
        // The current report is 012a, whose row is passed when selection() opens the dialog.
        QTest::newRow("current") << "radioButtonEntry4"
                                 << ""
                                 << "" << QStringList{"012a (Entwurf)"};
    }
    // collectSelectedReports fills selection(). Its keys must equal the expected numbers in that
    // order, and each value must be the entry id that the model shows for that number.
    void selection()
    {
        QFETCH(QString, choice);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, selected);
        ManagerDiary diary(FourReports);
        MXVEntrySelectorWidget4Audio manager(diary.document(), diary.rowOf(QStringLiteral("012a (Entwurf)")));
        child<QRadioButton>(&manager, choice.toLatin1().constData())->setChecked(true);
        child<QLineEdit>(&manager, "lineEditEntry5From")->setText(from);
        child<QLineEdit>(&manager, "lineEditEntry5To")->setText(to);
        manager.collectSelectedReports();
        QCOMPARE(manager.selection().keys(), selected);
        for (const QString& number : selected)
            QCOMPARE(manager.selection().value(number),
                     diary.document()
                         ->modelEntryAll()
                         ->dataByRow(diary.rowOf(number), QStringLiteral("id"), Qt::EditRole)
                         .toInt());
    }

    // With no current report (-1), both buttons stop at the same message before any folder dialog
    // opens, and all three dictations remain.
    void noCurrentReport()
    {
        ManagerDiary diary(FourReports);
        MXVEntrySelectorWidget4Audio manager(diary.document(), -1);
        MessageBoxRecorder boxes;
        FileDialogRecorder files;
        manager.on_pbExportDictations_clicked();
        manager.on_pbDeleteDictations_clicked();
        QCOMPARE(boxes.count(), 2);
        for (const MXVMessageBox::Request& box : boxes.requests()) {
            QCOMPARE(box.title, QStringLiteral("Diktate verwalten"));
            QCOMPARE(box.text, QStringLiteral("Sie haben keinen Bautagesbericht ausgewählt!"));
        }
        QCOMPARE(files.count(), 0);
        QCOMPARE(diary.diary.count(QStringLiteral("audio")), 3);
    }

    // A name is the diary file's base name, then "Bericht", the number without its parenthesised
    // part, "-" and the trimmed author when there is one, and a fixed suffix. Without a diary
    // path, the prefix and its underscore are left out.
    void exportFileName_data()
    {
        QTest::addColumn<QString>("diary");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("name");
        QTest::newRow("index letter, author") << "/p/Bau.bb2"
                                              << "012a (Entwurf)"
                                              << "AB"
                                              << "Bau_Bericht_012a-AB_Leistungsstand_Diktat.mp3";
        QTest::newRow("no author") << "/p/Bau.bb2"
                                   << "012 (Entwurf)"
                                   << ""
                                   << "Bau_Bericht_012_Leistungsstand_Diktat.mp3";
        QTest::newRow("locked") << "/p/Bau.bb2"
                                << "012"
                                << " AB "
                                << "Bau_Bericht_012-AB_Leistungsstand_Diktat.mp3";
        QTest::newRow("no diary path") << ""
                                       << "012"
                                       << ""
                                       << "Bericht_012_Leistungsstand_Diktat.mp3";
        QTest::newRow("author leading out") << "/p/Bau.bb2"
                                            << "012"
                                            << "../x"
                                            << "Bau_Bericht_012-__x_Leistungsstand_Diktat.mp3";
        QTest::newRow("author with separators") << "/p/Bau.bb2"
                                                << "012"
                                                << "a\\b/c"
                                                << "Bau_Bericht_012-a_b_c_Leistungsstand_Diktat.mp3";
    }
    void exportFileName()
    {
        QFETCH(QString, diary);
        QFETCH(QString, number);
        QFETCH(QString, userId);
        QFETCH(QString, name);
        const QString made = MXVEntrySelectorWidget4Audio::exportFileName(diary, number, userId);
        QCOMPARE(made, name);
        // Placed under /out, the name must keep /out as its folder, so no author text may add a
        // path step.
        QCOMPARE(QFileInfo(QStringLiteral("/out/") + made).absolutePath(), QStringLiteral("/out"));
    }

    // 013 has no dictation, so it never yields a file, and 012's pending dictation is written only
    // when the completed-only box is cleared. Names start with the fixture diary's base name
    // because the document's file path is set.
    void exportsCompletedDictations_data()
    {
        QTest::addColumn<bool>("completedOnly");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("completed only") << true
                                        << QStringList{"fixture_Bericht_005_Leistungsstand_Diktat.mp3",
                                                       "fixture_Bericht_012a-AB_Leistungsstand_Diktat.mp3"};
        QTest::newRow("all") << false
                             << QStringList{"fixture_Bericht_005_Leistungsstand_Diktat.mp3",
                                            "fixture_Bericht_012-AB_Leistungsstand_Diktat.mp3",
                                            "fixture_Bericht_012a-AB_Leistungsstand_Diktat.mp3"};
    }
    void exportsCompletedDictations()
    {
        QFETCH(bool, completedOnly);
        QFETCH(QStringList, files);
        ManagerDiary diary(FourReports);
        // Setting the path gives names the diary prefix and makes the first folder dialog open
        // beside the diary file.
        diary.document()->setFilepath(diary.diary.path());
        QTemporaryDir out;
        MXVEntrySelectorWidget4Audio manager(diary.document(), -1);
        child<QRadioButton>(&manager, "radioButtonEntry1")->setChecked(true);
        child<QCheckBox>(&manager, "cbCompletedDictationsOnly")->setChecked(completedOnly);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(out.path());
        manager.on_pbExportDictations_clicked();

        QCOMPARE(dialogs.last().caption, QStringLiteral("Export-Ordner wählen"));
        QCOMPARE(dialogs.last().kind, MXVFileDialog::ExistingDirectory);
        // The first export starts in the diary's folder.
        QCOMPARE(dialogs.last().directory,
                 QDir::toNativeSeparators(QFileInfo(diary.diary.path()).absolutePath()));
        QCOMPARE(filesIn(out.path()), files);
        QFile first(out.filePath(files.first()));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), QByteArray("mp3 of 005"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Diktate exportieren"));
        QCOMPARE(boxes.last().text, QStringLiteral("Es wurden %1 Diktate exportiert.").arg(files.size()));
        // The chosen folder is stored in the settings and becomes the start folder of the next
        // export.
        QVariant stored;
        QVERIFY(CBtSettings::readValue(QStringLiteral("fileDialogPaths/audioExportPath"), stored));
        QCOMPARE(stored.toString(), out.path());
        // The manager stays open; the next export starts in the folder chosen.
        QCOMPARE(manager.result(), 0);
        // A cancelled dialog is enough to read the start folder it was opened with.
        dialogs.enqueueCancel();
        manager.on_pbExportDictations_clicked();
        QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(out.path()));
    }

    // An export that finds no dictation to write says so before asking for a folder.
    void exportFindingNothingSaysSo_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("completedOnly");
        QTest::addColumn<QString>("text");
        // The range 12 to 12 picks only 012, whose dictation is pending, so a completed-only
        // export finds none; 13 has no dictation, so even an unrestricted export finds none.
        QTest::newRow("dictation not completed")
            << "12" << true << "Es wurden keine erledigten Diktate gefunden.";
        QTest::newRow("no dictation") << "13" << false << "Es wurden keine Diktate gefunden.";
    }
    void exportFindingNothingSaysSo()
    {
        QFETCH(QString, number);
        QFETCH(bool, completedOnly);
        QFETCH(QString, text);
        ManagerDiary diary(FourReports);
        diary.document()->setFilepath(diary.diary.path());
        MXVEntrySelectorWidget4Audio manager(diary.document(), -1);
        child<QRadioButton>(&manager, "radioButtonEntry5")->setChecked(true);
        child<QLineEdit>(&manager, "lineEditEntry5From")->setText(number);
        child<QLineEdit>(&manager, "lineEditEntry5To")->setText(number);
        child<QCheckBox>(&manager, "cbCompletedDictationsOnly")->setChecked(completedOnly);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        manager.on_pbExportDictations_clicked();
        QCOMPARE(dialogs.count(), 0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Diktate exportieren"));
        QCOMPARE(boxes.last().text, text);
    }

    // A second export into the same folder asks per file, or once with "Für alle".
    void existingFiles_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("forAll");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("exported");
        // Without "Für alle", each of the two existing files gets its own question; with it, the
        // first answer covers both. Replacing rewrites both files, and keeping writes none.
        QTest::newRow("replace each") << "pushButtonReplaceFile" << false << 2 << 2;
        QTest::newRow("replace all") << "pushButtonReplaceFile" << true << 1 << 2;
        QTest::newRow("keep each") << "pushButtonKeepFile" << false << 2 << 0;
        QTest::newRow("keep all") << "pushButtonKeepFile" << true << 1 << 0;
    }
    void existingFiles()
    {
        QFETCH(QString, button);
        QFETCH(bool, forAll);
        QFETCH(int, asked);
        QFETCH(int, exported);
        // The first export runs with the completed-only box as the dialog presets it and writes
        // the two completed dictations. Overwriting them with "old" lets the test see afterwards
        // which files were replaced.
        ManagerDiary diary(FourReports);
        QTemporaryDir out;
        MXVEntrySelectorWidget4Audio manager(diary.document(), -1);
        child<QRadioButton>(&manager, "radioButtonEntry1")->setChecked(true);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(out.path());
        manager.on_pbExportDictations_clicked();
        QCOMPARE(filesIn(out.path()).size(), 2);
        for (const QString& file : filesIn(out.path())) {
            QFile old(out.filePath(file));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }

        // answer is declared before its lambda so the lambda can re-register itself through the
        // captured reference. While more questions are expected, it does so before clicking, so a
        // handler is waiting when the next file-exists dialog opens.
        int questions = 0;
        std::function<void(MXVFileExistsDialog*)> answer;
        answer = [&](MXVFileExistsDialog* dialog) {
            ++questions;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Diktate exportieren"));
            if (questions < asked)
                ModalDriver::whenModal<MXVFileExistsDialog>(answer);
            // The for-all box is set before the click so the dialog's answer carries it.
            child<QCheckBox>(dialog, "checkBoxForAll")->setChecked(forAll);
            ModalDriver::click(*dialog, button.toLatin1().constData());
        };
        ModalDriver::whenModal<MXVFileExistsDialog>(answer);
        dialogs.enqueue(out.path());
        manager.on_pbExportDictations_clicked();
        QCOMPARE(questions, asked);
        QCOMPARE(boxes.last().text, QStringLiteral("Es wurden %1 Diktate exportiert.").arg(exported));
        for (const QString& file : filesIn(out.path())) {
            QFile now(out.filePath(file));
            QVERIFY(now.open(QIODevice::ReadOnly));
            // A file still reads "old" exactly when nothing was exported, that is, in the keep
            // rows.
            QCOMPARE(now.readAll() == "old", exported == 0);
        }
    }

    // No diary path is set, so names carry no prefix. A directory that holds the first file's name
    // cannot be replaced: the export reports it in a critical box naming the path, leaves it in
    // place, goes on with 012a and counts only that one.
    void unwritableFileIsReportedAndTheRestGoesOn()
    {
        ManagerDiary diary(FourReports);
        QTemporaryDir out;
        // A folder in the place of the first file.
        QVERIFY(QDir(out.path()).mkdir(QStringLiteral("Bericht_005_Leistungsstand_Diktat.mp3")));
        MXVEntrySelectorWidget4Audio manager(diary.document(), -1);
        child<QRadioButton>(&manager, "radioButtonEntry1")->setChecked(true);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(out.path());
        // The folder counts as an existing file: replace it.
        ModalDriver::whenModal<MXVFileExistsDialog>(
            [](MXVFileExistsDialog* dialog) { ModalDriver::click(*dialog, "pushButtonReplaceFile"); });
        manager.on_pbExportDictations_clicked();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.requests().at(0).icon, MXVMessageBox::Critical);
        // The folder is named and stays.
        QCOMPARE(
            boxes.requests().at(0).text,
            QStringLiteral("Die Datei\n%1\nkann nicht gespeichert werden, da sich unter diesem Namen ein "
                           "Ordner befindet.")
                .arg(out.filePath("Bericht_005_Leistungsstand_Diktat.mp3")));
        QVERIFY(QFileInfo(out.filePath("Bericht_005_Leistungsstand_Diktat.mp3")).isDir());
        QCOMPARE(boxes.last().text, QStringLiteral("Es wurden 1 Diktate exportiert."));
        QVERIFY(QFile::exists(out.filePath("Bericht_012a-AB_Leistungsstand_Diktat.mp3")));
    }

    // Ok on the closing question, whose button is labelled for cleaning up the database, asks the
    // main window for one compaction and closes the dialog accepted; Cancel leaves the dialog
    // open.
    void deletesCompletedDictations_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("compact") << int(QMessageBox::Ok) << true;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
    }
    void deletesCompletedDictations()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        FakeMainWindow window;
        ManagerDiary diary(FourReports);
        // deleteAudio is called for an id that has no audio row before the dialog opens;
        // deletedDictationCount still reads 0 once the dialog is done.
        diary.document()->deleteAudio(999);
        MXVEntrySelectorWidget4Audio manager(diary.document(), -1);
        child<QRadioButton>(&manager, "radioButtonEntry1")->setChecked(true);
        MessageBoxRecorder boxes;
        // The recorder answers the next message box with this button.
        boxes.enqueue(QMessageBox::StandardButton(answer));
        manager.on_pbDeleteDictations_clicked();

        // The pending dictation of 012 stays; the references are stored.
        QCOMPARE(diary.diary.count(QStringLiteral("audio")), 1);
        QCOMPARE(diary.diary.count(QStringLiteral("audio"), QStringLiteral("id = 12")), 1);
        // Entries 1 and 3 lose their references in the database, the model holds no unsaved
        // change, and the user-change flag reset in init() is now set.
        QCOMPARE(diary.storedAudioId(1), 0);
        QCOMPARE(diary.storedAudioId(2), 12);
        QCOMPARE(diary.storedAudioId(3), 0);
        QVERIFY(!diary.document()->modelEntryAll()->isDirty());
        QVERIFY(g_changedByUser);
        QCOMPARE(diary.document()->deletedDictationCount(), 0);

        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Diktate löschen"));
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Es wurden 2 Diktate gelöscht.\n\nDas Löschen")));
        QCOMPARE(boxes.last().buttonTexts.value(QMessageBox::Ok), QStringLiteral("Datenbank bereinigen"));
        QCOMPARE(window.compactions, closed ? QList<bool>{true} : QList<bool>{});
        QCOMPARE(manager.result(), closed ? int(QDialog::Accepted) : 0);
    }

    // Neither case offers compacting. With nothing completed, no row is deleted; in a sample diary
    // the completed dictation is deleted but only an information box follows. Both close the
    // dialog accepted.
    void nothingToDeleteOrSampleDiary_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::addColumn<QList<Report>>("reports");
        QTest::addColumn<int>("deleted");
        QTest::newRow("none completed") << false << QList<Report>{{1, "005", "", 11, 1}} << 0;
        QTest::newRow("sample diary") << true << QList<Report>{{1, "005", "", 11, 2}} << 1;
    }
    void nothingToDeleteOrSampleDiary()
    {
        QFETCH(bool, sample);
        QFETCH(QList<Report>, reports);
        QFETCH(int, deleted);
        FakeMainWindow window;
        MessageBoxRecorder boxes;
        // Models are made here only for the plain diary; the sample diary is reopened from its
        // file below instead.
        ManagerDiary diary(reports, !sample);
        if (sample) {
            // The sample diary is known by its mark when it is opened.
            QVERIFY(diary.diary.insert("meta", {{"key", "isdp"}, {"value", "42"}}));
            diary.document()->closeDiaryConnection();
            bool reportError = true;
            QVERIFY(diary.document()->open(diary.diary.path(), &reportError));
            QVERIFY(diary.document()->isSampleProject());
            // Drops any boxes raised while reopening, so only the deletion's message is counted.
            boxes.clear();
        }
        // Row 0 is the current report and presets the current choice, which with a single report
        // covers the same report as all.
        MXVEntrySelectorWidget4Audio manager(diary.document(), 0);
        manager.on_pbDeleteDictations_clicked();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Information);
        QCOMPARE(boxes.last().text, QStringLiteral("Es wurden %1 Diktate gelöscht.").arg(deleted));
        QVERIFY(boxes.last().buttonTexts.isEmpty());
        QVERIFY(window.compactions.isEmpty());
        QCOMPARE(manager.result(), int(QDialog::Accepted));
        // One audio row existed; the sample case removes it and the other case keeps it.
        QCOMPARE(diary.diary.count(QStringLiteral("audio")), 1 - deleted);
    }

    // A status that cannot be read ends the deletion: what was deleted stays
    // deleted, and the references wait unstored in the report model.
    void statusErrorEndsTheDeletion()
    {
        FakeMainWindow window;
        // Three completed dictations, with the models left unmade so they are built only after the
        // audio table has been replaced by a view.
        ManagerDiary diary({{1, "005", "", 11, 2}, {2, "006", "", 12, 2}, {3, "007", "", 13, 2}}, false);
        QSqlQuery query(diary.diary.db());
        // The real rows move to audio_data. The view named audio passes them through but makes
        // reading the status of audio 12 fail, and the INSTEAD OF trigger lets deletes on the view
        // reach audio_data.
        for (const char* statement :
             {"ALTER TABLE audio RENAME TO audio_data",
              "CREATE VIEW audio AS SELECT id, recording, recording_date, recording_time, CASE WHEN id = 12 "
              "THEN abs(-9223372036854775807 - 1) ELSE recording_status END AS recording_status FROM "
              "audio_data",
              "CREATE TRIGGER audio_delete INSTEAD OF DELETE ON audio BEGIN DELETE FROM audio_data WHERE id "
              "= "
              "OLD.id; END"})
            QVERIFY2(query.exec(QLatin1String(statement)), qPrintable(query.lastError().text()));
        diary.document()->createModels();
        MXVEntrySelectorWidget4Audio manager(diary.document(), -1);
        child<QRadioButton>(&manager, "radioButtonEntry1")->setChecked(true);
        MessageBoxRecorder boxes;
        // Going by the checks below, audio 11 is deleted before 12's status fails. The deletion
        // then stops with an SQL error box: 13 stays, entry 1's cleared reference waits unsaved in
        // the model, the database still points to 11, and the dialog neither closes nor asks to
        // compact.
        manager.on_pbDeleteDictations_clicked();

        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("SQL Error"));
        QCOMPARE(diary.diary.count(QStringLiteral("audio_data")), 2);
        QCOMPARE(diary.diary.count(QStringLiteral("audio_data"), QStringLiteral("id = 11")), 0);
        MXVAllEntryTableModel* entries = diary.document()->modelEntryAll();
        QCOMPARE(entries->dataById(1, QStringLiteral("progress_audio_id"), Qt::EditRole).toInt(), 0);
        QVERIFY(entries->isDirty());
        QCOMPARE(diary.storedAudioId(1), 11);
        QCOMPARE(manager.result(), 0);
        QVERIFY(window.compactions.isEmpty());
    }
};

RVZ_TEST_MAIN(TestDictationManager)
#include "tst_dictationmanager.moc"

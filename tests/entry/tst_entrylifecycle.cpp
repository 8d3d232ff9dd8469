/*
 * Exercises the report editor widget end to end against a diary fixture, covering numbering, new,
 * copy, delete, stepping, storing, locking, author ids and the section slots. Each test builds an
 * Editor, which seeds the project row and the report rows; open() then syncs the id generator,
 * creates the document models and binds a fresh editor widget. Modal dialogs are answered by
 * whenShown, a polling timer that acts on the next active modal widget of a given type. Message
 * boxes are answered from the recorder's queue and kept for checks. BusProbe shows which rows the
 * editor asked the list to select, and init and open clear g_changedByUser so each check sees only
 * the test's own actions.
 */
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"
#include "common/BtEvent.h"
#include "common/BtEventsController.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVEntryInsertDialog.h"
#include "entry/MXVEntryNumberDialog.h"
#include "entry/MXVEntryWidget.h"
#include "entry/MXVTableView.h"
#include "entry/MXVTextInputDialog.h"
#include "entry/MXVTimeRecordingWidget.h"
#include "entry/QSpinBoxLetter.h"
#include "resources/RvzResources.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Collects what the editor posts on the event bus under one event number.
class BusProbe : public QObject
{
public:
    // Subscribes for a single event number; the destructor drops every subscription, so a probe
    // that goes out of scope at the end of a test receives nothing from later tests.
    explicit BusProbe(int number) : m_number(number)
    {
        BtEventsController::instance()->subscribe(this, number);
    }
    ~BusProbe() override { BtEventsController::instance()->unsubscribeAll(this); }
    // What was posted so far (the bus delivers through the event queue).
    QList<int> posted()
    {
        // Drains the queue so that posts made by the preceding editor actions reach customEvent
        // before the list is read.
        QCoreApplication::processEvents();
        return rows;
    }

protected:
    void customEvent(QEvent* event) override
    {
        // Only events of the subscribed number are kept, and their first argument is read as a
        // row; for example, stepping expects the rows 0, 2, 2, 1 in that order.
        if (event->type() == static_cast<QEvent::Type>(m_number))
            rows << static_cast<BtEvent*>(event)->arg(0).toInt();
    }

private:
    int m_number;
    // Rows in arrival order with duplicates kept, so two selections of the same row count twice.
    QList<int> rows;
};

// Watchers of dialogs that never came up; removed after each test.
QList<QPointer<QTimer>>& watchers()
{
    // Function-local static so the list outlives each test and cleanup can reach every timer any
    // whenShown call made; QPointer turns null once a fired timer's deleteLater has run.
    static QList<QPointer<QTimer>> list;
    return list;
}

// Runs act on the next modal dialog of type D once it is up; rejects it when act is empty.
template <typename D> void whenShown(std::function<void(D*)> act)
{
    // Parentless timer: it is freed either by its own deleteLater after handling a dialog or by
    // cleanup when no dialog came.
    auto* timer = new QTimer;
    watchers().append(timer);
    // Polls every 5 ms; the dialog's modal loop still serves this timer while the editor action
    // under test is blocked in it.
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Null while no modal widget is up or the active one is of another type, so the timer
        // simply keeps polling until the wanted dialog appears.
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped first so each watcher handles exactly one dialog; deletion is deferred because
        // this lambda is still running inside the timer's timeout signal.
        timer->stop();
        timer->deleteLater();
        if (act)
            act(dialog);
        else
            dialog->reject();
    });
    timer->start();
}

// Accepts the next number dialog with that number and letter (0: none).
template <typename D> void chooseNumber(int number, int letter)
{
    // The template keyword is needed since D is a dependent type; with letter 1 the stored number
    // becomes 012a and with letter 2 it becomes 040b, as the tests below expect.
    whenShown<D>([number, letter](D* dialog) {
        dialog->template findChild<QSpinBox*>("spinBoxNumber")->setValue(number);
        dialog->template findChild<QSpinBoxLetter*>("spinBoxLetter")->setValue(letter);
        dialog->accept();
    });
}

// Fills the line edit of the next text input dialog and accepts it; an empty text is passed
// through as typed.
void typeAuthor(const QString& text)
{
    whenShown<MXVTextInputDialog>([text](MXVTextInputDialog* dialog) {
        dialog->findChild<QLineEdit*>("leText")->setText(text);
        dialog->accept();
    });
}

// Members are destroyed in reverse order, so the recorder and then the widget go before the
// fixture whose document the widget uses.
struct Editor
{
    DiaryFixture diary;
    std::unique_ptr<MXVEntryWidget> editor;
    MessageBoxRecorder boxes;

    // The counter is the project's entrycounter; the insert and new tests expect the next number
    // to follow it.
    explicit Editor(int counter = 0)
    {
        diary.insert("mxv", {{"id", 1}, {"name", "Neubau"}, {"entrycounter", counter}});
    }

    // Every report gets a full day and time range unless the caller overrides it; a failed insert
    // ends only this helper, with the test already marked failed.
    void addReport(int id, const QString& number, const QString& date = "2025-03-03",
                   const QVariantMap& more = {})
    {
        QVariantMap values = {{"id", id},
                              {"number", number},
                              {"inspection_date", date},
                              {"inspection_time_from", "08:00:00"},
                              {"inspection_time_to", "16:00:00"},
                              {"env_time", "08:00:00"}};
        // Extra columns are laid over the defaults, so {{"locked", 1}} adds a column while a given
        // inspection_date replaces the default date.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            values.insert(it.key(), it.value());
        QVERIFY(diary.insert("entry", values));
    }

    void open(int showId = 0)
    {
        // Rows written with plain SQL: the id generator continues above them.
        for (const char* table : {"entry", "entry_attendee", "entry_progress", "entry_workforce", "audio"}) {
            // IFNULL makes an empty table start at 0; with reports 1 and 2 the counter becomes 2,
            // so the editor's first new row gets id 3, the id the tests check.
            QSqlQuery query(diary.db());
            // The table name is concatenated because a bound value cannot name a table; the bound
            // value only fills the id_table key.
            query.prepare("INSERT OR REPLACE INTO id_generator (id_table, id_counter) "
                          "SELECT ?, IFNULL(MAX(id), 0) FROM " +
                          QString::fromLatin1(table));
            query.addBindValue(QString::fromLatin1(table));
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
        // Models are built after the seeding so they load those rows, and before the widget is
        // bound to the document.
        diary.document()->createModels();
        editor = std::make_unique<MXVEntryWidget>();
        editor->slotDocumentOpened(diary.document());
        // With showId 0 the test positions the editor itself, as the sort and stepping tests do.
        if (showId)
            editor->actionGoto(rowOfId(showId));
        // Cleared after opening so later flag checks reflect only the actions the test performs
        // next.
        g_changedByUser = false;
    }

    MXVDocument* doc() const { return diary.document(); }
    MXVAllEntryTableModel* entries() const { return doc()->modelEntryAll(); }
    // Rows follow the model's current sort, so tests look them up again after every change instead
    // of keeping a row number.
    int rowOfId(int id) const { return entries()->rowById(id); }
    QString number(int id) const
    {
        // Read from the file, not the model, so the check covers what was actually stored.
        return diary.value(QString("SELECT number FROM entry WHERE id = %1").arg(id)).toString();
    }
    int counter() const { return diary.value("SELECT entrycounter FROM mxv WHERE id = 1").toInt(); }
    int highestId() const { return diary.value("SELECT MAX(id) FROM entry").toInt(); }
};

} // namespace

// Each test seeds its own diary; the number, author and lock tests read the outcome both from the
// file and from the editor's state.
class TestEntryLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RvzResources::init(); }
    void init()
    {
        // Clears the stored user id so one test's own id does not leak into the next.
        QSettings().clear();
        g_changedByUser = false;
    }
    void cleanup()
    {
        // Deletes watchers whose dialog never came up, so they cannot answer a dialog in a later
        // test; for timers already freed, data() is null and the delete does nothing.
        for (const QPointer<QTimer>& timer : watchers())
            delete timer.data();
        watchers().clear();
    }

    // --- numbers -------------------------------------------------------------------------------

    void insertRaisesTheCounter_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("highest"); // reports 001 up to this number (at most three are made)
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("letter");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("counterAfter");
        // The rows expect that an indexed number 012a raises the counter only by one, from 15 to
        // 16; that a plain higher number 20 lifts it to 20; and that at counter 999 the counter
        // goes to 1000 and the new number gets four digits, 0050.
        QTest::newRow("index letter reads as 0") << 15 << 15 << 12 << 1 << "012a (Entwurf)" << 16;
        QTest::newRow("higher plain number") << 15 << 15 << 20 << 0 << "020 (Entwurf)" << 20;
        QTest::newRow("widened to four digits") << 999 << 999 << 50 << 0 << "0050 (Entwurf)" << 1000;
    }

    void insertRaisesTheCounter()
    {
        QFETCH(int, counter);
        QFETCH(int, highest);
        QFETCH(int, number);
        QFETCH(int, letter);
        QFETCH(QString, stored);
        QFETCH(int, counterAfter);
        Editor e(counter);
        e.addReport(1, "001");
        // Zero-pads to three digits, for example 15 becomes "015".
        e.addReport(2, QString("%1").arg(highest, 3, 10, QChar('0')));
        e.open(2);
        // Created after open so only the selections caused by the insert are recorded.
        BusProbe selected(SelectEntryRowEvent);

        // The watcher must be armed before the action because actionInsert blocks inside the
        // dialog's modal loop.
        chooseNumber<MXVEntryInsertDialog>(number, letter);
        e.editor->actionInsert();

        const int newId = e.highestId();
        QCOMPARE(newId, 3);
        QCOMPARE(e.number(newId), stored);
        QCOMPARE(e.counter(), counterAfter);
        QCOMPARE(e.editor->currentEntryId(), newId);
        // last() is used because only the final selection has to point at the new report's row.
        QCOMPARE(selected.posted().last(), e.rowOfId(newId));
        QVERIFY(g_changedByUser);
        // The insert is expected to be stored at once, leaving no unstored edits.
        QVERIFY(!e.editor->pendingChanges());
    }

    void usedNumbersAreRefused_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::newRow("insert") << true;
        QTest::newRow("renumber") << false;
    }

    void usedNumbersAreRefused()
    {
        QFETCH(bool, insert);
        Editor e(2);
        e.addReport(1, "001");
        e.addReport(2, "002 (Entwurf)");
        e.open(2);
        // A full dump of the diary, compared afterwards to prove the refused number wrote nothing
        // at all.
        const QString before = e.diary.dump();
        if (insert) {
            // Number 1 without a letter is "001", which report 1 already holds.
            chooseNumber<MXVEntryInsertDialog>(1, 0);
            e.editor->actionInsert();
        } else {
            chooseNumber<MXVEntryNumberDialog>(1, 0);
            e.editor->actionAlterNumber();
        }
        QCOMPARE(e.boxes.count(), 1);
        QCOMPARE(e.boxes.last().title, QString("Fehler"));
        QCOMPARE(e.boxes.last().text, QString("Die Nummer 001 ist bereits vergeben!"));
        QCOMPARE(e.diary.dump(), before);
        QVERIFY(!g_changedByUser);
    }

    void predecessorNumbersAreAskedOnce_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("number");
        QTest::newRow("yes") << int(QMessageBox::Yes) << "007 (Entwurf)";
        QTest::newRow("no") << int(QMessageBox::No) << "002 (Entwurf)";
    }

    void predecessorNumbersAreAskedOnce()
    {
        QFETCH(int, answer);
        QFETCH(QString, number);
        Editor e(2);
        e.addReport(1, "001");
        e.addReport(2, "002 (Entwurf)");
        // Two previous files both used 007; the test expects only one warning, naming the first
        // path.
        e.diary.insert("external_entry_number", {{"number", "007"}, {"filepath", "/alt/Bau1.bb2"}});
        e.diary.insert("external_entry_number", {{"number", "007"}, {"filepath", "/alt/Bau0.bb2"}});
        e.open(2);
        // Queued before the action, the answer decides the outcome: Yes adopts 007 and No keeps
        // 002.
        e.boxes.enqueue(QMessageBox::StandardButton(answer));
        chooseNumber<MXVEntryNumberDialog>(7, 0);
        e.editor->actionAlterNumber();
        QCOMPARE(e.boxes.count(), 1);
        QCOMPARE(e.boxes.last().title, QString("Warnung"));
        QVERIFY(e.boxes.last().text.contains("/alt/Bau1.bb2"));
        QCOMPARE(e.number(2), number);
    }

    void renumbering()
    {
        Editor e(2);
        e.addReport(1, "001");
        e.addReport(2, "002 (Entwurf)");
        e.addReport(3, "003", "2025-03-03", {{"locked", 1}});
        e.open(2);

        // Its own number: nothing changes, nothing is marked changed.
        const QString before = e.diary.dump();
        // Choosing the report's own number must neither write nor set the changed flag.
        chooseNumber<MXVEntryNumberDialog>(2, 0);
        e.editor->actionAlterNumber();
        QCOMPARE(e.diary.dump(), before);
        QVERIFY(!g_changedByUser);

        // 40 with letter 2 is stored as 040b; unlike an insert, renumbering leaves the counter at
        // 2 even though 40 is higher.
        chooseNumber<MXVEntryNumberDialog>(40, 2);
        e.editor->actionAlterNumber();
        QCOMPARE(e.number(2), QString("040b (Entwurf)"));
        QCOMPARE(e.counter(), 2);
        QCOMPARE(e.editor->currentEntryId(), 2);
        QVERIFY(g_changedByUser);

        // A locked report keeps its number without a dialog.
        e.editor->actionGoto(e.rowOfId(3));
        // If a dialog does come up it is rejected so the test cannot hang; the checks then expect
        // the number untouched and no box shown.
        whenShown<MXVEntryNumberDialog>({});
        e.editor->actionAlterNumber();
        QCOMPARE(e.number(3), QString("003"));
        QVERIFY(e.boxes.isEmpty());
    }

    // --- new, copy, delete ---------------------------------------------------------------------------

    void newAndCopyShowTheNewReportWhateverTheSort_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("new") << false;
        QTest::newRow("copy") << true;
    }

    void newAndCopyShowTheNewReportWhateverTheSort()
    {
        QFETCH(bool, copy);
        Editor e(2);
        // The dates run opposite to the ids, so an ascending date sort puts 002 before 001 and row
        // order no longer matches id order.
        e.addReport(1, "001", "2099-01-01");
        e.addReport(2, "002", "2001-01-01");
        e.open();
        MXVAllEntryTableModel* entries = e.entries();
        entries->sort(entries->fieldIndex("inspection_date"), Qt::AscendingOrder);
        e.editor->actionGoto(e.rowOfId(1));
        QSignalSpy userIds(e.doc(), &MXVDocument::showUserIds);
        BusProbe selected(SelectEntryRowEvent);

        if (copy)
            e.editor->actionCopy();
        else
            e.editor->actionNew();

        const int newId = e.highestId();
        QCOMPARE(newId, 3);
        QCOMPARE(e.editor->currentEntryId(), newId);
        QCOMPARE(e.editor->currentRow(), e.rowOfId(newId));
        // Exactly one selection is expected, and it must name the new report's row under the
        // current sort.
        QCOMPARE(selected.posted(), QList<int>{e.rowOfId(newId)});
        QCOMPARE(userIds.count(), 1);
        QVERIFY(g_changedByUser);
        // Both new and copy take the next counter number as a draft, here 003.
        QCOMPARE(e.number(newId), QString("003 (Entwurf)"));
    }

    void deleting()
    {
        Editor e(3);
        e.addReport(1, "001", "2025-03-03", {{"locked", 1}});
        e.addReport(2, "002 (Entwurf)");
        e.addReport(3, "003 (Entwurf)");
        e.open(1);

        // A locked report stays.
        e.editor->actionDelete();
        // A locked report is refused with a message and no question, so nothing needs to be
        // queued.
        QCOMPARE(e.boxes.last().text, QString("Sie können einen abgeschlossenen Bericht nicht löschen!"));
        QCOMPARE(e.boxes.last().windowIcon,
                 QString(":/MXVMainWindow/Resources/5 Baubericht/03-baubericht-löschen.ico"));
        QCOMPARE(e.diary.count("entry"), 3);

        // No keeps it; Yes deletes it and shows the one that moved into its place, then the last one.
        e.editor->actionGoto(e.rowOfId(3));
        e.boxes.enqueue(QMessageBox::No);
        e.editor->actionDelete();
        QCOMPARE(e.diary.count("entry"), 3);
        e.boxes.enqueue(QMessageBox::Yes);
        // Report 3 is the last row, so after deleting it the editor is expected to show report 2.
        e.editor->actionDelete();
        QCOMPARE(e.diary.count("entry"), 2);
        QCOMPARE(e.editor->currentEntryId(), 2);
        QVERIFY(g_changedByUser);
    }

    void stepping()
    {
        Editor e(3);
        for (int id = 1; id <= 3; ++id)
            e.addReport(id, QString("00%1").arg(id));
        e.open();
        // -1 leaves the editor on no row; stepping forward from there lands on row 0.
        e.editor->actionGoto(-1);
        BusProbe selected(SelectEntryRowEvent);
        e.editor->actionToNext();
        QCOMPARE(e.editor->currentRow(), 0);
        e.editor->actionToLast();
        QCOMPARE(e.editor->currentRow(), 2);
        QVERIFY(!e.editor->hasNext());
        // Stepping past the last row stays on row 2 but still posts a selection, giving the second
        // 2 in the list below.
        e.editor->actionToNext();
        QCOMPARE(e.editor->currentRow(), 2);
        e.editor->actionToPrevious();
        QCOMPARE(e.editor->currentRow(), 1);
        QVERIFY(e.editor->hasPrevious() && e.editor->hasNext());
        QCOMPARE(selected.posted(), (QList<int>{0, 2, 2, 1}));
        // Returns whether a report with that number exists; a failed lookup keeps the current
        // report.
        QVERIFY(e.editor->actionGotoNumber("003"));
        QCOMPARE(e.editor->currentEntryId(), 3);
        QVERIFY(!e.editor->actionGotoNumber("004"));
        QCOMPARE(e.editor->currentEntryId(), 3);
        // All three reports share the default date, and the lookup is expected to land on the
        // first row.
        QVERIFY(e.editor->actionGotoDate(QDate(2025, 3, 3)));
        QCOMPARE(e.editor->currentRow(), 0);
        e.editor->actionToInvalid();
        QCOMPARE(e.editor->currentRow(), -1);
    }

    // --- storing -------------------------------------------------------------------------------------

    void failedStoreKeepsTheEdits()
    {
        Editor e(2);
        e.addReport(1, "001 (Entwurf)");
        e.addReport(2, "002 (Entwurf)");
        QVERIFY(e.diary.insert("entry_attendee",
                               {{"id", 1}, {"entry_id", 1}, {"comment", "Polier"}, {"pos", 1}}));
        QSqlQuery refuse(e.diary.db());
        // The trigger aborts only updates that write 'Gesperrt', so the same row stores once its
        // text changes.
        QVERIFY(refuse.exec("CREATE TRIGGER refuse BEFORE UPDATE ON entry_attendee "
                            "WHEN NEW.comment = 'Gesperrt' BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
        e.open(1);
        MXVSqlTableModel* attendees = e.doc()->modelEntryAttendee(1);
        // The edit stays in the model's cache until a store, which makes the editor report pending
        // changes.
        QVERIFY(attendees->setDataByRow(0, "comment", "Gesperrt"));
        QVERIFY(e.editor->pendingChanges());

        // Stepping stores first; the failed store must raise one critical box, keep the editor on
        // report 1 and keep the edit in the model, while the file still holds the old text.
        e.editor->actionToNext();
        QCOMPARE(e.boxes.count(), 1);
        QCOMPARE(e.boxes.last().icon, MXVMessageBox::Critical);
        QVERIFY(e.editor->pendingChanges());
        QCOMPARE(e.editor->currentEntryId(), 1);
        QCOMPARE(attendees->dataByRow(0, "comment", Qt::EditRole).toString(), QString("Gesperrt"));
        QCOMPARE(e.diary.value("SELECT comment FROM entry_attendee WHERE id = 1").toString(),
                 QString("Polier"));

        // The report list's request to show another report stops as well.
        BtEventsController::instance()->publish(GotoEntryRowEvent, e.rowOfId(2));
        QCoreApplication::processEvents();
        QCOMPARE(e.editor->currentEntryId(), 1);

        // Mended, the edits are stored and the step goes on.
        QVERIFY(attendees->setDataByRow(0, "comment", "Bauleiter"));
        e.editor->actionToNext();
        QCOMPARE(e.editor->currentEntryId(), 2);
        QVERIFY(!e.editor->pendingChanges());
        QCOMPARE(e.diary.value("SELECT comment FROM entry_attendee WHERE id = 1").toString(),
                 QString("Bauleiter"));
    }

    // A store that fails in a later section rolls back what the earlier models
    // wrote; those keep their edits (a changed field, a new row, a removed
    // row) as unstored edits instead of showing the file again.
    void failedStoreKeepsTheEditsOfModelsStoredBefore()
    {
        Editor e(2);
        e.addReport(1, "001 (Entwurf)", "2025-03-03", {{"env_temperature", "12"}});
        QVERIFY(e.diary.insert("entry_attendee",
                               {{"id", 1}, {"entry_id", 1}, {"comment", "Polier"}, {"pos", 1}}));
        QVERIFY(e.diary.insert("entry_attendee",
                               {{"id", 2}, {"entry_id", 1}, {"comment", "Statiker"}, {"pos", 2}}));
        QVERIFY(e.diary.insert("entry_workforce", {{"id", 7},
                                                   {"entry_id", 1},
                                                   {"comment", ""},
                                                   {"person_count", 9},
                                                   {"person_type", "Maurer"},
                                                   {"pos", 1}}));
        QSqlQuery refuse(e.diary.db());
        // Every update on entry_workforce is aborted, so the store fails in the workforce section
        // after the report and attendee sections have already written.
        QVERIFY(refuse.exec("CREATE TRIGGER refuse BEFORE UPDATE ON entry_workforce "
                            "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
        e.open(1);
        const int row = e.rowOfId(1);
        MXVSqlTableModel* attendees = e.doc()->modelEntryAttendee(1);
        MXVSqlTableModel* workforce = e.doc()->modelEntryWorkforce(1);
        // Edits one of each kind: a report field, a changed attendee, a removed one, an added one
        // and a workforce field.
        QVERIFY(e.entries()->setDataByRow(row, "env_temperature", "18"));
        QVERIFY(attendees->setDataByRow(0, "comment", "Bauleiter"));
        QVERIFY(attendees->removeRow(1));
        // The new record is expected at row 2, after the two rows that are already loaded.
        QVERIFY(attendees->appendRecord({{"entry_id", 1}, {"comment", "Vermesser"}, {"pos", 3}}) == 2);
        QVERIFY(workforce->setDataByRow(0, "person_count", 11));

        // actionSubmit returns false when the store fails, and one box is expected for it.
        QVERIFY(!e.editor->actionSubmit());
        QCOMPARE(e.boxes.count(), 1);
        QVERIFY(e.editor->pendingChanges());
        // The file holds nothing of the attempt ...
        QCOMPARE(e.diary.value("SELECT env_temperature FROM entry WHERE id = 1").toString(), QString("12"));
        QCOMPARE(e.diary.value("SELECT group_concat(comment, ',') FROM (SELECT comment FROM entry_attendee "
                               "ORDER BY id)")
                     .toString(),
                 QString("Polier,Statiker"));
        // ... and the models still hold every edit, the failing one's too.
        QCOMPARE(e.entries()->dataByRow(row, "env_temperature", Qt::EditRole).toString(), QString("18"));
        QCOMPARE(attendees->rowCount(), 3);
        QCOMPARE(attendees->dataByRow(0, "comment", Qt::EditRole).toString(), QString("Bauleiter"));
        // The removed row still appears, with its vertical header marked "!", as an unstored
        // removal.
        QCOMPARE(attendees->headerData(1, Qt::Vertical).toString(), QString("!"));
        QCOMPARE(attendees->dataByRow(2, "comment", Qt::EditRole).toString(), QString("Vermesser"));
        QCOMPARE(workforce->dataByRow(0, "person_count", Qt::EditRole).toInt(), 11);

        // Once the cause is gone, one store writes all of it.
        QVERIFY(refuse.exec("DROP TRIGGER refuse"));
        QVERIFY(e.editor->actionSubmit());
        QVERIFY(!e.editor->pendingChanges());
        QCOMPARE(e.diary.value("SELECT env_temperature FROM entry WHERE id = 1").toString(), QString("18"));
        // Statiker is gone and Vermesser follows Bauleiter in id order.
        QCOMPARE(e.diary.value("SELECT group_concat(comment, ',') FROM (SELECT comment FROM entry_attendee "
                               "ORDER BY id)")
                     .toString(),
                 QString("Bauleiter,Vermesser"));
        QCOMPARE(e.diary.value("SELECT person_count FROM entry_workforce WHERE id = 7").toInt(), 11);
    }

    void revertButtonAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("comment");
        QTest::newRow("yes") << int(QMessageBox::Yes) << "Polier";
        QTest::newRow("no") << int(QMessageBox::No) << "Bauleiter";
    }

    void revertButtonAsks()
    {
        QFETCH(int, answer);
        QFETCH(QString, comment);
        Editor e(1);
        e.addReport(1, "001 (Entwurf)");
        QVERIFY(e.diary.insert("entry_attendee",
                               {{"id", 1}, {"entry_id", 1}, {"comment", "Polier"}, {"pos", 1}}));
        e.open(1);
        MXVSqlTableModel* attendees = e.doc()->modelEntryAttendee(1);
        QVERIFY(attendees->setDataByRow(0, "comment", "Bauleiter"));
        // Yes discards the edit and brings back Polier; No keeps Bauleiter in the model.
        e.boxes.enqueue(QMessageBox::StandardButton(answer));
        e.editor->on_pushButtonRevert_clicked();
        QCOMPARE(e.boxes.last().title, QString("Änderungen verwerfen"));
        QCOMPARE(attendees->dataByRow(0, "comment", Qt::EditRole).toString(), comment);
    }

    // --- lock ------------------------------------------------------------------------------------------

    void lockingDeletesTheDictation_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sentence");
        // Status 1 and 2 get their own sentence, and any other status falls back to the general
        // one.
        QTest::newRow("pending") << 1 << "anhängiges Diktat";
        QTest::newRow("done") << 2 << "erledigtes Diktat";
        QTest::newRow("other") << 0 << "enthält ein Diktat";
    }

    void lockingDeletesTheDictation()
    {
        QFETCH(int, status);
        QFETCH(QString, sentence);
        Editor e(1);
        // The dictation row is referenced by the report through progress_audio_id below.
        QVERIFY(e.diary.insert("audio", {{"id", 4},
                                         {"recording", QByteArray("RIFF")},
                                         {"recording_date", "2025-03-03"},
                                         {"recording_time", "08:00"},
                                         {"recording_status", status}}));
        e.addReport(1, "001 (Entwurf)", "2025-03-03", {{"progress_audio_id", 4}});
        e.open(1);
        // Confirms the lock question, which is expected to mention the dictation.
        e.boxes.enqueue(QMessageBox::Yes);
        e.editor->on_pushButtonFinish_clicked();
        QCOMPARE(e.boxes.last().title, QString("Bericht abschließen"));
        QVERIFY(e.boxes.last().text.contains(sentence));
        QVERIFY(e.boxes.last().text.endsWith(" Fortsetzen?"));
        // Locking deletes the dictation, clears the reference, sets locked and drops the "
        // (Entwurf)" draft suffix from the number.
        QCOMPARE(e.diary.count("audio"), 0);
        QCOMPARE(e.diary.value("SELECT progress_audio_id FROM entry WHERE id = 1").toInt(), 0);
        QCOMPARE(e.diary.value("SELECT locked FROM entry WHERE id = 1").toInt(), 1);
        QCOMPARE(e.number(1), QString("001"));
        QCOMPARE(e.editor->currentEntryId(), 1);
        // Editing fields and the finish button are expected to be disabled on a locked report.
        QVERIFY(!e.editor->findChild<QWidget*>("entrydataInspectionDate")->isEnabled());
        QVERIFY(!e.editor->findChild<QWidget*>("pushButtonFinish")->isEnabled());
    }

    void lockingCanBeDeclined()
    {
        Editor e(1);
        e.addReport(1, "001 (Entwurf)");
        e.open(1);
        // Declining must leave the report unlocked and the finish button usable.
        e.boxes.enqueue(QMessageBox::No);
        e.editor->on_pushButtonFinish_clicked();
        QCOMPARE(
            e.boxes.last().text,
            QString("Wenn Sie den Bericht abschließen, können Sie keine Änderungen mehr daran vornehmen. "
                    "Fortsetzen?"));
        QCOMPARE(e.diary.value("SELECT locked FROM entry WHERE id = 1").toInt(), 0);
        QVERIFY(e.editor->findChild<QWidget*>("pushButtonFinish")->isEnabled());
    }

    // --- author ids ------------------------------------------------------------------------------------

    void reportAuthor_data()
    {
        QTest::addColumn<QString>("own");    // "entry/UID" before; "-" for none
        QTest::addColumn<QString>("author"); // the report's user_id
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ownAfter"); // "-" for none
        QTest::newRow("no own id, one given") << "-"
                                              << ""
                                              << "AB"
                                              << "AB";
        // Clearing the id on one's own report also removes the stored own id.
        QTest::newRow("own id cleared on own report") << "XY"
                                                      << "XY"
                                                      << ""
                                                      << "-";
        // Clearing on another author's report keeps the stored own id XY.
        QTest::newRow("own id cleared on another's report") << "XY"
                                                            << "QQ"
                                                            << ""
                                                            << "XY";
        QTest::newRow("own id changed on own report") << "XY"
                                                      << "XY"
                                                      << "Z1"
                                                      << "Z1";
        // For a report without an author the dialog is expected to offer the own id, here XY.
        QTest::newRow("own id shown for a report without author") << "XY"
                                                                  << ""
                                                                  << "Z1"
                                                                  << "Z1";
        QTest::newRow("another's report") << "XY"
                                          << "QQ"
                                          << "Z1"
                                          << "XY";
    }

    void reportAuthor()
    {
        QFETCH(QString, own);
        QFETCH(QString, author);
        QFETCH(QString, typed);
        QFETCH(QString, ownAfter);
        // "-" means the key is never written; init cleared the settings, so the value stays
        // invalid.
        if (own != "-")
            QSettings().setValue(SettingsKeys::UserId, own);
        Editor e(1);
        e.addReport(1, "001 (Entwurf)", "2025-03-03", {{"user_id", author}});
        e.open(1);
        QSignalSpy userIds(e.doc(), &MXVDocument::showUserIds);
        QString shown;
        // shown is captured by reference; the lambda runs while actionEntryChangeUID is still
        // blocked in the dialog, so the local is alive.
        whenShown<MXVTextInputDialog>([&shown, typed](MXVTextInputDialog* dialog) {
            shown = dialog->text();
            dialog->findChild<QLineEdit*>("leText")->setText(typed);
            dialog->accept();
        });
        e.editor->actionEntryChangeUID();
        // The dialog shows the report's author, or the own id when the report has none and an own
        // id exists.
        QCOMPARE(shown, author.isEmpty() && own != "-" ? own : author);
        const QVariant stored = QSettings().value(SettingsKeys::UserId);
        // An invalid value means no own id is stored and is compared as "-".
        QCOMPARE(stored.isValid() ? stored.toString() : QString("-"), ownAfter);
        // Whatever was typed, the empty string included, becomes the report's user_id.
        QCOMPARE(e.diary.value("SELECT user_id FROM entry WHERE id = 1").toString(), typed);
        QCOMPARE(userIds.count(), 1);
        QVERIFY(g_changedByUser);
    }

    void reportAuthorRefused_data()
    {
        QTest::addColumn<QVariantMap>("report");
        QTest::addColumn<QString>("reason");
        // A locked report, or one with a creation date (made on the mobile device), must refuse an
        // author change, and the reason is named in the box.
        QTest::newRow("locked") << QVariantMap{{"locked", 1}, {"user_id", "AB"}} << "abgeschlossen";
        QTest::newRow("made on the mobile device")
            << QVariantMap{{"user_id", "AB"}, {"creation_date", "2025-03-03 08:00:00"}} << "mobilen Gerät";
    }

    void reportAuthorRefused()
    {
        QFETCH(QVariantMap, report);
        QFETCH(QString, reason);
        Editor e(1);
        e.addReport(1, "001", "2025-03-03", report);
        e.open(1);
        // Rejects a dialog if one appears; the checks expect a single box and the author left as
        // AB.
        whenShown<MXVTextInputDialog>({});
        e.editor->actionEntryChangeUID();
        QCOMPARE(e.boxes.count(), 1);
        QCOMPARE(e.boxes.last().title, QString("Autor ändern"));
        QVERIFY(e.boxes.last().text.contains("Bericht 001"));
        QVERIFY(e.boxes.last().text.contains(reason));
        QCOMPARE(e.diary.value("SELECT user_id FROM entry WHERE id = 1").toString(), QString("AB"));
    }

    void cancellingTheAuthorDialogsStillRefreshes()
    {
        QSettings().setValue(SettingsKeys::UserId, "XY");
        Editor e(2);
        e.addReport(1, "001 (Entwurf)", "2025-03-03", {{"user_id", "XY"}});
        e.addReport(2, "002 (Entwurf)");
        e.open(2);
        BusProbe selected(SelectEntryRowEvent);
        // Both dialogs are cancelled, yet each is expected to post a selection of the current row
        // 2, and the flag must stay unset.
        whenShown<MXVTextInputDialog>({});
        e.editor->actionEntryChangeUID();
        whenShown<MXVTextInputDialog>({});
        e.editor->actionSettingsChangeUID();
        QCOMPARE(selected.posted(), (QList<int>{e.rowOfId(2), e.rowOfId(2)}));
        QCOMPARE(QSettings().value(SettingsKeys::UserId).toString(), QString("XY"));
        QVERIFY(!g_changedByUser);
    }

    void ownUserId_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("set") << "-"
                             << "AB"
                             << "AB";
        QTest::newRow("changed") << "AB"
                                 << "CD"
                                 << "CD";
        // An empty text removes the stored own id entirely instead of storing an empty string.
        QTest::newRow("removed") << "AB"
                                 << ""
                                 << "-";
        QTest::newRow("none stays none") << "-"
                                         << ""
                                         << "-";
    }

    void ownUserId()
    {
        QFETCH(QString, own);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        if (own != "-")
            QSettings().setValue(SettingsKeys::UserId, own);
        Editor e(1);
        e.addReport(1, "001 (Entwurf)", "2025-03-03", {{"user_id", "QQ"}});
        e.open(1);
        typeAuthor(typed);
        e.editor->actionSettingsChangeUID();
        const QVariant stored = QSettings().value(SettingsKeys::UserId);
        QCOMPARE(stored.isValid() ? stored.toString() : QString("-"), after);
        // Changing one's own id must not touch the author of the open report.
        QCOMPARE(e.diary.value("SELECT user_id FROM entry WHERE id = 1").toString(), QString("QQ"));
    }

    // --- section slots -----------------------------------------------------------------------------------

    void addingSectionRows_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("draft") << false;
        QTest::newRow("locked") << true;
    }

    void addingSectionRows()
    {
        QFETCH(bool, locked);
        Editor e(1);
        e.addReport(1, locked ? "001" : "001 (Entwurf)", "2025-03-03", {{"locked", locked ? 1 : 0}});
        // One existing row with type 1 and pos 4; the new row is expected to take pos 5 and the
        // same type.
        QVERIFY(e.diary.insert("entry_progress", {{"id", 1}, {"entry_id", 1}, {"type", 1}, {"pos", 4}}));
        e.open(1);
        // Shown and exposed so the view can open an editor widget on its viewport.
        e.editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(e.editor.get()));
        auto* delays = e.editor->findChild<MXVTableView*>("entrydataDelay");
        // Counts the direct children of the viewport as the open cell editors.
        const auto openEditors = [delays] {
            return delays->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
        };
        const int editorsBefore = openEditors();
        // Emitting the signal stands for a click on the view's add button.
        emit delays->signalButtonAddClicked();
        MXVSqlTableModel* model = e.doc()->modelEntryDelay(1);
        if (locked) {
            QCOMPARE(model->rowCount(), 1);
            // On a locked report no row may be added.
            return;
        }
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->dataByRow(1, "pos", Qt::EditRole).toInt(), 5);
        QCOMPARE(model->dataByRow(1, "type", Qt::EditRole).toInt(), 1);
        QCOMPARE(delays->currentIndex().row(), 1);
        QCOMPARE(openEditors(), editorsBefore + 1);
        QVERIFY(e.editor->pendingChanges());
    }

    void checkBoxesMarkTheDiaryChanged()
    {
        Editor e(1);
        e.addReport(1, "001 (Entwurf)");
        e.open(1);
        for (const char* name : {"entrydataConstructionMaterialSample", "entrydataPrintNotice",
                                 "entrydataPrintTelephoneNotice"}) {
            // Reset for each box so every box must set the flag on its own.
            g_changedByUser = false;
            auto* box = e.editor->findChild<QAbstractButton*>(name);
            box->setChecked(!box->isChecked());
            QVERIFY2(g_changedByUser, name);
        }
    }

    void staffingHours_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("accept");
        // The "locked, OK" row checks that accepting on a locked report changes nothing.
        QTest::addColumn<bool>("withRecord"); // one time record, removed in the window
        QTest::newRow("accepted") << false << true << false;
        QTest::newRow("accepted, last record removed") << false << true << true;
        QTest::newRow("cancelled") << false << false << false;
        QTest::newRow("locked, OK") << true << true << false;
    }

    // Without time records a staffing row has no persons and no person type,
    // as a new one has, and the report stores.
    void staffingHours()
    {
        QFETCH(bool, locked);
        QFETCH(bool, accept);
        QFETCH(bool, withRecord);
        Editor e(1);
        e.addReport(1, "001", "2025-03-03", {{"locked", locked ? 1 : 0}});
        QVERIFY(e.diary.insert("entry_workforce", {{"id", 7},
                                                   {"entry_id", 1},
                                                   {"person_count", 9},
                                                   {"person_type", "Maurer"},
                                                   {"man_hours", 3.5},
                                                   {"pos", 1}}));
        if (withRecord)
            QVERIFY(e.diary.insert("entry_time_recording", {{"id", 70},
                                                            {"entry_id", 1},
                                                            {"workforce_id", 7},
                                                            {"person_count", 2},
                                                            {"person_type", "Polier"},
                                                            {"pos", 1}}));
        e.open(1);
        g_changedByUser = false;
        // Answers the confirmation for deleting the time record; only the withRecord row uses it,
        // hence one box expected there.
        e.boxes.enqueue(QMessageBox::Yes); // removing the record
        whenShown<MXVTimeRecordingWidget>([accept, withRecord](MXVTimeRecordingWidget* dialog) {
            if (!accept) {
                dialog->findChild<QPushButton*>("pushButtonCancel")->click();
                return;
            }
            if (withRecord) {
                dialog->tableView()->selectRow(0);
                dialog->tableView()->deleteButton()->click();
            }
            dialog->findChild<QPushButton*>("pushButtonOk")->click();
        });
        e.editor->slot_entrydataWorkforce_startTimeRecording(0, 7, 1);
        MXVSqlTableModel* workforce = e.doc()->modelEntryWorkforce(1);
        // Cancelling or a locked report must leave the row unchanged and the model clean.
        if (!accept || locked) {
            QCOMPARE(workforce->dataByRow(0, "person_count", Qt::EditRole).toInt(), 9);
            QCOMPARE(workforce->dataByRow(0, "person_type", Qt::EditRole).toString(), QString("Maurer"));
            QCOMPARE(workforce->dataByRow(0, "man_hours", Qt::EditRole).toDouble(), 3.5);
            QVERIFY(!workforce->isDirty());
            if (locked)
                QVERIFY(!g_changedByUser);
            return;
        }
        // No time records: no persons, no type and no hours.
        QCOMPARE(workforce->dataByRow(0, "person_count", Qt::EditRole).toInt(), 0);
        const QVariant type = workforce->dataByRow(0, "person_type", Qt::EditRole);
        // The type must be an empty string, not null, and the file check below expects typeof
        // text.
        QVERIFY(!type.isNull());
        QCOMPARE(type.toString(), QString(""));
        QCOMPARE(workforce->dataByRow(0, "man_hours", Qt::EditRole).toString(), QString(""));

        // The report stores, and the file holds the emptied staffing row.
        QVERIFY(e.editor->actionSubmit());
        // The only box expected is the confirmation for deleting the record.
        QCOMPARE(e.boxes.count(), withRecord ? 1 : 0);
        QCOMPARE(e.diary.value("SELECT person_count FROM entry_workforce WHERE id = 7").toInt(), 0);
        QCOMPARE(e.diary
                     .value("SELECT typeof(person_type) || ':' || person_type FROM entry_workforce "
                            "WHERE id = 7")
                     .toString(),
                 QString("text:"));
        // The record removed in the window must be gone from the file as well.
        QCOMPARE(e.diary.value("SELECT COUNT(*) FROM entry_time_recording").toInt(), 0);
    }
};

// The moc include after it is needed because a Q_OBJECT class is declared in this source file.
RVZ_TEST_MAIN(TestEntryLifecycle)
#include "tst_entrylifecycle.moc"

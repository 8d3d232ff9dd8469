/*
 * Tests MXVTimeRecordingWidget, the dialog over the time records (entry_time_recording) of one
 * staffing row (entry_workforce) of a report. Each test builds a diary with DiaryFixture,
 * fillDiary and addRecord. Some tests bind a hidden widget to the document's models with bind and
 * call its slots directly. Others open it modally through editWorkforceRow and drive it inside
 * whileModal. Results are read from the models, the widget's total field, message boxes caught by
 * MessageBoxRecorder and the diary file via rowInFile. init clears the widget's stored size
 * settings and g_changedByUser so neither carries over between tests.
 */
#include "CellKeys.h"
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "RowInFile.h"
#include "TestMain.h"

#include "common/CBtSettings.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVItemDelegate.h"
#include "entry/MXVTableView.h"
#include "entry/MXVTimeRecordingWidget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

namespace {
// The four QSettings keys the widget keeps its size under. okWritesStaffingRow expects all four
// after OK, and clearing them lets each test open at 550×209.
const char* const kSettingsKeys[] = {"TimeRecordingWidget/colums", "TimeRecordingWidget/rows",
                                     "TimeRecordingWidget/width", "TimeRecordingWidget/height"};

void clearSettings()
{
    QSettings settings;
    for (const char* key : kSettingsKeys)
        settings.remove(QString::fromLatin1(key));
}

QString totalText(MXVTimeRecordingWidget& widget)
{
    return widget.findChild<QLineEdit*>("totalHours")->text();
}

// The first row the statement finds in the diary file on disk, as text
// ("NULL" for no value).
QStringList rowTextInFile(const QString& path, const QString& sql)
{
    QStringList text;
    for (const QVariant& value : rowInFile(path, sql))
        text << (value.isNull() ? QStringLiteral("NULL") : value.toString());
    return text;
}
} // namespace

class TestTimeRecording : public QObject
{
    Q_OBJECT

    // Report 1 with staffing row 10, report 2 (locked) with staffing row 20 and one record.
    static bool fillDiary(DiaryFixture& f)
    {
        // The && chain stops at the first failed insert, so false means the diary is incomplete.
        // Report 2's zero-person record 200 is what lockedReportReadOnly checks against.
        return f.insert("mxv", {{"id", 1}}) && f.insert("entry", {{"id", 1}, {"number", "001"}}) &&
               f.insert("entry", {{"id", 2}, {"number", "002"}, {"locked", 1}}) &&
               f.insert("entry_workforce", {{"id", 10},
                                            {"entry_id", 1},
                                            {"comment", "Rohbau"},
                                            {"person_count", 1},
                                            {"person_type", "Helfer"},
                                            {"man_hours", 1.0},
                                            {"pos", 1}}) &&
               f.insert("entry_workforce", {{"id", 20},
                                            {"entry_id", 2},
                                            {"comment", "Alt"},
                                            {"person_count", 5},
                                            {"person_type", "Maurer"},
                                            {"man_hours", 40.0},
                                            {"pos", 1}}) &&
               f.insert("entry_time_recording", {{"id", 200},
                                                 {"entry_id", 2},
                                                 {"workforce_id", 20},
                                                 {"person_count", 0},
                                                 {"person_type", "Maurer"},
                                                 {"pos", 1}});
    }

    static bool addRecord(DiaryFixture& f, int id, int persons, const QString& type, const QVariant& from,
                          const QVariant& to, const QVariant& breaks, const QVariant& hours = QVariant())
    {
        // Every record added here belongs to report 1 and staffing row 10; pos takes the id, so
        // records get distinct positions.
        QVariantMap values{{"id", id},
                           {"entry_id", 1},
                           {"workforce_id", 10},
                           {"person_count", persons},
                           {"person_type", type},
                           {"pos", id},
                           {"time_from", from},
                           {"time_to", to},
                           {"breaks", breaks}};
        // Without a given value the insert does not name the hours column at all.
        if (hours.isValid())
            values.insert("hours", hours);
        return f.insert("entry_time_recording", values);
    }

    // A widget on report 1's records of staffing row 10, not shown.
    static void bind(MXVTimeRecordingWidget& widget, DiaryFixture& f)
    {
        // The widget gets the same model object the document hands out, so the test reads the
        // widget's changes straight from that model.
        widget.setDocument(f.document());
        widget.setEntryId(1);
        widget.setWorkforceId(10);
        widget.setModel(f.document()->modelEntryTimeRecording(1));
    }

private slots:
    void initTestCase()
    {
        // Registered once for the whole test case, so cells the models create get MXVItemDelegate
        // editors.
        MXVSqlTableModel::setDelegateFactory(
            [](int pageIndex, QObject* parent) { return new MXVItemDelegate(pageIndex, parent); });
    }

    void init()
    {
        // Cleared before every test so a size stored by one test does not change the size another
        // expects.
        clearSettings();
        g_changedByUser = false;
    }

    // --- typed times --------------------------------------------------------------------------

    // What the time cells take is a time; a text that is none is refused
    // with one warning when the cell is left, however it is left, and the
    // record keeps its times and hours.
    void typedTimesOnLeaving_data()
    {
        QTest::addColumn<QString>("startField");
        // Typed in turn where the focus is; <Tab>, <Backtab>, <Enter>, <KeypadEnter>, <Click:field>
        // and <Close> (the window's close button) leave the cell.
        QTest::addColumn<QStringList>("keys");
        // time_from, time_to (to the minute), hours of the record and man_hours of the staffing row,
        // as read back.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("warnings");
        // The warning takes the focus while it is open, as a real box does.
        QTest::addColumn<bool>("boxTakesFocus");
        // Record 100 before any edit: 2 persons × (9 h − 1 h break) = 16 hours, also the staffing
        // row's man_hours once OK writes them.
        const QStringList kept = {"07:00", "16:00", "16.0", "16.0"};
        QTest::newRow("bis 25:00, Tab") << "time_to" << QStringList{"25:00", "<Tab>"} << kept << 1 << false;
        QTest::newRow("von 0:60, Shift+Tab")
            << "time_from" << QStringList{"0:60", "<Backtab>"} << kept << 1 << false;
        QTest::newRow("bis -1, Enter") << "time_to" << QStringList{"-1", "<Enter>"} << kept << 1 << false;
        QTest::newRow("bis 24, Enter on the number block")
            << "time_to" << QStringList{"24", "<KeypadEnter>"} << kept << 1 << false;
        QTest::newRow("von 7:60, click elsewhere")
            << "time_from" << QStringList{"7:60", "<Click:person_type>"} << kept << 1 << false;
        QTest::newRow("von :30, Tab") << "time_from" << QStringList{":30", "<Tab>"} << kept << 1 << false;
        QTest::newRow("bis 7:5:0, Enter")
            << "time_to" << QStringList{"7:5:0", "<Enter>"} << kept << 1 << false;
        QTest::newRow("von 7a, Tab") << "time_from" << QStringList{"7a", "<Tab>"} << kept << 1 << false;
        // Closing rejects the dialog, so the staffing row keeps its original 1.0 man hours; only
        // OK writes them.
        QTest::newRow("bis 25:00, the window closed")
            << "time_to" << QStringList{"25:00", "<Close>"} << QStringList{"07:00", "16:00", "16.0", "1.0"}
            << 1 << false;
        // "8" is taken as 08:00: 2 × (8 h − 1 h) = 14.
        QTest::newRow("von 8, Tab") << "time_from" << QStringList{"8", "<Tab>"}
                                    << QStringList{"08:00", "16:00", "14.0", "14.0"} << 0 << false;
        // 07:00 to 17:05 is 10 h 5 min; less the hour's break that is 9.0833 h, and × 2 = 18.1667.
        QTest::newRow("bis 17:5, Enter")
            << "time_to" << QStringList{"17:5", "<Enter>"}
            << QStringList{"07:00", "17:05", "18.1666666666667", "18.1666666666667"} << 0 << false;
        // One warning for the refused 25:00; then 2 × (10.5 h − 1 h) = 19.
        QTest::newRow("bis 25:00 refused, then 17:30")
            << "time_to" << QStringList{"25:00", "<Enter>", "17:30", "<Enter>"}
            << QStringList{"07:00", "17:30", "19.0", "19.0"} << 1 << false;
        QTest::newRow("bis 25:00, Tab, the box takes the focus")
            << "time_to" << QStringList{"25:00", "<Tab>"} << kept << 1 << true;
        QTest::newRow("bis 25:00, the window closed, the box takes the focus")
            << "time_to" << QStringList{"25:00", "<Close>"} << QStringList{"07:00", "16:00", "16.0", "1.0"}
            << 1 << true;
    }

    void typedTimesOnLeaving()
    {
        QFETCH(QString, startField);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, stored);
        QFETCH(int, warnings);
        QFETCH(bool, boxTakesFocus);
        // What an earlier row taught the person types' list would pop up over the cells.
        CellKeys::forgetLearnedSuggestions();
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        QVERIFY(addRecord(f, 100, 2, "Helfer", "07:00:00", "16:00:00", 60, 16.0));
        MXVDocument* doc = f.document();
        doc->createModels();
        MessageBoxRecorder boxes;
        QWidget parent;
        int result = -1;
        // editWorkforceRow opens the window modally. The second lambda gets that modal window and
        // drives it, and editWorkforceRow's return value lands in result.
        QVERIFY(whileModal([&] { result = MXVTimeRecordingWidget::editWorkforceRow(&parent, doc, 1, 10); },
                           [&](QWidget* modal) {
                               auto* widget = qobject_cast<MXVTimeRecordingWidget*>(modal);
                               QVERIFY(widget);
                               // The window is made active so that leaving a cell by focus change
                               // delivers real focus events.
                               QApplication::setActiveWindow(widget);
                               QVERIFY(QTest::qWaitForWindowActive(widget));
                               MXVTableView* view = widget->tableView();
                               auto* model = qobject_cast<MXVSqlTableModel*>(view->model());
                               QVERIFY(model && model->rowCount() == 1);
                               auto cell = [model](const QString& field) {
                                   return model->index(0, model->fieldIndex(field));
                               };
                               view->setFocus();
                               view->setCurrentIndex(cell(startField));
                               // Waits until the view really holds the focus before any key is
                               // played.
                               QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view));
                               if (boxTakesFocus)
                                   CellKeys::focusLeavesForEachBox(boxes, view);
                               // The callback takes over only the <Close> step, closing the window
                               // as its close button would. Returning false leaves every other
                               // step to CellKeys::play.
                               CellKeys::play(view, keys, cell, [widget](const QString& step) {
                                   if (step != QLatin1String("<Close>"))
                                       return false;
                                   widget->close();
                                   return true;
                               });
                               // When the keys did not close the window, OK ends the dialog so the
                               // stored values can be read.
                               if (widget->isVisible())
                                   widget->findChild<QPushButton*>("pushButtonOk")->click();
                           }));
        // A <Close> step rejects; every other row ends with OK and is accepted.
        QCOMPARE(result, int(keys.contains("<Close>") ? QDialog::Rejected : QDialog::Accepted));
        QString error;
        // The staffing model is submitted so its man_hours reach the file before it is read back.
        QVERIFY2(doc->modelEntryWorkforce(1)->submitAllAndFetch(&error), qPrintable(error));
        const QStringList record = rowTextInFile(
            f.path(), QStringLiteral("SELECT time_from, time_to, hours FROM entry_time_recording "
                                     "WHERE id = 100"));
        const QStringList staffing =
            rowTextInFile(f.path(), QStringLiteral("SELECT man_hours FROM entry_workforce WHERE id = 10"));
        QStringList read = record + staffing;
        // Times to the minute, hours as numbers to more than the precision they are shown with.
        for (int i = 0; i < 2 && i < read.size(); ++i)
            read[i] = read.at(i).left(5);
        // "NULL" is left as it is; other hours are rewritten with four decimals.
        for (int i = 2; i < read.size(); ++i)
            if (read.at(i) != QLatin1String("NULL"))
                read[i] = QString::number(read.at(i).toDouble(), 'f', 4);
        QStringList expected = stored;
        // Expected hours get the same four decimals, so "18.1666666666667" compares as "18.1667".
        for (int i = 2; i < expected.size(); ++i)
            expected[i] = QString::number(expected.at(i).toDouble(), 'f', 4);
        QCOMPARE(read, expected);
        QCOMPARE(boxes.count(), warnings);
        // Each recorded box must be this warning, with its title and text.
        for (const MXVMessageBox::Request& box : boxes.requests()) {
            QCOMPARE(box.title, QStringLiteral("Warnung"));
            QCOMPARE(box.text, QStringLiteral("Sie haben eine ungültigen Wert eingegeben."));
        }
    }

    // --- hours of one record ------------------------------------------------------------------

    void rowHours_data()
    {
        QTest::addColumn<int>("persons");
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QVariant>("to");
        QTest::addColumn<QVariant>("breaks");
        QTest::addColumn<QVariant>("hours");

        const QVariant none;
        // 3 persons × (9 h − 1 h) = 24.
        QTest::newRow("three persons, an hour's break")
            << 3 << QVariant("07:00:00") << QVariant("16:00:00") << QVariant(60) << QVariant(24.0);
        QTest::newRow("three persons, no break")
            << 3 << QVariant("07:00:00") << QVariant("16:00:00") << none << QVariant(27.0);
        // 22:00 to 06:00 is counted across midnight as 8 hours.
        QTest::newRow("across midnight")
            << 1 << QVariant("22:00:00") << QVariant("06:00:00") << none << QVariant(8.0);
        QTest::newRow("from equals to")
            << 2 << QVariant("08:00:00") << QVariant("08:00:00") << none << QVariant(0.0);
        // 2 h − 10 h of break gives −8, kept negative.
        QTest::newRow("break longer than the span, not clamped")
            << 1 << QVariant("08:00:00") << QVariant("10:00:00") << QVariant(600) << QVariant(-8.0);
        QTest::newRow("no persons") << 0 << QVariant("07:00:00") << QVariant("16:00:00") << none
                                    << QVariant(0.0);
        // A missing or unreadable time leaves the hours null and no total.
        QTest::newRow("from missing") << 3 << none << QVariant("16:00:00") << none << none;
        QTest::newRow("not a time") << 3 << QVariant("25:99") << QVariant("16:00:00") << none << none;
    }

    // Computed on a record of a real diary and written into its hours.
    void rowHours()
    {
        QFETCH(int, persons);
        QFETCH(QVariant, from);
        QFETCH(QVariant, to);
        QFETCH(QVariant, breaks);
        QFETCH(QVariant, hours);
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        // Hours start at 99.0, so the result shows calculateHours replaced them.
        QVERIFY(addRecord(f, 100, persons, "Maurer", from, to, breaks, 99.0));
        f.document()->createModels();
        MXVSqlTableModel* model = f.document()->modelEntryTimeRecording(1);
        MXVTimeRecordingWidget widget;
        bind(widget, f);
        // The time_from cell is passed to calculateHours to name the row to compute.
        widget.calculateHours(model->index(0, model->fieldIndex("time_from")));
        const QVariant result = model->dataByRow(0, "hours", Qt::EditRole);
        if (hours.isNull()) {
            QVERIFY(result.isNull());
            QVERIFY(!widget.hasTotalHours());
        } else {
            QCOMPARE(result.toDouble(), hours.toDouble());
            QVERIFY(widget.hasTotalHours());
            QCOMPARE(widget.totalHours(), hours.toDouble());
        }
    }

    // Hours typed by hand empty the times and the break; times entered again
    // compute the hours again; emptying one time empties the hours.
    void typedHoursAndTimes()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        QVERIFY(addRecord(f, 100, 3, "Maurer", "07:00:00", "16:00:00", 60, 24.0));
        f.document()->createModels();
        MXVSqlTableModel* model = f.document()->modelEntryTimeRecording(1);
        MXVTimeRecordingWidget widget;
        bind(widget, f);
        auto cell = [model](const char* field) { return model->index(0, model->fieldIndex(field)); };

        // Typed hours: slotHoursChangedByUser empties both times and the break but keeps 5.5.
        QVERIFY(model->setData(cell("hours"), 5.5));
        widget.slotHoursChangedByUser(cell("hours"));
        QVERIFY(model->dataByRow(0, "time_from", Qt::EditRole).toTime().isNull());
        QVERIFY(model->dataByRow(0, "time_to", Qt::EditRole).toTime().isNull());
        QVERIFY(model->dataByRow(0, "breaks", Qt::EditRole).isNull());
        QCOMPARE(model->dataByRow(0, "hours", Qt::EditRole).toDouble(), 5.5);

        QVERIFY(model->setData(cell("time_from"), QTime(8, 0)));
        // One time alone leaves the hours as they were; with both set, 3 × (12 − 8) = 12, as the
        // break is now empty.
        widget.slotUpdateHours(cell("time_from"), false);
        QCOMPARE(model->dataByRow(0, "hours", Qt::EditRole).toDouble(), 5.5);
        QVERIFY(model->setData(cell("time_to"), QTime(12, 0)));
        widget.slotUpdateHours(cell("time_to"), false);
        QCOMPARE(model->dataByRow(0, "hours", Qt::EditRole).toDouble(), 12.0);
        // Changing the times marks the widget modified and sets the global change flag.
        QVERIFY(widget.isModified());
        QVERIFY(g_changedByUser);

        // Only the person count changes: the record follows.
        QVERIFY(model->setData(cell("person_count"), 2));
        widget.dataChangedHandler(cell("person_count"), cell("person_count"));
        // 2 persons × 4 h = 8.
        QCOMPARE(model->dataByRow(0, "hours", Qt::EditRole).toDouble(), 8.0);

        QVERIFY(model->setData(cell("time_from"), QVariant(QVariant::Time)));
        // Emptying a time with the flag true empties the hours and the total text.
        widget.slotUpdateHours(cell("time_from"), true);
        QVERIFY(model->dataByRow(0, "hours", Qt::EditRole).isNull());
        QVERIFY(totalText(widget).isEmpty());
        QVERIFY(model->setData(cell("hours"), 3.0));
        // With time_from already empty, emptying time_to leaves the hours typed before, 3.0, in
        // place.
        QVERIFY(model->setData(cell("time_to"), QVariant(QVariant::Time)));
        widget.slotUpdateHours(cell("time_to"), true);
        QCOMPARE(model->dataByRow(0, "hours", Qt::EditRole).toDouble(), 3.0);
    }

    // The total shows two decimals in the locale's format and is empty without hours.
    void totalInLocale()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        QVERIFY(addRecord(f, 100, 3, "Maurer", "07:00:00", "16:00:00", 60, 24.0));
        // Record 101 has only hours, 0.5, and record 102 none. The total is 24 + 0.5 = 24.50,
        // shown with the locale's decimal sign.
        QVERIFY(addRecord(f, 101, 1, "Polier", QVariant(), QVariant(), QVariant(), 0.5));
        QVERIFY(addRecord(f, 102, 1, "Helfer", QVariant(), QVariant(), QVariant()));
        f.document()->createModels();
        MXVTimeRecordingWidget widget;
        bind(widget, f);
        // The default locale is saved here so it can be restored after the two formats are
        // checked.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        widget.updateTotal();
        QCOMPARE(totalText(widget), QStringLiteral("24,50"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        widget.updateTotal();
        QCOMPARE(totalText(widget), QStringLiteral("24.50"));
        QLocale::setDefault(saved);

        MXVSqlTableModel* model = f.document()->modelEntryTimeRecording(1);
        // Every record's hours set to a null double, so the total becomes empty and hasTotalHours
        // false.
        for (int row = 0; row < model->rowCount(); ++row)
            QVERIFY(model->setDataByRow(row, "hours", QVariant(QVariant::Double)));
        widget.updateTotal();
        QVERIFY(totalText(widget).isEmpty());
        QVERIFY(!widget.hasTotalHours());
    }

    // OK stores the records and writes persons, hours and person types into
    // the staffing row; sizes are kept for the next opening.
    void okWritesStaffingRow()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        QVERIFY(addRecord(f, 100, 2, "Maurer", "07:00:00", "16:00:00", 60, 16.0));
        // Persons 2+1+3+4 = 10 and hours 16+8 = 24, records without hours adding nothing. The
        // types give "Maurer, Polier": the repeat and the empty type are left out.
        QVERIFY(addRecord(f, 101, 1, "Polier", "07:00:00", "15:00:00", QVariant(), 8.0));
        QVERIFY(addRecord(f, 102, 3, "Maurer", QVariant(), QVariant(), QVariant()));
        QVERIFY(addRecord(f, 103, 4, "", QVariant(), QVariant(), QVariant()));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* records = doc->modelEntryTimeRecording(1);

        QWidget parent;
        int result = -1;
        QVERIFY(whileModal([&] { result = MXVTimeRecordingWidget::editWorkforceRow(&parent, doc, 1, 10); },
                           [&](QWidget* modal) {
                               auto* widget = qobject_cast<MXVTimeRecordingWidget*>(modal);
                               QVERIFY(widget);
                               QCOMPARE(widget->windowTitle(),
                                        QStringLiteral("Baustellenbesetzung und Zeiterfassung "));
                               // With the settings cleared the window opens at 550×209.
                               QCOMPARE(widget->size(), QSize(550, 209));
                               MXVTableView* view = widget->tableView();
                               // Fixed columns keep their pixel widths, while person_type takes
                               // the rest at 100 percent.
                               const ColumnWidthMap::Map expected{
                                   {records->fieldIndex("person_count"), {ColumnWidthMap::Fixed, 50}},
                                   {records->fieldIndex("person_type"), {ColumnWidthMap::Percent, 100}},
                                   {records->fieldIndex("time_from"), {ColumnWidthMap::Fixed, 70}},
                                   {records->fieldIndex("time_to"), {ColumnWidthMap::Fixed, 70}},
                                   {records->fieldIndex("breaks"), {ColumnWidthMap::Fixed, 70}},
                                   {records->fieldIndex("hours"), {ColumnWidthMap::Fixed, 90}}};
                               QCOMPARE(view->columnWidthMap(), expected);
                               QVERIFY(view->isColumnHidden(records->fieldIndex("id")));
                               QVERIFY(!view->isColumnHidden(records->fieldIndex("hours")));
                               QCOMPARE(view->model()->rowCount(), 4);
                               QCOMPARE(totalText(*widget), QLocale().toString(24.0, 'f', 2));
                               // Resized before OK so the second opening can show the stored size.
                               widget->resize(700, 300);
                               widget->findChild<QPushButton*>("pushButtonOk")->click();
                           }));
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(g_changedByUser);
        MXVSqlTableModel* workforce = doc->modelEntryWorkforce(1);
        QCOMPARE(workforce->dataById(10, "person_count", Qt::EditRole).toInt(), 10);
        QCOMPARE(workforce->dataById(10, "person_type", Qt::EditRole).toString(),
                 QStringLiteral("Maurer, Polier"));
        QCOMPARE(workforce->dataById(10, "man_hours", Qt::EditRole).toDouble(), 24.0);
        // The editor sees all the report's records again.
        QCOMPARE(records->filter(), QStringLiteral("entry_id = '1'"));
        for (const char* key : kSettingsKeys)
            QVERIFY2(QSettings().contains(QString::fromLatin1(key)), key);

        // A second opening now starts from the stored settings.
        QVERIFY(whileModal([&] { MXVTimeRecordingWidget::editWorkforceRow(&parent, doc, 1, 10); },
                           [&](QWidget* modal) {
                               auto* widget = qobject_cast<MXVTimeRecordingWidget*>(modal);
                               QCOMPARE(widget->size(), QSize(700, 300));
                               // The size 700×300 comes back, and the view opens with an empty
                               // column width map.
                               QVERIFY(widget->tableView()->columnWidthMap().isEmpty());
                           }));
    }

    // A locked report's records open read-only without Cancel, and OK writes nothing.
    void lockedReportReadOnly()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* workforce = doc->modelEntryWorkforce(2);
        QWidget parent;
        int result = -1;
        QVERIFY(whileModal([&] { result = MXVTimeRecordingWidget::editWorkforceRow(&parent, doc, 2, 20); },
                           [&](QWidget* modal) {
                               auto* widget = qobject_cast<MXVTimeRecordingWidget*>(modal);
                               QVERIFY(widget->isReadOnly());
                               QVERIFY(widget->findChild<QPushButton*>("pushButtonCancel")->isHidden());
                               MXVTableView* view = widget->tableView();
                               QVERIFY(!view->isEditable());
                               QVERIFY(!view->addButton()->isEnabled());
                               QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
                               // Calling the add slot directly on a locked report still adds no
                               // row; record 200 stays alone.
                               widget->slot_addButtonClicked();
                               QCOMPARE(view->model()->rowCount(), 1);
                               widget->findChild<QPushButton*>("pushButtonOk")->click();
                           }));
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(!g_changedByUser);
        QVERIFY(!workforce->isDirty());
        // Record 200 has no persons, so the unchanged 5 persons and 40 hours show OK wrote
        // nothing.
        QCOMPARE(workforce->dataById(20, "person_count", Qt::EditRole).toInt(), 5);
        QCOMPARE(workforce->dataById(20, "man_hours", Qt::EditRole).toDouble(), 40.0);
        QCOMPARE(f.count("entry_time_recording", "entry_id = 2"), 1);
    }

    // Cancel asks before it drops changes; Abort keeps the window open.
    void cancelAsksAndDiscards()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        QVERIFY(addRecord(f, 100, 2, "Maurer", "07:00:00", "16:00:00", 60, 16.0));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* workforce = doc->modelEntryWorkforce(1);
        MXVSqlTableModel* records = doc->modelEntryTimeRecording(1);
        MessageBoxRecorder boxes;
        // Answers are taken in order: the first Cancel gets Abort and the window stays, the second
        // gets Ok and the changes are dropped.
        boxes.enqueue(QMessageBox::Abort);
        boxes.enqueue(QMessageBox::Ok);
        QWidget parent;
        int result = -1;
        QVERIFY(whileModal([&] { result = MXVTimeRecordingWidget::editWorkforceRow(&parent, doc, 1, 10); },
                           [&](QWidget* modal) {
                               auto* widget = qobject_cast<MXVTimeRecordingWidget*>(modal);
                               widget->tableView()->addButton()->click();
                               QCOMPARE(widget->tableView()->model()->rowCount(), 2);
                               auto* cancel = widget->findChild<QPushButton*>("pushButtonCancel");
                               cancel->click();
                               QVERIFY(widget->isVisible());
                               cancel->click();
                               QVERIFY(!widget->isVisible());
                           }));
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().title, QStringLiteral("Änderungen verwerfen"));
        // The added row is gone from both the model and the file, and staffing row 10 keeps its
        // one person.
        QVERIFY(!records->isDirty());
        QCOMPARE(records->rowCount(), 1);
        QCOMPARE(f.count("entry_time_recording", "entry_id = 1"), 1);
        QCOMPARE(workforce->dataById(10, "person_count", Qt::EditRole).toInt(), 1);
        QVERIFY(!workforce->isDirty());

        // Without a document nothing is shown at all.
        MXVTimeRecordingWidget bare;
        bare.setEntryId(1);
        // With no document, exec returns 0 without showing the window.
        QCOMPARE(bare.exec(), 0);
    }

    // A record removed in the window counts no longer in the totals.
    void removedRecordLeavesTotals()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        QVERIFY(addRecord(f, 100, 2, "Maurer", "07:00:00", "16:00:00", 60, 16.0));
        QVERIFY(addRecord(f, 101, 1, "Polier", "07:00:00", "15:00:00", QVariant(), 8.0));
        MXVDocument* doc = f.document();
        doc->createModels();
        MessageBoxRecorder boxes;
        // Yes is queued for the box the delete raises.
        boxes.enqueue(QMessageBox::Yes);
        QWidget parent;
        QVERIFY(whileModal([&] { MXVTimeRecordingWidget::editWorkforceRow(&parent, doc, 1, 10); },
                           [&](QWidget* modal) {
                               auto* widget = qobject_cast<MXVTimeRecordingWidget*>(modal);
                               MXVTableView* view = widget->tableView();
                               // Row 1 is record 101 (Polier, 8 h), so the total drops to 16.
                               view->selectRow(1);
                               view->deleteButton()->click();
                               QCOMPARE(totalText(*widget), QLocale().toString(16.0, 'f', 2));
                               widget->findChild<QPushButton*>("pushButtonOk")->click();
                           }));
        QCOMPARE(f.count("entry_time_recording", "entry_id = 1"), 1);
        MXVSqlTableModel* workforce = doc->modelEntryWorkforce(1);
        QCOMPARE(workforce->dataById(10, "person_type", Qt::EditRole).toString(), QStringLiteral("Maurer"));
        QCOMPARE(workforce->dataById(10, "man_hours", Qt::EditRole).toDouble(), 16.0);
    }

    // OK without records (none there, or the last one removed) leaves the
    // staffing row no persons and an empty type, which the diary stores.
    void noRecordsStoreAnEmptyStaffingRow_data()
    {
        QTest::addColumn<bool>("withRecord");
        QTest::newRow("none") << false;
        QTest::newRow("last one removed") << true;
    }

    void noRecordsStoreAnEmptyStaffingRow()
    {
        QFETCH(bool, withRecord);
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        if (withRecord)
            QVERIFY(addRecord(f, 100, 2, "Maurer", "07:00:00", "16:00:00", 60, 16.0));
        MXVDocument* doc = f.document();
        doc->createModels();
        MessageBoxRecorder boxes;
        // Yes is queued for the delete's box; with no record nothing asks, and the queued answer
        // goes unused.
        boxes.enqueue(QMessageBox::Yes);
        QWidget parent;
        int result = -1;
        QVERIFY(whileModal([&] { result = MXVTimeRecordingWidget::editWorkforceRow(&parent, doc, 1, 10); },
                           [&](QWidget* modal) {
                               auto* widget = qobject_cast<MXVTimeRecordingWidget*>(modal);
                               if (withRecord) {
                                   widget->tableView()->selectRow(0);
                                   widget->tableView()->deleteButton()->click();
                               }
                               widget->findChild<QPushButton*>("pushButtonOk")->click();
                           }));
        QCOMPARE(result, int(QDialog::Accepted));
        MXVSqlTableModel* workforce = doc->modelEntryWorkforce(1);
        // The type is an empty string, not null.
        QVERIFY(!workforce->dataById(10, "person_type", Qt::EditRole).isNull());
        QString error;
        QVERIFY2(workforce->submitAllAndFetch(&error), qPrintable(error));
        QCOMPARE(f.value("SELECT person_count FROM entry_workforce WHERE id = 10").toInt(), 0);
        // typeof shows the empty type is stored as text and not as NULL, giving "text:".
        QCOMPARE(
            f.value("SELECT typeof(person_type) || ':' || person_type FROM entry_workforce WHERE id = 10")
                .toString(),
            QStringLiteral("text:"));
    }
};

RVZ_TEST_MAIN(TestTimeRecording)
#include "tst_timerecording.moc"

/*
 * Tests `MXVDateEdit`, a text field for dates with a calendar popup. Typed text is read through
 * the date property, `date` and `dateOrNull`. Unreadable text is expected to turn into today and
 * to queue a warning box that shows only once events run. Other tests open the popup through its
 * tool button, click a day in the calendar's grid view, and check where the button sits. `init`
 * clears `g_changedByUser`, which only a day chosen by the user is expected to set.
 */
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVGlobals.h"
#include "entry/MXVDateEdit.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QTableView>
#include <QToolButton>

class TestDateEdit : public QObject
{
    Q_OBJECT

    static QString shown(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

    // The popup button is the edit's only direct QToolButton child, so it is found without a name.
    static QToolButton* popupButton(MXVDateEdit& edit)
    {
        return edit.findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    }

    static void clickDay(QCalendarWidget* calendar, int day)
    {
        // Looks up the calendar's grid view by Qt's internal object name for it.
        auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(view);
        // Day 15 (or any day from 15 to 21) occurs once in the six-week grid.
        QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                // Cells hold day numbers, so the first cell holding the day is clicked at its
                // centre.
                if (model->data(index).toInt() == day) {
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      view->visualRect(index).center());
                    return;
                }
            }
        }
        QFAIL("day not in the calendar grid");
    }

private slots:
    void init() { g_changedByUser = false; }

    void reading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid: today, after a warning

        // A default QDate is invalid; rows using it expect today and a warning.
        const QDate today; // not readable
        QTest::newRow("short form") << "3.3.25" << QDate(2025, 3, 3);
        QTest::newRow("short, padded") << "01.02.15" << QDate(2015, 2, 1);
        // Two-digit years are read as 20xx, even 99.
        QTest::newRow("two-digit 99 is 2099") << "1.2.99" << QDate(2099, 2, 1);
        QTest::newRow("long form") << "03.03.2025" << QDate(2025, 3, 3);
        QTest::newRow("long form before 2000") << "1.2.1999" << QDate(1999, 2, 1);
        QTest::newRow("no such day") << "31.02.2025" << today;
        QTest::newRow("letters") << "xyz" << today;
        QTest::newRow("lone number") << "12" << today;
        QTest::newRow("empty") << "" << today;
    }

    void reading()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const QDate today = QDate::currentDate();
        const bool unreadable = !expected.isValid();

        {
            MessageBoxRecorder boxes;
            MXVDateEdit edit;
            edit.setText(text);
            // An unreadable text reads as today, both through the property and in the field's
            // text.
            QCOMPARE(edit.property("date").toDate(), unreadable ? today : expected);
            // A good reading leaves the text as typed; a bad one shows today.
            QCOMPARE(edit.text(), unreadable ? shown(today) : text);
            // The warning waits for the event loop.
            QVERIFY(boxes.isEmpty());
            // Lets the queued warning show.
            QCoreApplication::processEvents();
            if (unreadable) {
                QCOMPARE(boxes.count(), 1);
                QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
                QCOMPARE(boxes.last().title, QStringLiteral("Format-Fehler"));
                QCOMPARE(boxes.last().text,
                         QStringLiteral("Das eingegebene Datum ist nicht korrekt. Bitte verwenden Sie das "
                                        "Format TT.MM.JJJJ!"));
            } else {
                QVERIFY(boxes.isEmpty());
            }
        }
        {
            // dateOrNull reads the same, except that an empty field is a null date, silently.
            MessageBoxRecorder boxes;
            MXVDateEdit edit;
            edit.setText(text);
            if (text.isEmpty()) {
                // An empty field gives a null date, and the text stays empty rather than showing
                // today.
                QVERIFY(edit.dateOrNull().isNull());
                QCOMPARE(edit.text(), QString());
            } else {
                QCOMPARE(edit.dateOrNull(), unreadable ? today : expected);
            }
            QCoreApplication::processEvents();
            // Only unreadable, non-empty text warns.
            QCOMPARE(boxes.count(), unreadable && !text.isEmpty() ? 1 : 0);
        }
    }

    void settingDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("valid") << QDate(2025, 3, 3) << "03.03.2025";
        QTest::newRow("null") << QDate() << shown(QDate::currentDate());
        QTest::newRow("invalid") << QDate(2025, 2, 31) << shown(QDate::currentDate());
    }

    void settingDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        MXVDateEdit edit;
        // setProperty returns true because "date" is a declared property.
        QVERIFY(edit.setProperty("date", date));
        QCOMPARE(edit.text(), text);
        // Showing a date changes nothing of the diary.
        QVERIFY(!g_changedByUser);
    }

    void popupReturnsChosenDay()
    {
        MessageBoxRecorder boxes;
        MXVDateEdit edit;
        edit.setText(QStringLiteral("3.3.25"));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));

        auto* calendar = edit.findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        // The calendar is a top-level window of its own and stays hidden until the button is
        // pressed.
        QVERIFY(calendar->isWindow());
        QCOMPARE(calendar->windowTitle(), QStringLiteral("Datum auswählen"));
        QVERIFY(calendar->isHidden());

        QTest::mouseClick(popupButton(edit), Qt::LeftButton);
        QVERIFY(calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 3));
        // Opening the popup selects the typed date without rewriting the short text.
        QCOMPARE(edit.text(), QStringLiteral("3.3.25"));

        clickDay(calendar, 17);
        // The chosen day is written in the long form. It also closes the calendar and counts as a
        // user change.
        QCOMPARE(edit.text(), QStringLiteral("17.03.2025"));
        QCOMPARE(edit.date(), QDate(2025, 3, 17));
        QVERIFY(calendar->isHidden());
        QVERIFY(g_changedByUser);
        QCoreApplication::processEvents();
        QVERIFY(boxes.isEmpty());
    }

    void popupOnUnreadableTextOpensOnToday()
    {
        MessageBoxRecorder boxes;
        MXVDateEdit edit;
        edit.setText(QStringLiteral("abc"));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));

        QTest::mouseClick(popupButton(edit), Qt::LeftButton);
        auto* calendar = edit.findChild<QCalendarWidget*>();
        QVERIFY(calendar->isVisible());
        // On unreadable text, opening the popup first puts today into the field and the calendar.
        // QTRY_COMPARE waits for the queued warning.
        QCOMPARE(edit.text(), shown(QDate::currentDate()));
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Format-Fehler"));
    }

    void calendarClosesWhenDeactivated()
    {
        MXVDateEdit edit;
        edit.setText(QStringLiteral("03.03.2025"));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QTest::mouseClick(popupButton(edit), Qt::LeftButton);
        auto* calendar = edit.findChild<QCalendarWidget*>();
        QVERIFY(calendar->isVisible());

        // Deactivating the calendar window closes it and leaves the text unchanged.
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(calendar, &deactivate);
        QVERIFY(calendar->isHidden());
        QCOMPARE(edit.text(), QStringLiteral("03.03.2025"));
    }

    void popupButtonSitsInsideRightBorder()
    {
        MXVDateEdit edit;
        edit.resize(200, 24);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // In a 200 by 24 field a 14 by 22 button at x 185, y 1 ends at x 198 and y 22, leaving one
        // pixel free on the right, top and bottom.
        QCOMPARE(popupButton(edit)->geometry(), QRect(185, 1, 14, 22));
        QVERIFY(!popupButton(edit)->icon().isNull());
    }
};

RVZ_TEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"

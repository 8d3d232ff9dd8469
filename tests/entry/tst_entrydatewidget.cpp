/*
 * Tests the report-date calendar: the form that holds it, how each day cell looks and is painted,
 * and how clicks and dates from the report list move the selection. A cell's look comes from
 * AdvancedCalendar::cellLook and depends on the selected month, the weekday and whether the day is
 * in the list given by setAvailableDates. CellPainter draws one cell into an image so colours can
 * be counted pixel by pixel, and clickDay clicks through Qt's own calendar view.
 * MXVEntryDateWidget emits dateSelected with a bool the receiver sets to accept a clicked day, and
 * it remembers the last accepted or listed day.
 */
#include "TestMain.h"

#include "entry/AdvancedCalendar.h"
#include "entry/MXVEntryDateWidget.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTableView>

namespace {
// March 2025: the 1st is a Saturday; the grid shows late February and early April.
const QDate kShown(2025, 3, 12);

// Paints one cell the way the calendar's view does, onto white.
class CellPainter : public AdvancedCalendar
{
public:
    // Text antialiasing is off in both the painter and the font, at a fixed 12 points, so every
    // glyph pixel has exactly the text colour and countPixels can find it; pixels left undrawn
    // stay white.
    QImage paint(const QDate& date) const
    {
        QImage image(40, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        QFont font = painter.font();
        font.setStyleStrategy(QFont::NoAntialias);
        font.setPointSize(12);
        painter.setFont(font);
        paintCell(&painter, image.rect(), date);
        return image;
    }
};

// Counts pixels whose RGB value equals the colour exactly, with no tolerance.
int countPixels(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour.rgb() ? 1 : 0;
    return count;
}

// Clicks the cell of a day of the shown page as a user does; the day must
// appear only once on the page (11 to 22 always do).
void clickDay(AdvancedCalendar* calendar, int day)
{
    // The view is found by the object name Qt gives it inside QCalendarWidget.
    auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(view);
    const QAbstractItemModel* model = view->model();
    // Row 0 holds the day names, column 0 the week numbers when they are shown.
    const int firstColumn = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
    for (int row = 1; row < model->rowCount(); ++row)
        for (int column = firstColumn; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // Hidden columns are skipped. The first cell whose text equals the day is clicked at
            // the centre of its rectangle, through the same mouse path a user takes.
            if (!view->isColumnHidden(column) && index.data().toString() == QString::number(day)) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  view->visualRect(index).center());
                return;
            }
        }
    QFAIL("day not on the page");
}

// Every day the month page of the shown date can show.
QList<QDate> visibleDays(const QDate& shown)
{
    // Counts from the Monday on or before the 1st, one more week back, and takes 56 days, more
    // than a page holds. For March 2025 the 1st is a Saturday (day 6), so the start is 12 days
    // earlier, 17 February, and the list ends on 13 April.
    const QDate first(shown.year(), shown.month(), 1);
    const QDate start = first.addDays(-(first.dayOfWeek() - 1) - 7);
    QList<QDate> days;
    for (int i = 0; i < 7 * 8; ++i)
        days.append(start.addDays(i));
    return days;
}
} // namespace

class TestEntryDateWidget : public QObject
{
    Q_OBJECT

private slots:
    void formHasTheCalendarInItsLayout()
    {
        // A fresh widget remembers today's date until a date is given.
        MXVEntryDateWidget widget;
        QCOMPARE(widget.objectName(), QStringLiteral("MXVEntryDateWidgetClass"));
        QCOMPARE(widget.size(), QSize(200, 141));
        QCOMPARE(widget.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(widget.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        auto* calendar = widget.findChild<AdvancedCalendar*>(QStringLiteral("calendarWidget"));
        QVERIFY(calendar);
        QCOMPARE(widget.calendar(), calendar);
        auto* layout = widget.findChild<QHBoxLayout*>(QStringLiteral("hboxLayout"));
        QVERIFY(layout);
        QCOMPARE(layout->spacing(), 6);
        QCOMPARE(layout->contentsMargins(), QMargins());
        QCOMPARE(widget.rememberedDate(), QDate::currentDate());
    }

    // The selected day is red on a light grey background, and bold only with a report. Other
    // reported days are bold: black on shown-month weekdays, red on weekends, and paler outside
    // the month. Unreported days are lighter grey or pale red within the month and plain light
    // grey outside it, whatever the weekday.
    void cellLooks_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("report");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("background");
        const QColor red(Qt::red);
        const QColor grey(Qt::gray);
        QTest::newRow("selected, report") << kShown << true << red << true << true;
        QTest::newRow("selected, no report") << kShown << false << red << false << true;
        QTest::newRow("report, shown month, Tuesday")
            << QDate(2025, 3, 4) << true << QColor(Qt::black) << true << false;
        QTest::newRow("report, shown month, Saturday") << QDate(2025, 3, 1) << true << red << true << false;
        QTest::newRow("report, shown month, Sunday") << QDate(2025, 3, 30) << true << red << true << false;
        QTest::newRow("report, other month, Friday")
            << QDate(2025, 2, 28) << true << grey.lighter(105) << true << false;
        QTest::newRow("report, other month, Saturday")
            << QDate(2025, 4, 5) << true << red.lighter(140) << true << false;
        QTest::newRow("no report, shown month, Monday")
            << QDate(2025, 3, 3) << false << grey.lighter(120) << false << false;
        QTest::newRow("no report, shown month, Sunday")
            << QDate(2025, 3, 2) << false << red.lighter(150) << false << false;
        QTest::newRow("no report, other month, Monday")
            << QDate(2025, 4, 7) << false << QColor(Qt::lightGray) << false << false;
        QTest::newRow("no report, other month, Sunday")
            << QDate(2025, 2, 23) << false << QColor(Qt::lightGray) << false << false;
        // March 2024 counts as another month, not as the shown March.
        QTest::newRow("report, same month of another year")
            << QDate(2024, 3, 5) << true << grey.lighter(105) << true << false;
    }

    void cellLooks()
    {
        QFETCH(QDate, date);
        QFETCH(bool, report);
        QFETCH(QColor, text);
        QFETCH(bool, bold);
        QFETCH(bool, background);

        CellPainter calendar;
        calendar.setSelectedDate(kShown);
        calendar.setAvailableDates(report ? QList<QDate>{date, QDate(2025, 3, 20)} : QList<QDate>{});
        const AdvancedCalendar::CellLook look = calendar.cellLook(date);
        QCOMPARE(look.text, text);
        QCOMPARE(look.bold, bold);
        QCOMPARE(look.background.isValid(), background);
        if (background)
            QCOMPARE(look.background, QColor(Qt::lightGray).lighter(115));

        // What is painted: the day number in the text colour on the background.
        const QImage image = calendar.paint(date);
        // The day number must have at least one pixel in the expected colour, and the top-left
        // corner shows either the filled background or white.
        QVERIFY2(countPixels(image, text) > 0, qPrintable(date.toString()));
        QCOMPARE(image.pixel(0, 0), background ? look.background.rgb() : qRgb(255, 255, 255));
    }

    // On an unreported Tuesday the number is lighter grey; once the day is listed it is bold
    // black, which must cover more pixels than the plain digits.
    void boldNumbersUseMoreInk()
    {
        CellPainter calendar;
        calendar.setSelectedDate(kShown);
        const QDate tuesday(2025, 3, 18);
        const QImage plain = calendar.paint(tuesday);
        calendar.setAvailableDates({tuesday});
        const QImage bold = calendar.paint(tuesday);
        QVERIFY(countPixels(bold, Qt::black) > countPixels(plain, QColor(Qt::gray).lighter(120)));
    }

    void marksExactlyTheGivenDays()
    {
        AdvancedCalendar calendar;
        // Selecting 31 March puts March on the page. Two listed days lie outside March and must
        // still be bold.
        calendar.setSelectedDate(QDate(2025, 3, 31));
        const QList<QDate> dates{QDate(2025, 2, 27), QDate(2025, 3, 1), QDate(2025, 3, 14),
                                 QDate(2025, 3, 31), QDate(2025, 4, 6)};
        calendar.setAvailableDates(dates);
        QVERIFY(!calendar.isGridVisible());
        QCOMPARE(calendar.availableDates(), dates);
        for (const QDate& day : visibleDays(kShown)) {
            const AdvancedCalendar::CellLook look = calendar.cellLook(day);
            QCOMPARE(look.bold, dates.contains(day));
            // Pure red and its lightened shades all have hue 0, so every March weekend day passes
            // whether it has a report or not.
            if (day.dayOfWeek() >= 6 && day.month() == 3)
                QCOMPARE(look.text.hue(), 0); // red, lightened or not
        }

        // An empty list draws every day like a day without a report.
        calendar.setAvailableDates({});
        for (const QDate& day : visibleDays(kShown))
            QVERIFY(!calendar.cellLook(day).bold);
    }

    // slot_dateSelected sets the remembered day before the handler is connected. The handler sees
    // accepted as false on entry and accepts only 20 March, which becomes both the remembered and
    // the selected day.
    void acceptedClickIsRemembered()
    {
        MXVEntryDateWidget widget;
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.slot_dateSelected(QDate(2025, 3, 4));
        QList<bool> seen;
        connect(&widget, &MXVEntryDateWidget::dateSelected, this, [&seen](QDate date, bool& accepted) {
            seen.append(accepted);
            accepted = date == QDate(2025, 3, 20);
        });
        clickDay(widget.calendar(), 20);
        QCOMPARE(seen, QList<bool>{false});
        QCOMPARE(widget.rememberedDate(), QDate(2025, 3, 20));
        QCOMPARE(widget.calendar()->selectedDate(), QDate(2025, 3, 20));
    }

    // The handler never accepts. When the remembered day is on the shown page, the click is undone
    // and the remembered day is selected again. When the page shows another month, or the same
    // month of another year, the clicked day stays selected. The remembered day never changes.
    void clickWithoutReportKeepsTheRememberedDay_data()
    {
        QTest::addColumn<QDate>("remembered");
        QTest::addColumn<QDate>("clicked");
        QTest::addColumn<bool>("pageElsewhere");
        QTest::addColumn<QDate>("selected");
        QTest::newRow("same month") << QDate(2025, 3, 4) << QDate(2025, 3, 11) << false << QDate(2025, 3, 4);
        QTest::newRow("after paging to another month")
            << QDate(2025, 3, 4) << QDate(2025, 5, 14) << true << QDate(2025, 5, 14);
        QTest::newRow("remembered day a year before")
            << QDate(2024, 3, 4) << QDate(2025, 3, 11) << true << QDate(2025, 3, 11);
    }

    void clickWithoutReportKeepsTheRememberedDay()
    {
        QFETCH(QDate, remembered);
        QFETCH(QDate, clicked);
        QFETCH(bool, pageElsewhere);
        QFETCH(QDate, selected);

        MXVEntryDateWidget widget;
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        int asked = 0;
        // Connected before slot_dateSelected, yet asked ends at 1, so setting a day from the list
        // does not emit dateSelected.
        connect(&widget, &MXVEntryDateWidget::dateSelected, this, [&asked](QDate, bool&) { ++asked; });
        widget.slot_dateSelected(remembered);
        QCOMPARE(widget.calendar()->selectedDate(), remembered);
        // Paging first makes the click land in the other month.
        if (pageElsewhere)
            widget.calendar()->setCurrentPage(clicked.year(), clicked.month());
        clickDay(widget.calendar(), clicked.day());
        QCOMPARE(asked, 1);
        QCOMPARE(widget.calendar()->selectedDate(), selected);
        QCOMPARE(widget.rememberedDate(), remembered);
        QCOMPARE(widget.calendar()->monthShown(), selected.month());

        // A later switch in the list brings the report's day back.
        widget.slot_dateSelected(remembered);
        QCOMPARE(widget.calendar()->selectedDate(), remembered);
        QCOMPARE(widget.calendar()->monthShown(), remembered.month());
    }

    // An invalid date is ignored: neither the selection nor the remembered day changes.
    void invalidDateFromTheListLeavesTheCalendar()
    {
        MXVEntryDateWidget widget;
        widget.slot_dateSelected(QDate(2025, 3, 4));
        widget.slot_dateSelected(QDate());
        QCOMPARE(widget.calendar()->selectedDate(), QDate(2025, 3, 4));
        QCOMPARE(widget.rememberedDate(), QDate(2025, 3, 4));
    }

    // setAvailableDates on the widget passes the list to its calendar, and hasReport answers from
    // that list.
    void datesReachTheCalendar()
    {
        MXVEntryDateWidget widget;
        const QList<QDate> dates{QDate(2025, 3, 4), QDate(2025, 3, 8)};
        widget.setAvailableDates(dates);
        QCOMPARE(widget.calendar()->availableDates(), dates);
        QVERIFY(widget.calendar()->hasReport(QDate(2025, 3, 8)));
        QVERIFY(!widget.calendar()->hasReport(QDate(2025, 3, 9)));
    }
};

RVZ_TEST_MAIN(TestEntryDateWidget)
#include "tst_entrydatewidget.moc"

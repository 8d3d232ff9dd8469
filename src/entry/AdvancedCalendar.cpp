/*
 * Keeps the report dates twice, as a list for callers and as a set for quick lookups, and paints
 * every day cell from the look that cellLook picks for it.
 */
#include "entry/AdvancedCalendar.h"

#include <QPainter>

namespace {
bool isWeekend(const QDate& date)
{
    // Qt numbers Monday 1 to Sunday 7, so 6 and 7 are Saturday and Sunday.
    return date.dayOfWeek() >= 6;
}
} // namespace

AdvancedCalendar::AdvancedCalendar(QWidget* parent) : QCalendarWidget(parent) {}

void AdvancedCalendar::setAvailableDates(const QList<QDate>& dates)
{
    // A list that shares data with the stored one holds the same dates, so the set is not rebuilt;
    // the cells are repainted either way.
    if (!m_dates.isSharedWith(dates)) {
        m_dates = dates;
        m_dateSet = QSet<QDate>(dates.cbegin(), dates.cend());
    }
    setGridVisible(false);
    updateCells();
}

AdvancedCalendar::CellLook AdvancedCalendar::cellLook(const QDate& date) const
{
    CellLook look;
    const bool report = hasReport(date);
    const bool shownMonth = date.month() == monthShown() && date.year() == yearShown();
    // The selected day comes before every other case; its number is bold only when it has a
    // report.
    if (date == selectedDate()) {
        look.text = QColor(Qt::red);
        look.bold = report;
        look.background = QColor(Qt::lightGray).lighter(115);
    } else if (report) {
        look.bold = true;
        if (shownMonth)
            look.text = isWeekend(date) ? QColor(Qt::red) : QColor(Qt::black);
        else
            look.text = isWeekend(date) ? QColor(Qt::red).lighter(140) : QColor(Qt::gray).lighter(105);
    } else if (!shownMonth) {
        look.text = QColor(Qt::lightGray);
    } else {
        look.text = isWeekend(date) ? QColor(Qt::red).lighter(150) : QColor(Qt::gray).lighter(120);
    }
    return look;
}

void AdvancedCalendar::paintCell(QPainter* painter, const QRect& rect, const QDate& date) const
{
    const CellLook look = cellLook(date);
    painter->save();
    if (look.bold) {
        QFont font = painter->font();
        font.setWeight(QFont::Bold);
        painter->setFont(font);
    }
    if (look.background.isValid())
        painter->fillRect(rect, look.background);
    QPen pen = painter->pen();
    pen.setColor(look.text);
    painter->setPen(pen);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

#pragma once

#include <QCalendarWidget>
#include <QColor>
#include <QDate>
#include <QList>
#include <QSet>

// A month calendar that marks the days which have a daily report: their
// numbers are bold, weekends are red and the selected day has a light grey
// background. Every cell is painted here; the base painting is not used.
class AdvancedCalendar : public QCalendarWidget
{
    Q_OBJECT

public:
    // How one day cell is drawn; an invalid background means none.
    struct CellLook
    {
        QColor text;
        bool bold = false;
        QColor background;
    };

    explicit AdvancedCalendar(QWidget* parent = nullptr);

    QList<QDate> availableDates() const { return m_dates; }
    bool hasReport(const QDate& date) const { return m_dateSet.contains(date); }
    // The look of a day in the month the calendar shows now.
    CellLook cellLook(const QDate& date) const;

public slots:
    void setAvailableDates(const QList<QDate>& dates);

protected:
    void paintCell(QPainter* painter, const QRect& rect, const QDate& date) const override;

private:
    QList<QDate> m_dates;
    QSet<QDate> m_dateSet;
};

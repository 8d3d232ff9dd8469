#pragma once

#include <QDate>
#include <QList>
#include <QWidget>

class AdvancedCalendar;

namespace Ui {
class MXVEntryDateWidgetClass;
}

// The report calendar: marks the days that have a daily report, asks for the
// report of a clicked day and follows the report that the list switches to.
class MXVEntryDateWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MXVEntryDateWidget(QWidget* parent = nullptr);
    ~MXVEntryDateWidget() override;

    AdvancedCalendar* calendar() const;
    // The date of the report last shown through the calendar or the list.
    QDate rememberedDate() const { return m_date; }

signals:
    // A day was clicked. A receiver that shows a report of that day sets
    // accepted to true; it must be connected directly.
    void dateSelected(QDate date, bool& accepted);

public slots:
    void setAvailableDates(const QList<QDate>& dates);
    // The list switched to a report of this date.
    void slot_dateSelected(const QDate& date);
    void on_calendarWidget_clicked(QDate date);

private:
    Ui::MXVEntryDateWidgetClass* ui;
    QDate m_date;
    // Set when a date is selected from outside, while a click is answered too.
    bool m_dateChosen = false;
};

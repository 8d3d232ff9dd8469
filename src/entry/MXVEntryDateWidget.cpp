#include "entry/MXVEntryDateWidget.h"

#include "entry/AdvancedCalendar.h"
#include "ui_MXVEntryDateWidget.h"

MXVEntryDateWidget::MXVEntryDateWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::MXVEntryDateWidgetClass), m_date(QDate::currentDate())
{
    ui->setupUi(this);
}

MXVEntryDateWidget::~MXVEntryDateWidget()
{
    delete ui;
}

AdvancedCalendar* MXVEntryDateWidget::calendar() const
{
    return ui->calendarWidget;
}

void MXVEntryDateWidget::setAvailableDates(const QList<QDate>& dates)
{
    ui->calendarWidget->setAvailableDates(dates);
}

void MXVEntryDateWidget::slot_dateSelected(const QDate& date)
{
    if (!date.isValid())
        return;
    ui->calendarWidget->setSelectedDate(date);
    m_date = date;
    m_dateChosen = true;
}

void MXVEntryDateWidget::on_calendarWidget_clicked(QDate date)
{
    bool accepted = false;
    m_dateChosen = false;
    emit dateSelected(date, accepted);
    if (accepted) {
        m_date = date;
        return;
    }
    // The receiver chose the day to show itself (the shown report, which
    // could not be left): it stays.
    if (m_dateChosen)
        return;
    // No report that day: undo the click while the remembered report's month
    // is on show; after paging elsewhere the calendar stays where the user looks.
    if (m_date.isValid() && m_date.month() == ui->calendarWidget->monthShown() &&
        m_date.year() == date.year())
        ui->calendarWidget->setSelectedDate(m_date);
    else
        ui->calendarWidget->setSelectedDate(date);
}

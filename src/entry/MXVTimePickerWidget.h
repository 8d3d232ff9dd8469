/*
 * Declares the time picker dialog owned by a time field. It has one slot per hour button and one
 * per five-minute button, each forwarding its number to hourClicked or minuteClicked. The button
 * arrays are indexed by the hour and by the minute divided by five. m_time carries the choice from
 * setTime through the clicks to okClicked.
 */
#pragma once

#include <QDialog>
#include <QTime>

#include <array>

class MXVTimeEdit;
class QPushButton;

namespace Ui {
class MXVTimePickerWidgetClass;
}

// Small window for a time field: one button per hour and one per five minutes.
// An hour click only marks the hour; a minute click completes the choice.
class MXVTimePickerWidget : public QDialog
{
    Q_OBJECT

public:
    explicit MXVTimePickerWidget(MXVTimeEdit* parent);
    ~MXVTimePickerWidget() override;

    // A valid time becomes the picker's time; an invalid one is ignored.
    void setTime(const QTime& time);
    // This is a null time while no valid time was set and no button was clicked.
    QTime time() const { return m_time; }

signals:
    // Emitted by OK and by a minute click, in both cases before the dialog accepts.
    void okClicked(const QTime& time);

public slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

    // Each hour button gets its own slot carrying its hour. The constructor pairs slots and
    // buttons by array position.
    void slot_hour0_clicked() { hourClicked(0); }
    void slot_hour1_clicked() { hourClicked(1); }
    void slot_hour2_clicked() { hourClicked(2); }
    void slot_hour3_clicked() { hourClicked(3); }
    void slot_hour4_clicked() { hourClicked(4); }
    void slot_hour5_clicked() { hourClicked(5); }
    void slot_hour6_clicked() { hourClicked(6); }
    void slot_hour7_clicked() { hourClicked(7); }
    void slot_hour8_clicked() { hourClicked(8); }
    void slot_hour9_clicked() { hourClicked(9); }
    void slot_hour10_clicked() { hourClicked(10); }
    void slot_hour11_clicked() { hourClicked(11); }
    void slot_hour12_clicked() { hourClicked(12); }
    void slot_hour13_clicked() { hourClicked(13); }
    void slot_hour14_clicked() { hourClicked(14); }
    void slot_hour15_clicked() { hourClicked(15); }
    void slot_hour16_clicked() { hourClicked(16); }
    void slot_hour17_clicked() { hourClicked(17); }
    void slot_hour18_clicked() { hourClicked(18); }
    void slot_hour19_clicked() { hourClicked(19); }
    void slot_hour20_clicked() { hourClicked(20); }
    void slot_hour21_clicked() { hourClicked(21); }
    void slot_hour22_clicked() { hourClicked(22); }
    void slot_hour23_clicked() { hourClicked(23); }

    // The minute slots pass the minute itself, not the button's index, so slot_time35_clicked
    // passes 35.
    void slot_time00_clicked() { minuteClicked(0); }
    void slot_time05_clicked() { minuteClicked(5); }
    void slot_time10_clicked() { minuteClicked(10); }
    void slot_time15_clicked() { minuteClicked(15); }
    void slot_time20_clicked() { minuteClicked(20); }
    void slot_time25_clicked() { minuteClicked(25); }
    void slot_time30_clicked() { minuteClicked(30); }
    void slot_time35_clicked() { minuteClicked(35); }
    void slot_time40_clicked() { minuteClicked(40); }
    void slot_time45_clicked() { minuteClicked(45); }
    void slot_time50_clicked() { minuteClicked(50); }
    void slot_time55_clicked() { minuteClicked(55); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void hourClicked(int hour);
    void minuteClicked(int minute);
    void uncheckAll();

    Ui::MXVTimePickerWidgetClass* ui;
    // Filled in the constructor. The empty braces start every entry as null.
    std::array<QPushButton*, 24> m_hourButtons{};
    std::array<QPushButton*, 12> m_minuteButtons{};
    // Null until setTime receives a valid time or a button is clicked.
    QTime m_time;
};

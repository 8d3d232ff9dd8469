/*
 * Drives the time picker dialog: 24 hour buttons and 12 five-minute buttons, each wired to its own
 * slot that calls hourClicked or minuteClicked with its number. m_time is the picker's state.
 * setTime stores it, and showEvent marks the matching buttons and rounds the minute to five. An
 * hour click replaces the hour, while a minute click completes the time, emits okClicked and
 * closes the dialog. OK sends m_time as it stands, and Cancel sends nothing. Both accepting paths
 * set g_changedByUser.
 */
#include "entry/MXVTimePickerWidget.h"

#include "document/MXVGlobals.h"
#include "entry/MXVTimeEdit.h"
#include "resources/RvzResources.h"

#include "ui_MXVTimePickerWidget.h"

namespace {

// The marked hour and minute show white on blue.
const char* const checkedStyle = ":checked { background-color: blue; color: white; }";

// The five-minute button for a minute, or -1 for 58 and 59, which are not
// rounded up into the next hour.
int roundedMinute(int minute)
{
    // 58 and 59 would round to 60, which has no button. Returning -1 leaves no minute marked and
    // keeps m_time's minute as it was.
    if (minute >= 58)
        return -1;
    // Rounds to the nearest five, with remainders of 1 and 2 going down and 3 and 4 going up. For
    // example, 12 gives 14 / 5 * 5 = 10, and 13 gives 15.
    return (minute + 2) / 5 * 5;
}

} // namespace

MXVTimePickerWidget::MXVTimePickerWidget(MXVTimeEdit* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(new Ui::MXVTimePickerWidgetClass)
{
    RvzResources::init();
    ui->setupUi(this);

    // An hour button's position equals its hour, and a minute button's position times five equals
    // its minute. showEvent and hourClicked index the arrays that way.
    m_hourButtons = {ui->pb_hour0,  ui->pb_hour1,  ui->pb_hour2,  ui->pb_hour3,  ui->pb_hour4,
                     ui->pb_hour5,  ui->pb_hour6,  ui->pb_hour7,  ui->pb_hour8,  ui->pb_hour9,
                     ui->pb_hour10, ui->pb_hour11, ui->pb_hour12, ui->pb_hour13, ui->pb_hour14,
                     ui->pb_hour15, ui->pb_hour16, ui->pb_hour17, ui->pb_hour18, ui->pb_hour19,
                     ui->pb_hour20, ui->pb_hour21, ui->pb_hour22, ui->pb_hour23};
    m_minuteButtons = {ui->pb_time00, ui->pb_time05, ui->pb_time10, ui->pb_time15,
                       ui->pb_time20, ui->pb_time25, ui->pb_time30, ui->pb_time35,
                       ui->pb_time40, ui->pb_time45, ui->pb_time50, ui->pb_time55};

    using Slot = void (MXVTimePickerWidget::*)();
    // The table is static because it is the same for every picker. Entry i belongs to button i of
    // the matching array.
    static const std::array<Slot, 24> hourSlots = {
        &MXVTimePickerWidget::slot_hour0_clicked,  &MXVTimePickerWidget::slot_hour1_clicked,
        &MXVTimePickerWidget::slot_hour2_clicked,  &MXVTimePickerWidget::slot_hour3_clicked,
        &MXVTimePickerWidget::slot_hour4_clicked,  &MXVTimePickerWidget::slot_hour5_clicked,
        &MXVTimePickerWidget::slot_hour6_clicked,  &MXVTimePickerWidget::slot_hour7_clicked,
        &MXVTimePickerWidget::slot_hour8_clicked,  &MXVTimePickerWidget::slot_hour9_clicked,
        &MXVTimePickerWidget::slot_hour10_clicked, &MXVTimePickerWidget::slot_hour11_clicked,
        &MXVTimePickerWidget::slot_hour12_clicked, &MXVTimePickerWidget::slot_hour13_clicked,
        &MXVTimePickerWidget::slot_hour14_clicked, &MXVTimePickerWidget::slot_hour15_clicked,
        &MXVTimePickerWidget::slot_hour16_clicked, &MXVTimePickerWidget::slot_hour17_clicked,
        &MXVTimePickerWidget::slot_hour18_clicked, &MXVTimePickerWidget::slot_hour19_clicked,
        &MXVTimePickerWidget::slot_hour20_clicked, &MXVTimePickerWidget::slot_hour21_clicked,
        &MXVTimePickerWidget::slot_hour22_clicked, &MXVTimePickerWidget::slot_hour23_clicked};
    static const std::array<Slot, 12> minuteSlots = {
        &MXVTimePickerWidget::slot_time00_clicked, &MXVTimePickerWidget::slot_time05_clicked,
        &MXVTimePickerWidget::slot_time10_clicked, &MXVTimePickerWidget::slot_time15_clicked,
        &MXVTimePickerWidget::slot_time20_clicked, &MXVTimePickerWidget::slot_time25_clicked,
        &MXVTimePickerWidget::slot_time30_clicked, &MXVTimePickerWidget::slot_time35_clicked,
        &MXVTimePickerWidget::slot_time40_clicked, &MXVTimePickerWidget::slot_time45_clicked,
        &MXVTimePickerWidget::slot_time50_clicked, &MXVTimePickerWidget::slot_time55_clicked};

    // Both arrays have exactly as many entries as their slot tables (24 and 12), so each index is
    // valid in both.
    for (size_t i = 0; i < m_hourButtons.size(); ++i)
        connect(m_hourButtons[i], &QPushButton::clicked, this, hourSlots[i]);
    for (size_t i = 0; i < m_minuteButtons.size(); ++i)
        connect(m_minuteButtons[i], &QPushButton::clicked, this, minuteSlots[i]);

    // Hour and minute buttons have different parents, so each set forms its
    // own exclusive group: one hour and one minute can be marked at a time.
    const QString style = QString::fromLatin1(checkedStyle);
    for (QPushButton* button : m_hourButtons) {
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setStyleSheet(style);
    }
    for (QPushButton* button : m_minuteButtons) {
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setStyleSheet(style);
    }
}

MXVTimePickerWidget::~MXVTimePickerWidget()
{
    delete ui;
}

void MXVTimePickerWidget::setTime(const QTime& time)
{
    // When no valid time was ever given, the first opening marks no buttons.
    if (time.isValid())
        m_time = time;
}

void MXVTimePickerWidget::uncheckAll()
{
    // An auto-exclusive group keeps its checked button; it only moves when
    // another button of the group gets checked.
    for (QPushButton* button : m_hourButtons)
        button->setChecked(false);
    for (QPushButton* button : m_minuteButtons)
        button->setChecked(false);
}

void MXVTimePickerWidget::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // With no time set yet, nothing is marked, and the buttons keep whatever state they had.
    if (!m_time.isValid())
        return;

    // Clearing first drops marks left from an earlier opening, such as an hour that was clicked
    // before Cancel.
    uncheckAll();
    // A valid QTime has an hour from 0 to 23, which always indexes the hour array.
    m_hourButtons[static_cast<size_t>(m_time.hour())]->setChecked(true);

    const int minute = roundedMinute(m_time.minute());
    if (minute >= 0) {
        // For example, 16:37 marks hour 16 and the 35 button (index 7), and m_time becomes
        // 16:35:00. A following OK therefore sends the rounded time.
        m_minuteButtons[static_cast<size_t>(minute / 5)]->setChecked(true);
        m_time = QTime(m_time.hour(), minute, 0);
    }
}

void MXVTimePickerWidget::hourClicked(int hour)
{
    // All hours are cleared and then the clicked one is checked, so exactly this hour stays marked
    // whatever the group held before.
    for (QPushButton* button : m_hourButtons)
        button->setChecked(false);
    m_hourButtons[static_cast<size_t>(hour)]->setChecked(true);
    // Before any time was given the picker has no minutes yet; count them as 0.
    m_time = QTime(hour, m_time.isValid() ? m_time.minute() : 0, 0);
}

void MXVTimePickerWidget::minuteClicked(int minute)
{
    // For example, with hour 9 marked, clicking 30 gives 09:30:00. With no time given yet, the
    // same click gives 00:30:00.
    m_time = QTime(m_time.isValid() ? m_time.hour() : 0, minute, 0);
    // The signal is emitted before accept(), so the time field has taken the time by the time the
    // dialog closes.
    emit okClicked(m_time);
    accept();
    g_changedByUser = true;
}

void MXVTimePickerWidget::on_pushButtonOK_clicked()
{
    // An OK with no click sends the time given by setTime, rounded by showEvent. If no time was
    // ever given, it sends an invalid time, which the time field ignores.
    emit okClicked(m_time);
    accept();
    g_changedByUser = true;
}

void MXVTimePickerWidget::on_pushButtonCancel_clicked()
{
    // Cancel emits nothing, so the field keeps its text, and m_time keeps any hour clicked
    // meanwhile.
    reject();
}

#pragma once

#include <QLineEdit>
#include <QTime>

class CBtTimeValidator;
class MXVTimePickerWidget;
class QToolButton;

// Time-of-day field: "h" or "h:m" typed on a 24-hour clock, shown as "hh:mm",
// with a button that opens the hour/five-minute picker. Midnight and an empty
// field are the same thing: 00:00 shows as an empty field.
class MXVTimeEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QTime time READ time WRITE setTime)

public:
    explicit MXVTimeEdit(QWidget* parent = nullptr);

    // Never invalid: an empty or unreadable field gives 00:00:10, which tells
    // "nothing typed" apart from a typed midnight.
    QTime time();
    // Like time(), but a null time for an empty or unreadable field.
    QTime timeOrNull();
    void setTime(const QTime& time);

public slots:
    void on_tb_timePicker_clicked(bool checked = false);
    void slot_timePickerWidgetOK(const QTime& time);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Widens the field where its width from the form cannot show its text at the running font.
    bool event(QEvent* event) override;

private:
    QTime readTime(const QTime& fallback);

    CBtTimeValidator* m_validator = nullptr;
    QToolButton* m_popupButton = nullptr;
    MXVTimePickerWidget* m_picker = nullptr;
};

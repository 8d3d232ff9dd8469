#pragma once

#include <QLineEdit>
#include <QTime>

class CBtTimeValidator;
class MXVTimePickerWidget;
class QToolButton;

// Time-of-day field: "h", "h:m" or digits alone ("615", "1630") typed on a
// 24-hour clock, shown as "hh:mm", with a button that opens the
// hour/five-minute picker. Midnight and an empty field are the same thing:
// 00:00 shows as an empty field.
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

    // Every key typed lands in the field, and the text is judged by whoever
    // reads it when the field is left (a table cell): a refused key would
    // leave another time standing without a word ("25:00" typed as "250").
    void setJudgedOnLeaving(bool judged);
    // The text is empty or a time.
    bool holdsTime() const;

public slots:
    void on_tb_timePicker_clicked(bool checked = false);
    void slot_timePickerWidgetOK(const QTime& time);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Widens the field where its width from the form cannot show its text at the running font.
    bool event(QEvent* event) override;

private:
    QTime readTime(const QTime& fallback);
    // True while the text is on its way to a time ("61" before "615").
    bool isHalfTyped() const;
    // A half-typed text is no time: the field goes back to what it held
    // before the typing, and the user is told.
    void keepTimeBeforeHalfTyped();

    CBtTimeValidator* m_validator = nullptr;
    QToolButton* m_popupButton = nullptr;
    MXVTimePickerWidget* m_picker = nullptr;
    // The field's text when it was set or its typing began.
    QString m_textBefore;
};

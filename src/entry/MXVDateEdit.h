#pragma once

#include <QDate>
#include <QLineEdit>
#include <QList>

class QCalendarWidget;
class QToolButton;

// Date field: German-style day.month.year typed by hand, or picked from a
// calendar window opened by the small button at the right edge. date() always
// yields a valid date; unreadable text falls back to today with a warning.
class MXVDateEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate)

public:
    explicit MXVDateEdit(QWidget* parent = nullptr);

    QDate date();
    // Like date(), but an empty field gives a null date, silently, so that a
    // date cell can be emptied.
    QDate dateOrNull();
    // Whether the text reads as a date, without falling back or warning.
    bool hasReadableDate() const;
    // For an output about to start with the dates of these fields: the first
    // field that does not read as a date shows the format warning and takes
    // the focus with its text selected, so the user mends it before anything
    // is asked or written. True when every field reads as a date.
    static bool readableOrWarn(const QList<MXVDateEdit*>& fields);
    void setDate(const QDate& date);

    bool eventFilter(QObject* object, QEvent* event) override;

public slots:
    void showFormatWarning();
    void on_calendarWidget_clicked(const QDate& date);
    void on_toolButtonPopup_clicked(bool checked = false);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Widens the field where its width from the form cannot show its text at the running font.
    bool event(QEvent* event) override;

private:
    QDate readDate(bool emptyIsNull);
    QDate parsedDate() const;

    QCalendarWidget* m_calendar = nullptr;
    QToolButton* m_popupButton = nullptr;
};

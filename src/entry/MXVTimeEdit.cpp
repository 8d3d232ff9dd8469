/*
 * Keeps a line edit holding a 24-hour time. The validator filters keys, and keyPressEvent shows a
 * tooltip when a key is refused. Reading the time through time() or timeOrNull() rewrites the text
 * as "hh:mm". m_textBefore holds the last good text, taken from setTime, from a successful read
 * and on focus in. A half-typed text is rolled back to it when read, with a deferred warning. The
 * tool button at the right edge opens the picker, whose okClicked feeds back into setTime.
 */
#include "entry/MXVTimeEdit.h"

#include "common/MXVMessageBox.h"
#include "common/ScreenHelpers.h"

#include "entry/CBtTimeValidator.h"
#include "entry/MXVTimePickerWidget.h"
#include "resources/RvzResources.h"

#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

MXVTimeEdit::MXVTimeEdit(QWidget* parent) : QLineEdit(parent)
{
    RvzResources::init();

    m_validator = new CBtTimeValidator(this);
    setValidator(m_validator);

    m_popupButton = new QToolButton(this);
    m_popupButton->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-completerbutton.png")));
    m_popupButton->setIconSize(QSize(8, 8));
    m_popupButton->setCursor(Qt::ArrowCursor);
    // Reached by the mouse only: Tab goes on to the next field, and no key
    // meant for that field lands on the button and from there in this one.
    m_popupButton->setFocusPolicy(Qt::NoFocus);
    m_popupButton->show();
    connect(m_popupButton, &QToolButton::clicked, this, &MXVTimeEdit::on_tb_timePicker_clicked);

    // Made once and reused; a small window of its own that stays in front.
    m_picker = new MXVTimePickerWidget(this);
    m_picker->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    m_picker->setWindowTitle(toolTip().isEmpty() ? tr("Uhrzeit auswählen") : toolTip());
    connect(m_picker, &MXVTimePickerWidget::okClicked, this, &MXVTimeEdit::slot_timePickerWidgetOK);
}

QTime MXVTimeEdit::time()
{
    return readTime(QTime(0, 0, 10));
}

QTime MXVTimeEdit::timeOrNull()
{
    return readTime(QTime());
}

QTime MXVTimeEdit::readTime(const QTime& fallback)
{
    // Rolling back first means a fragment such as "61" reads as the time held before, or as the
    // fallback when that earlier text was empty.
    keepTimeBeforeHalfTyped();
    int hours = 0;
    int minutes = 0;
    if (!CBtTimeValidator::readTime(text(), hours, minutes))
        return fallback;
    const QTime result(hours, minutes, 0);
    // A successful read normalises the text, so "615" becomes "06:15". That text then becomes the
    // new point to fall back to.
    setText(result.toString(QStringLiteral("hh:mm")));
    m_textBefore = text();
    return result;
}

bool MXVTimeEdit::isHalfTyped() const
{
    QString current = text();
    int position = current.size();
    // The whole text is judged with the cursor at its end. Intermediate means a possible beginning
    // of a time, as "61" is for "615".
    return m_validator->validate(current, position) == QValidator::Intermediate;
}

void MXVTimeEdit::keepTimeBeforeHalfTyped()
{
    if (!isHalfTyped())
        return;
    const QString typed = text();
    // The earlier text is restored before the message is built, so any later read sees the earlier
    // time and not the fragment.
    setText(m_textBefore);
    int hours = 0;
    int minutes = 0;
    const QString kept =
        CBtTimeValidator::readTime(m_textBefore, hours, minutes)
            ? tr("Die Uhrzeit bleibt %1.").arg(QTime(hours, minutes).toString(QStringLiteral("hh:mm")))
            : tr("Das Feld bleibt leer.");
    const QString message =
        tr("„%1“ ist keine vollständige Uhrzeit (zum Beispiel 615 für 06:15 oder 1630 für 16:30). %2")
            .arg(typed, kept);
    // Told once the reading is over: a table cell reads while it closes.
    QPointer<QWidget> parent = window();
    // The warning runs once control returns to the event loop, with the window as context. If that
    // window is destroyed first, the call is dropped.
    QTimer::singleShot(0, parent,
                       [parent, message] { MXVMessageBox::warning(parent, tr("Uhrzeit"), message); });
}

void MXVTimeEdit::setTime(const QTime& time)
{
    clear();
    // Midnight and an invalid time both leave the field empty. For example, 00:00 gives "" and
    // 07:05 gives "07:05".
    if (time.isValid() && !(time.hour() == 0 && time.minute() == 0))
        setText(time.toString(QStringLiteral("hh:mm")));
    m_textBefore = text();
}

void MXVTimeEdit::setJudgedOnLeaving(bool judged)
{
    // With no validator every key lands as typed. The caller can then judge the text with
    // holdsTime().
    setValidator(judged ? nullptr : m_validator);
}

bool MXVTimeEdit::holdsTime() const
{
    int hours = 0;
    int minutes = 0;
    return text().isEmpty() || CBtTimeValidator::readTime(text(), hours, minutes);
}

void MXVTimeEdit::focusInEvent(QFocusEvent* event)
{
    // A half-typed text left over from before is not taken as the fallback, so a roll-back still
    // returns to the last good time.
    if (!isHalfTyped())
        m_textBefore = text();
    QLineEdit::focusInEvent(event);
}

void MXVTimeEdit::keyPressEvent(QKeyEvent* event)
{
    // The validator refuses keys that make no time; say so beside the field,
    // so a refused key is not lost unseen.
    const QString key = event->text();
    if (!key.isEmpty() && key.at(0).isPrint() && !isReadOnly() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // The key is tried on a copy of the text, replacing any selection as QLineEdit would. For
        // example, "1630" with "63" selected and "5" typed is tried as "150".
        QString attempt = text();
        int cursor = cursorPosition();
        if (hasSelectedText()) {
            cursor = selectionStart();
            attempt.remove(cursor, selectedText().size());
        }
        attempt.insert(cursor, key);
        int position = cursor + key.size();
        // The tooltip only informs. The event is still passed on, and whether the key lands
        // depends on the validator set on the field at that moment.
        if (m_validator->validate(attempt, position) == QValidator::Invalid)
            QToolTip::showText(
                mapToGlobal(QPoint(0, height())),
                tr("„%1“ ist keine Uhrzeit. Tippen Sie zum Beispiel 7, 615, 1630 oder 16:30.").arg(attempt),
                this);
    }
    QLineEdit::keyPressEvent(event);
}

void MXVTimeEdit::on_tb_timePicker_clicked(bool checked)
{
    Q_UNUSED(checked);
    // The picker starts from the field's time. An empty field gives the 00:00:10 fallback, which
    // is a valid time, so the picker opens at midnight.
    m_picker->setTime(time());
    // The picker opens at the mouse pointer, which has just clicked the button.
    m_picker->move(QCursor::pos());
    m_picker->show();
    m_picker->activateWindow();
}

void MXVTimeEdit::slot_timePickerWidgetOK(const QTime& time)
{
    // An invalid time from the picker leaves the field as it was, but the picker still closes.
    if (time.isValid())
        setTime(time);
    m_picker->hide();
}

void MXVTimeEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // The button is 14 pixels wide with a one-pixel margin at the right edge. The 14 + 1 passed
    // below matches that width plus its margin.
    m_popupButton->resize(14, height() - 2);
    m_popupButton->move(width() - m_popupButton->width() - 1, 1);
}

bool MXVTimeEdit::event(QEvent* event)
{
    const bool handled = QLineEdit::event(event);
    const QEvent::Type type = event->type();
    // These events are the points at which the font, the style or the layout can change how wide
    // "00:00" is.
    if (type == QEvent::Polish || type == QEvent::Show || type == QEvent::FontChange ||
        type == QEvent::StyleChange)
        widenLineEditToShow(this, QStringLiteral("00:00"), 14 + 1);
    return handled;
}

#include "entry/MXVDateEdit.h"

#include "common/ScreenHelpers.h"

#include "common/MXVMessageBox.h"
#include "document/MXVGlobals.h"
#include "resources/RvzResources.h"

#include <QCalendarWidget>
#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QTimer>
#include <QToolButton>

MXVDateEdit::MXVDateEdit(QWidget* parent) : QLineEdit(parent)
{
    RvzResources::init();

    // A child of the field, but its own small window that stays in front.
    m_calendar = new QCalendarWidget(this);
    m_calendar->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    m_calendar->setWindowTitle(toolTip().isEmpty() ? tr("Datum auswählen") : toolTip());
    m_calendar->installEventFilter(this);
    connect(m_calendar, &QCalendarWidget::clicked, this, &MXVDateEdit::on_calendarWidget_clicked);

    m_popupButton = new QToolButton(this);
    m_popupButton->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-completerbutton.png")));
    m_popupButton->setIconSize(QSize(8, 8));
    m_popupButton->setCursor(Qt::ArrowCursor);
    // Reached by the mouse only: Tab goes on to the next field, and no key
    // meant for that field lands on the button and from there in this one.
    m_popupButton->setFocusPolicy(Qt::NoFocus);
    m_popupButton->show();
    connect(m_popupButton, &QToolButton::clicked, this, &MXVDateEdit::on_toolButtonPopup_clicked);
}

QDate MXVDateEdit::date()
{
    return readDate(false);
}

QDate MXVDateEdit::dateOrNull()
{
    return readDate(true);
}

bool MXVDateEdit::hasReadableDate() const
{
    return parsedDate().isValid();
}

bool MXVDateEdit::readableOrWarn(const QList<MXVDateEdit*>& fields)
{
    for (MXVDateEdit* field : fields) {
        if (field->hasReadableDate())
            continue;
        // Shown now, not deferred as in date(): the output waits for it.
        field->showFormatWarning();
        field->setFocus();
        field->selectAll();
        return false;
    }
    return true;
}

QDate MXVDateEdit::parsedDate() const
{
    const QString content = text();
    QDate result = QDate::fromString(content, tr("d.M.yy", "Kurz-Format zum Parsen eines Datum-Strings"));
    // Two-digit years read as 19xx; they are meant as 20xx.
    if (result.isValid() && result.year() < 2000)
        result = result.addYears(100);
    if (!result.isValid())
        result = QDate::fromString(content, tr("d.M.yyyy", "Lang-Format zum Parsen eines Datum-Strings"));
    return result;
}

QDate MXVDateEdit::readDate(bool emptyIsNull)
{
    const QString content = text();
    if (emptyIsNull && content.isEmpty())
        return QDate();

    QDate result = parsedDate();
    if (!result.isValid()) {
        result = QDate::currentDate();
        setDate(result);
        g_changedByUser = true;
        // Deferred, so that a caller in the middle of a focus change or a
        // model write is not interrupted by a modal box.
        QTimer::singleShot(0, this, &MXVDateEdit::showFormatWarning);
    }
    return result;
}

void MXVDateEdit::setDate(const QDate& date)
{
    const QDate shown = date.isValid() ? date : QDate::currentDate();
    // Showing a date is no change by the user: a cell or field that only
    // shows its date leaves the diary unchanged.
    setText(shown.toString(tr("dd.MM.yyyy", "Lang-Format zum Generieren eines Datum-Strings")));
}

void MXVDateEdit::showFormatWarning()
{
    MXVMessageBox::warning(this, tr("Format-Fehler"),
                           tr("Das eingegebene Datum ist nicht korrekt. Bitte verwenden Sie das Format "
                              "TT.MM.JJJJ!"),
                           QMessageBox::Ok);
}

void MXVDateEdit::on_toolButtonPopup_clicked(bool checked)
{
    Q_UNUSED(checked);
    m_calendar->move(QCursor::pos());
    m_calendar->resize(m_calendar->sizeHint());
    m_calendar->setSelectedDate(date());
    m_calendar->setSelectionMode(QCalendarWidget::SingleSelection);
    m_calendar->show();
    m_calendar->activateWindow();
}

void MXVDateEdit::on_calendarWidget_clicked(const QDate& date)
{
    setDate(date);
    g_changedByUser = true;
    m_calendar->hide();
    // A day picked is a date entered, as with Return.
    emit editingFinished();
}

bool MXVDateEdit::eventFilter(QObject* object, QEvent* event)
{
    // The calendar behaves like a popup: clicking elsewhere closes it.
    if (object == m_calendar && event->type() == QEvent::WindowDeactivate && !m_calendar->isHidden())
        m_calendar->hide();
    return QLineEdit::eventFilter(object, event);
}

void MXVDateEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    m_popupButton->resize(14, height() - 2);
    m_popupButton->move(width() - m_popupButton->width() - 1, 1);
}

bool MXVDateEdit::event(QEvent* event)
{
    const bool handled = QLineEdit::event(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish || type == QEvent::Show || type == QEvent::FontChange ||
        type == QEvent::StyleChange)
        widenLineEditToShow(
            this,
            QDate(2026, 12, 28).toString(tr("dd.MM.yyyy", "Lang-Format zum Generieren eines Datum-Strings")),
            14 + 1);
    return handled;
}

#include "entry/MXVTimeEdit.h"

#include "common/ScreenHelpers.h"

#include "entry/CBtTimeValidator.h"
#include "entry/MXVTimePickerWidget.h"
#include "resources/RvzResources.h"

#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QToolButton>

MXVTimeEdit::MXVTimeEdit(QWidget* parent) : QLineEdit(parent)
{
    RvzResources::init();

    m_validator = new CBtTimeValidator(this);
    setValidator(m_validator);

    m_popupButton = new QToolButton(this);
    m_popupButton->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-completerbutton.png")));
    m_popupButton->setIconSize(QSize(8, 8));
    m_popupButton->setCursor(Qt::ArrowCursor);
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
    int hours = 0;
    int minutes = 0;
    if (!CBtTimeValidator::readTime(text(), hours, minutes))
        return fallback;
    const QTime result(hours, minutes, 0);
    setText(result.toString(QStringLiteral("hh:mm")));
    return result;
}

void MXVTimeEdit::setTime(const QTime& time)
{
    clear();
    if (time.isValid() && !(time.hour() == 0 && time.minute() == 0))
        setText(time.toString(QStringLiteral("hh:mm")));
}

void MXVTimeEdit::on_tb_timePicker_clicked(bool checked)
{
    Q_UNUSED(checked);
    m_picker->setTime(time());
    m_picker->move(QCursor::pos());
    m_picker->show();
    m_picker->activateWindow();
}

void MXVTimeEdit::slot_timePickerWidgetOK(const QTime& time)
{
    if (time.isValid())
        setTime(time);
    m_picker->hide();
}

void MXVTimeEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    m_popupButton->resize(14, height() - 2);
    m_popupButton->move(width() - m_popupButton->width() - 1, 1);
}

bool MXVTimeEdit::event(QEvent* event)
{
    const bool handled = QLineEdit::event(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish || type == QEvent::Show || type == QEvent::FontChange ||
        type == QEvent::StyleChange)
        widenLineEditToShow(this, QStringLiteral("00:00"), 14 + 1);
    return handled;
}

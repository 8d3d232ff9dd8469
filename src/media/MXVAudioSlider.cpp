/*
 * Turns a left click beside the slider handle into a jump. The value for the clicked point is
 * computed, set and sent through updatePlayer, and then the normal QSlider press handling still
 * runs.
 */
#include "media/MXVAudioSlider.h"

#include "media/AudioPlayback.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

MXVAudioSlider::MXVAudioSlider(QWidget* parent) : QSlider(parent) {}

void MXVAudioSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // A press on the handle itself is left to QSlider alone, so dragging the handle works as
        // usual.
        if (!handle.contains(event->pos())) {
            const int value = AudioPlayback::sliderClickValue(
                minimum(), maximum(), orientation() == Qt::Horizontal, invertedAppearance(), event->pos().x(),
                event->pos().y(), width(), height());
            setValue(value);
            emit updatePlayer(value);
            event->accept();
        }
    }
    QSlider::mousePressEvent(event);
}

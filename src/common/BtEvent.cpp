/*
 * Builds bus events whose Qt event type is the event number, carrying one or two values in order.
 */
#include "common/BtEvent.h"

BtEvent::BtEvent(int eventNumber, const QVariant& value)
    : QEvent(static_cast<QEvent::Type>(eventNumber)), m_args{value}
{
}

BtEvent::BtEvent(int eventNumber, const QVariant& first, const QVariant& second)
    : QEvent(static_cast<QEvent::Type>(eventNumber)), m_args{first, second}
{
}

/*
 * Keeps a map from event number to subscribed receivers and turns each publish into one posted
 * BtEvent per receiver. The single instance is made lazily and parented to the application object.
 * When destroyed, it clears s_instance, so a later instance() call makes a new controller.
 */
#include "common/BtEventsController.h"

#include "common/BtEvent.h"

#include <QCoreApplication>

BtEventsController* BtEventsController::s_instance = nullptr;

BtEventsController::BtEventsController() : QObject(nullptr) {}

BtEventsController::~BtEventsController()
{
    m_subscribers.clear();
    if (s_instance == this)
        s_instance = nullptr;
}

BtEventsController* BtEventsController::instance()
{
    if (!s_instance) {
        s_instance = new BtEventsController;
        // Parenting to the application makes the application delete the controller; if there is no
        // application yet, the controller gets no parent.
        s_instance->setParent(QCoreApplication::instance());
    }
    return s_instance;
}

bool BtEventsController::subscribe(QObject* receiver, int eventNumber)
{
    // Subscribing twice returns false and leaves a single entry, since each number's receivers
    // form a set.
    if (isSubscribed(receiver, eventNumber))
        return false;
    m_subscribers[eventNumber].insert(receiver);
    return true;
}

bool BtEventsController::isSubscribed(QObject* receiver, int eventNumber)
{
    // Asking creates the number's entry, as subscribing would.
    const std::set<QObject*>& receivers = m_subscribers[eventNumber];
    return receivers.count(receiver) != 0;
}

void BtEventsController::unsubscribeAll(QObject* receiver)
{
    // Every number's set is visited, so one call removes the receiver from all numbers; sets that
    // become empty stay in the map.
    for (auto it = m_subscribers.begin(); it != m_subscribers.end(); ++it)
        it.value().erase(receiver);
}

template <typename... Values> void BtEventsController::post(int eventNumber, const Values&... values)
{
    const auto it = m_subscribers.constFind(eventNumber);
    // A number with no entry posts nothing; a number whose set is empty loops zero times.
    if (it == m_subscribers.constEnd())
        return;
    // The queue owns each posted event and deletes it after delivery.
    for (QObject* receiver : it.value())
        QCoreApplication::postEvent(receiver, new BtEvent(eventNumber, values...), Qt::NormalEventPriority);
}

void BtEventsController::publish(int eventNumber, const QVariant& value)
{
    post(eventNumber, value);
}

void BtEventsController::publish(int eventNumber, const QVariant& first, const QVariant& second)
{
    post(eventNumber, first, second);
}

#pragma once

#include <QMap>
#include <QObject>
#include <QVariant>

#include <set>

// Process-wide publish/subscribe bus. Publishing posts a separate BtEvent to
// every subscriber of the number through the event queue, so handlers run in
// customEvent() after the publisher has returned, in posting order.
// The bus keeps plain pointers: a subscriber must call unsubscribeAll() with
// itself before it is destroyed.
class BtEventsController : public QObject
{
    Q_OBJECT

public:
    ~BtEventsController() override;

    // The controller, made on first use and destroyed with the application.
    static BtEventsController* instance();

    // False when the receiver already was subscribed for the number.
    bool subscribe(QObject* receiver, int eventNumber);
    bool isSubscribed(QObject* receiver, int eventNumber);
    void unsubscribeAll(QObject* receiver);

    void publish(int eventNumber, const QVariant& value);
    void publish(int eventNumber, const QVariant& first, const QVariant& second);

private:
    BtEventsController();

    template <typename... Values> void post(int eventNumber, const Values&... values);

    // Receivers ordered by pointer value, each at most once per number.
    QMap<int, std::set<QObject*>> m_subscribers;

    static BtEventsController* s_instance;
};

/*
 * Tests the singleton event bus. An object subscribes to an event number, and each publish posts a
 * separate BtEvent to every subscriber of that number. Delivery happens only when posted events
 * are processed, never inside publish. The Subscriber helper logs each event it receives in
 * customEvent, into its own vector or into a log passed in that can outlive it. Its destructor
 * unsubscribes it from every number. The cases cover the numeric values of the event types,
 * duplicate subscriptions, asynchronous delivery, access to arguments by index, posting order,
 * unsubscribing and destroyed subscribers.
 */
#include "TestMain.h"

#include "common/BtEvent.h"
#include "common/BtEventsController.h"

#include <memory>
#include <stdexcept>

namespace {

struct Received
{
    int number;
    std::vector<QVariant> args;
    // Only compared, never dereferenced: Qt deletes a posted event once it is delivered.
    const QEvent* event;
};

// Records every bus event; leaves the bus in its destructor, as subscribers must.
class Subscriber : public QObject
{
public:
    // Without a log it records into m_own; a shared log lets the test read the records after the
    // subscriber is gone.
    explicit Subscriber(std::vector<Received>* log = nullptr) : m_log(log ? log : &m_own) {}
    ~Subscriber() override { BtEventsController::instance()->unsubscribeAll(this); }

    const std::vector<Received>& received() const { return *m_log; }

protected:
    // A custom event that is not a BtEvent fails the QVERIFY, which returns from this function
    // only, so such an event is not logged.
    void customEvent(QEvent* event) override
    {
        auto* busEvent = dynamic_cast<BtEvent*>(event);
        QVERIFY(busEvent);
        m_log->push_back({busEvent->eventNumber(), busEvent->args(), event});
    }

private:
    std::vector<Received> m_own;
    std::vector<Received>* m_log;
};

// Reduces the records to their event numbers in order of delivery, for a single comparison.
std::vector<int> numbers(const std::vector<Received>& received)
{
    std::vector<int> result;
    for (const Received& r : received)
        result.push_back(r.number);
    return result;
}

} // namespace

class TestEventBus : public QObject
{
    Q_OBJECT

    BtEventsController* bus() { return BtEventsController::instance(); }

private slots:
    void oneController()
    {
        QCOMPARE(BtEventsController::instance(), BtEventsController::instance());
        // With the application as parent, the controller is deleted together with the application.
        QCOMPARE(BtEventsController::instance()->parent(), QCoreApplication::instance());
        QCOMPARE(int(BtEventType::GotoEntryRowEvent), 1001);
        QCOMPARE(int(BtEventType::CurrentRowChangedEvent), 1002);
        QCOMPARE(int(BtEventType::SelectEntryRowEvent), 1003);
        QCOMPARE(int(BtEventType::SetTablesEditableEvent), 1006);
        QCOMPARE(int(BtEventType::SaveTableLayoutEvent), 1007);
        QCOMPARE(int(BtEventType::RestoreTableLayoutEvent), 1008);
    }

    void subscribeOncePerNumber()
    {
        Subscriber s;
        QVERIFY(!bus()->isSubscribed(&s, SelectEntryRowEvent));
        QVERIFY(bus()->subscribe(&s, SelectEntryRowEvent));
        // A second subscribe for the same number returns false and adds no second delivery.
        QVERIFY(!bus()->subscribe(&s, SelectEntryRowEvent));
        QVERIFY(bus()->isSubscribed(&s, SelectEntryRowEvent));
        QVERIFY(!bus()->isSubscribed(&s, SetTablesEditableEvent));

        // Subscribed twice, delivered once.
        bus()->publish(SelectEntryRowEvent, 4);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(s.received().size(), size_t(1));
    }

    void eachSubscriberGetsItsOwnEventAfterTheLoopRuns()
    {
        Subscriber a, b;
        QVERIFY(bus()->subscribe(&a, CurrentRowChangedEvent));
        QVERIFY(bus()->subscribe(&b, CurrentRowChangedEvent));

        bus()->publish(CurrentRowChangedEvent, 7, 3);
        // Nothing is delivered inside the publish call.
        QVERIFY(a.received().empty());
        QVERIFY(b.received().empty());

        QCoreApplication::sendPostedEvents();
        QCOMPARE(a.received().size(), size_t(1));
        QCOMPARE(b.received().size(), size_t(1));
        // Each subscriber gets its own event object, not one shared event.
        QVERIFY(a.received()[0].event != b.received()[0].event);
        for (const Subscriber* s : {&a, &b}) {
            const Received& r = s->received()[0];
            QCOMPARE(r.number, int(CurrentRowChangedEvent));
            QCOMPARE(r.args.size(), size_t(2));
            QCOMPARE(r.args[0].toInt(), 7);
            QCOMPARE(r.args[1].toInt(), 3);
        }
    }

    void valuesByIndex()
    {
        const BtEvent one(SetTablesEditableEvent, true);
        QCOMPARE(one.type(), QEvent::Type(1006));
        QCOMPARE(one.arg(0).toBool(), true);
        // One argument was given, so index 1 throws std::out_of_range.
        QVERIFY_EXCEPTION_THROWN(one.arg(1), std::out_of_range);
        const BtEvent two(CurrentRowChangedEvent, 1, 2);
        QCOMPARE(two.arg(1).toInt(), 2);
    }

    void postingOrderKept()
    {
        std::vector<Received> log;
        Subscriber view(&log);
        for (int number : {SaveTableLayoutEvent, GotoEntryRowEvent, RestoreTableLayoutEvent})
            QVERIFY(bus()->subscribe(&view, number));

        bus()->publish(SaveTableLayoutEvent, 11);
        bus()->publish(GotoEntryRowEvent, 2);
        bus()->publish(RestoreTableLayoutEvent, 12);
        QCoreApplication::processEvents();

        // Delivered in the order posted, not by event number.
        QCOMPARE(numbers(log), (std::vector<int>{1007, 1001, 1008}));
        QCOMPARE(log[0].args[0].toInt(), 11);
        QCOMPARE(log[1].args[0].toInt(), 2);
        QCOMPARE(log[2].args[0].toInt(), 12);
    }

    void unsubscribing()
    {
        std::vector<Received> log;
        Subscriber s(&log);
        QVERIFY(bus()->subscribe(&s, SelectEntryRowEvent));
        QVERIFY(bus()->subscribe(&s, SetTablesEditableEvent));

        // Events posted before leaving are still delivered.
        bus()->publish(SelectEntryRowEvent, 1);
        // The event posted just before stays queued and is still delivered, as the log of only
        // 1003 shows.
        bus()->unsubscribeAll(&s);
        bus()->publish(SelectEntryRowEvent, 2);
        bus()->publish(SetTablesEditableEvent, false);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(numbers(log), std::vector<int>{1003});
        QVERIFY(!bus()->isSubscribed(&s, SelectEntryRowEvent));
        QVERIFY(!bus()->isSubscribed(&s, SetTablesEditableEvent));
    }

    // A destroyed subscriber that left in its destructor is never posted to again
    // (the sanitizer build would catch a post to the freed object).
    void destroyedSubscriberGetsNothing()
    {
        std::vector<Received> log;
        auto gone = std::make_unique<Subscriber>(&log);
        Subscriber stays;
        QVERIFY(bus()->subscribe(gone.get(), SelectEntryRowEvent));
        QVERIFY(bus()->subscribe(&stays, SelectEntryRowEvent));
        // The destructor unsubscribes the object before the publish, so nothing is posted to the
        // freed object.
        gone.reset();

        bus()->publish(SelectEntryRowEvent, 5);
        QCoreApplication::sendPostedEvents();
        // The log lives outside the destroyed subscriber, so it can still be checked to be empty.
        QVERIFY(log.empty());
        QCOMPARE(stays.received().size(), size_t(1));
    }

    void numberWithoutSubscribers()
    {
        Subscriber s;
        // Asking about an unused number posts nothing later.
        QVERIFY(!bus()->isSubscribed(&s, 1004));
        // Numbers with no subscriber are published without any effect on s.
        bus()->publish(1004, 1);
        bus()->publish(1005, 1, 2);
        QCoreApplication::sendPostedEvents();
        QVERIFY(s.received().empty());
    }
};

RVZ_TEST_MAIN(TestEventBus)
#include "tst_eventbus.moc"

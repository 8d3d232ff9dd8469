#pragma once

#include <QEvent>
#include <QVariant>

#include <cstddef>
#include <vector>

// Event numbers of the program's event bus; 1004 and 1005 are not used.
enum BtEventType : int
{
    // int: row of the report in the report list model
    GotoEntryRowEvent = 1001,
    // int: current row; int: previous row
    CurrentRowChangedEvent = 1002,
    // int: row
    SelectEntryRowEvent = 1003,
    // bool: editable
    SetTablesEditableEvent = 1006,
    // int: id of the report being left
    SaveTableLayoutEvent = 1007,
    // int: id of the report entered
    RestoreTableLayoutEvent = 1008
};

// One delivery of a published event; its type is the event number. Every
// subscriber gets its own object holding copies of the published values.
class BtEvent : public QEvent
{
public:
    BtEvent(int eventNumber, const QVariant& value);
    BtEvent(int eventNumber, const QVariant& first, const QVariant& second);

    int eventNumber() const { return static_cast<int>(type()); }
    const std::vector<QVariant>& args() const { return m_args; }
    // Checked access: asking for a value the event does not carry throws.
    const QVariant& arg(std::size_t index) const { return m_args.at(index); }

private:
    std::vector<QVariant> m_args;
};

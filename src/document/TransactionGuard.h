#pragma once

class MXVDocument;

// Scope object around one level of the document's nested transaction.
// The constructor begins a level; commit() ends it. A guard that goes out of
// scope while still active (an early return) marks the transaction failed and
// ends its level, so the outermost end rolls the whole transaction back.
class TransactionGuard
{
public:
    enum Level
    {
        Plain,
        // A level that can be undone alone (a savepoint): a failure inside
        // it rolls back only what the level wrote, and the enclosing
        // transaction goes on.
        Savepoint
    };
    explicit TransactionGuard(MXVDocument* document, Level level = Plain);
    ~TransactionGuard();

    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // False when the outermost BEGIN (or the savepoint) failed; the level is still open and must be ended.
    bool began() const { return m_began; }
    bool isActive() const { return m_active; }

    // Ends the level. Returns false when the transaction was rolled back or its COMMIT failed.
    bool commit();
    // Marks the transaction failed and ends the level.
    void rollback();
    // Forgets the level: the owner has ended it itself.
    void release() { m_active = false; }

private:
    bool end();

    MXVDocument* m_document;
    Level m_level;
    bool m_active = true;
    bool m_began = false;
};

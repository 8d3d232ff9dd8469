/*
 * Maps each guard step onto the document: Savepoint levels call its savepoint begin and end, Plain
 * levels call its transaction ones.
 */
#include "document/TransactionGuard.h"

#include "document/MXVDocument.h"

TransactionGuard::TransactionGuard(MXVDocument* document, Level level) : m_document(document), m_level(level)
{
    m_began = level == Savepoint ? m_document->beginSavepointLevel() : m_document->beginTransaction();
}

bool TransactionGuard::end()
{
    return m_level == Savepoint ? m_document->endSavepointLevel() : m_document->endTransaction();
}

TransactionGuard::~TransactionGuard()
{
    if (m_active)
        rollback();
}

bool TransactionGuard::commit()
{
    if (!m_active)
        return false;
    // Cleared first, so a later commit, rollback or the destructor never ends this level again.
    m_active = false;
    return end();
}

void TransactionGuard::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_document->failTransaction();
    end();
}

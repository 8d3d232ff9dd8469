#include "document/TransactionGuard.h"

#include "document/MXVDocument.h"

TransactionGuard::TransactionGuard(MXVDocument* document) : m_document(document)
{
    m_began = m_document->beginTransaction();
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
    m_active = false;
    return m_document->endTransaction();
}

void TransactionGuard::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_document->failTransaction();
    m_document->endTransaction();
}

#include "store/HistoryTransaction.h"

#include "store/SqlConnection.h"

namespace tramora {

HistoryTransaction::HistoryTransaction(SqlConnection &connection)
    : m_connection(connection)
{
    // IMMEDIATE takes the write lock now, so a commit cannot fail on a lock taken later.
    m_connection.executeBatch(QStringLiteral("BEGIN IMMEDIATE;"));
    m_open = true;
}

HistoryTransaction::~HistoryTransaction()
{
    rollback();
}

void HistoryTransaction::commit()
{
    if (!m_open)
        return;
    m_connection.executeBatch(QStringLiteral("COMMIT;"));
    m_open = false;
}

void HistoryTransaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    m_connection.rollbackOpenTransaction();
}

} // namespace tramora

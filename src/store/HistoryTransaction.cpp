#include "store/HistoryTransaction.h"

#include "store/SqlConnection.h"

namespace tramora {

HistoryTransaction::HistoryTransaction(SqlConnection &connection)
    : m_connection(connection)
{ }

HistoryTransaction::~HistoryTransaction()
{
    rollback();
}

void HistoryTransaction::beginSet()
{
    if (!m_open) {
        // IMMEDIATE takes the write lock now, so a commit cannot fail on a lock taken later.
        SqlStatement(m_connection, QStringLiteral("BEGIN IMMEDIATE")).step();
        m_open = true;
        m_opened.start();
    }
    SqlStatement(m_connection, QStringLiteral("SAVEPOINT fileset")).step();
    m_inSet = true;
    m_changesAtSet = m_connection.totalChanges();
}

bool HistoryTransaction::keepSet()
{
    if (!m_inSet)
        return false;
    SqlStatement(m_connection, QStringLiteral("RELEASE fileset")).step();
    m_inSet = false;
    return m_connection.totalChanges() != m_changesAtSet;
}

void HistoryTransaction::dropSet()
{
    if (!m_inSet)
        return;
    SqlStatement(m_connection, QStringLiteral("ROLLBACK TO fileset")).step();
    SqlStatement(m_connection, QStringLiteral("RELEASE fileset")).step();
    m_inSet = false;
}

void HistoryTransaction::commit()
{
    if (!m_open)
        return;
    if (m_inSet)
        dropSet();
    SqlStatement(m_connection, QStringLiteral("COMMIT")).step();
    m_open = false;
}

void HistoryTransaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    m_inSet = false;
    m_connection.rollbackOpenTransaction();
}

} // namespace tramora

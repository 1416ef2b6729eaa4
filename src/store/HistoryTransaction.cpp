#include "store/HistoryTransaction.h"

#include "store/DataLayerError.h"

namespace tramora {

HistoryTransaction::HistoryTransaction(SqlConnection &connection)
    : m_connection(connection)
{ }

HistoryTransaction::~HistoryTransaction()
{
    rollback();
}

void HistoryTransaction::beginSet(SetEnd end)
{
    noticeLoss();
    if (!m_open) {
        // IMMEDIATE takes the write lock now, so a commit cannot fail on a lock taken later.
        SqlStatement(m_connection, QStringLiteral("BEGIN IMMEDIATE")).step();
        m_open = true;
        m_opened.start();
        m_connection.setSharedTransactionOwner(this);
    }
    if (end == SetEnd::MayBeDropped) {
        SqlStatement(m_connection, QStringLiteral("SAVEPOINT fileset")).step();
        m_inSavepoint = true;
    }
    m_inSet = true;
    m_changesAtSet = m_connection.totalChanges();
}

bool HistoryTransaction::keepSet()
{
    if (!m_inSet)
        return false;
    if (m_inSavepoint)
        SqlStatement(m_connection, QStringLiteral("RELEASE fileset")).step();
    m_inSavepoint = false;
    m_inSet = false;
    return m_connection.totalChanges() != m_changesAtSet;
}

bool HistoryTransaction::dropSet()
{
    if (!m_inSavepoint)
        return false;
    SqlStatement(m_connection, QStringLiteral("ROLLBACK TO fileset")).step();
    SqlStatement(m_connection, QStringLiteral("RELEASE fileset")).step();
    m_inSavepoint = false;
    m_inSet = false;
    return true;
}

void HistoryTransaction::commit()
{
    noticeLoss();
    if (m_lost) {
        m_lost = false;
        throw DataLayerError(QStringLiteral(
            "Uma falha da base de dados desfez o histórico dos últimos arquivos validados. "
            "Esses arquivos ficam onde estão e serão validados de novo."));
    }
    commitOpen();
}

void HistoryTransaction::rollback()
{
    if (!m_open)
        return;
    closed();
    m_connection.rollbackOpenTransaction();
}

void HistoryTransaction::commitBeforeOtherWrite()
{
    // The other write must not fail for the sets' sake: a loss is told to the next commit().
    noticeLoss();
    if (!m_inSet)
        commitOpen();
}

void HistoryTransaction::commitOpen()
{
    if (!m_open)
        return;
    // A set cut short by a failure: undone when it can be, else kept as far as it went.
    if (m_inSet && !dropSet())
        keepSet();
    SqlStatement(m_connection, QStringLiteral("COMMIT")).step();
    closed();
}

void HistoryTransaction::noticeLoss()
{
    if (m_open && !m_connection.inTransaction()) {
        closed();
        m_lost = true;
    }
}

void HistoryTransaction::closed()
{
    m_open = false;
    m_inSet = false;
    m_inSavepoint = false;
    m_connection.setSharedTransactionOwner(nullptr);
}

} // namespace tramora

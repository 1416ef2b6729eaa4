#pragma once

namespace tramora {

class SqlConnection;

// Groups the history writes of one file set into one commit: its messages are durable
// together, before any of its files move, with one sync instead of one per message, and an
// attempt that is given up leaves no trace. Rolled back when it ends without commit().
class HistoryTransaction final
{
public:
    explicit HistoryTransaction(SqlConnection &connection);
    ~HistoryTransaction();
    HistoryTransaction(const HistoryTransaction &) = delete;
    HistoryTransaction &operator=(const HistoryTransaction &) = delete;

    void commit();
    void rollback();

private:
    SqlConnection &m_connection;
    bool m_open = false;
};

} // namespace tramora

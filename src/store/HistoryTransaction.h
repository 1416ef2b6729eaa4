#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

namespace tramora {

class SqlConnection;

// One transaction shared by the history writes of several file sets, each set in a savepoint
// of its own: a set given up leaves no trace, and one commit (one sync, and each touched page
// encrypted once) makes the reasons of every kept set durable together, before any of their
// files move. In a backlog of faulty files a commit per set was most of the pass.
// Whatever is still open when it ends is rolled back.
class HistoryTransaction final
{
public:
    explicit HistoryTransaction(SqlConnection &connection);
    ~HistoryTransaction();
    HistoryTransaction(const HistoryTransaction &) = delete;
    HistoryTransaction &operator=(const HistoryTransaction &) = delete;

    // Opens the transaction when none is open, then the set's savepoint.
    void beginSet();
    // Keeps the set's writes for the next commit; true when it wrote anything.
    bool keepSet();
    // Undoes the set's writes and nothing else.
    void dropSet();
    bool isOpen() const { return m_open; }
    bool isInSet() const { return m_inSet; }
    // How long the transaction has been open; other writes of the connection join it and
    // wait for its commit.
    qint64 openMilliseconds() const { return m_open ? m_opened.elapsed() : 0; }
    // One durable commit of every kept set; nothing when none is open.
    void commit();
    void rollback();

private:
    SqlConnection &m_connection;
    QElapsedTimer m_opened;
    qint64 m_changesAtSet = 0;
    bool m_open = false;
    bool m_inSet = false;
};

} // namespace tramora

#pragma once

#include "store/SqlConnection.h"

#include <QElapsedTimer>
#include <QtGlobal>

namespace tramora {

// One transaction shared by the history writes of several file sets: one commit (one sync,
// and each touched page encrypted once) makes the reasons of every set durable together,
// before any of their files move, and a set that may be given up leaves no trace. In a
// backlog of faulty files a commit per set was most of the pass.
// Whatever is still open when it ends is rolled back. Any other write on the connection, made
// while events flow between sets, first commits it: none joins it.
class HistoryTransaction final : public SharedTransactionOwner
{
public:
    explicit HistoryTransaction(SqlConnection &connection);
    ~HistoryTransaction();
    HistoryTransaction(const HistoryTransaction &) = delete;
    HistoryTransaction &operator=(const HistoryTransaction &) = delete;

    enum class SetEnd {
        // The set's writes may be undone alone: they go in a savepoint of their own.
        MayBeDropped,
        // They are kept. A savepoint costs an encrypted copy of every page the set touches,
        // as much as the commit it saves, so it is taken only for a set that may need it.
        Kept,
    };

    // Opens the transaction when none is open, then starts the set.
    void beginSet(SetEnd end);
    // Keeps the set's writes for the next commit; true when it wrote anything.
    bool keepSet();
    // Undoes the writes of a set that may be dropped, and nothing else, and ends it; false
    // for one that may not, which goes on until keepSet().
    bool dropSet();
    bool isOpen() const { return m_open; }
    bool isInSet() const { return m_inSet; }
    qint64 openMilliseconds() const { return m_open ? m_opened.elapsed() : 0; }
    // One durable commit of every kept set; nothing when none is open. A set still under way
    // is dropped if it may be, else kept. Throws, once, when the library rolled the
    // transaction back by itself (after a failed write) since the last commit: what the sets
    // of that transaction wrote is gone, and none of their files may move.
    void commit();
    void rollback();

    void commitBeforeOtherWrite() override;

private:
    void commitOpen();
    void noticeLoss();
    void closed();

    SqlConnection &m_connection;
    QElapsedTimer m_opened;
    qint64 m_changesAtSet = 0;
    bool m_open = false;
    bool m_inSet = false;
    bool m_inSavepoint = false;
    bool m_lost = false;
};

} // namespace tramora

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QThread>

#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace tramora {

class Clock;
class SqlConnection;
class SqlStatement;
struct StoreWorkProgress;

// A period of the history, both days included, compared with the record's date and time.
struct HistoryPeriod
{
    QDate inicio;
    QDate fim;
};

struct HistoryRecord
{
    qint64 Id = 0;
    std::optional<QDateTime> DataEnvio;
    QString NomeArquivo;
    std::optional<QString> StatusEnvio;
    std::optional<QString> Erro;
};

// What a period of the history holds: how many records, and the first and last row number
// among them (both 0 when there is none).
struct HistoryExtent
{
    qint64 count = 0;
    qint64 firstId = 0;
    qint64 lastId = 0;
};

// The history of refused and criticised files, one record per file name, with the period
// filter of the history tab. While a filter is set, only records dated inside it are visible,
// to the lookups of InserirLog too.
class History final
{
public:
    History(SqlConnection &connection, const Clock &clock);

    void setPeriodFilter(const std::optional<HistoryPeriod> &period);
    const std::optional<HistoryPeriod> &periodFilter() const { return m_period; }

    // Files the message under the section Modulo of the record named after the last path
    // component of Arquivo. False when the message was skipped. Failures of the data layer
    // raise DataLayerError to the caller. Asked from another thread than the store's (a set
    // judged on the validation run's worker thread), the message waits, in order, until the
    // store's thread files it with fileWaitingMessages(): the connection is that thread's.
    bool InserirLog(const QString &Modulo, const QString &Erro, const QString &Arquivo);
    void fileWaitingMessages();

    // A file that comes back starts with an empty history: drops the period filter, as
    // reopening the whole history does, and empties the file's record if it has one.
    void resetRecord(const QString &NomeArquivo);

    // The visible records in the order they were made.
    std::vector<HistoryRecord> visibleRecords() const;

    // The first visible record with exactly this name.
    std::optional<HistoryRecord> findVisible(const QString &NomeArquivo) const;

    // The row numbers of the records dated inside the period (all records when there is
    // none), in order: what a list of the history needs to hold, whatever its size. The
    // history tab passes the period of its last search, which a validation run dropping the
    // filter does not change.
    std::vector<qint64> idsIn(const std::optional<HistoryPeriod> &period) const;

    // idsIn on any connection to the store, handed to visit one at a time until it answers
    // false: the row numbers come from the (Id, DataEnvio) index in its order, so a period of
    // any size is neither sorted nor read whole.
    static void scanIdsIn(SqlConnection &connection, const std::optional<HistoryPeriod> &period,
                          const HistoryExtent &extent, const std::function<bool(qint64)> &visit);

    // The records with these row numbers, without their message text, in row order; rows
    // deleted in the meantime are left out.
    std::vector<HistoryRecord> summariesOf(std::span<const qint64> ids) const;

    // The message text of one record, looked up by its row number.
    std::optional<QString> erroOf(qint64 Id) const;

    // Hands each record dated inside the period (every record when there is none) to visit,
    // in order, one at a time, so that a report of a large history never holds it whole.
    void forEachIn(const std::optional<HistoryPeriod> &period,
                   const std::function<void(const HistoryRecord &)> &visit) const;

    // Whether any record is dated inside the period (any record at all when there is none);
    // a lookup in the date index, whatever the size of the history.
    bool hasAnyIn(const std::optional<HistoryPeriod> &period) const;

    // The connection this history reads and writes; work on another thread opens its own to
    // the same file (SqlConnection::openSameStoreAs).
    SqlConnection &connection() const { return m_connection; }

    // Counts the records of the period, from the date index alone.
    static HistoryExtent extentIn(SqlConnection &connection,
                                  const std::optional<HistoryPeriod> &period);

    // forEachIn on any connection to the store, until visit answers false. The records come
    // in the table's own order, between the extent's first and last row numbers, so nothing
    // is sorted and the memory used does not grow with the period.
    static void scanIn(SqlConnection &connection, const std::optional<HistoryPeriod> &period,
                       const HistoryExtent &extent,
                       const std::function<bool(const HistoryRecord &)> &visit);

    // Deletes every record dated inside the period (both days whole) and every record without
    // a date. Returns how many were deleted.
    qint64 clearPeriod(const HistoryPeriod &period);

    // The clearing on any connection to the store, in batches of batchSize records, each its
    // own transaction, so that the validation run's writes never wait long for it; between
    // batches it looks at cancelled. The pages freed go back to the disk (releaseFreePages).
    static void clearPeriodInBatches(SqlConnection &connection, const HistoryPeriod &period,
                                     int batchSize, StoreWorkProgress &progress);

    // Gives the store's free pages back to the disk. A store that frees them incrementally
    // (every store made since) does it at once; an older one is rebuilt once by VACUUM into
    // such a store.
    static void releaseFreePages(SqlConnection &connection);

    // Makes the period filter and the clearing index lookups instead of scans of the history;
    // cheap once the index exists.
    void ensurePeriodIndex();

    // How DataEnvio is kept in the file: text that sorts as it compares.
    static QString storedDateTime(const QDateTime &moment);
    static std::optional<QDateTime> parseStoredDateTime(const QString &text);

private:
    QString visibleCondition() const;
    static HistoryRecord readRecord(const SqlStatement &row);
    void bindPeriod(SqlStatement &statement, int firstPosition) const;

    struct WaitingMessage
    {
        QString Modulo;
        QString Erro;
        QString Arquivo;
    };

    SqlConnection &m_connection;
    const Clock &m_clock;
    std::optional<HistoryPeriod> m_period;
    QThread *m_storeThread;
    std::mutex m_waitingMutex;
    std::vector<WaitingMessage> m_waiting;
};

// The record's new text when Modulo's message is filed into the text it holds now.
QString appendToErro(const QString &current, const QString &Modulo, const QString &message);

} // namespace tramora

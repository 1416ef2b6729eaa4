/*
 * Lists history record ids and shows their file name and send time. reload fills m_ids from a
 * worker connection inside one read transaction, adding the ids as rows while the scan runs. rowAt
 * reads the display fields on demand in blocks of 256 rows through History::summariesOf and caches
 * at most 64 blocks. A store failure during listing empties the list and is passed on; a failure
 * while reading rows is logged and leaves empty cells.
 */
#include "history/HistoryListModel.h"

#include "store/DataLayerError.h"
#include "store/History.h"
#include "store/SqlConnection.h"
#include "store/StoreWork.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <mutex>

#include <span>
#include <unordered_map>

namespace tramora {

namespace {

Q_LOGGING_CATEGORY(lcHistoryList, "tramora.history.list")

constexpr size_t blockSize = 256;
// At 256 rows a block, at most 16384 rows are cached before the cache is dropped.
constexpr size_t maximumBlocks = 64;

} // namespace

HistoryListModel::HistoryListModel(History &history, ProgressDisplay *progress, QObject *parent)
    : QAbstractTableModel(parent)
    , m_history(history)
    , m_progress(progress)
{ }

QString HistoryListModel::dataEnvioText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

void HistoryListModel::reload(const std::optional<HistoryPeriod> &period)
{
    // Emptied first so the new period's ids are appended to an empty list.
    close();
    std::mutex arrivedMutex;
    std::vector<qint64> arrived;
    // Swaps out what the worker has gathered under the mutex, so the worker waits only for the
    // swap and not for the row inserts. The taken ids are then announced as new rows at the end of
    // the list.
    const auto list = [&] {
        std::vector<qint64> taken;
        {
            const std::lock_guard lock(arrivedMutex);
            taken.swap(arrived);
        }
        if (taken.empty())
            return;
        beginInsertRows({}, int(m_ids.size()), int(m_ids.size() + taken.size()) - 1);
        m_ids.insert(m_ids.end(), taken.begin(), taken.end());
        endInsertRows();
    };
    try {
        runOnOwnConnection(
            m_history.connection(), m_progress, QStringLiteral("Busca Periodo"),
            [&](SqlConnection &store, StoreWorkProgress &progress) {
                // One transaction, so the count and the scan see the same history.
                store.executeBatch(QStringLiteral("BEGIN;"));
                const HistoryExtent extent = History::extentIn(store, period);
                progress.total = extent.count;
                // Returning false stops the scan, which is how a cancel on the progress display
                // ends it early; the ids already gathered stay listed.
                History::scanIdsIn(store, period, extent, [&](qint64 Id) {
                    {
                        const std::lock_guard lock(arrivedMutex);
                        arrived.push_back(Id);
                    }
                    ++progress.done;
                    return !progress.cancelled.load();
                });
            },
            list);
    } catch (...) {
        // A failure leaves no partial list, and the error goes on to the caller.
        close();
        throw;
    }
}

void HistoryListModel::close()
{
    beginResetModel();
    m_blocks.clear();
    m_ids.clear();
    endResetModel();
}

qint64 HistoryListModel::idAt(int row) const
{
    // Returns zero for a row outside the list.
    return row >= 0 && size_t(row) < m_ids.size() ? m_ids[size_t(row)] : 0;
}

QString HistoryListModel::erroAt(int row) const
{
    if (row < 0 || size_t(row) >= m_ids.size())
        return {};
    try {
        // A record without a message, or a store failure, gives an empty text.
        return m_history.erroOf(m_ids[size_t(row)]).value_or(QString());
    } catch (const DataLayerError &error) {
        qCWarning(lcHistoryList) << "history text:" << error.text();
        return {};
    }
}

const HistoryListModel::Row &HistoryListModel::rowAt(int row) const
{
    // For example, row 600 lies in block 2, which starts at row 512. With 700 ids that block holds
    // 188 rows, and row 600 is at its index 88.
    const size_t block = size_t(row) / blockSize;
    auto found = m_blocks.find(block);
    if (found == m_blocks.end()) {
        // Once 64 blocks are held, the whole cache is dropped rather than a single block.
        if (m_blocks.size() >= maximumBlocks)
            m_blocks.clear();
        const size_t first = block * blockSize;
        const std::span<const qint64> ids
            = std::span(m_ids).subspan(first, std::min(blockSize, m_ids.size() - first));
        // Matched by id, so the rows follow the order of m_ids whatever order summariesOf returns
        // them in.
        std::unordered_map<qint64, Row> read;
        try {
            for (const HistoryRecord &record : m_history.summariesOf(ids))
                read.emplace(record.Id,
                             Row{record.NomeArquivo,
                                 record.DataEnvio ? dataEnvioText(*record.DataEnvio) : QString()});
        } catch (const DataLayerError &error) {
            // Views ask for rows while painting, where nothing may be thrown; the rows stay
            // empty until the next reload.
            qCWarning(lcHistoryList) << "history rows:" << error.text();
        }
        // A record deleted since the list was read stays as an empty row until the next reload.
        std::vector<Row> rows(ids.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            auto it = read.find(ids[i]);
            if (it != read.end())
                rows[i] = std::move(it->second);
        }
        found = m_blocks.emplace(block, std::move(rows)).first;
    }
    return found->second[size_t(row) % blockSize];
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int HistoryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    // The row check keeps rowAt from reading past the listed ids.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const Row &row = rowAt(index.row());
    return index.column() == NomeArquivo ? row.nomeArquivo : row.dataEnvio;
}

QVariant HistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Every section other than NomeArquivo is labelled DataEnvio.
    return section == NomeArquivo ? QStringLiteral("NomeArquivo") : QStringLiteral("DataEnvio");
}

} // namespace tramora

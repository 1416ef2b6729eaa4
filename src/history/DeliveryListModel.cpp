/*
 * A two-level tree model over the delivery journal. Top rows are packages, loaded a page at a time
 * through fetchMore; child rows are the files each package carried. Internal ids tell the levels
 * apart, 0 for a package and the package's row plus one for a file, so parent() needs no lookup.
 * reload() resets the model and reads the first page, close() empties it and stops fetching, and a
 * custom role marks index files that match the search.
 */
#include "history/DeliveryListModel.h"

#include "common/FormatByteSize.h"
#include "history/DeliveryWriter.h"
#include "store/DataLayerError.h"
#include "store/OriginalNames.h"

#include <QLocale>
#include <QLoggingCategory>

namespace tramora {

namespace {

Q_LOGGING_CATEGORY(lcDeliveryList, "tramora.history.deliveries")

// A top row's internal id; a file row's is its package's row plus one.
constexpr quintptr packageRow = 0;

// The formatter's result is trimmed of surrounding spaces.
QString sizeText(qint64 bytes)
{
    return FormatByteSize(bytes, QLocale(QLocale::Portuguese, QLocale::Brazil)).trimmed();
}

// The exact count with the locale's digit grouping, shown in tooltips beside the short size.
QString bytesText(qint64 bytes)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(bytes) + QStringLiteral(" bytes");
}

} // namespace

DeliveryListModel::DeliveryListModel(DeliveryJournal &journal, int pageSize, QObject *parent)
    : QAbstractItemModel(parent)
    , m_journal(journal)
    , m_pageSize(pageSize)
{ }

// The old rows go before the query changes. If the first page fails, the model is closed again,
// leaving no query and no fetching, and the error still reaches the caller.
void DeliveryListModel::reload(const DeliveryQuery &query)
{
    close();
    m_query = query;
    m_exhausted = false;
    try {
        readPage();
    } catch (...) {
        close();
        throw;
    }
}

// Marks the model exhausted, so views ask for no more pages while no query is set.
void DeliveryListModel::close()
{
    beginResetModel();
    m_query.reset();
    m_deliveries.clear();
    m_exhausted = true;
    endResetModel();
}

// Needs a query; it is reached only after reload() set one, because close() marks the model
// exhausted. Reading continues after the last loaded id. A page shorter than the page size ends
// fetching: with a page size of 100, a page of 37 rows is the last. An empty page changes no rows.
void DeliveryListModel::readPage()
{
    const qint64 afterId = m_deliveries.empty() ? 0 : m_deliveries.back().id;
    QList<Delivery> page = m_journal.page(*m_query, afterId, m_pageSize);
    m_exhausted = page.size() < m_pageSize;
    if (page.isEmpty())
        return;
    const int first = int(m_deliveries.size());
    beginInsertRows({}, first, first + int(page.size()) - 1);
    for (Delivery &delivery : page)
        m_deliveries.push_back(std::move(delivery));
    endInsertRows();
}

// Only the top level grows by paging; file rows arrive with their package.
bool DeliveryListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_exhausted;
}

// A store failure while scrolling is logged and ends paging instead of reaching the view.
void DeliveryListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        readPage();
    } catch (const DataLayerError &error) {
        qCWarning(lcDeliveryList) << "deliveries page:" << error.text();
        m_exhausted = true;
    }
}

// Both levels map to their package: a top row through its row, a file row through its internal id
// minus one. An index from another model, or one past the loaded rows, gives null.
const Delivery *DeliveryListModel::deliveryAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const size_t row
        = index.internalId() == packageRow ? size_t(index.row()) : size_t(index.internalId() - 1);
    return row < m_deliveries.size() ? &m_deliveries[row] : nullptr;
}

// True only for a file row that is an index file, when its name or office name contains the
// search, all three passed through OriginalNames::searchable.
bool DeliveryListModel::matchesSearch(const QModelIndex &index) const
{
    if (!m_query || m_query->search.isEmpty() || !index.isValid()
        || index.internalId() == packageRow)
        return false;
    const Delivery *delivery = deliveryAt(index);
    if (!delivery || index.row() >= delivery->files.size())
        return false;
    const DeliveredFile &file = delivery->files.at(index.row());
    if (!file.isIndex)
        return false;
    const QString search = OriginalNames::searchable(m_query->search);
    return OriginalNames::searchable(file.name).contains(search)
        || OriginalNames::searchable(file.originalName).contains(search);
}

// A child row gets its parent's row plus one as its internal id. A file row as parent yields no
// index, so files never have children.
QModelIndex DeliveryListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return size_t(row) < m_deliveries.size() ? createIndex(row, column, packageRow)
                                                 : QModelIndex();
    if (parent.internalId() != packageRow || size_t(parent.row()) >= m_deliveries.size())
        return {};
    if (row >= m_deliveries[size_t(parent.row())].files.size())
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

// The parent of a file row is rebuilt from its id at column 0; internal id 4, for example, gives
// the package in row 3.
QModelIndex DeliveryListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == packageRow)
        return {};
    return createIndex(int(child.internalId() - 1), 0, packageRow);
}

int DeliveryListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_deliveries.size());
    // Only column 0 of a package has children, so the tree expands from the first column alone.
    if (parent.internalId() != packageRow || parent.column() != 0)
        return 0;
    const Delivery *delivery = deliveryAt(parent);
    return delivery ? int(delivery->files.size()) : 0;
}

int DeliveryListModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

// Answered through rowCount, so a package with no files shows no expander.
bool DeliveryListModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant DeliveryListModel::data(const QModelIndex &index, int role) const
{
    const Delivery *delivery = deliveryAt(index);
    if (!delivery)
        return {};
    if (index.internalId() == packageRow)
        return packageData(*delivery, index.column(), role);
    if (index.row() >= delivery->files.size())
        return {};
    const DeliveredFile &file = delivery->files.at(index.row());
    // The search mark is answered here, because fileData has no access to the query.
    if (role == FoundActRole)
        return matchesSearch(index);
    return fileData(file, index.column(), role);
}

// Tooltips give the exact byte count on Size and the upload start on the upload-end column. A
// negative server size gives neither text nor tooltip.
QVariant DeliveryListModel::packageData(const Delivery &delivery, int column, int role) const
{
    if (role == Qt::ToolTipRole && column == Size && delivery.serverSize >= 0)
        return bytesText(delivery.serverSize);
    if (role == Qt::ToolTipRole && column == UploadEnded)
        return QStringLiteral("Início do envio: ")
            + DeliveryWriter::momentText(delivery.uploadStarted);
    if (role == Qt::TextAlignmentRole && (column == Size || column == Attempts))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Package:
        return delivery.packageName;
    case UploadEnded:
        return DeliveryWriter::momentText(delivery.uploadEnded);
    case Version:
        return delivery.version;
    case ServerFolder:
        return delivery.serverFolder;
    case Size:
        return delivery.serverSize >= 0 ? sizeText(delivery.serverSize) : QString();
    case Attempts:
        return delivery.attempts;
    default:
        return {};
    }
}

// File rows fill only the Package, OfficeName and Size columns; the other columns stay empty.
QVariant DeliveryListModel::fileData(const DeliveredFile &file, int column, int role) const
{
    if (role == Qt::ToolTipRole && column == Package && file.isIndex)
        return QStringLiteral("Arquivo de índice do ato");
    if (role == Qt::ToolTipRole && column == Size)
        return bytesText(file.size);
    if (role == Qt::TextAlignmentRole && column == Size)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (column == Package)
        return file.name;
    if (column == OfficeName)
        return file.originalName;
    if (column == Size)
        return sizeText(file.size);
    return {};
}

// Other roles and vertical headers fall back to the base class.
QVariant DeliveryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractItemModel::headerData(section, orientation, role);
    switch (section) {
    case Package:
        return QStringLiteral("Pacote / arquivo");
    case OfficeName:
        return QStringLiteral("Arquivo da serventia");
    case UploadEnded:
        return QStringLiteral("Fim do envio");
    case Version:
        return QStringLiteral("Versão");
    case ServerFolder:
        return QStringLiteral("Pasta no servidor");
    case Size:
        return QStringLiteral("Tamanho");
    case Attempts:
        return QStringLiteral("Tentativas");
    default:
        return {};
    }
}

} // namespace tramora

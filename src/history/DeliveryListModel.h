#pragma once

#include "store/DeliveryJournal.h"

#include <QAbstractItemModel>

#include <optional>
#include <vector>

namespace tramora {

// The deliveries a query selects as a tree: one top row per package, in the order they were
// recorded, and below it one row per file it carried. Packages are read from the journal a
// page at a time, as a view scrolls to the end of what it holds (canFetchMore, fetchMore), so
// opening a period costs one page whatever the journal's size.
class DeliveryListModel final : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeliveryListModel)

public:
    enum Column {
        Package = 0,
        // On a file's row, the name the office gave it.
        OfficeName,
        UploadEnded,
        Version,
        ServerFolder,
        Size,
        Attempts,
        ColumnCount
    };
    // True on the row of an index file the search found, which the window shows in bold.
    static constexpr int FoundActRole = Qt::UserRole + 1;

    explicit DeliveryListModel(DeliveryJournal &journal, int pageSize = 200,
                               QObject *parent = nullptr);

    // Lists the deliveries of the query from its first page. Failures of the store raise
    // DataLayerError, with the list left empty.
    void reload(const DeliveryQuery &query);
    // Shows nothing until the next reload.
    void close();

    // The delivery of a top row, or of the package a file row belongs to.
    const Delivery *deliveryAt(const QModelIndex &index) const;
    // Whether the row is an index file whose name, the office's or the package's, holds the
    // query's search.
    bool matchesSearch(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    // A failure of the store is logged and ends the list where it is: views fetch while they
    // paint, where nothing may be thrown.
    void fetchMore(const QModelIndex &parent) override;

private:
    void readPage();
    QVariant packageData(const Delivery &delivery, int column, int role) const;
    QVariant fileData(const DeliveredFile &file, int column, int role) const;

    DeliveryJournal &m_journal;
    int m_pageSize;
    std::optional<DeliveryQuery> m_query;
    std::vector<Delivery> m_deliveries;
    bool m_exhausted = true;
};

} // namespace tramora

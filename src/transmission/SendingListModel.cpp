/*
 * Keeps the rows of the sending list in a vector sorted by caption and serves them to a view as
 * five flat columns. The progress column shows no text; it hands out its minimum, maximum and
 * position through its own roles. SendQueue adds a row as a worker starts, finds it by caption for
 * each notice, updates it, and removes it when the upload ends or a user deletes it.
 */
#include "transmission/SendingListModel.h"

#include <algorithm>

namespace tramora {

SendingListModel::SendingListModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

int SendingListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children, since the list is flat.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SendingListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : StatusColumn + 1;
}

QVariant SendingListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &r = m_rows[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case CaptionColumn:
            return r.caption;
        case ProgressColumn:
            // The progress column is drawn from the progress roles below, so its display text
            // stays empty.
            return QString();
        case TamanhoColumn:
            return r.tamanho;
        case TaxaColumn:
            return r.taxa;
        case StatusColumn:
            return r.status;
        }
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == StatusColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (index.column() == ProgressColumn) {
        switch (role) {
        case ProgressMinimumRole:
            return r.minimum;
        case ProgressMaximumRole:
            return r.maximum;
        case ProgressValueRole:
            return r.position;
        }
    }
    return {};
}

int SendingListModel::columnWidth(int section)
{
    // Widths follow the column order from caption to status; a section outside that range gets
    // width 0.
    static constexpr int widths[] = {250, 200, 110, 150, 260};
    return section >= CaptionColumn && section <= StatusColumn ? widths[section] : 0;
}

QVariant SendingListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > StatusColumn)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case CaptionColumn:
            return QStringLiteral("Arquivo(s) sendo Enviado(s)");
        case ProgressColumn:
            return QStringLiteral("Progresso...");
        case TamanhoColumn:
            return QStringLiteral("Tamanho");
        case TaxaColumn:
            return QStringLiteral("Taxa de Transfência");
        case StatusColumn:
            return QStringLiteral(" Status");
        }
    }
    if (role == Qt::TextAlignmentRole && section == StatusColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags SendingListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int SendingListModel::addRow(Row row)
{
    // upper_bound keeps the rows sorted by caption, and an equal caption goes after the existing
    // ones. For example, adding "B" to rows "A" and "C" inserts it at index 1 and returns 1.
    const auto at = std::upper_bound(
        m_rows.begin(), m_rows.end(), row.caption,
        [](const QString &caption, const Row &existing) { return caption < existing.caption; });
    const int index = static_cast<int>(at - m_rows.begin());
    beginInsertRows({}, index, index);
    m_rows.insert(at, std::move(row));
    endInsertRows();
    return index;
}

int SendingListModel::findRow(const QString &caption) const
{
    // This is a linear search that returns the first match. SendQueue reads -1 as a row that was
    // removed by hand.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].caption == caption)
            return static_cast<int>(i);
    }
    return -1;
}

void SendingListModel::updateRow(int index, const Row &values)
{
    if (index < 0 || index >= rowCount())
        return;
    Row &r = m_rows[static_cast<size_t>(index)];
    // The caption is restored after the copy, so an update cannot rename a row and break the sort
    // order or lookups by caption.
    const QString caption = r.caption;
    r = values;
    r.caption = caption;
    emit dataChanged(this->index(index, 0), this->index(index, StatusColumn));
}

bool SendingListModel::removeRowAt(int index)
{
    // An index out of range returns false and leaves the model untouched.
    if (index < 0 || index >= rowCount())
        return false;
    beginRemoveRows({}, index, index);
    m_rows.erase(m_rows.begin() + index);
    endRemoveRows();
    return true;
}

} // namespace tramora

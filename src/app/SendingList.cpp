/*
 * Wires the send queue's model into a table view, with column widths taken from the model. A
 * delegate draws the progress column as a style progress bar from three model roles. An event
 * filter removes the current row on Ctrl+Delete. Progress values are 64-bit while style bars take
 * int, so ranges above the int limit are divided down before drawing.
 */
#include "SendingList.h"

#include "transmission/SendQueue.h"
#include "transmission/SendingListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QTableView>

#include <limits>

namespace tramora {

namespace {

// The bar takes int; large packages count in bytes, so the range is scaled down to fit.
int scaled(qint64 value, qint64 maximum)
{
    // Example: maximum 5,000,000,000 gives a divisor of 5,000,000,000 / 2,147,483,647 + 1 = 3, so
    // the bar's maximum becomes 1,666,666,666. Minimum and value are divided by the same number,
    // which keeps their proportion.
    constexpr qint64 limit = std::numeric_limits<int>::max();
    if (maximum <= limit)
        return static_cast<int>(value);
    return static_cast<int>(value / (maximum / limit + 1));
}

class DeleteKeyFilter final : public QObject
{
public:
    // Parented to the view, so it is destroyed along with it.
    DeleteKeyFilter(QTableView &view, SendQueue &queue)
        : QObject(&view)
        , m_view(view)
        , m_queue(queue)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QModelIndex current = m_view.currentIndex();
            // Acts only on Ctrl+Delete with no other modifier, and only on a row that is both
            // current and selected. Any other key or combination goes on to the view.
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier
                && current.isValid() && m_view.selectionModel()->isRowSelected(current.row())) {
                m_queue.ListView_EnvioDelete(current.row());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView &m_view;
    SendQueue &m_queue;
};

} // namespace

QStyleOptionProgressBar sendingProgressBar(const QStyleOptionViewItem &option,
                                           const QModelIndex &index)
{
    const qint64 minimum = index.data(SendingListModel::ProgressMinimumRole).toLongLong();
    const qint64 maximum = index.data(SendingListModel::ProgressMaximumRole).toLongLong();
    const qint64 value = index.data(SendingListModel::ProgressValueRole).toLongLong();

    QStyleOptionProgressBar bar;
    // The bar is inset one pixel inside the cell on each side and draws no text.
    bar.rect = option.rect.adjusted(1, 1, -1, -1);
    bar.state = option.state | QStyle::State_Horizontal;
    bar.textVisible = false;
    if (maximum <= minimum) {
        // Minimum equal to maximum is the styles' busy indicator.
        bar.minimum = 0;
        bar.maximum = 1;
        bar.progress = 0;
        return bar;
    }
    // The value is clamped to the range first, so a report past either end draws a full or an
    // empty bar.
    bar.minimum = scaled(minimum, maximum);
    bar.maximum = scaled(maximum, maximum);
    bar.progress = scaled(std::clamp(value, minimum, maximum), maximum);
    return bar;
}

void SendingProgressDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    if (index.column() != SendingListModel::ProgressColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QStyleOptionProgressBar bar = sendingProgressBar(option, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
}

void showSendingList(QTableView &view, SendQueue &queue)
{
    view.setModel(&queue.model());
    QHeaderView *header = view.horizontalHeader();
    header->setVisible(true);
    // With stretching off, the last column keeps the model's width instead of filling the rest of
    // the view.
    header->setStretchLastSection(false);
    for (int column = 0; column < queue.model().columnCount(); ++column)
        header->resizeSection(column, SendingListModel::columnWidth(column));
    view.setItemDelegate(new SendingProgressDelegate(&view));
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.installEventFilter(new DeleteKeyFilter(view, queue));
}

} // namespace tramora

#pragma once

#include "history/DeliveryDays.h"

#include <QColor>
#include <QWidget>

#include <vector>

namespace tramora {

// A small bar chart of a period's days: the acts delivered and the acts refused each day side
// by side in two colours, with a legend of the period's totals, so that a bad day stands out.
// A period with more days than fit is drawn a few days to a bar.
class DeliveryChart final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeliveryChart)

public:
    explicit DeliveryChart(QWidget *parent = nullptr);

    // The period's days from from to to; days holds those with any act, in order.
    void setDays(const QDate &from, const QDate &to, std::vector<DeliveryDay> days);
    // Shows no period.
    void clear();
    const std::vector<DeliveryDay> &days() const { return m_days; }
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    qint64 totalDelivered() const;
    qint64 totalRefused() const;

    // The legend's two texts as they are drawn.
    QString deliveredLegend() const;
    QString refusedLegend() const;
    // The text shown for the bar under a point, or nothing outside the bars.
    QString toolTipAt(const QPoint &point) const;

    static QColor deliveredColour() { return QColor(0x2e, 0x7d, 0x32); }
    static QColor refusedColour() { return QColor(0xc6, 0x28, 0x28); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Days drawn as one bar when the period has more days than fit.
    struct Bar
    {
        QDate first;
        QDate last;
        qint64 delivered = 0;
        qint64 refused = 0;
    };
    std::vector<Bar> bars(int width) const;
    QRect plotArea() const;

    QDate m_from;
    QDate m_to;
    std::vector<DeliveryDay> m_days;
};

} // namespace tramora

/*
 * Draws a bar chart of the acts delivered and refused per day over a period, with a legend of
 * totals, a two-line scale and day labels. setDays stores the period and the daily counts and
 * schedules a repaint. bars() groups the days so that each bar slot is at least minimumSlot pixels
 * wide, and drops days outside the period. Both painting and tooltips call bars() with the same
 * plot width, so a point under the mouse maps to the bar drawn there.
 */
#include "DeliveryChart.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace tramora {

namespace {

// Two bars of two pixels and a gap: below that the days are drawn several to a bar.
constexpr int minimumSlot = 6;
// margin is the spacing in pixels around the legend and the plot; swatch is the side of the
// legend's colour squares.
constexpr int margin = 6;
constexpr int swatch = 10;

// The top of the scale: 1, 2 or 5 times a power of ten, at least the highest bar.
qint64 scaleTop(qint64 highest)
{
    // Example: for highest 37, the factors 1, 2 and 5 are all below 37, so the step becomes 10; 10
    // and 20 are still below, and 50 is returned. For highest 1 the result is 1. The caller passes
    // only values above zero.
    qint64 step = 1;
    while (true) {
        for (const qint64 factor : {1, 2, 5}) {
            if (step * factor >= highest)
                return step * factor;
        }
        step *= 10;
    }
}

QString dayText(const QDate &day)
{
    // Only day and month are shown; the year appears only in the tooltip.
    return day.toString(QStringLiteral("dd/MM"));
}

} // namespace

DeliveryChart::DeliveryChart(QWidget *parent)
    : QWidget(parent)
{
    // The vertical size is fixed at sizeHint's height of nine font lines, while the width
    // stretches with the tab.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Atos enviados e recusados por dia"));
}

void DeliveryChart::setDays(const QDate &from, const QDate &to, std::vector<DeliveryDay> days)
{
    m_from = from;
    m_to = to;
    m_days = std::move(days);
    update();
}

void DeliveryChart::clear()
{
    // An invalid period makes bars() return nothing, so the next paint shows the empty-period
    // text.
    setDays({}, {}, {});
}

qint64 DeliveryChart::totalDelivered() const
{
    qint64 total = 0;
    for (const DeliveryDay &day : m_days)
        total += day.delivered;
    return total;
}

qint64 DeliveryChart::totalRefused() const
{
    qint64 total = 0;
    for (const DeliveryDay &day : m_days)
        total += day.refused;
    return total;
}

QString DeliveryChart::deliveredLegend() const
{
    return QStringLiteral("Atos enviados: %1").arg(totalDelivered());
}

QString DeliveryChart::refusedLegend() const
{
    return QStringLiteral("Atos recusados: %1").arg(totalRefused());
}

QSize DeliveryChart::sizeHint() const
{
    return {600, fontMetrics().height() * 9};
}

QSize DeliveryChart::minimumSizeHint() const
{
    return {200, fontMetrics().height() * 9};
}

QRect DeliveryChart::plotArea() const
{
    const QFontMetrics metrics = fontMetrics();
    // The room left of the plot is the width of seven digits, for the scale labels.
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("0000000"));
    // The top leaves one text line plus two margins for the legend; the bottom leaves one line
    // plus a margin for the day labels.
    const int top = metrics.height() + 2 * margin;
    const int bottom = height() - metrics.height() - margin;
    return QRect(QPoint(labelWidth + margin, top), QPoint(width() - margin, bottom));
}

std::vector<DeliveryChart::Bar> DeliveryChart::bars(int width) const
{
    std::vector<Bar> result;
    // An invalid period, a reversed period or no width gives no bars.
    if (!m_from.isValid() || !m_to.isValid() || m_from > m_to || width <= 0)
        return result;
    const qint64 periodDays = m_from.daysTo(m_to) + 1;
    const qint64 fit = std::max(1, width / minimumSlot);
    // Example: 90 days over a width of 300 give fit = 50 and perBar = (90 + 49) / 50 = 2, so there
    // are 45 bars of two days each.
    const qint64 perBar = (periodDays + fit - 1) / fit;
    result.resize(size_t((periodDays + perBar - 1) / perBar));
    for (size_t i = 0; i < result.size(); ++i) {
        result[i].first = m_from.addDays(qint64(i) * perBar);
        // The last bar is clipped to m_to, so it covers fewer days when the period is not a
        // multiple of perBar.
        result[i].last = std::min(m_to, result[i].first.addDays(perBar - 1));
    }
    for (const DeliveryDay &day : m_days) {
        const qint64 offset = m_from.daysTo(day.day);
        // Days outside the period are skipped, so the index below never passes the last bar.
        if (offset < 0 || offset >= periodDays)
            continue;
        Bar &bar = result[size_t(offset / perBar)];
        bar.delivered += day.delivered;
        bar.refused += day.refused;
    }
    return result;
}

void DeliveryChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics metrics = fontMetrics();

    // The legend, at the top right.
    int x = width() - margin;
    // The legend is laid out right to left: the refused total sits at the right edge and the
    // delivered total to its left, each text with its colour square before it.
    for (const auto &[text, colour] : {std::pair{refusedLegend(), refusedColour()},
                                       std::pair{deliveredLegend(), deliveredColour()}}) {
        x -= metrics.horizontalAdvance(text);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QPoint(x, margin + metrics.ascent()), text);
        x -= swatch + 4;
        painter.fillRect(QRect(x, margin + (metrics.height() - swatch) / 2, swatch, swatch),
                         colour);
        x -= 3 * margin;
    }

    const QRect plot = plotArea();
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const std::vector<Bar> shown = bars(plot.width());
    qint64 highest = 0;
    for (const Bar &bar : shown)
        highest = std::max({highest, bar.delivered, bar.refused});
    // With no bars, or with every count at zero, the placeholder text is drawn instead of an empty
    // scale.
    if (shown.empty() || highest == 0) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Nenhum ato no período."));
        return;
    }

    // The scale: its top and its middle.
    const qint64 top = scaleTop(highest);
    painter.setPen(QPen(palette().color(QPalette::Mid), 0, Qt::DotLine));
    for (const qint64 value : {top, top / 2}) {
        // Example: with top 50 and a plot height of 100, the top line sits 100 pixels above the
        // axis and the line for 25 sits 50 above. Because top / 2 is integer division, a top of 1
        // puts its middle line at 0, on the axis.
        const int y = plot.bottom() - int(double(value) / double(top) * plot.height());
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.drawText(QRect(0, y - metrics.height() / 2, plot.left() - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
    }
    painter.setPen(palette().color(QPalette::Text));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());

    const double slot = double(plot.width()) / double(shown.size());
    // Each slot holds the two bars side by side. Each bar is half the slot less one pixel, but
    // never narrower than one pixel.
    const int barWidth = std::max(1, int(slot / 2) - 1);
    const auto barHeight = [&](qint64 value) {
        // Any nonzero count gets at least one pixel so small days stay visible; a zero count draws
        // nothing.
        return value == 0 ? 0 : std::max(1, int(double(value) / double(top) * plot.height()));
    };
    // Day labels as far apart as their width asks.
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00/00")) + 2 * margin;
    // Example: a label width of 50 with 6-pixel slots gives ceil(8.33) = 9, so every ninth bar
    // carries a date.
    const size_t labelEvery = size_t(std::max(1.0, std::ceil(labelWidth / slot)));
    for (size_t i = 0; i < shown.size(); ++i) {
        const int left = plot.left() + int(double(i) * slot);
        const int delivered = barHeight(shown[i].delivered);
        const int refused = barHeight(shown[i].refused);
        painter.fillRect(QRect(left + 1, plot.bottom() - delivered, barWidth, delivered),
                         deliveredColour());
        painter.fillRect(QRect(left + 1 + barWidth, plot.bottom() - refused, barWidth, refused),
                         refusedColour());
        if (i % labelEvery == 0)
            painter.drawText(QPoint(left + 1, plot.bottom() + metrics.ascent() + 2),
                             dayText(shown[i].first));
    }
}

QString DeliveryChart::toolTipAt(const QPoint &point) const
{
    const QRect plot = plotArea();
    const std::vector<Bar> shown = bars(plot.width());
    if (shown.empty() || point.x() < plot.left() || point.x() > plot.right()
        || point.y() < plot.top() || point.y() > plot.bottom())
        return {};
    const double slot = double(plot.width()) / double(shown.size());
    // The index is clamped to the last bar so that floating-point rounding at the right edge
    // cannot run past the end.
    const size_t i = std::min(shown.size() - 1, size_t(double(point.x() - plot.left()) / slot));
    const Bar &bar = shown[i];
    QString days = bar.first.toString(QStringLiteral("dd/MM/yyyy"));
    // A bar that spans several days shows its first and last dates.
    if (bar.last != bar.first)
        days += QStringLiteral(" a ") + bar.last.toString(QStringLiteral("dd/MM/yyyy"));
    return QStringLiteral("%1\nAtos enviados: %2\nAtos recusados: %3")
        .arg(days)
        .arg(bar.delivered)
        .arg(bar.refused);
}

bool DeliveryChart::event(QEvent *event)
{
    // Tooltip events are handled here and always consumed. An empty text, as outside the plot,
    // hides any tooltip already shown.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace tramora

#include "WidgetProgressDisplay.h"

#include <QProgressBar>
#include <QProgressDialog>

#include <climits>

namespace tramora {

namespace {

// Work that ends sooner shows no dialog at all.
constexpr int showAfterMs = 400;
// The bar counts in int; a history past that is shown in proportion.
int barValue(qint64 value, qint64 total)
{
    return total <= INT_MAX ? int(value) : int(value * INT_MAX / total);
}

} // namespace

WidgetProgressDisplay::WidgetProgressDisplay(QWidget *parent)
    : m_parent(parent)
{ }

WidgetProgressDisplay::~WidgetProgressDisplay()
{
    delete m_dialog;
}

void WidgetProgressDisplay::begin(const QString &label, qint64 total)
{
    delete m_dialog;
    m_dialog = new QProgressDialog(label, QStringLiteral("Cancelar"), 0, 0, m_parent);
    // How many records of how many, not a percentage: the count is what the office asked for.
    auto *bar = new QProgressBar(m_dialog);
    bar->setFormat(QStringLiteral("%v / %m"));
    m_dialog->setBar(bar);
    m_dialog->setWindowTitle(QStringLiteral("Tramora"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(showAfterMs);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    advance(0, total);
}

void WidgetProgressDisplay::advance(qint64 done, qint64 total)
{
    if (!m_dialog)
        return;
    // Until the total is known the bar only shows that the work is alive.
    if (total <= 0) {
        m_dialog->setRange(0, 0);
        m_dialog->setValue(0);
        return;
    }
    m_dialog->setRange(0, barValue(total, total));
    m_dialog->setValue(barValue(std::min(done, total), total));
}

bool WidgetProgressDisplay::cancelRequested() const
{
    return m_dialog && m_dialog->wasCanceled();
}

void WidgetProgressDisplay::end()
{
    delete m_dialog;
}

} // namespace tramora

#include "WidgetProgressDisplay.h"

#include <QProgressDialog>

namespace tramora {

namespace {

// Work that ends sooner shows no dialog at all.
constexpr int showAfterMs = 400;
// The dialog counts in int; a bar needs no finer steps than these.
constexpr qint64 barSteps = 1000;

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
    m_dialog = new QProgressDialog(label, QStringLiteral("Cancelar"), 0, int(barSteps), m_parent);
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
    m_dialog->setRange(0, int(barSteps));
    m_dialog->setValue(int(std::min(done, total) * barSteps / total));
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

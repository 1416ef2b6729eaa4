#include "transmission/SendPause.h"

#include "common/Clock.h"
#include "store/DataLayerError.h"
#include "store/Preferencias.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSendPause, "tramora.sendpause")

namespace tramora {

namespace {

// The stored value of a pause until resumed; a timed pause stores its end.
const QString untilResumed = QStringLiteral("ate-retomar");

} // namespace

SendPause::SendPause(Preferencias &store, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
{
    m_endCheck.setInterval(1000);
    connect(&m_endCheck, &QTimer::timeout, this, &SendPause::checkEnd);
    std::optional<QString> stored;
    try {
        stored = m_store.value(storeKey());
    } catch (const DataLayerError &failure) {
        qCWarning(lcSendPause) << "pause not read:" << failure.text();
    }
    if (!stored || stored->isEmpty())
        return;
    if (*stored == untilResumed) {
        m_paused = true;
        return;
    }
    const QDateTime end = QDateTime::fromString(*stored, Qt::ISODate);
    if (end.isValid() && end > m_clock.now()) {
        m_paused = true;
        m_until = end;
        scheduleEnd();
    }
}

bool SendPause::isPaused() const
{
    return m_paused && (!m_until || m_clock.now() < *m_until);
}

std::optional<QDateTime> SendPause::until() const
{
    return isPaused() ? m_until : std::nullopt;
}

void SendPause::pauseFor(int seconds)
{
    m_paused = true;
    m_until = m_clock.now().addSecs(seconds);
    store(m_until->toString(Qt::ISODate));
    scheduleEnd();
    emit changed();
}

void SendPause::pauseUntilResumed()
{
    m_paused = true;
    m_until.reset();
    m_endCheck.stop();
    store(untilResumed);
    emit changed();
}

void SendPause::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    m_until.reset();
    m_endCheck.stop();
    store(QString());
    emit changed();
}

QString SendPause::description() const
{
    if (!isPaused())
        return {};
    if (m_until)
        return QStringLiteral("Envio pausado até ")
            + m_until->toString(m_until->date() == m_clock.now().date()
                                    ? QStringLiteral("HH:mm")
                                    : QStringLiteral("dd/MM/yyyy HH:mm"));
    return QStringLiteral("Envio pausado até ser retomado");
}

void SendPause::store(const QString &value)
{
    // Held all the same when the store refuses it: only a restart would forget it.
    try {
        if (value.isEmpty())
            m_store.remove(storeKey());
        else
            m_store.setValue(storeKey(), value);
    } catch (const DataLayerError &failure) {
        qCWarning(lcSendPause) << "pause not stored:" << failure.text();
    }
}

void SendPause::scheduleEnd()
{
    // The queue asks isPaused() on every tick; this only tells the window and the tray when
    // the time ran out. The clock may be set by hand, so the check goes on until it did.
    m_endCheck.start();
}

void SendPause::checkEnd()
{
    if (!m_until) {
        m_endCheck.stop();
        return;
    }
    if (m_clock.now() < *m_until)
        return;
    m_endCheck.stop();
    m_paused = false;
    m_until.reset();
    store(QString());
    emit changed();
}

} // namespace tramora

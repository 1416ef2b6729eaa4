/*
 * Keeps the tray's one-word state and tooltip up to date from the send queue, the validation run,
 * the pause, the process folders, the clock and the delivery journal. Each source signal calls
 * reviewSoon, so a burst of signals leads to a single review, and a five-second timer also calls
 * review so that timed pauses and outages move on when no source speaks. review first updates the
 * two outage trackers, then works out the state by priority, and emits changed only when the state
 * or the tooltip differs. Every notification goes through notify, which does nothing while no
 * DesktopNotices is set.
 */
#include "transmission/ActivityStatus.h"

#include "batch/ValidationRun.h"
#include "common/Clock.h"
#include "store/DataLayerError.h"
#include "store/DeliveryJournal.h"
#include "transmission/PackageNames.h"
#include "transmission/SendPause.h"
#include "transmission/SendQueue.h"
#include "workspace/ProcessValues.h"

namespace tramora {

ActivityStatus::ActivityStatus(Sources sources, DesktopNotices *notices, QObject *parent)
    : QObject(parent)
    , m_sources(sources)
    , m_notices(notices)
{
    // The sources speak often (a notice per file); one look serves them all.
    m_soon.setSingleShot(true);
    // An interval of zero fires once control returns to the event loop, after the current burst of
    // signals has been handled.
    m_soon.setInterval(0);
    connect(&m_soon, &QTimer::timeout, this, &ActivityStatus::review);
    // A timed pause ends and an outage grows long without any source speaking.
    m_everyFewSeconds.setInterval(5000);
    connect(&m_everyFewSeconds, &QTimer::timeout, this, &ActivityStatus::review);
    m_everyFewSeconds.start();

    SendQueue *sending = &m_sources.sending;
    connect(sending, &SendQueue::actionCaptionChanged, this, &ActivityStatus::reviewSoon);
    connect(sending, &SendQueue::preparedFilesChanged, this, &ActivityStatus::reviewSoon);
    // m_online starts true, so the Central is not reported as unreachable before the first
    // connection check has answered.
    connect(sending, &SendQueue::connectionChecked, this, [this](bool online) {
        m_online = online;
        reviewSoon();
    });
    // Each upload's outcome overwrites the flag: one failed upload makes the state
    // WaitingForCentral, and the next successful upload clears it.
    connect(sending, &SendQueue::uploadEnded, this, [this](const QString &, bool sent) {
        m_lastUploadFailed = !sent;
        reviewSoon();
    });
    // The journal is asked once; each delivery recorded afterwards is told by the queue.
    try {
        m_lastDelivery = m_sources.deliveries.lastDelivery();
    } catch (const DataLayerError &) {
        // A store held by another program: "nenhum" until the next delivery.
    }
    connect(sending, &SendQueue::delivered, this, [this](const Delivery &delivery) {
        // Only a later end time replaces the stored one, so a delivery reported out of order
        // cannot move the shown date backwards.
        if (!m_lastDelivery || *m_lastDelivery < delivery.uploadEnded)
            m_lastDelivery = delivery.uploadEnded;
        reviewSoon();
    });
    ValidationRun *validation = &m_sources.validation;
    connect(validation, &ValidationRun::noticeChanged, this, &ActivityStatus::reviewSoon);
    connect(validation, &ValidationRun::fileListsChanged, this, &ActivityStatus::reviewSoon);
    connect(validation, &ValidationRun::setJudged, this, [this](const QString &, bool accepted) {
        // Accepted sets are not counted; the counter only gathers refusals until passFinished
        // reads it.
        if (!accepted)
            ++m_refusedInPass;
    });
    // One notification per pass, however many sets it refused: an office dropping a day's
    // acts must not get a notification per file.
    connect(validation, &ValidationRun::passFinished, this, [this] {
        // std::exchange reads the count and resets it in one step, so the next pass starts from
        // zero. For example, three refusals give the plural text with 3, and a pass with none
        // raises nothing.
        const int refused = std::exchange(m_refusedInPass, 0);
        if (refused == 1)
            notify(DesktopNotices::Topic::Refusals,
                   QStringLiteral("1 conjunto de arquivos foi recusado. Veja os motivos na aba "
                                  "05 - Inconsistência(s)."));
        else if (refused > 1)
            notify(DesktopNotices::Topic::Refusals,
                   QStringLiteral("%1 conjuntos de arquivos foram recusados. Veja os motivos na "
                                  "aba 05 - Inconsistência(s).")
                       .arg(refused));
        reviewSoon();
    });
    connect(&m_sources.pause, &SendPause::changed, this, &ActivityStatus::reviewSoon);
    // The tooltip always starts with "Tramora - " and so never equals the empty m_toolTip, which
    // means this first review always stores a state and a tooltip.
    review();
}

int ActivityStatus::waitingInPreparados() const
{
    // This is counted anew on every call, and toolTipOf calls it on each review.
    return static_cast<int>(markersIn(m_sources.values.vCaminhoPreparados).size());
}

int ActivityStatus::waitingInTransmitir() const
{
    return static_cast<int>(markersIn(m_sources.values.vCaminhoTransmissao).size());
}

void ActivityStatus::reviewSoon()
{
    // An active timer is left alone, so several signals in one burst still produce a single
    // review.
    if (!m_soon.isActive())
        m_soon.start();
}

void ActivityStatus::review()
{
    const bool running = m_sources.sending.isRunning();
    // Nothing is tried while the process is off: an outage is counted only while it runs.
    follow(m_folderOutage, running && m_sources.validation.dropFolderAway(),
           QStringLiteral("Uma pasta dos arquivos XML ou PDF está inacessível há 5 minutos. O "
                          "envio continua quando ela voltar."));
    // Either a failed connection check or a failed last upload counts as the Central being away.
    follow(m_centralOutage, running && (!m_online || m_lastUploadFailed),
           QStringLiteral("A Central não responde há 5 minutos. O envio continua quando ela "
                          "voltar."));

    const State state = currentState();
    const QString toolTip = toolTipOf(state);
    // The five-second timer wakes no listener unless something shown has changed. A new package
    // count or a new last delivery alters the tooltip, so changed is still emitted.
    if (state == m_state && toolTip == m_toolTip)
        return;
    m_state = state;
    m_toolTip = toolTip;
    emit changed();
}

void ActivityStatus::follow(Outage &outage, bool away, const QString &text)
{
    if (!away) {
        // Resetting also clears told, so a later outage is timed from its own start and can notify
        // again.
        outage = {};
        return;
    }
    const QDateTime now = m_sources.clock.now();
    if (!outage.since) {
        // The first review that sees the outage only records when it began.
        outage.since = now;
        return;
    }
    // told keeps each outage to one notification. For example, with since at 10:00:00, a review at
    // 10:04:58 does nothing, and one at 10:05:03 (303 s) notifies once.
    if (!outage.told && outage.since->secsTo(now) >= outageNoticeSeconds) {
        outage.told = true;
        notify(DesktopNotices::Topic::Outage, text);
    }
}

ActivityStatus::State ActivityStatus::currentState() const
{
    // The first check that matches wins. For example, when the folder is away and sending is
    // paused, the state is WaitingForFolder, and toolTipOf adds the pause line.
    if (!m_sources.sending.isRunning())
        return State::Stopped;
    if (m_sources.validation.dropFolderAway())
        return State::WaitingForFolder;
    if (!m_sources.validation.notice().isEmpty())
        return State::Failed;
    if (!m_online || m_lastUploadFailed)
        return State::WaitingForCentral;
    if (m_sources.pause.isPaused())
        return State::Paused;
    if (m_sources.sending.activeWorkers() > 0)
        return State::Sending;
    return State::Idle;
}

QString ActivityStatus::stateText() const
{
    return textOf(m_state);
}

QString ActivityStatus::textOf(State state) const
{
    switch (state) {
    case State::Stopped:
        return QStringLiteral("Processo de envio parado");
    case State::Failed:
        return QStringLiteral("Parado por uma falha");
    case State::WaitingForFolder:
        return QStringLiteral("Aguardando a pasta XML ou PDF");
    case State::WaitingForCentral:
        return QStringLiteral("Aguardando a Central");
    case State::Paused:
        // The pause gives its own text, including when it ends.
        return m_sources.pause.description();
    case State::Sending:
        return QStringLiteral("Enviando");
    case State::Idle:
        return QStringLiteral("Aguardando arquivos");
    }
    // This is reached only for a value that is none of the enumerators.
    return {};
}

QString ActivityStatus::toolTipOf(State state) const
{
    // Short: some desktops cut a tray's tooltip at 127 characters.
    QString text = QStringLiteral("Tramora - ") + textOf(state);
    // A pause that holds while something else is wrong is still worth knowing.
    if (state != State::Paused && m_sources.pause.isPaused())
        text += QStringLiteral("\nEnvio pausado");
    text += QStringLiteral("\nPreparados: %1   Transmitir: %2")
                .arg(waitingInPreparados())
                .arg(waitingInTransmitir());
    const std::optional<QDateTime> last = lastDelivery();
    text += QStringLiteral("\nÚltimo envio: ")
        + (last ? last->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QStringLiteral("nenhum"));
    return text;
}

void ActivityStatus::announceInstalledUpdate(const QString &version)
{
    notify(DesktopNotices::Topic::Update,
           QStringLiteral("O Tramora foi atualizado para a versão %1.").arg(version));
}

void ActivityStatus::notify(DesktopNotices::Topic topic, const QString &text)
{
    // When the pointer is null, the notification is dropped without any trace.
    if (m_notices)
        m_notices->notify(topic, QStringLiteral("Tramora"), text);
}

} // namespace tramora

#pragma once

#include "transmission/DesktopNotices.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <optional>

namespace tramora {

class Clock;
class DeliveryJournal;
class SendPause;
class SendQueue;
class ValidationRun;
struct ProcessValues;

// What the program is doing now, in a word for the tray: sending, waiting for files, waiting
// for a drop folder or the central, paused, or stopped. It follows the send queue, the
// validation run and the connection test, and raises the desktop notifications an office away
// from the window needs: the sets a pass refused, an outage that lasts, an installed update.
class ActivityStatus final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActivityStatus)

public:
    enum class State {
        Stopped,
        Failed,
        WaitingForFolder,
        WaitingForCentral,
        Paused,
        Sending,
        Idle
    };

    struct Sources
    {
        SendQueue &sending;
        ValidationRun &validation;
        const SendPause &pause;
        const ProcessValues &values;
        const Clock &clock;
        const DeliveryJournal &deliveries;
    };

    // Without notices, nothing is raised.
    ActivityStatus(Sources sources, DesktopNotices *notices, QObject *parent = nullptr);
    void setNotices(DesktopNotices *notices) { m_notices = notices; }

    State state() const { return m_state; }
    // The state in the office's words.
    QString stateText() const;
    // The state, the packages waiting in Preparados and in Transmitir, and the last delivery.
    QString toolTip() const { return m_toolTip; }
    int waitingInPreparados() const;
    int waitingInTransmitir() const;
    // When the last package reached the central, in this run or an earlier one; empty when
    // none did.
    std::optional<QDateTime> lastDelivery() const { return m_lastDelivery; }

    // Looks at everything again: the state, the tooltip, the outages' length. Happens on
    // every notice of the sources and every few seconds.
    void review();
    // Tells the office that this start runs the version an update put in place.
    void announceInstalledUpdate(const QString &version);

    // How long a drop folder or the central must stay out of reach before the office is told.
    static constexpr qint64 outageNoticeSeconds = 5 * 60;

signals:
    // The state or the tooltip changed.
    void changed();

private:
    struct Outage
    {
        std::optional<QDateTime> since;
        bool told = false;
    };

    State currentState() const;
    QString textOf(State state) const;
    QString toolTipOf(State state) const;
    void reviewSoon();
    void follow(Outage &outage, bool away, const QString &text);
    void notify(DesktopNotices::Topic topic, const QString &text);

    Sources m_sources;
    DesktopNotices *m_notices = nullptr;
    std::optional<QDateTime> m_lastDelivery;
    // The central did not take the last upload tried; cleared by one it takes.
    bool m_lastUploadFailed = false;
    bool m_online = true;
    int m_refusedInPass = 0;
    Outage m_folderOutage;
    Outage m_centralOutage;
    State m_state = State::Stopped;
    QString m_toolTip;
    QTimer m_soon;
    QTimer m_everyFewSeconds;
};

} // namespace tramora

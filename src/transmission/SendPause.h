#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <optional>

namespace tramora {

class Clock;
class Preferencias;

// The office's pause of the uploads: for a while or until resumed. It is kept in the store, so
// that a restart (a logoff, an update) does not send what the office held back. While it
// holds, the send queue starts no upload; what is under way finishes, and validation and
// packing go on.
class SendPause final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SendPause)

public:
    // Reads the pause the store holds; one whose time has passed is forgotten.
    SendPause(Preferencias &store, const Clock &clock, QObject *parent = nullptr);

    bool isPaused() const;
    // When a timed pause ends; empty for a pause until resumed and when not paused.
    std::optional<QDateTime> until() const;

    void pauseFor(int seconds);
    void pauseUntilResumed();
    void resume();

    // "Envio pausado até 14:30" or "Envio pausado até ser retomado"; empty when not paused.
    QString description() const;

    static QString storeKey() { return QStringLiteral("PausaEnvio"); }

signals:
    // A pause began or ended, by the office or by its time running out.
    void changed();

private:
    void store(const QString &value);
    void scheduleEnd();
    void checkEnd();

    Preferencias &m_store;
    const Clock &m_clock;
    bool m_paused = false;
    std::optional<QDateTime> m_until;
    QTimer m_endCheck;
};

} // namespace tramora

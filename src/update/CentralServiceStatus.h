#pragma once

#include "update/ServiceStatus.h"
#include "update/TVersionUpdate.h"

namespace tramora {

class History;
class MessageBoxes;
class ServiceMessageWindow;

// Where the running program is and how the central is asked.
struct CentralServiceSettings
{
    QString executablePath;
    QString extraCaFile;
    // Remembers the version last swapped in (UpdateJournal).
    QString journalFile;
    HttpsLimits questionLimits;
    HttpsLimits downloadLimits = VersionUpdateSettings().downloadLimits;
    int downloadPauseMs = 1000;
    int versionProbeTimeoutMs = VersionUpdateSettings().versionProbeTimeoutMs;

    // The program at executablePath, trusting the workspace's "Data/CentralCA.pem" beside
    // the system's authorities, with its journal in Data.
    static CentralServiceSettings forExecutable(const QString &executablePath);
};

// The start-up questions asked of the central's HTTPS service, with their codes shown in
// the message window: #000 update, #001 refused files, #002 maintenance, #003 download.
class CentralServiceStatus final : public ServiceStatus
{
public:
    // Notices of automatic mode, and those that must not come back as a box at every start,
    // go to history; without one they are shown as boxes.
    CentralServiceStatus(CentralServiceSettings settings, MessageBoxes &messages,
                         History *history = nullptr);

    // Without a window the codes and the progress have no visible effect.
    void setMessageWindow(ServiceMessageWindow *window) { m_window = window; }

    ServiceVerdict checkAtStart(const QString &Cns, const QString &appVersion, bool Processo,
                                QString &lVersion) override;

    // True when the start ended on a new program swapped in while in automatic mode: it is to
    // be started (startInPlace) once this one has let go of the workspace.
    bool restartRequested() const { return m_restartRequested; }

    // The download's progress handlers.
    void oWebWorkBegin(qint64 expected);
    void oWebWork(qint64 arrived);
    void oWebWorkEnd();

private:
    // False when the start is to end.
    bool updateTo(TVersionUpdate &update, const QString &appVersion, const QString &lVersion,
                  bool Processo);
    void note(const QString &text);
    void showNotice(const QString &code, const QString &message, const QString &local,
                    const QString &web);

    CentralServiceSettings m_settings;
    MessageBoxes &m_messages;
    History *m_history = nullptr;
    ServiceMessageWindow *m_window = nullptr;
    qint64 m_maximum = 0;
    bool m_restartRequested = false;
};

} // namespace tramora

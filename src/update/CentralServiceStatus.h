#pragma once

#include "update/ServiceStatus.h"
#include "update/TVersionUpdate.h"

namespace tramora {

class MessageBoxes;
class ServiceMessageWindow;

// Where the running program is and how the central is asked.
struct CentralServiceSettings
{
    QString executablePath;
    QString extraCaFile;
    HttpsLimits questionLimits;
    HttpsLimits downloadLimits = VersionUpdateSettings().downloadLimits;
    int downloadPauseMs = 1000;

    // The program at executablePath, trusting the workspace's "Data/CentralCA.pem" beside
    // the system's authorities.
    static CentralServiceSettings forExecutable(const QString &executablePath);
};

// The start-up questions asked of the central's HTTPS service, with their codes shown in
// the message window: #000 update, #001 refused files, #002 maintenance, #003 download.
class CentralServiceStatus final : public ServiceStatus
{
public:
    CentralServiceStatus(CentralServiceSettings settings, MessageBoxes &messages);

    // Without a window the codes and the progress have no visible effect.
    void setMessageWindow(ServiceMessageWindow *window) { m_window = window; }

    ServiceVerdict checkAtStart(const QString &Cns, const QString &appVersion,
                                QString &lVersion) override;

    // The download's progress handlers.
    void oWebWorkBegin(qint64 expected);
    void oWebWork(qint64 arrived);
    void oWebWorkEnd();

private:
    void showNotice(const QString &code, const QString &message, const QString &local,
                    const QString &web);

    CentralServiceSettings m_settings;
    MessageBoxes &m_messages;
    ServiceMessageWindow *m_window = nullptr;
    qint64 m_maximum = 0;
};

} // namespace tramora

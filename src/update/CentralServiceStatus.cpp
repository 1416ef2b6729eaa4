#include "update/CentralServiceStatus.h"

#include "common/MessageBoxes.h"
#include "store/DataModule.h"
#include "update/ServiceMessageWindow.h"

#include <QDir>
#include <QFileInfo>

namespace tramora {

CentralServiceSettings CentralServiceSettings::forExecutable(const QString &executablePath)
{
    CentralServiceSettings settings;
    settings.executablePath = executablePath;
    settings.extraCaFile
        = QDir(QFileInfo(executablePath).path())
              .filePath(DataModule::dataFolderName() + QStringLiteral("/CentralCA.pem"));
    return settings;
}

CentralServiceStatus::CentralServiceStatus(CentralServiceSettings settings, MessageBoxes &messages)
    : m_settings(std::move(settings))
    , m_messages(messages)
{ }

void CentralServiceStatus::showNotice(const QString &code, const QString &message,
                                      const QString &local, const QString &web)
{
    if (!m_window)
        return;
    m_window->setMessage(message);
    m_window->setCode(code);
    m_window->setProgress(0, 0);
    m_window->setVersions(local, web);
}

ServiceVerdict CentralServiceStatus::checkAtStart(const QString &Cns, const QString &appVersion,
                                                  QString &lVersion)
{
    VersionUpdateSettings settings{Cns,
                                   appVersion,
                                   m_settings.extraCaFile,
                                   m_settings.questionLimits,
                                   m_settings.downloadLimits,
                                   m_settings.downloadPauseMs};
    TVersionUpdate update(std::move(settings), m_messages,
                          TransferProgress{[this](qint64 expected) { oWebWorkBegin(expected); },
                                           [this](qint64 arrived) { oWebWork(arrived); },
                                           [this] { oWebWorkEnd(); }});
    const QString &executable = m_settings.executablePath;

    update.CheckUpdates(executable, false, lVersion, false);
    // An empty answer says nothing about the published version (the service may be out of
    // reach): the running program stays.
    if (!lVersion.isEmpty() && lVersion != appVersion) {
        showNotice(QStringLiteral("Código: #000"),
                   QStringLiteral("Atualizando o aplicativo de envio, Código acima! Verifique, "
                                  "Vide Manual de Integração OLU"),
                   appVersion, lVersion);
        if (m_window)
            m_window->showWithoutBlocking();
        if (update.Download(executable) != TVersionUpdate::downloadFailed())
            m_messages.information(
                QStringLiteral("Favor reiniciar para executar nova aplicação. Obrigado!"));
        if (m_window)
            m_window->hideWindow();
        return ServiceVerdict::EndApplication;
    }

    QString refused;
    update.CheckUpdates(executable, true, refused, false);
    if (!refused.isEmpty()) {
        showNotice(QStringLiteral("Código: #001"),
                   QStringLiteral(
                       "Existem inconsistências no(s) arquivo(s) enviados, entre em contado com a "
                       "OLU, e informe o Código acima! Verifique, Vide Manual de Integração OLU:"),
                   appVersion, lVersion);
        if (m_window)
            m_window->showModally();
        return ServiceVerdict::EndApplication;
    }

    QString maintenance;
    update.CheckUpdates(executable, false, maintenance, true);
    if (!maintenance.isEmpty()) {
        showNotice(QStringLiteral("Código: #002"),
                   QStringLiteral("Serviço de einvio de arquivos em manutenção, Código acima! "
                                  "Verifique, Vide Manual de Integração OLU:")
                       + QStringLiteral("\r\n") + maintenance,
                   appVersion, lVersion);
        if (m_window)
            m_window->showModally();
        return ServiceVerdict::EndApplication;
    }
    return ServiceVerdict::Proceed;
}

void CentralServiceStatus::oWebWorkBegin(qint64 expected)
{
    m_maximum = expected > 0 ? expected : 0;
    if (!m_window)
        return;
    m_window->setProgress(0, m_maximum);
    m_window->setMessage(QStringLiteral("Atualizando o aplicativo de envio, código acima!"));
    m_window->setCode(QStringLiteral("Código: #003"));
}

void CentralServiceStatus::oWebWork(qint64 arrived)
{
    if (m_window)
        m_window->setProgress(arrived, m_maximum);
}

void CentralServiceStatus::oWebWorkEnd()
{
    if (!m_window)
        return;
    m_window->setProgress(m_maximum, m_maximum);
    m_window->setMessage(QStringLiteral("Download concluído!"));
}

} // namespace tramora

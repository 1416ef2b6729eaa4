/*
 * Runs the start-up questions to the central's HTTPS service and turns each answer into a verdict.
 * checkAtStart builds one TVersionUpdate whose progress handlers drive the message window, then
 * asks in turn for the published version, for refused files and for maintenance; a refusal or a
 * maintenance answer shows a coded notice and ends the start. A newer published version goes
 * through updateTo, which reads the UpdateJournal first so that a version swapped in once is never
 * downloaded again. Notices go to history when one is given, otherwise to boxes; m_maximum is
 * shared by the three progress handlers.
 */
#include "update/CentralServiceStatus.h"

#include "common/MessageBoxes.h"
#include "store/DataModule.h"
#include "update/HistoryNotices.h"
#include "update/ServiceMessageWindow.h"
#include "update/UpdateJournal.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace tramora {

namespace {

// Told only in automatic mode, after a swap, when the new program is to be started in place of
// this one.
QString restartedMessage(const QString &from, const QString &to)
{
    return QStringLiteral("Aplicativo de envio atualizado da versão ") + from
        + QStringLiteral(" para a versão ") + to
        + QStringLiteral("; o Tramora foi reiniciado automaticamente.");
}

// Told when the journal names the published version but another one runs; the journal's flag keeps
// it to a single telling.
QString notTakenMessage(const QString &published, const QString &running)
{
    return QStringLiteral("A OLU publica a versão ") + published
        + QStringLiteral(" do aplicativo de envio, que já foi instalada uma vez, mas o "
                         "aplicativo em uso é a versão ")
        + running
        + QStringLiteral(". A atualização não será repetida; procure o suporte da Quarel.");
}

} // namespace

// Both files are resolved against the executable's folder, not the working directory: for
// "/opt/t/tramora" the CA file is "/opt/t/" plus the data folder's name plus "/CentralCA.pem".
CentralServiceSettings CentralServiceSettings::forExecutable(const QString &executablePath)
{
    CentralServiceSettings settings;
    settings.executablePath = executablePath;
    settings.extraCaFile
        = QDir(QFileInfo(executablePath).path())
              .filePath(DataModule::dataFolderName() + QStringLiteral("/CentralCA.pem"));
    settings.journalFile = UpdateJournal::fileBeside(executablePath);
    return settings;
}

CentralServiceStatus::CentralServiceStatus(CentralServiceSettings settings, MessageBoxes &messages,
                                           History *history)
    : m_settings(std::move(settings))
    , m_messages(messages)
    , m_history(history)
{ }

// With a history the text is logged under the executable's file name, for example "tramora";
// without one it becomes a box.
void CentralServiceStatus::note(const QString &text)
{
    if (m_history)
        HistoryNotices(*m_history, QFileInfo(m_settings.executablePath).fileName())
            .information(text);
    else
        m_messages.information(text);
}

void CentralServiceStatus::showNotice(const QString &code, const QString &message,
                                      const QString &local, const QString &web)
{
    // Without a window nothing is shown, and the caller goes on as if the notice had been seen.
    if (!m_window)
        return;
    m_window->setMessage(message);
    m_window->setCode(code);
    // Setting the bar to 0 of 0 clears what a download may have left in it.
    m_window->setProgress(0, 0);
    m_window->setVersions(local, web);
}

ServiceVerdict CentralServiceStatus::checkAtStart(const QString &Cns, const QString &appVersion,
                                                  bool Processo, QString &lVersion)
{
    VersionUpdateSettings settings{Cns,
                                   appVersion,
                                   m_settings.extraCaFile,
                                   m_settings.questionLimits,
                                   m_settings.downloadLimits,
                                   m_settings.downloadPauseMs,
                                   m_settings.versionProbeTimeoutMs};
    const QString &executable = m_settings.executablePath;
    // Declared before update, so it is destroyed after it: update holds tell for its whole life.
    std::optional<HistoryNotices> unattended;
    if (Processo && m_history)
        unattended.emplace(*m_history, QFileInfo(executable).fileName());
    MessageBoxes &tell = unattended ? static_cast<MessageBoxes &>(*unattended) : m_messages;
    // The handlers capture this; update is local to this call, so it never outlives the object.
    TVersionUpdate update(std::move(settings), tell,
                          TransferProgress{[this](qint64 expected) { oWebWorkBegin(expected); },
                                           [this](qint64 arrived) { oWebWork(arrived); },
                                           [this] { oWebWorkEnd(); }});

    // The two flags choose the question; both false asks for the published version, which lands in
    // lVersion.
    update.CheckUpdates(executable, false, lVersion, false);
    // Blanks and line breaks around the answer are not part of the version. An empty answer
    // says nothing about the published version (the service may be out of reach): the
    // running program stays.
    lVersion = lVersion.trimmed();
    // For an answer of "2.1.0\n" and a running "2.0.9", the trimmed "2.1.0" differs and updateTo
    // decides; for "2.0.9" no update is tried. A false from updateTo ends the start.
    if (!lVersion.isEmpty() && lVersion != appVersion.trimmed()
        && !updateTo(update, appVersion, lVersion, Processo))
        return ServiceVerdict::EndApplication;

    QString refused;
    // Any non-empty answer, whatever its text, counts as refused files.
    update.CheckUpdates(executable, true, refused, false);
    if (!refused.isEmpty()) {
        showNotice(QStringLiteral("Código: #001"),
                   QStringLiteral(
                       "Existem inconsistências no(s) arquivo(s) enviados, entre em contado com a "
                       "OLU, e informe o Código acima! Verifique, Vide Manual de Integração OLU:"),
                   appVersion, lVersion);
        // Returns only once the user has closed the window; without one the start still ends.
        if (m_window)
            m_window->showModally();
        return ServiceVerdict::EndApplication;
    }

    QString maintenance;
    // The last flag asks about maintenance; the central's text follows the code on a new line of
    // the notice.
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

bool CentralServiceStatus::updateTo(TVersionUpdate &update, const QString &appVersion,
                                    const QString &lVersion, bool Processo)
{
    // The journal is read before anything is shown or downloaded.
    UpdateJournal journal(m_settings.journalFile);
    // Example: the journal holds "2.1.0", the central publishes "2.1.0" and "2.0.9" runs, so the
    // previous program was put back; the start goes on with it.
    if (journal.installedVersion() == lVersion) {
        // Swapped in once already and yet not the program running (the previous one was put
        // back): swapping it in again would end every start the same way.
        if (!journal.officeTold()) {
            note(notTakenMessage(lVersion, appVersion));
            journal.recordOfficeTold();
        }
        return true;
    }

    showNotice(QStringLiteral("Código: #000"),
               QStringLiteral("Atualizando o aplicativo de envio, Código acima! Verifique, "
                              "Vide Manual de Integração OLU"),
               appVersion, lVersion);
    // Not blocking, so the download's progress handlers can redraw the window while Download runs.
    if (m_window)
        m_window->showWithoutBlocking();
    const TVersionUpdate::DownloadResult result
        = update.Download(m_settings.executablePath, lVersion);
    // Stays false for Swapped: the start ends, since the new program only runs once this one is
    // gone.
    bool goOn = false;
    switch (result) {
    case TVersionUpdate::DownloadResult::Swapped:
        // Recorded at once, so a start that still runs the old program takes the branch above
        // instead of swapping again.
        journal.recordInstalled(lVersion);
        if (Processo) {
            note(restartedMessage(appVersion, lVersion));
            // Read by the caller through restartRequested to start the new program with
            // startInPlace.
            m_restartRequested = true;
        } else {
            m_messages.information(
                QStringLiteral("Favor reiniciar para executar nova aplicação. Obrigado!"));
        }
        break;
    case TVersionUpdate::DownloadResult::FolderNotWritable:
        // Nothing changed and nothing will until the folder is opened: the office works on.
        goOn = true;
        break;
    case TVersionUpdate::DownloadResult::Failed:
        // Unattended, the office keeps sending with the program it has; the next start tries
        // again.
        goOn = Processo;
        break;
    }
    // Hidden on every outcome, including the one that goes on.
    if (m_window)
        m_window->hideWindow();
    return goOn;
}

void CentralServiceStatus::oWebWorkBegin(qint64 expected)
{
    // An unknown length (-1) or a zero one both give a maximum of 0.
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
    // Fills the bar whatever share of the maximum the last oWebWork call reached.
    m_window->setProgress(m_maximum, m_maximum);
    m_window->setMessage(QStringLiteral("Download concluído!"));
}

} // namespace tramora

/*
 * Runs the start-up steps that need no window, over one cleaned application folder.
 * createDataModule builds the store and keeps ownership of it; prepareWorkspace then fills the
 * process values, makes the workspace folders and writes the embedded files. prepareWorkspace also
 * works when no data module was created or opened; it then skips only the parameter reload.
 * Messages go through the injected MessageBoxes, so a test can run the sequence without windows.
 */
#include "workspace/Startup.h"

#include "common/LgpdInformationTypes.h"
#include "common/MessageBoxes.h"
#include "store/DataLayerError.h"
#include "workspace/AppVersion.h"
#include "workspace/EmbeddedFiles.h"
#include "workspace/ProgramFiles.h"
#include "workspace/StandardVersions.h"
#include "workspace/Workspace.h"

#include <QDir>

namespace tramora {

StartupSequence::StartupSequence(StartupEnvironment environment, MessageBoxes &messages,
                                 const Clock &clock)
    : m_environment(std::move(environment))
    , m_messages(messages)
    , m_clock(clock)
{
    // Without a trailing separator, as every path is built by appending "/" and a name.
    m_environment.applicationFolder = QDir::cleanPath(m_environment.applicationFolder);
}

DataModule &StartupSequence::createDataModule()
{
    // The module is created from the cleaned folder, so "Data" and every other path below it are
    // joined with a single "/".
    m_dataModule = std::make_unique<DataModule>(
        DataModule::Options{m_environment.applicationFolder, m_environment.computerName},
        m_messages, m_clock);
    m_dataModule->DataModuleCreate();
    return *m_dataModule;
}

StartupSequence::Outcome StartupSequence::prepareWorkspace()
{
    m_values.vLgpdTipoInforcacao = lgpdInformationTypeLines();
    m_values.vCaminhoDoExecutavel = m_environment.applicationFolder;

    // An empty check skips the test. A refusal returns Quit before any folder or file is written.
    if (m_environment.networkPathCheck
        && m_environment.networkPathCheck(m_values.vCaminhoDoExecutavel)) {
        m_messages.error(networkPathRefusalMessage());
        return Outcome::Quit;
    }

    // Reload only over an open store; a failure is shown, and start-up goes on with the parameters
    // already held.
    if (m_dataModule && m_dataModule->isOpen()) {
        try {
            m_dataModule->reloadParametros();
        } catch (const DataLayerError &failure) {
            m_messages.error(failure.text());
        }
    }

    createWorkspaceFolders(m_values.vCaminhoDoExecutavel, m_values);
    // Start-up goes on whether or not the stale file could be removed.
    if (!m_environment.executablePath.isEmpty())
        removeStaleDownload(m_environment.executablePath);
    m_values.vLimiteMaximoPaginaPDF = 0;
    m_values.appVersion = applicationVersion();
    setStandardVersionDates(m_values);

    // Written last, into the folders that createWorkspaceFolders has just made.
    EmbeddedFileWriter(m_values.vCaminhoDoExecutavel, m_messages).writeAll();
    return Outcome::Proceed;
}

} // namespace tramora

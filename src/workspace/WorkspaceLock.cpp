#include "workspace/WorkspaceLock.h"

#include "store/DataModule.h"

#include <QDir>

namespace tramora {

namespace {

QString dataFolderOf(const QString &applicationFolder)
{
    return applicationFolder + QLatin1Char('/') + DataModule::dataFolderName();
}

} // namespace

WorkspaceLock::WorkspaceLock(const QString &applicationFolder)
    : m_dataFolder(dataFolderOf(applicationFolder))
    , m_lock(m_dataFolder + QLatin1Char('/') + fileName())
{
    // The lock lives as long as the program, however long that is: only a dead owner makes
    // it stale, never its age.
    m_lock.setStaleLockTime(0);
}

bool WorkspaceLock::tryLock()
{
    QDir().mkpath(m_dataFolder);
    return m_lock.tryLock(0);
}

QString WorkspaceLock::refusalMessage(const QString &applicationFolder)
{
    return QStringLiteral("O Tramora já está aberto nesta pasta (%1).\r\n"
                          "Use a janela que já está aberta: dois programas na mesma pasta "
                          "enviariam os mesmos arquivos. Este será fechado.")
        .arg(QDir::toNativeSeparators(applicationFolder));
}

} // namespace tramora

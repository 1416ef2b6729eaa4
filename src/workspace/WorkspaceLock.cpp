#include "workspace/WorkspaceLock.h"

#include "store/DataModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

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
    if (m_lock.tryLock(0))
        return true;
    // A lock naming this very process on this computer was left by an earlier life of the
    // program whose number the system has given again (after a power cut, at an automatic
    // start): this program holds no lock yet, so it is not a live owner's. Windows writes the
    // computer's name in capitals.
    qint64 owner = 0;
    QString computer;
    QString program;
    if (m_lock.getLockInfo(&owner, &computer, &program)
        && owner == QCoreApplication::applicationPid()
        && computer.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0
        && m_lock.removeStaleLockFile())
        return m_lock.tryLock(0);
    return false;
}

QString WorkspaceLock::refusalMessage(const QString &applicationFolder)
{
    return QStringLiteral("O Tramora já está aberto nesta pasta (%1).\r\n"
                          "Use a janela que já está aberta: dois programas na mesma pasta "
                          "enviariam os mesmos arquivos. Este será fechado.")
        .arg(QDir::toNativeSeparators(applicationFolder));
}

} // namespace tramora

/*
 * Starts a program detached, in its own folder, through QProcess.
 */
#include "update/ProgramRestart.h"

#include <QFileInfo>
#include <QProcess>

namespace tramora {

bool startInPlace(const QString &executable)
{
    return QProcess::startDetached(executable, {}, QFileInfo(executable).path());
}

} // namespace tramora

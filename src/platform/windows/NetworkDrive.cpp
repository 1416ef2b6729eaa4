#include "platform/NetworkDrive.h"

#include "platform/windows/WidePath.h"

#include <QDir>

#include <windows.h>

namespace tramora {

bool isOnNetworkDrive(const QString &folder)
{
    const QString native = QDir::toNativeSeparators(QDir(folder).absolutePath());
    if (native.startsWith(QLatin1String("\\\\")))
        return true; // "\\server\share", however it was reached
    // "X:\" of a drive mapped to a share.
    const QString root = native.left(3);
    if (root.size() < 3 || root.at(1) != QLatin1Char(':'))
        return false;
    return GetDriveTypeW(root.toStdWString().c_str()) == DRIVE_REMOTE;
}

} // namespace tramora

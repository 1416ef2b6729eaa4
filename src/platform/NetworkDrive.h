#pragma once

#include <QString>

namespace tramora {

// The folder lies on a network file system: a mapped network drive or a UNC path on Windows;
// NFS, SMB/CIFS and the like on POSIX.
bool isOnNetworkDrive(const QString &folder);

} // namespace tramora

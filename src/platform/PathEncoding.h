#pragma once

#include <QByteArray>
#include <QString>

namespace tramora {

// A path as the C libraries (libxml2, libzip) take it: the file system's own bytes on POSIX;
// UTF-8 on Windows, where those libraries turn it into a wide path themselves, so that a
// name outside the ANSI code page ("cartório") still opens.
QByteArray pathForLibraries(const QString &path);

} // namespace tramora

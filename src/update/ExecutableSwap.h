#pragma once

#include <QString>

namespace tramora {

// path with its extension replaced by, or (when it has none) extended with, extension
// (".new", ".old").
QString withExtension(const QString &path, const QString &extension);

// True when the file is an executable this machine runs: an ELF file of the running
// program's class, byte order and machine.
bool isExecutableOfThisPlatform(const QString &path);

// Puts the downloaded program in place of the executable, keeping the executable's
// permissions; the previous program stays beside it as ".old" (an older ".old" goes). The
// folder never lacks a program under the executable's name, and a failed step leaves the
// executable as it was. False when the swap did not happen.
bool swapInExecutable(const QString &downloaded, const QString &executable);

} // namespace tramora

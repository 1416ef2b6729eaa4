#pragma once

#include <QString>

namespace tramora {

// True when the file is a whole executable this machine runs: an ELF file of the running
// program's class, byte order and machine that holds every segment and section it declares.
bool isExecutableOfThisPlatform(const QString &path);

// Puts the downloaded program in place of the executable, keeping the executable's
// permissions; the previous program stays beside it as ".old" (an older ".old" goes). The
// folder never lacks a program under the executable's name, and a failed step leaves the
// executable as it was; the new program and the folder are on the disk before the rename.
// False when the swap did not happen.
bool swapInExecutable(const QString &downloaded, const QString &executable);

} // namespace tramora

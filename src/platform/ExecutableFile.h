#pragma once

#include <QString>

namespace tramora {

// True when the file is a whole program this machine runs: built for its processor and
// system, and holding every part its headers declare, so that a download cut short anywhere
// is refused.
bool isExecutableOfThisPlatform(const QString &path);

// Puts the downloaded program in place of the executable; the executable stays beside it
// under previous (an older file there goes). The folder never lacks a program under the
// executable's name, and a failed step leaves the executable as it was; the new program is on
// the disk before it takes the executable's name. Where files carry permissions, the new
// program gets the executable's. False when the swap did not happen.
bool swapInExecutable(const QString &downloaded, const QString &executable,
                      const QString &previous);

} // namespace tramora

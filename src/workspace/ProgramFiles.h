#pragma once

#include <QString>

namespace tramora {

// path with its extension replaced by, or (when it has none) extended with, extension
// (".new", ".old").
QString withExtension(const QString &path, const QString &extension);

// Where a new program is downloaded before it replaces the executable.
QString downloadedProgramPath(const QString &executable);
// Where the program that was replaced stays.
QString previousProgramPath(const QString &executable);

// A download broken off (the program killed, the machine switched off) leaves its file beside
// the executable; only the holder of the workspace may remove it. False when one is there and
// could not be removed.
bool removeStaleDownload(const QString &executable);

} // namespace tramora

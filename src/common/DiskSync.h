#pragma once

#include <QString>

namespace tramora {

// Waits until the file's content, or the folder's list of names, is on the disk, so that a
// rename made afterwards cannot survive a power cut that the data it names does not. False
// when that could not be made sure.
bool syncToDisk(const QString &path);

} // namespace tramora

#pragma once

#include <QString>

namespace tramora {

// Forces a file's bytes, or a folder's entries (a rename, a new name), onto the disk. False
// when the system reports that they may not be there.
bool syncFile(const QString &path);
bool syncFolder(const QString &path);
// Forces everything written on the file system that holds path onto the disk, so that many
// files written without their own sync cost one flush.
bool syncFileSystemOf(const QString &path);

enum class RenameResult {
    Done,
    Occupied, // another file already has the target name; nothing was touched
    OtherVolume, // the target is on another file system
    InUse, // another program holds the file in a way that forbids moving it (Windows)
    Failed,
};

// Renames within one file system without ever replacing a file at the target, so that a file
// another program writes under that name at any instant survives.
RenameResult renameWithoutReplacing(const QString &from, const QString &to);
// The same, replacing what the target holds in one step.
RenameResult renameReplacing(const QString &from, const QString &to);

// Copies source into a new file at target that did not exist before, checking every write
// and forcing the copy onto the disk; the copy's size must then equal the source's. On any
// failure, a full disk included, target is removed and false is returned.
bool copyVerified(const QString &source, const QString &target);

} // namespace tramora

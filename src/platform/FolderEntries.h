#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tramora {

struct FolderEntry
{
    enum class Kind {
        RegularFile, // or a link to one
        Folder, // or a link to one
        Other, // a pipe, a device, a dangling link, or what could not be looked at
    };
    QString name;
    // A name whose bytes are not UTF-8 (only POSIX systems have them); name then shows the
    // bytes as Latin-1 and opens nothing.
    bool undecodable = false;
    Kind kind = Kind::Other;
};

// The entries of a folder but "." and "..", in the order the file system gives them. With
// suffix, only the names that end in it, ignoring case; the others are not looked at, so a
// large folder of other files costs one listing. None when the folder cannot be listed, or
// the listing broke off (a share that went away).
std::optional<std::vector<FolderEntry>> listFolder(const QString &folder,
                                                   const QString &suffix = QString());

// The name under which the file system keeps the entry at path: path's last part itself, or on
// a file system that ignores letter case ("Ato.PDF" asked as "Ato.pdf") the spelling on the
// disk, which the package and the history then show. None when nothing is there.
std::optional<QString> storedNameOf(const QString &path);

// The folder can be opened and its first entry read.
bool isFolderListable(const QString &folder);

} // namespace tramora

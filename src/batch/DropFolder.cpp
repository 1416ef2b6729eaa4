/*
 * Reads a drop folder once and sorts each entry into regular files, irregular entries or
 * undecodable names, each list in name order.
 */
#include "batch/DropFolder.h"

#include "platform/FolderEntries.h"

namespace tramora {

DropFolderListing listDropFolder(const QString &folder, const QString &suffix)
{
    DropFolderListing listing;
    const std::optional<std::vector<FolderEntry>> entries = listFolder(folder, suffix);
    // A folder that cannot be listed gives readable false and three empty lists.
    if (!entries)
        return listing;
    for (const FolderEntry &entry : *entries) {
        // An undecodable name goes to its own list whatever kind of entry it is.
        if (entry.undecodable)
            listing.undecodable << entry.name;
        else if (entry.kind == FolderEntry::Kind::RegularFile)
            listing.files << entry.name;
        else
            listing.irregular << entry.name;
    }
    listing.readable = true;
    listing.files.sort();
    listing.irregular.sort();
    listing.undecodable.sort();
    return listing;
}

bool isFolderReadable(const QString &folder)
{
    return isFolderListable(folder);
}

} // namespace tramora

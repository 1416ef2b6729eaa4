#pragma once

#include <QString>
#include <QStringList>

namespace tramora {

// What a drop folder holds for the validation run, read from the file system as it is: an
// office share may carry names in an old code page and files that are not files.
struct DropFolderListing
{
    // The folder could be opened and read; false while a share is away or access is denied.
    bool readable = false;
    // Names matching the pattern, ignoring case, that are regular files or links to one,
    // in name order.
    QStringList files;
    // Names matching the pattern that are something else: a pipe, a socket, a device, a
    // folder, a link that leads nowhere. Opening one could block or fail for ever.
    QStringList irregular;
    // Names that are not valid UTF-8, in their Latin-1 reading: they cannot be opened by
    // name through the rest of the program.
    QStringList undecodable;
};

// Lists the entries of folder whose names end with suffix (".xml"), ignoring case.
DropFolderListing listDropFolder(const QString &folder, const QString &suffix);

// True when the folder exists and its entries can be read.
bool isFolderReadable(const QString &folder);

} // namespace tramora

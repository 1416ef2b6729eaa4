#include "batch/DropFolder.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace tramora {

namespace {

struct DirCloser
{
    void operator()(DIR *dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool isValidUtf8(const QByteArray &bytes)
{
    QString decoded = QString::fromUtf8(bytes);
    return decoded.toUtf8() == bytes && !decoded.contains(QChar::ReplacementCharacter);
}

bool endsWithIgnoringCase(const QByteArray &name, const QByteArray &suffix)
{
    return name.size() > suffix.size()
        && name.right(suffix.size()).compare(suffix, Qt::CaseInsensitive) == 0;
}

} // namespace

DropFolderListing listDropFolder(const QString &folder, const QString &suffix)
{
    DropFolderListing listing;
    const QByteArray path = QFile::encodeName(folder);
    const DirHandle dir(opendir(path.constData()));
    if (!dir)
        return listing;
    const QByteArray wanted = suffix.toLatin1();
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                return DropFolderListing(); // the share went away while it was read
            break;
        }
        const QByteArray name(entry->d_name);
        if (!endsWithIgnoringCase(name, wanted))
            continue;
        if (!isValidUtf8(name)) {
            listing.undecodable << QString::fromLatin1(name);
            continue;
        }
        struct stat status = {};
        const QByteArray full = path + '/' + name;
        if (stat(full.constData(), &status) == 0 && S_ISREG(status.st_mode))
            listing.files << QString::fromUtf8(name);
        else
            listing.irregular << QString::fromUtf8(name);
    }
    listing.readable = true;
    listing.files.sort();
    listing.irregular.sort();
    listing.undecodable.sort();
    return listing;
}

bool isFolderReadable(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const DirHandle dir(opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        return false;
    errno = 0;
    return readdir(dir.get()) != nullptr || errno == 0;
}

} // namespace tramora

#include "common/FolderFiles.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tramora {

namespace {

// File systems that do not give the entry's type (some network shares) are asked for it.
bool isFolder(DIR *dir, const dirent *entry)
{
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_DIR;
    struct stat status = {};
    return ::fstatat(dirfd(dir), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

std::optional<QString> FolderListings::caseVariant(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return std::nullopt;
    auto [listing, first] = m_folders.try_emplace(folder);
    if (first) {
        // Names only, in the order the file system gives them: no sorting, no stat per file.
        if (DIR *dir = opendir(QFile::encodeName(folder).constData())) {
            while (const dirent *entry = readdir(dir)) {
                if (isFolder(dir, entry))
                    continue;
                const QString present = QFile::decodeName(entry->d_name);
                listing->second.insert(present.toCaseFolded(), present);
            }
            closedir(dir);
        }
    }
    const auto found = listing->second.constFind(name.toCaseFolded());
    if (found == listing->second.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QString> FolderFiles::find(const QString &name)
{
    if (QFileInfo::exists(pathOf(name)))
        return pathOf(name);
    const std::optional<QString> variant = m_listings->caseVariant(m_folder, name);
    // The listing may be older than the file's departure.
    if (variant && QFileInfo::exists(pathOf(*variant)))
        return pathOf(*variant);
    return std::nullopt;
}

} // namespace tramora

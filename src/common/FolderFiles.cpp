#include "common/FolderFiles.h"

#include "platform/FolderEntries.h"

#include <QFileInfo>

namespace tramora {

std::optional<QString> FolderListings::caseVariant(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return std::nullopt;
    auto [listing, first] = m_folders.try_emplace(folder);
    if (first) {
        // Names only, in the order the file system gives them: no sorting, no look per file
        // where the system tells an entry's type.
        if (const auto entries = listFolder(folder)) {
            for (const FolderEntry &entry : *entries) {
                if (entry.kind != FolderEntry::Kind::Folder && !entry.undecodable)
                    listing->second.insert(entry.name.toCaseFolded(), entry.name);
            }
        }
    }
    const auto found = listing->second.constFind(name.toCaseFolded());
    if (found == listing->second.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QString> FolderFiles::find(const QString &name)
{
    if (const std::optional<QString> stored = storedNameOf(pathOf(name)))
        return pathOf(*stored);
    const std::optional<QString> variant = m_listings->caseVariant(m_folder, name);
    // The listing may be older than the file's departure.
    if (variant && QFileInfo::exists(pathOf(*variant)))
        return pathOf(*variant);
    return std::nullopt;
}

} // namespace tramora

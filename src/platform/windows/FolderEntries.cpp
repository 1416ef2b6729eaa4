/*
 * Lists a folder's entries through the wide find calls, skipping "." and "..", keeping only names
 * that end in the given suffix when one is given, and sorting each entry into folder, regular file
 * or other. listFolder gives nothing for an empty folder name, a search that cannot start, or a
 * listing cut off by any error but the normal end. storedNameOf and isFolderListable use the same
 * find call, one for a single name and one as a yes-or-no test.
 */
#include "platform/FolderEntries.h"

#include "platform/windows/WidePath.h"

#include <windows.h>

namespace tramora {

namespace {

bool isDotEntry(const wchar_t *name)
{
    // Only the exact names "." and ".." are dropped; ".hidden" or "..x" are kept.
    return (name[0] == L'.' && name[1] == 0)
        || (name[0] == L'.' && name[1] == L'.' && name[2] == 0);
}

FolderEntry::Kind kindOf(const QString &folder, const WIN32_FIND_DATAW &entry)
{
    DWORD attributes = entry.dwFileAttributes;
    // A link is judged by what it leads to, as the system opens it.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // The target's attributes are read by the entry's full path; a link whose target cannot be
        // read counts as Other.
        attributes = GetFileAttributesW(
            widePath(folder + QLatin1Char('/') + QString::fromWCharArray(entry.cFileName)).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return FolderEntry::Kind::Other;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return FolderEntry::Kind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return FolderEntry::Kind::Other;
    return FolderEntry::Kind::RegularFile;
}

bool endsWithIgnoringCase(const QString &name, const QString &suffix)
{
    // The name must be longer than the suffix: with suffix ".pdf" a file named exactly ".pdf" is
    // left out, while "a.PDF" is kept.
    return name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive);
}

} // namespace

std::optional<std::vector<FolderEntry>> listFolder(const QString &folder, const QString &suffix)
{
    if (folder.isEmpty())
        return std::nullopt;
    WIN32_FIND_DATAW entry = {};
    const HANDLE search
        = FindFirstFileExW(widePath(folder + QLatin1String("/*")).c_str(), FindExInfoBasic, &entry,
                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::vector<FolderEntry> entries;
    // The first entry already comes from FindFirstFileExW, so the body runs once before
    // FindNextFileW is called.
    do {
        if (isDotEntry(entry.cFileName))
            continue;
        const QString name = QString::fromWCharArray(entry.cFileName);
        if (!suffix.isEmpty() && !endsWithIgnoringCase(name, suffix))
            continue;
        entries.push_back(FolderEntry{name, false, kindOf(folder, entry)});
    } while (FindNextFileW(search, &entry));
    // Read at once, before FindClose can overwrite the error that ended the loop.
    const DWORD ended = GetLastError();
    FindClose(search);
    if (ended != ERROR_NO_MORE_FILES)
        return std::nullopt; // the share went away while it was read
    return entries;
}

std::optional<QString> storedNameOf(const QString &path)
{
    // Without a wildcard the search finds the one entry, under its stored spelling.
    WIN32_FIND_DATAW entry = {};
    const HANDLE search = FindFirstFileExW(widePath(path).c_str(), FindExInfoBasic, &entry,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return std::nullopt;
    FindClose(search);
    return QString::fromWCharArray(entry.cFileName);
}

bool isFolderListable(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    WIN32_FIND_DATAW entry = {};
    const HANDLE search
        = FindFirstFileExW(widePath(folder + QLatin1String("/*")).c_str(), FindExInfoBasic, &entry,
                           FindExSearchNameMatch, nullptr, 0);
    // Any failure to start the search, whatever its cause, gives false.
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

} // namespace tramora

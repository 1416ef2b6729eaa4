/*
 * Lists a folder's entries, optionally only the names that end in a suffix, with a kind and a
 * decoded name for each. A name that is not valid UTF-8 is kept byte for byte as Latin-1 and
 * flagged. An entry whose type readdir does not give is looked up with fstatat. A failed read
 * returns no list rather than a partial one.
 */
#include "platform/FolderEntries.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace tramora {

namespace {

// Lets unique_ptr close the DIR on every return path.
struct DirCloser
{
    void operator()(DIR *dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool isValidUtf8(const QByteArray &bytes)
{
    // The UTF-8 must round-trip byte for byte and hold no replacement character. A name that
    // really contains U+FFFD is therefore also flagged.
    const QString decoded = QString::fromUtf8(bytes);
    return decoded.toUtf8() == bytes && !decoded.contains(QChar::ReplacementCharacter);
}

bool endsWithIgnoringCase(const QByteArray &name, const QByteArray &suffix)
{
    // The name must be longer than the suffix, so a name that is only the suffix, such as ".txt"
    // when the suffix is ".txt", is left out.
    return name.size() > suffix.size()
        && name.right(suffix.size()).compare(suffix, Qt::CaseInsensitive) == 0;
}

FolderEntry::Kind kindOf(DIR *dir, const dirent *entry)
{
    // File systems that do not give the entry's type (some network shares), and links, are
    // asked for the type of what the name leads to.
    switch (entry->d_type) {
    case DT_REG:
        return FolderEntry::Kind::RegularFile;
    case DT_DIR:
        return FolderEntry::Kind::Folder;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return FolderEntry::Kind::Other;
    }
    struct stat status = {};
    // Flags of 0 follow a link, so a link to a file counts as a file and a dangling link counts as
    // Other.
    if (::fstatat(dirfd(dir), entry->d_name, &status, 0) != 0)
        return FolderEntry::Kind::Other;
    if (S_ISREG(status.st_mode))
        return FolderEntry::Kind::RegularFile;
    return S_ISDIR(status.st_mode) ? FolderEntry::Kind::Folder : FolderEntry::Kind::Other;
}

} // namespace

std::optional<std::vector<FolderEntry>> listFolder(const QString &folder, const QString &suffix)
{
    if (folder.isEmpty())
        return std::nullopt;
    const DirHandle dir(opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        return std::nullopt;
    const QByteArray wanted = suffix.toUtf8();
    std::vector<FolderEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on an error; only a cleared errno tells the two
        // apart.
        errno = 0;
        const dirent *entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                return std::nullopt; // the share went away while it was read
            break;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (!wanted.isEmpty() && !endsWithIgnoringCase(name, wanted))
            continue;
        FolderEntry found;
        found.undecodable = !isValidUtf8(name);
        // Latin-1 maps each byte to one character, so the original bytes can be recovered.
        found.name = found.undecodable ? QString::fromLatin1(name) : QString::fromUtf8(name);
        found.kind = kindOf(dir.get(), entry);
        entries.push_back(std::move(found));
    }
    return entries;
}

std::optional<QString> storedNameOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // Takes the part after the last slash, or the whole path when there is no slash.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isFolderListable(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const DirHandle dir(opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        return false;
    errno = 0;
    // True when the first read gives an entry or reaches the end without an error.
    return readdir(dir.get()) != nullptr || errno == 0;
}

} // namespace tramora

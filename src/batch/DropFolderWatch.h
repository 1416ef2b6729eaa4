#pragma once

#include "batch/DropFolder.h"
#include "common/GuardedCall.h"
#include "platform/FileStamp.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace tramora {

// What the run needs to know of the drop folders at the start of a tick.
struct DropFolderLook
{
    bool indexFolderReadable = false;
    bool documentFolderReadable = false;
    bool indexFolderEmpty = true; // no file at all
    DropFolderListing listing; // its index files
};

// One file a set may take, as the engine will find it, letter case included.
struct MemberLook
{
    QString path;
    std::optional<FileStamp> stamp;
    bool readable = false; // it opens for reading without waiting for its writer
};

// A look at one file, taken now.
MemberLook lookAtFile(const QString &path);

// Every file of one set that is there now: the index, its documents, its side files.
struct SetLook
{
    MemberLook index;
    std::vector<MemberLook> documents;
    std::vector<MemberLook> sides;
};

// Looks at the drop folders away from the window's thread: a share whose server stopped
// answering holds only the look, never the window or the uploads, and after the time-out the
// folder it hung in counts as unreachable until it answers again.
class DropFolderWatch final
{
public:
    enum class Folder { Index, Document };

    explicit DropFolderWatch(int timeoutMs = 10000)
        : m_guard(timeoutMs)
    { }
    void setTimeout(int ms) { m_guard.setTimeout(ms); }

    // None when a folder did not answer in time; hungFolder() then tells which.
    std::optional<DropFolderLook> look(const QString &indexFolder, const QString &documentFolder);
    // The files of the sets whose index files are named, by name.
    std::optional<std::map<QString, SetLook>>
    lookAtSets(const QStringList &names, const QString &indexFolder, const QString &documentFolder);
    Folder hungFolder() const { return m_hungFolder; }

private:
    GuardedCall m_guard;
    Folder m_hungFolder = Folder::Index;
};

} // namespace tramora

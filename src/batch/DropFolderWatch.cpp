/*
 * Takes the drop folders' state, and the files of named sets, inside a GuardedCall, so a share
 * that stops answering holds only the worker and not the caller. Each work writes into a Shared
 * block kept alive by a shared_ptr and records which folder it is in. On a time-out that record
 * becomes hungFolder().
 */
#include "batch/DropFolderWatch.h"

#include "batch/FileOperations.h"
#include "common/FolderFiles.h"
#include "platform/FileReading.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <memory>

namespace tramora {

namespace {

// The work and what it finds are shared with its thread, which may outlive the caller.
template<typename Result>
struct Shared
{
    Result result;
    // Starts at 0, which is Folder::Index, the first folder each work touches.
    std::atomic<int> folder{0}; // the folder the work is in, should it hang
};

} // namespace

MemberLook lookAtFile(const QString &path)
{
    MemberLook member{path, fileStampOf(path), false};
    // The && skips the writer check when there is no stamp, so a missing file is never opened.
    member.readable = member.stamp && isFreeOfWriters(path);
    return member;
}

std::optional<DropFolderLook> DropFolderWatch::look(const QString &indexFolder,
                                                    const QString &documentFolder)
{
    auto shared = std::make_shared<Shared<DropFolderLook>>();
    // The captures are copies plus the shared_ptr, so a work that outlives this call after a
    // time-out touches nothing of the caller's.
    const GuardedCall::Outcome outcome = m_guard.run([shared, indexFolder, documentFolder] {
        DropFolderLook &look = shared->result;
        look.indexFolderReadable = isFolderReadable(indexFolder);
        if (look.indexFolderReadable) {
            look.indexFolderEmpty = isFolderEmpty(indexFolder);
            // An empty index folder is not listed, and its listing stays unreadable and empty.
            if (!look.indexFolderEmpty)
                look.listing = listDropFolder(indexFolder, QStringLiteral(".xml"));
        }
        // Marked before the document folder is touched, so a hang there is set down to it.
        shared->folder = int(Folder::Document);
        look.documentFolderReadable = isFolderReadable(documentFolder);
    });
    if (outcome == GuardedCall::Outcome::Done)
        return shared->result;
    // Only a time-out changes hungFolder; any other outcome that is not Done just gives none.
    if (outcome == GuardedCall::Outcome::TimedOut)
        m_hungFolder = Folder(shared->folder.load());
    return std::nullopt;
}

std::optional<std::map<QString, SetLook>> DropFolderWatch::lookAtSets(const QStringList &names,
                                                                      const QString &indexFolder,
                                                                      const QString &documentFolder)
{
    auto shared = std::make_shared<Shared<std::map<QString, SetLook>>>();
    const GuardedCall::Outcome outcome = m_guard.run([shared, names, indexFolder, documentFolder] {
        FolderListings listings;
        FolderFiles documents(documentFolder, &listings);
        FolderFiles beside(indexFolder, &listings);
        for (const QString &name : names) {
            SetLook set;
            shared->folder = int(Folder::Index);
            set.index = lookAtFile(indexFolder + QLatin1Char('/') + name);
            // completeBaseName drops only the last suffix: "A.B.xml" gives "A.B", and then
            // "A.B_CPI.json" and "A.B.pdf" are looked for.
            const QString base = QFileInfo(name).completeBaseName();
            for (const char *suffix :
                 {"_SINTER.json", ".json", "_CPI.json", "_CORI.json", "_MLRI.geojson"}) {
                // Each side file found is added in this order; one that is missing is left out.
                if (const std::optional<QString> side = beside.find(base + QLatin1String(suffix)))
                    set.sides.push_back(lookAtFile(*side));
            }
            shared->folder = int(Folder::Document);
            // All three forms are looked for, so a set may carry more than one document.
            for (const char *extension : {".pdf.p7s", ".p7s", ".pdf"}) {
                if (const std::optional<QString> document
                    = documents.find(base + QLatin1String(extension)))
                    set.documents.push_back(lookAtFile(*document));
            }
            // emplace keeps the first set when a name is given twice.
            shared->result.emplace(name, std::move(set));
        }
    });
    if (outcome == GuardedCall::Outcome::Done)
        return std::move(shared->result);
    if (outcome == GuardedCall::Outcome::TimedOut)
        m_hungFolder = Folder(shared->folder.load());
    return std::nullopt;
}

} // namespace tramora

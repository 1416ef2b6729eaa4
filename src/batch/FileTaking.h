#pragma once

#include "batch/RecoveryNote.h"
#include "platform/FileStamp.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tramora {

// The stamps of a set's files as they were when the set was found settled, by path: what
// was judged. A file written again since is another version, never taken for this one.
class JudgedStamps final
{
public:
    void clear() { m_stamps.clear(); }
    void record(const QString &path, const FileStamp &stamp);
    std::optional<FileStamp> of(const QString &path) const;

private:
    std::map<QString, FileStamp> m_stamps;
};

// Whether two stamps are one version of one file. The change time is left out: renaming a
// file moves it.
bool sameVersion(const FileStamp &first, const FileStamp &second);

// The name a file of a drop folder takes beside itself while it is being taken: from that
// instant the office may write a new version under the old name without touching this one.
QString asidePath(const QString &path);
bool isAsideName(const QString &name);
QString originalOfAside(const QString &aside);

enum class Taken {
    Moved, // the judged version stands at the target; nothing of it is left where it was
    Changed, // the file is gone or is not the version judged; it stays where it was
    Failed, // it could not reach the target (a closed folder, a full disk); it stays
};

// Takes the judged version of a dropped file to target (replacing what target holds), also
// onto another file system, without ever deleting a version the office wrote under the same
// name meanwhile. A copy across file systems is verified and on the disk before the original
// goes. Should a version the office wrote meanwhile be unable to return under its name, it
// goes to recusado under its own name, with a note.
Taken takeJudgedFile(const QString &file, const std::optional<FileStamp> &judged,
                     const QString &target, const QString &recusado,
                     std::vector<RecoveryNote> &notes);

// Puts a file of this program's (a working copy, a refused member, a file set aside) back
// under original in a drop folder, never replacing a file there: when the office has written
// another version under that name, an identical copy is dropped and a different one goes to
// recusado with a note, numbered there when recusado holds another file of that name. Nothing
// is ever deleted unless an identical copy stands at original or in recusado.
void returnFile(const QString &file, const QString &original, const QString &recusado,
                std::vector<RecoveryNote> &notes);

// Moves file to target, replacing it; across file systems through a verified copy that is
// on the disk before file is removed. For this program's own files, which nobody rewrites.
bool moveReplacing(const QString &file, const QString &target);

// A copy under way across file systems, made beside its target under a name of its own. Its
// source is never removed before the copy has its target name, so one a killed copy left
// behind is always redundant, and may be partial.
bool isPartialCopyName(const QString &name);
void removePartialCopies(const QString &folder);

// Where a refused member waits in Recusado until every member of its set is there.
QString stagedRefusalPath(const QString &recusado, const QString &member);
// Gives a staged member its own name in Recusado, replacing what Recusado held under it.
bool completeRefusal(const QString &staged);
// Completes the refusals a killed pass had staged whole or in part.
void completeStagedRefusals(const QString &recusado);

// Returns to their names the files a killed take left set aside in a drop folder, except one
// whose identical copy stands in recusado under its name: that take had finished a refusal.
// A packing's own files set aside are its journal's to return, first.
std::vector<RecoveryNote> returnAsideFiles(const QString &folder, const QString &recusado);

} // namespace tramora

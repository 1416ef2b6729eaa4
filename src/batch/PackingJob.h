#pragma once

#include "batch/FileTaking.h"
#include "batch/PackageNaming.h"
#include "batch/PackingJournal.h"
#include "batch/RecoveryNote.h"
#include "store/OriginalNames.h"

#include <QString>

#include <vector>

namespace tramora {

struct WorkspaceFolders
{
    QString temp;
    QString preparados;
    QString recusado;
};

struct PackingOutcome
{
    bool packed = false; // package and marker are in Preparados
    // Package and marker were written whole; when not yet packed, they wait in Temp for
    // Preparados and go on with the next recovery.
    bool complete = false;
    // A member was written again after it was judged: the set waits in its folders to be
    // judged again.
    bool writtenAgain = false;
    // When the disk that holds Temp lacks room for the set: the free bytes it needs.
    qint64 roomNeeded = 0;
    std::vector<RecoveryNote> notes;
    // Once complete: what finishPackage needs to move the package on.
    PackingJournal journal;
    QString journalPath;
};

// Packs one set: takes the judged version of each member into Temp under their package names,
// writes the package and its marker, moves both into Preparados (package first) and deletes the
// working copies. Works on files only, so it may run away from the user-interface thread. When it
// fails before the package is complete, every member goes back where it came from (or to Recusado
// when that is impossible); a complete package left in Temp is finished by recoverTempFolder.
PackingOutcome packFileSet(const PackagePlan &plan, const FileSetMembers &present,
                           const JudgedStamps &judged, const QString &versao,
                           const QString &indexName, const WorkspaceFolders &folders);
// The same up to the complete package in Temp, which stays there (outcome.complete, never
// packed) for the caller to note what it must and then call finishPackage.
PackingOutcome packIntoTemp(const PackagePlan &plan, const FileSetMembers &present,
                            const JudgedStamps &judged, const QString &versao,
                            const QString &indexName, const WorkspaceFolders &folders);

// Undoes a journal's moves: each working copy still in Temp returns to its drop folder.
// Removes the partial package and marker and, when nothing of the set is left in Temp, the
// journal.
std::vector<RecoveryNote> restoreMembers(const PackingJournal &journal, const QString &journalPath,
                                         const WorkspaceFolders &folders);

// Moves a complete package on to Preparados, package before marker, and clears Temp of the
// set. False when the package could not reach Preparados; the journal then stays, so that a
// later pass tries again.
bool finishPackage(const PackingJournal &journal, const QString &journalPath,
                   const WorkspaceFolders &folders);

// The package's name and the office's name of each of its members, from its journal.
QString packageNameOf(const PackingJournal &journal);
QList<MemberName> memberNamesOf(const PackingJournal &journal);

// The journals in Temp of packages complete there, which recoverTempFolder moves on.
std::vector<PackingJournal> packedJournals(const QString &temp);

// Everything a killed pass left in Temp: journals are finished or undone, complete package
// and marker pairs go on to Preparados, partial files of this program are removed, and any
// other file goes to Recusado with a note, because its original name cannot be known.
std::vector<RecoveryNote> recoverTempFolder(const WorkspaceFolders &folders);

} // namespace tramora

#include "batch/PackingJob.h"

#include "batch/FileOperations.h"
#include "batch/FileTaking.h"
#include "batch/PackageWriter.h"
#include "platform/DurableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>

namespace tramora {

namespace {

QString inFolder(const QString &folder, const QString &path)
{
    return folder + QLatin1Char('/') + QFileInfo(path).fileName();
}

QString journalPathOf(const PackagePlan &plan)
{
    return plan.base + PackingJournal::suffix();
}

QString orphanMessage()
{
    return QStringLiteral("Arquivo deixado na pasta Temp por um processamento interrompido, sem "
                          "registro do nome original; foi movido para a pasta Recusado. "
                          "Verifique !");
}

// The room the set needs on the disk that holds Temp (its members and its package, with a
// margin) when that disk lacks it; 0 when it has it.
qint64 missingRoomFor(const PackingJournal &journal, const QString &temp)
{
    qint64 needed = 1 << 20;
    for (const PackingJournal::Member &member : journal.members) {
        for (const QString &path : {member.original, asidePath(member.original), member.working})
            needed += 2 * qMax<qint64>(0, QFileInfo(path).size());
    }
    const QStorageInfo storage(temp);
    return storage.isValid() && storage.bytesAvailable() < needed ? needed : 0;
}

bool anyWorkingCopyLeft(const PackingJournal &journal)
{
    for (const PackingJournal::Member &member : journal.members) {
        if (QFileInfo::exists(member.working) || QFileInfo::exists(asidePath(member.original)))
            return true;
    }
    return false;
}

void deleteWorkingCopies(const PackingJournal &journal)
{
    for (const PackingJournal::Member &member : journal.members)
        QFile::remove(member.working);
}

// Temporary files of the package and marker writers, and the registry blocks the engine
// cuts out of an index to check them; partial or scratch by construction, and written only
// by this program.
bool isPartialWrite(const QString &name)
{
    if (name.startsWith(QLatin1String("CRC_")) || name.startsWith(QLatin1String("SIRC_"))
        || isPartialCopyName(name))
        return true;
    // The ZIP library writes beside the package under a suffix of six letters and digits on
    // POSIX systems and of eight hexadecimal digits on Windows.
    static const QRegularExpression pattern(
        QStringLiteral("\\.(zip|txt|journal|xml|pdf|p7s|json|geojson)\\."
                       "([A-Za-z0-9]{6}|[0-9a-fA-F]{8})$"));
    return pattern.match(name).hasMatch();
}

} // namespace

std::vector<RecoveryNote> restoreMembers(const PackingJournal &journal, const QString &journalPath,
                                         const WorkspaceFolders &folders)
{
    std::vector<RecoveryNote> notes;
    QFile::remove(journal.marker);
    QFile::remove(journal.zip);
    for (const PackingJournal::Member &member : journal.members) {
        // Set aside by a take that was cut short: its original name comes first.
        returnFile(asidePath(member.original), member.original, folders.recusado, notes);
        returnFile(member.working, member.original, folders.recusado, notes);
    }
    if (!anyWorkingCopyLeft(journal))
        QFile::remove(journalPath);
    return notes;
}

bool finishPackage(const PackingJournal &journal, const QString &journalPath,
                   const WorkspaceFolders &folders)
{
    const QString zipTarget = inFolder(folders.preparados, journal.zip);
    const QString markerTarget = inFolder(folders.preparados, journal.marker);
    if (QFileInfo::exists(journal.zip) && !MoveFileWithReplace(journal.zip, zipTarget))
        return false;
    if (QFileInfo::exists(journal.marker)) {
        // The marker never goes ahead of its package.
        if (!QFileInfo::exists(zipTarget) || !MoveFileWithReplace(journal.marker, markerTarget))
            return false;
    }
    deleteWorkingCopies(journal);
    QFile::remove(journalPath);
    return true;
}

PackingOutcome packFileSet(const PackagePlan &plan, const FileSetMembers &present,
                           const JudgedStamps &judged, const QString &versao,
                           const QString &indexName, const WorkspaceFolders &folders)
{
    PackingOutcome outcome = packIntoTemp(plan, present, judged, versao, indexName, folders);
    if (outcome.complete)
        outcome.packed = finishPackage(outcome.journal, outcome.journalPath, folders);
    return outcome;
}

PackingOutcome packIntoTemp(const PackagePlan &plan, const FileSetMembers &present,
                            const JudgedStamps &judged, const QString &versao,
                            const QString &indexName, const WorkspaceFolders &folders)
{
    PackingOutcome outcome;
    PackingJournal journal;
    journal.indexName = indexName;
    journal.zip = plan.zip;
    journal.marker = plan.marker;
    const std::pair<const QString &, const QString &> pairs[] = {
        {present.index, plan.working.index},   {present.document, plan.working.document},
        {present.sinter, plan.working.sinter}, {present.cori, plan.working.cori},
        {present.cpi, plan.working.cpi},       {present.mlri, plan.working.mlri},
    };
    for (const auto &[original, working] : pairs) {
        if (!original.isEmpty())
            journal.members.push_back({original, working});
    }

    const QString journalPath = journalPathOf(plan);
    // On the disk before the first member leaves its folder: after a power cut, recovery must
    // know every name a member may stand under.
    if (!journal.write(journalPath, PackingJournal::Durability::Synced)) {
        QFile::remove(journalPath);
        outcome.roomNeeded = missingRoomFor(journal, folders.temp);
        return outcome;
    }

    auto undo = [&] {
        outcome.roomNeeded = missingRoomFor(journal, folders.temp);
        std::vector<RecoveryNote> restored = restoreMembers(journal, journalPath, folders);
        outcome.notes.insert(outcome.notes.end(), restored.begin(), restored.end());
        return outcome;
    };
    for (const PackingJournal::Member &member : journal.members) {
        switch (takeJudgedFile(member.original, judged.of(member.original), member.working,
                               folders.recusado, outcome.notes)) {
        case Taken::Moved:
            break;
        case Taken::Changed:
            // Not what was judged: the set stays in its folders and is judged again.
            outcome.writtenAgain = true;
            return undo();
        case Taken::Failed:
            return undo();
        }
    }
    const QStringList entries{plan.working.index, plan.working.document, plan.working.sinter,
                              plan.working.cori,  plan.working.cpi,      plan.working.mlri};
    if (!CompactaArquivos(plan.zip, entries, 5))
        return undo();
    if (!writeWholeFile(plan.marker, markerContent(versao)))
        return undo();
    // The one sync of the set: from here the package, its marker and the journal are on the
    // disk, so the journal may say "packed" and the working copies may go.
    if (!syncFileSystemOf(folders.temp))
        return undo();
    journal.phase = PackingJournal::Phase::Packed;
    if (!journal.write(journalPath))
        return undo();

    outcome.complete = true;
    outcome.journal = journal;
    outcome.journalPath = journalPath;
    return outcome;
}

QString packageNameOf(const PackingJournal &journal)
{
    return QFileInfo(journal.zip).fileName();
}

QList<MemberName> memberNamesOf(const PackingJournal &journal)
{
    QList<MemberName> names;
    for (const PackingJournal::Member &member : journal.members)
        names.push_back(
            {QFileInfo(member.working).fileName(), QFileInfo(member.original).fileName()});
    return names;
}

std::vector<PackingJournal> packedJournals(const QString &temp)
{
    std::vector<PackingJournal> packed;
    const QDir folder(temp);
    for (const QString &name :
         folder.entryList({QLatin1Char('*') + PackingJournal::suffix()},
                          QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        std::optional<PackingJournal> journal = PackingJournal::read(folder.filePath(name));
        if (journal && journal->phase == PackingJournal::Phase::Packed)
            packed.push_back(std::move(*journal));
    }
    return packed;
}

std::vector<RecoveryNote> recoverTempFolder(const WorkspaceFolders &folders)
{
    std::vector<RecoveryNote> notes;
    QDir temp(folders.temp);
    if (!temp.exists())
        return notes;

    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    // Files of a set whose journal must stay for a later pass are not strays.
    QSet<QString> claimed;
    for (const QString &name :
         temp.entryList({QLatin1Char('*') + PackingJournal::suffix()}, files, QDir::Name)) {
        const QString journalPath = temp.filePath(name);
        const std::optional<PackingJournal> journal = PackingJournal::read(journalPath);
        if (!journal) {
            // Written whole or not at all: an unreadable journal is a foreign file.
            continue;
        }
        if (journal->phase == PackingJournal::Phase::Packed)
            finishPackage(*journal, journalPath, folders);
        else {
            std::vector<RecoveryNote> restored = restoreMembers(*journal, journalPath, folders);
            notes.insert(notes.end(), restored.begin(), restored.end());
        }
        if (QFileInfo::exists(journalPath)) {
            claimed.insert(name);
            claimed.insert(QFileInfo(journal->zip).fileName());
            claimed.insert(QFileInfo(journal->marker).fileName());
            for (const PackingJournal::Member &member : journal->members)
                claimed.insert(QFileInfo(member.working).fileName());
        }
    }

    const QStringList left = temp.entryList(files, QDir::Name);
    QSet<QString> unclaimed;
    for (const QString &name : left) {
        if (claimed.contains(name))
            continue;
        if (isPartialWrite(name))
            QFile::remove(temp.filePath(name));
        else
            unclaimed.insert(name);
    }
    // A marker whose package stands beside it makes a complete pair.
    static const QRegularExpression markerName(QStringLiteral("^(.*)-(pdf|p7s)\\.txt$"));
    for (const QString &name : QStringList(unclaimed.begin(), unclaimed.end())) {
        const QRegularExpressionMatch match = markerName.match(name);
        const QString zipName
            = match.hasMatch() ? match.captured(1) + QStringLiteral(".zip") : QString();
        if (zipName.isEmpty() || !unclaimed.contains(zipName))
            continue;
        if (MoveFileWithReplace(temp.filePath(zipName), inFolder(folders.preparados, zipName)))
            MoveFileWithReplace(temp.filePath(name), inFolder(folders.preparados, name));
    }
    for (const QString &name : temp.entryList(files, QDir::Name)) {
        if (claimed.contains(name))
            continue;
        if (MoveFileWithReplace(temp.filePath(name), inFolder(folders.recusado, name)))
            notes.push_back({name, orphanMessage()});
    }
    return notes;
}

} // namespace tramora

#include "batch/FileOperations.h"

#include "batch/FileTaking.h"
#include "platform/DurableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tramora {

bool MoveFileWithReplace(const QString &srcFile, const QString &destFile)
{
    const QFileInfo source(srcFile);
    if (!source.exists() || source.isDir())
        return false;
    const RenameResult renamed = renameReplacing(srcFile, destFile);
    if (renamed != RenameResult::OtherVolume)
        return renamed == RenameResult::Done;
    // The copy is made from a name of its own: a file written under srcFile while it runs is
    // another file, and is never the one deleted afterwards.
    const QString aside = asidePath(srcFile);
    if (renameWithoutReplacing(srcFile, aside) != RenameResult::Done)
        return false;
    if (moveReplacing(aside, destFile))
        return true;
    renameWithoutReplacing(aside, srcFile);
    return false;
}

bool isFolderEmpty(const QString &szPath)
{
    const QDir folder(szPath);
    if (!folder.exists())
        return true;
    return folder.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

int ContaArquivo(const QString &Pasta, const QString &Nome)
{
    QString pattern = Nome;
    while (pattern.startsWith(u'\\') || pattern.startsWith(u'/'))
        pattern.remove(0, 1);
    QDir folder(Pasta);
    folder.setNameFilters({pattern});
    folder.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    return static_cast<int>(folder.entryList().size());
}

} // namespace tramora

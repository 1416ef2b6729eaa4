/*
 * Builds the ".new" and ".old" paths that sit beside the executable, and removes a leftover
 * ".new".
 */
#include "workspace/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tramora {

QString withExtension(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Requiring dot > 0 keeps a leading dot as part of the name. "Tramora.exe" gives
    // "Tramora.new", while ".cfg" gives ".cfg.new".
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(base + extension);
}

QString downloadedProgramPath(const QString &executable)
{
    return withExtension(executable, QStringLiteral(".new"));
}

QString previousProgramPath(const QString &executable)
{
    return withExtension(executable, QStringLiteral(".old"));
}

bool removeStaleDownload(const QString &executable)
{
    const QString stale = downloadedProgramPath(executable);
    const QFileInfo info(stale);
    // A dangling symlink reports exists() as false but isSymLink() as true, so it is still
    // removed. A missing file counts as success.
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(stale);
}

} // namespace tramora

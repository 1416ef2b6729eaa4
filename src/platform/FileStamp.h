#pragma once

#include <QString>

#include <optional>

namespace tramora {

// What tells one version of a file from another: a file written again, copied over or
// replaced by another of the same name changes at least one of these.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    // A regular file, or a link to one; not a folder, pipe or device.
    bool regular = false;

    bool operator==(const FileStamp &) const = default;
};

// The file's stamp; none when it cannot be looked at.
std::optional<FileStamp> fileStampOf(const QString &path);

} // namespace tramora

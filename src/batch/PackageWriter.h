#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tramora {

// Writes the package: a new ZIP archive at ArquivoCompactado (replacing a file already there)
// with each non-empty path of ArquivosZip[0..QtdeArquivos] as a Deflate entry named by its
// last path component, at the archive's root. True when the whole archive was written; an
// empty ArquivoCompactado writes nothing and is true. The archive appears under its name
// only once complete, so an interrupted write never leaves a truncated package behind.
bool CompactaArquivos(const QString &ArquivoCompactado, const QStringList &ArquivosZip,
                      int QtdeArquivos);

enum class WriteMode {
    Cached, // syncFileSystemOf() forces it to the disk later, with the rest of its set
    Synced, // the file and its name are on the disk when the write returns
};

// Writes a small file whole or not at all: a temporary file beside it is renamed over it.
bool writeWholeFile(const QString &path, const QByteArray &content,
                    WriteMode mode = WriteMode::Cached);

} // namespace tramora

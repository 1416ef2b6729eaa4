/*
 * Opens the file read-only to read its size, or returns -1.
 */
#include "common/FileSize.h"

#include <QFile>

namespace tramora {

qint64 TamanhoArquivo(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

} // namespace tramora

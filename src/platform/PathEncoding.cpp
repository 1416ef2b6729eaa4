/*
 * Encodes a path for C libraries, UTF-8 on Windows, file-name bytes elsewhere.
 */
#include "platform/PathEncoding.h"

#include <QFile>

namespace tramora {

QByteArray pathForLibraries(const QString &path)
{
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

} // namespace tramora

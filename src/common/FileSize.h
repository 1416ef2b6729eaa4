#pragma once

#include <QString>

namespace tramora {

// The size in bytes of the file, -1 when it cannot be opened.
qint64 TamanhoArquivo(const QString &path);

} // namespace tramora

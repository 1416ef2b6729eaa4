#pragma once

#include "store/DeliveryJournal.h"

#include <QList>
#include <QString>

#include <optional>

namespace tramora {

// The files a package holds, as its ZIP's directory lists them, with their sizes unpacked; the
// ".xml" entry is the act's index. None when the ZIP cannot be read.
std::optional<QList<DeliveredFile>> filesInPackage(const QString &zipPath);

} // namespace tramora

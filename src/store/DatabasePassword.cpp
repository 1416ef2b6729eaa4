#include "store/DatabasePassword.h"

#include <QStringList>

namespace tramora {

namespace {

// Each name between vertical bars, the bars shared between neighbours.
constexpr QLatin1StringView developerComputers{"|TRAMORA-DEV01|TRAMORA-DEV02|"};
constexpr QLatin1StringView officeKey{"zRua+"};

} // namespace

std::optional<QByteArray> databaseKeyFor(const QString &computerName)
{
    const QString name = computerName.toUpper();
    // Only a whole developer name keeps the file plain: an office computer whose name is a
    // part of one ("DEV01", "RA") must still get an encrypted history. An empty name is never
    // a developer's.
    const QStringList developers
        = QString(developerComputers).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (!name.isEmpty() && developers.contains(name, Qt::CaseInsensitive))
        return std::nullopt;
    return QByteArray(officeKey.data(), officeKey.size());
}

} // namespace tramora

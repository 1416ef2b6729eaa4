/*
 * Reports the host name from Qt and the effective user's login name, which is empty when there is
 * no passwd entry or name for that user.
 */
#include "platform/AccountNames.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace tramora {

QString computerName()
{
    return QSysInfo::machineHostName();
}

QString userName()
{
    const passwd *entry = getpwuid(geteuid());
    if (!entry || !entry->pw_name)
        return QString();
    return QString::fromLocal8Bit(entry->pw_name);
}

} // namespace tramora

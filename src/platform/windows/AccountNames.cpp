#include "platform/AccountNames.h"

#include <windows.h>

namespace tramora {

QString computerName()
{
    // The NetBIOS name, the one the office's network shows, not the DNS host name.
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? QString::fromWCharArray(name, int(size)) : QString();
}

QString userName()
{
    wchar_t name[257] = {}; // UNLEN + 1
    DWORD size = 257;
    return GetUserNameW(name, &size) && size > 0 ? QString::fromWCharArray(name, int(size) - 1)
                                                 : QString();
}

} // namespace tramora

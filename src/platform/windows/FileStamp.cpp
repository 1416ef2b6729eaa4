#include "platform/FileStamp.h"

#include "platform/windows/WidePath.h"

#include <windows.h>

namespace tramora {

namespace {

qint64 ticks(const FILETIME &time)
{
    return qint64((quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

qint64 nanoseconds(LARGE_INTEGER time)
{
    return time.QuadPart * 100;
}

} // namespace

std::optional<FileStamp> fileStampOf(const QString &path)
{
    // Opened for its attributes only, sharing everything: looking must never stop the office
    // software from writing, renaming or deleting the file.
    const HANDLE file = CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information = {};
    FILE_BASIC_INFO basic = {};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    const bool changeKnown
        = GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) != 0;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    // The volume serial and the file index stand for the device and the inode, which the C
    // library leaves at zero here.
    FileStamp stamp;
    stamp.device = information.dwVolumeSerialNumber;
    stamp.inode = (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    stamp.size = qint64((quint64(information.nFileSizeHigh) << 32) | information.nFileSizeLow);
    stamp.modifiedNs = ticks(information.ftLastWriteTime) * 100;
    stamp.changedNs = changeKnown ? nanoseconds(basic.ChangeTime) : stamp.modifiedNs;
    stamp.regular
        = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && type == FILE_TYPE_DISK;
    return stamp;
}

} // namespace tramora

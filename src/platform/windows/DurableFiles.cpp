#include "platform/DurableFiles.h"

#include "platform/windows/WidePath.h"

#include <QByteArray>

#include <windows.h>

namespace tramora {

namespace {

class Handle
{
public:
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    { }
    ~Handle()
    {
        if (isValid())
            CloseHandle(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    bool isValid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    // A close that fails may mean that written bytes were lost.
    bool close()
    {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE m_handle;
};

RenameResult classify(DWORD error)
{
    switch (error) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return RenameResult::Occupied;
    case ERROR_NOT_SAME_DEVICE:
        return RenameResult::OtherVolume;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return RenameResult::InUse;
    default:
        return RenameResult::Failed;
    }
}

RenameResult move(const QString &from, const QString &to, DWORD flags)
{
    if (MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), flags | MOVEFILE_WRITE_THROUGH))
        return RenameResult::Done;
    return classify(GetLastError());
}

bool writeAll(HANDLE file, const char *data, qint64 size)
{
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = DWORD(qMin<qint64>(size, 1 << 20));
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

qint64 sizeOf(HANDLE file)
{
    LARGE_INTEGER size = {};
    return GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

} // namespace

bool syncFile(const QString &path)
{
    // Flushing needs a handle that may write, though nothing is written through it.
    const Handle file(CreateFileW(widePath(path).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.isValid() && FlushFileBuffers(file.get());
}

bool syncFolder(const QString &path)
{
    // NTFS journals its names itself, and a folder cannot be flushed without the rights of an
    // administrator: a folder that exists is as durable as it gets.
    const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool syncFileSystemOf(const QString &path)
{
    // Flushing a whole volume takes an administrator; the files written without their own
    // flush are flushed one by one instead.
    const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return syncFile(path);
    WIN32_FIND_DATAW entry = {};
    const HANDLE search
        = FindFirstFileExW(widePath(path + QLatin1String("/*")).c_str(), FindExInfoBasic, &entry,
                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool synced = true;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const QString name = QString::fromWCharArray(entry.cFileName);
        synced = syncFile(path + QLatin1Char('/') + name) && synced;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return synced;
}

RenameResult renameWithoutReplacing(const QString &from, const QString &to)
{
    // Without MOVEFILE_REPLACE_EXISTING the system refuses an existing target itself, in one
    // step, and without MOVEFILE_COPY_ALLOWED it refuses another volume.
    return move(from, to, 0);
}

RenameResult renameReplacing(const QString &from, const QString &to)
{
    const RenameResult result = move(from, to, MOVEFILE_REPLACE_EXISTING);
    return result == RenameResult::Occupied ? RenameResult::Failed : result;
}

bool copyVerified(const QString &source, const QString &target)
{
    const Handle in(CreateFileW(widePath(source).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in.isValid())
        return false;
    const qint64 sourceSize = sizeOf(in.get());
    const std::wstring to = widePath(target);
    Handle out(CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr));
    if (!out.isValid())
        return false;
    bool whole = sourceSize >= 0;
    qint64 copied = 0;
    constexpr DWORD chunk = 1 << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    while (whole) {
        DWORD read = 0;
        if (!ReadFile(in.get(), buffer.data(), chunk, &read, nullptr)) {
            whole = false;
            break;
        }
        if (read == 0)
            break;
        whole = writeAll(out.get(), buffer.constData(), read);
        copied += read;
    }
    // A full disk may only show at the flush or the close.
    whole = whole && FlushFileBuffers(out.get());
    whole = whole && sizeOf(out.get()) == copied && copied == sourceSize;
    whole = out.close() && whole;
    if (!whole)
        DeleteFileW(to.c_str());
    return whole;
}

} // namespace tramora

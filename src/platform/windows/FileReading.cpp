#include "platform/FileReading.h"

#include "platform/windows/WidePath.h"

#include <windows.h>

namespace tramora {

namespace {

HANDLE handleOf(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

ReadOnlyFile::ReadOnlyFile(const QString &path)
    : m_handle(reinterpret_cast<qintptr>(
        CreateFileW(widePath(path).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr)))
{
    if (!isOpen())
        m_errorText = windowsErrorText(GetLastError());
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (isOpen())
        CloseHandle(handleOf(m_handle));
}

bool ReadOnlyFile::isOpen() const
{
    return handleOf(m_handle) != INVALID_HANDLE_VALUE;
}

qint64 ReadOnlyFile::size() const
{
    LARGE_INTEGER size = {};
    return isOpen() && GetFileSizeEx(handleOf(m_handle), &size) ? size.QuadPart : -1;
}

qint64 ReadOnlyFile::read(char *into, qint64 most)
{
    DWORD got = 0;
    if (!ReadFile(handleOf(m_handle), into, DWORD(qMin<qint64>(most, 1 << 30)), &got, nullptr)) {
        m_errorText = windowsErrorText(GetLastError());
        return -1;
    }
    return got;
}

bool isFreeOfWriters(const QString &path)
{
    // Sharing reading only: the open fails with a sharing violation while another program
    // has the file open for writing, or has not let others delete it (our move would fail).
    const HANDLE file = CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

} // namespace tramora

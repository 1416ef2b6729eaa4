/*
 * Starts the program at logon through a named value under the current user's Run key. enable
 * writes the quoted program path followed by the login argument, disable deletes the value,
 * isEnabled only checks that the value exists, and startedProgram reads the path back out of the
 * command. enable and disable clear m_error first and fill it only on failure.
 */
#include "platform/LoginStart.h"

#include "platform/windows/WidePath.h"

#include <string>

#include <windows.h>

namespace tramora {

namespace {

// The user's own list of programs started at logon; it needs no administrator.
constexpr wchar_t runKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

} // namespace

QString LoginStart::location() const
{
    return QStringLiteral("HKEY_CURRENT_USER\\") + QString::fromWCharArray(runKey)
        + QLatin1Char('\\') + m_name;
}

bool LoginStart::isEnabled() const
{
    // RRF_RT_ANY accepts a value of any type, even one that startedProgram, which reads strings
    // only, cannot read back.
    return RegGetValueW(HKEY_CURRENT_USER, runKey, m_name.toStdWString().c_str(), RRF_RT_ANY,
                        nullptr, nullptr, nullptr)
        == ERROR_SUCCESS;
}

QString LoginStart::startedProgram() const
{
    const std::wstring name = m_name.toStdWString();
    DWORD bytes = 0;
    LSTATUS status;
    std::wstring value;
    // The value may grow between asking its size and reading it.
    do {
        if (RegGetValueW(HKEY_CURRENT_USER, runKey, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                         &bytes)
            != ERROR_SUCCESS)
            return QString();
        // One character beyond the reported size is kept spare; 40 bytes give room for 21
        // characters.
        value.resize(bytes / sizeof(wchar_t) + 1);
        status = RegGetValueW(HKEY_CURRENT_USER, runKey, name.c_str(), RRF_RT_REG_SZ, nullptr,
                              value.data(), &bytes);
    } while (status == ERROR_MORE_DATA);
    if (status != ERROR_SUCCESS)
        return QString();
    const QString command = QString::fromWCharArray(value.c_str());

    // "C:\path\program.exe" --login; a path without blanks may have been written unquoted.
    if (command.startsWith(QLatin1Char('"'))) {
        // The path lies between the first two quotes; "\"C:\a b\p.exe\" --login" gives C:\a
        // b\p.exe, and a missing closing quote gives an empty path.
        const qsizetype end = command.indexOf(QLatin1Char('"'), 1);
        return end < 0 ? QString() : command.mid(1, end - 1);
    }
    // An unquoted command gives everything before its first blank.
    return command.section(QLatin1Char(' '), 0, 0);
}

bool LoginStart::enable()
{
    m_error.clear();
    const std::wstring command
        = (QLatin1Char('"') + m_program + QStringLiteral("\" ") + loginArgument()).toStdWString();
    const LSTATUS status
        = RegSetKeyValueW(HKEY_CURRENT_USER, runKey, m_name.toStdWString().c_str(), REG_SZ,
                          command.c_str(), DWORD((command.size() + 1) * sizeof(wchar_t)));
    if (status == ERROR_SUCCESS)
        return true;
    m_error = windowsErrorText(DWORD(status));
    return false;
}

bool LoginStart::disable()
{
    m_error.clear();
    const LSTATUS status
        = RegDeleteKeyValueW(HKEY_CURRENT_USER, runKey, m_name.toStdWString().c_str());
    // A value that is already gone counts as disabled.
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND)
        return true;
    m_error = windowsErrorText(DWORD(status));
    return false;
}

} // namespace tramora

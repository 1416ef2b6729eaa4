#include "platform/ExecutableFile.h"

#include "platform/DurableFiles.h"
#include "platform/PeImage.h"
#include "platform/windows/WidePath.h"

#include <windows.h>

#if !defined(__x86_64__) && !defined(_M_X64)
#error "The update check knows only programs for 64-bit x86."
#endif

namespace tramora {

namespace {

// Never replaces a file at the target, and returns only once the new name is on the disk.
bool moveWithoutReplacing(const QString &from, const QString &to)
{
    return renameWithoutReplacing(from, to) == RenameResult::Done;
}

bool removeIfPresent(const QString &path)
{
    return DeleteFileW(widePath(path).c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

} // namespace

bool isExecutableOfThisPlatform(const QString &path)
{
    return isWholeX64WindowsProgram(path);
}

bool swapInExecutable(const QString &downloaded, const QString &executable, const QString &previous)
{
    // The new program's bytes reach the disk before any name changes: a power cut must not
    // leave the executable's name on a file without its content.
    if (!syncFile(downloaded) || !removeIfPresent(previous))
        return false;
    // The running program can be neither overwritten nor removed, but it can be renamed aside.
    if (!moveWithoutReplacing(executable, previous))
        return false;
    if (moveWithoutReplacing(downloaded, executable))
        return true;
    // The folder must not stay without a program under the executable's name.
    moveWithoutReplacing(previous, executable);
    return false;
}

} // namespace tramora

/*
 * Checks that a downloaded file is an ELF executable matching the running program, and swaps it
 * in. The check reads the first 20 header bytes of the file and of /proc/self/exe and compares
 * class, byte order, type and machine. The swap gives the new file the program's permissions,
 * keeps the program under a second ".old" name by hard link or copy, then renames the new file
 * over the program.
 */
#include "update/ExecutableSwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <elf.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace tramora {

namespace {

using ElfStart = std::array<unsigned char, 20>; // e_ident, e_type and e_machine

// False when the file cannot be opened or holds fewer than 20 bytes.
bool readElfStart(const QString &path, ElfStart &start)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(reinterpret_cast<char *>(start.data()), start.size())
        == static_cast<qint64>(start.size());
}

// Reads a 16-bit field in the file's own byte order: bytes 0x3E 0x00 give 0x003E in little-endian
// order and 0x3E00 in big-endian order.
unsigned readHalf(const ElfStart &start, std::size_t at)
{
    if (start[EI_DATA] == ELFDATA2MSB)
        return (unsigned(start[at]) << 8) | start[at + 1];
    return unsigned(start[at]) | (unsigned(start[at + 1]) << 8);
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

// Only the last dot counts, and a leading one does not: "app.bin" gives "app.old", "tramora" gives
// "tramora.old", ".profile" gives ".profile.old".
QString withExtension(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(base + extension);
}

bool isExecutableOfThisPlatform(const QString &path)
{
    ElfStart candidate{};
    ElfStart running{};
    if (!readElfStart(path, candidate) || !readElfStart(QStringLiteral("/proc/self/exe"), running))
        return false;
    if (std::equal(candidate.begin(), candidate.begin() + SELFMAG, ELFMAG) == false)
        return false;
    // Offset 16 holds e_type and offset 18 e_machine; reading both files with their own byte order
    // is sound because the byte orders are required to match.
    const unsigned type = readHalf(candidate, 16);
    return candidate[EI_CLASS] == running[EI_CLASS] && candidate[EI_DATA] == running[EI_DATA]
        && (type == ET_EXEC || type == ET_DYN) && readHalf(candidate, 18) == readHalf(running, 18);
}

bool swapInExecutable(const QString &downloaded, const QString &executable)
{
    namespace fs = std::filesystem;
    const fs::path program = fsPath(executable);
    const fs::path fresh = fsPath(downloaded);
    const fs::path old = fsPath(withExtension(executable, QStringLiteral(".old")));
    std::error_code failure;

    // Read before anything moves, so a failure here leaves the folder untouched.
    const fs::perms permissions = fs::status(program, failure).permissions();
    if (failure)
        return false;
    fs::permissions(fresh, permissions, failure);
    if (failure)
        return false;

    // Removing an absent ".old" is not an error for std::filesystem::remove, so a first update
    // passes.
    fs::remove(old, failure);
    if (failure)
        return false;
    // A second name for the running program, so that the rename below replaces the
    // executable in one step.
    fs::create_hard_link(program, old, failure);
    // On a file system without hard links the program is copied instead; a partial copy is
    // removed.
    if (failure) {
        failure.clear();
        fs::copy_file(program, old, failure);
        if (failure) {
            std::error_code ignored;
            fs::remove(old, ignored);
            return false;
        }
    }
    // The rename replaces the program in one step on the same file system; on failure the program
    // is unchanged and only the ".old" name goes.
    fs::rename(fresh, program, failure);
    if (failure) {
        std::error_code ignored;
        fs::remove(old, ignored);
        return false;
    }
    return true;
}

} // namespace tramora

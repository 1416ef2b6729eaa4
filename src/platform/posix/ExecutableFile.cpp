#include "platform/ExecutableFile.h"

#include "platform/DurableFiles.h"

#include <QFile>
#include <QFileInfo>

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace tramora {

namespace {

using ElfStart = std::array<unsigned char, 20>; // e_ident, e_type and e_machine

bool readElfStart(const QString &path, ElfStart &start)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(reinterpret_cast<char *>(start.data()), start.size())
        == static_cast<qint64>(start.size());
}

unsigned readHalf(const ElfStart &start, std::size_t at)
{
    if (start[EI_DATA] == ELFDATA2MSB)
        return (unsigned(start[at]) << 8) | start[at + 1];
    return unsigned(start[at]) | (unsigned(start[at + 1]) << 8);
}

template<typename Header>
bool readHeader(QFile &file, qint64 at, Header &header)
{
    return file.seek(at)
        && file.read(reinterpret_cast<char *>(&header), sizeof header)
        == static_cast<qint64>(sizeof header);
}

// Every segment and section the file declares lies inside it, so that a file cut short is
// caught even where the cut took only what is never loaded. Read with the running program's
// layout, which the caller has found the file to share.
bool holdsAllItDeclares(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const quint64 size = static_cast<quint64>(file.size());
    const auto inside = [size](quint64 offset, quint64 length) {
        return offset <= size && length <= size - offset;
    };

    ElfW(Ehdr) elf{};
    if (!readHeader(file, 0, elf) || elf.e_phentsize != sizeof(ElfW(Phdr))
        || !inside(elf.e_phoff, quint64(elf.e_phnum) * sizeof(ElfW(Phdr))))
        return false;
    for (quint64 i = 0; i < elf.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        if (!readHeader(file, static_cast<qint64>(elf.e_phoff + i * sizeof segment), segment)
            || !inside(segment.p_offset, segment.p_filesz))
            return false;
    }

    if (elf.e_shoff == 0)
        return true;
    ElfW(Shdr) first{};
    if (elf.e_shentsize != sizeof(ElfW(Shdr))
        || !readHeader(file, static_cast<qint64>(elf.e_shoff), first))
        return false;
    // Past SHN_LORESERVE sections the count stands in the first section's size.
    const quint64 count = elf.e_shnum != 0 ? elf.e_shnum : first.sh_size;
    if (!inside(elf.e_shoff, count * sizeof(ElfW(Shdr))))
        return false;
    for (quint64 i = 0; i < count; ++i) {
        ElfW(Shdr) section{};
        if (!readHeader(file, static_cast<qint64>(elf.e_shoff + i * sizeof section), section)
            || (section.sh_type != SHT_NOBITS && !inside(section.sh_offset, section.sh_size)))
            return false;
    }
    return true;
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

bool isExecutableOfThisPlatform(const QString &path)
{
    ElfStart candidate{};
    ElfStart running{};
    if (!readElfStart(path, candidate) || !readElfStart(QStringLiteral("/proc/self/exe"), running))
        return false;
    if (std::equal(candidate.begin(), candidate.begin() + SELFMAG, ELFMAG) == false)
        return false;
    const unsigned type = readHalf(candidate, 16);
    return candidate[EI_CLASS] == running[EI_CLASS] && candidate[EI_DATA] == running[EI_DATA]
        && (type == ET_EXEC || type == ET_DYN) && readHalf(candidate, 18) == readHalf(running, 18)
        && holdsAllItDeclares(path);
}

bool swapInExecutable(const QString &downloaded, const QString &executable, const QString &previous)
{
    namespace fs = std::filesystem;
    const fs::path program = fsPath(executable);
    const fs::path fresh = fsPath(downloaded);
    const fs::path old = fsPath(previous);
    const QString folder = QFileInfo(executable).path();
    std::error_code failure;

    const fs::perms permissions = fs::status(program, failure).permissions();
    if (failure)
        return false;
    fs::permissions(fresh, permissions, failure);
    if (failure)
        return false;

    fs::remove(old, failure);
    if (failure)
        return false;
    // A second name for the running program, so that the rename below replaces the
    // executable in one step.
    fs::create_hard_link(program, old, failure);
    if (failure) {
        failure.clear();
        fs::copy_file(program, old, failure);
        if (failure) {
            std::error_code ignored;
            fs::remove(old, ignored);
            return false;
        }
    }
    // The new program's bytes, then the names, reach the disk before the rename points the
    // executable's name at them: a power cut must not leave a name without its content.
    if (!syncFile(downloaded) || !syncFolder(folder)) {
        std::error_code ignored;
        fs::remove(old, ignored);
        return false;
    }
    fs::rename(fresh, program, failure);
    if (failure) {
        std::error_code ignored;
        fs::remove(old, ignored);
        return false;
    }
    syncFolder(folder);
    return true;
}

} // namespace tramora

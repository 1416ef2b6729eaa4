/*
 * Checks that a file is a complete 64-bit x86 Windows program by reading its headers with
 * bounds-checked reads. It reads the DOS header, then the signature and file header at the offset
 * stored at 0x3c, then the optional header. It then checks that the headers, each section's raw
 * bytes, the certificate and the symbol string table lie within the file's size. ImageFile::read
 * returns empty on any out-of-range or short read, and every step treats that as a refusal.
 */
#include "platform/PeImage.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

namespace tramora {

namespace {

constexpr quint64 newHeaderPointerAt = 0x3c;
constexpr quint64 dosHeaderSize = 64;
// The "PE\0\0" signature is 4 bytes, followed by the 20-byte file header.
constexpr quint64 signatureAndFileHeaderSize = 4 + 20;
constexpr quint64 sectionHeaderSize = 40;
constexpr quint64 symbolSize = 18;
constexpr quint64 stringTableLengthSize = 4;

constexpr quint16 machineX64 = 0x8664;
constexpr quint16 executableImage = 0x0002;
constexpr quint16 dynamicLibrary = 0x2000;
constexpr quint16 pe32PlusMagic = 0x20b;
constexpr quint16 windowedSubsystem = 2;
constexpr quint16 consoleSubsystem = 3;

// Where the fields sit in the optional header of a 64-bit image.
constexpr quint64 headersSizeAt = 60;
constexpr quint64 subsystemAt = 68;
constexpr quint64 directoryCountAt = 108;
// Data directories follow at 112 in a PE32+ optional header, each holding an address and a size of
// 4 bytes each.
constexpr quint64 directoriesAt = 112;
constexpr quint64 directorySize = 8;
// Unlike the other directories, the signature's is placed by file offset, past the sections.
constexpr quint64 certificateDirectory = 4;

quint16 half(const QByteArray &bytes, quint64 at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 word(const QByteArray &bytes, quint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

class ImageFile
{
public:
    explicit ImageFile(const QString &path)
        : m_file(path)
    { }

    bool open()
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        m_size = static_cast<quint64>(m_file.size());
        return true;
    }

    bool holds(quint64 offset, quint64 length) const
    {
        // Subtracting avoids overflow in offset + length: with size 100, offset 90 and length 20,
        // 20 > 10 gives false.
        return offset <= m_size && length <= m_size - offset;
    }

    // The length bytes at offset; empty when the file ends before them.
    QByteArray read(quint64 offset, quint64 length)
    {
        if (length == 0 || !holds(offset, length) || !m_file.seek(static_cast<qint64>(offset)))
            return {};
        QByteArray bytes = m_file.read(static_cast<qint64>(length));
        return static_cast<quint64>(bytes.size()) == length ? bytes : QByteArray();
    }

private:
    QFile m_file;
    quint64 m_size = 0;
};

bool holdsEverySection(ImageFile &file, quint64 tableAt, quint16 count)
{
    // With count 0 the read has length 0 and returns empty, so an image without sections is
    // refused.
    const QByteArray table = file.read(tableAt, count * sectionHeaderSize);
    if (table.isEmpty())
        return false;
    for (quint64 section = 0; section < count; ++section) {
        const quint64 header = section * sectionHeaderSize;
        // Bytes 16 and 20 of a section header hold its raw size and its file offset.
        const quint32 rawSize = word(table, header + 16);
        const quint32 rawAt = word(table, header + 20);
        // Uninitialised data has no bytes in the file, whatever its pointer says.
        if (rawSize != 0 && !file.holds(rawAt, rawSize))
            return false;
    }
    return true;
}

bool holdsSignature(const ImageFile &file, const QByteArray &optional)
{
    const quint64 entry = directoriesAt + certificateDirectory * directorySize;
    // With no certificate entry present, there is nothing to check.
    if (word(optional, directoryCountAt) <= certificateDirectory
        || static_cast<quint64>(optional.size()) < entry + directorySize)
        return true;
    const quint32 size = word(optional, entry + 4);
    // A size of 0 means the image carries no signature.
    return size == 0 || file.holds(word(optional, entry), size);
}

bool holdsSymbols(ImageFile &file, quint32 tableAt, quint32 count)
{
    // A pointer of 0 means the image has no symbol table.
    if (tableAt == 0)
        return true;
    // The string table follows the symbols; its length counts its own four bytes.
    const quint64 stringsAt = tableAt + quint64(count) * symbolSize;
    const QByteArray length = file.read(stringsAt, stringTableLengthSize);
    // The length counts its own four bytes, so the whole table is measured from stringsAt.
    return !length.isEmpty() && file.holds(stringsAt, word(length, 0));
}

} // namespace

bool isWholeX64WindowsProgram(const QString &path)
{
    ImageFile file(path);
    if (!file.open())
        return false;
    const QByteArray dos = file.read(0, dosHeaderSize);
    if (!dos.startsWith("MZ"))
        return false;

    const quint64 signatureAt = word(dos, newHeaderPointerAt);
    const QByteArray header = file.read(signatureAt, signatureAndFileHeaderSize);
    // The signature is given an explicit length because it contains zero bytes.
    if (!header.startsWith(QByteArrayView("PE\0\0", 4)))
        return false;
    const quint16 machine = half(header, 4);
    const quint16 sectionCount = half(header, 6);
    const quint32 symbolTableAt = word(header, 12);
    const quint32 symbolCount = word(header, 16);
    const quint16 optionalSize = half(header, 20);
    const quint16 characteristics = half(header, 22);
    // The optional header must reach the directories so that the subsystem at 68 and the directory
    // count at 108 can be read.
    if (machine != machineX64 || (characteristics & executableImage) == 0
        || (characteristics & dynamicLibrary) != 0 || optionalSize < directoriesAt)
        return false;

    const quint64 optionalAt = signatureAt + signatureAndFileHeaderSize;
    const QByteArray optional = file.read(optionalAt, optionalSize);
    if (optional.isEmpty() || half(optional, 0) != pe32PlusMagic)
        return false;
    const quint16 subsystem = half(optional, subsystemAt);
    if (subsystem != windowedSubsystem && subsystem != consoleSubsystem)
        return false;

    // The size of headers field must fit within the file.
    return file.holds(0, word(optional, headersSizeAt))
        && holdsEverySection(file, optionalAt + optionalSize, sectionCount)
        && holdsSignature(file, optional) && holdsSymbols(file, symbolTableAt, symbolCount);
}

} // namespace tramora

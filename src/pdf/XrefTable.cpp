#include "pdf/XrefTable.h"

#include <limits>

namespace tramora::pdf {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Walks the entries of the subsections from the scanner on, up to and past "trailer",
// handing each object number and offset to visit until it answers true. The result is
// false when the section cannot be read; when visit stopped the walk, it is true and the
// scanner stays at the entry.
template<typename Visit>
bool walkSubsections(PdfScanner &scanner, Visit visit, bool &stopped)
{
    stopped = false;
    do {
        const std::optional<qint32> first = scanner.GetNumber();
        const std::optional<qint32> count = first ? scanner.GetNumber() : std::nullopt;
        if (!count)
            return false;
        scanner.SkipBlankSpace();
        for (qint32 i = 0; i < *count; ++i) {
            const qint64 number = qint64(*first) + i;
            if (number > std::numeric_limits<qint32>::max())
                return false;
            const std::optional<qint32> offset = scanner.GetNumber();
            if (!offset)
                return false;
            if (visit(static_cast<qint32>(number), *offset)) {
                stopped = true;
                return true;
            }
            // The generation and the in-use mark are not needed: on to the next line.
            while (!scanner.atEnd() && scanner.current() != '\n' && scanner.current() != '\r')
                scanner.moveTo(scanner.position() + 1);
            if (scanner.atEnd())
                return false;
            while (!scanner.atEnd() && (scanner.current() == '\n' || scanner.current() == '\r'))
                scanner.moveTo(scanner.position() + 1);
        }
    } while (!scanner.atEnd() && isDigit(scanner.current()));
    return scanner.IsString("trailer");
}

struct Section
{
    // Past "trailer", or at the entry the walk stopped on.
    PdfScanner scanner;
    bool stopped = false;
};

// The section whose keyword starts at offset; the keyword itself is taken as written.
template<typename Visit>
std::optional<Section> walkSection(PdfBytes &document, qint64 offset, Visit visit)
{
    Section section{PdfScanner(document)};
    if (!section.scanner.moveTo(offset + 4)
        || !walkSubsections(section.scanner, visit, section.stopped))
        return std::nullopt;
    return section;
}

// The offset of the previous section named by the trailer at the scanner; -1 when there is
// none, nothing when the entry is unreadable.
std::optional<qint64> previousSection(PdfScanner trailer)
{
    if (!trailer.FindStrInDict("/Prev"))
        return qint64(-1);
    const std::optional<qint32> previous = trailer.GetNumber();
    if (!previous)
        return std::nullopt;
    return *previous;
}

const auto noEntryWanted = [](qint32, qint32) { return false; };

} // namespace

std::optional<qint32> XrefTables::read()
{
    qint32 root = -1;
    // A chain that comes back to a section it has read would never end. Brent's method
    // finds such a loop while keeping only two offsets, whatever the length of the chain.
    qint64 offset = m_newest;
    qint64 marked = offset;
    qint64 power = 1;
    qint64 steps = 0;
    for (;;) {
        std::optional<Section> section = walkSection(document(), offset, noEntryWanted);
        if (!section)
            return std::nullopt;
        const PdfScanner trailer = section->scanner;
        if (root == -1 && section->scanner.FindStrInDict("/Root")) {
            const std::optional<qint32> number = section->scanner.GetNumber();
            if (!number)
                return std::nullopt;
            root = *number;
        }
        const std::optional<qint64> previous = previousSection(trailer);
        if (!previous)
            return std::nullopt;
        if (*previous == -1)
            return root;
        offset = *previous;
        if (offset == marked)
            return std::nullopt;
        if (++steps == power) {
            marked = offset;
            power *= 2;
            steps = 0;
        }
    }
}

std::optional<XrefEntry> XrefTables::lookUp(qint64 objectNumber) const
{
    qint64 offset = m_newest;
    while (offset != -1) {
        qint64 found = -1;
        const std::optional<Section> section
            = walkSection(document(), offset, [&](qint32 number, qint32 entryOffset) {
                  if (number != objectNumber)
                      return false;
                  found = entryOffset;
                  return true;
              });
        if (!section)
            return std::nullopt;
        if (section->stopped)
            return XrefEntry{static_cast<qint32>(objectNumber), found, -1, true};
        const std::optional<qint64> previous = previousSection(section->scanner);
        if (!previous)
            return std::nullopt;
        offset = *previous;
    }
    return std::nullopt;
}

} // namespace tramora::pdf

/*
 * Reads one compressed cross-reference stream and finds object entries in its rows. read parses
 * the dictionary at m_offset, keeps its position in m_dictionary, checks the widths and every
 * "/Index" pair, inflates the rows, and refuses ranges whose numbers pass 32 bits. lookUp relies
 * on the widths and rows that read leaves. forEachRange scans "/Index" again from m_dictionary on
 * each call rather than storing the ranges.
 */
#include "pdf/XrefStream.h"

#include "pdf/FlateStream.h"

#include <algorithm>
#include <limits>

namespace tramora::pdf {

// Widths 0 give 0, so an absent field reads as zero; bytes 0x01 0x02 with width 2 give 0x0102,
// that is 258.
quint32 PAnsiCharToInt(const char *bytes, qint64 width)
{
    if (width < 1 || width > 4)
        return 0;
    quint32 value = 0;
    for (qint64 i = 0; i < width; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

template<typename Visit>
bool XrefStream::forEachRange(Visit visit) const
{
    PdfScanner scanner(document(), m_dictionary);
    if (!scanner.FindStrInDict("/Index")) {
        // Without "/Index" every row belongs to numbers from 0 on, so the count is the row count,
        // capped to fit the visitor's 32-bit argument.
        const qint64 rows = m_rows.size() / m_widths.row();
        visit(0, static_cast<qint32>(std::min<qint64>(rows, std::numeric_limits<qint32>::max())));
        return true;
    }
    scanner.SkipBlankSpace();
    if (!scanner.IsString("["))
        return false;
    // Every pair must be readable, whether or not the rows reach it.
    bool stopped = false;
    // Once visit answers true, later pairs are still parsed but not visited, so a broken pair near
    // the end still fails.
    for (;;) {
        const std::optional<qint32> first = scanner.GetNumber();
        const std::optional<qint32> count = first ? scanner.GetNumber() : std::nullopt;
        if (!count)
            return false;
        if (!stopped)
            stopped = visit(*first, *count);
        // Look ahead for another number: none means the list is over; otherwise rewind so the next
        // pass reads it as a first.
        const qint64 beforeLookAhead = scanner.position();
        if (!scanner.GetNumber())
            return true;
        scanner.moveTo(beforeLookAhead);
    }
}

std::optional<qint32> XrefStream::read()
{
    PdfScanner scanner(document());
    // Skips the object and generation numbers; the scanner then stands at the dictionary.
    if (!scanner.moveTo(m_offset) || !scanner.GetNumber() || !scanner.GetNumber())
        return std::nullopt;
    const PdfScanner dictionary = scanner;
    m_dictionary = dictionary.position();

    // Each key is searched from a fresh copy of the dictionary scanner, so the keys may appear in
    // any order.
    scanner = dictionary;
    if (!scanner.FindStrInDict("/Type"))
        return std::nullopt;
    scanner.SkipBlankSpace();
    if (!scanner.IsString("/XRef"))
        return std::nullopt;

    scanner = dictionary;
    if (!scanner.FindStrInDict("/Root"))
        return std::nullopt;
    const std::optional<qint32> root = scanner.GetNumber();
    if (!root)
        return std::nullopt;

    scanner = dictionary;
    if (!scanner.FindStrInDict("/Filter"))
        return std::nullopt;
    scanner.SkipBlankSpace();
    if (!scanner.IsString("/FlateDecode"))
        return std::nullopt;

    const DecodeParms parms = readDecodeParms(dictionary);

    scanner = dictionary;
    if (!scanner.FindStrInDict("/W"))
        return std::nullopt;
    scanner.SkipBlankSpace();
    if (!scanner.IsString("["))
        return std::nullopt;
    const std::optional<qint32> w1 = scanner.GetNumber();
    // lookUp reads the type as the single byte at the row's start, so only width 1 is accepted.
    if (!w1 || *w1 != 1)
        return std::nullopt;
    const std::optional<qint32> w2 = scanner.GetNumber();
    const std::optional<qint32> w3 = w2 ? scanner.GetNumber() : std::nullopt;
    if (!w3)
        return std::nullopt;
    m_widths = Widths{*w1, *w2, *w3};
    // Every range is read before the data is looked at: a number too long for 32 bits among
    // them ends the whole count, even when the data is unreadable too.
    if (!forEachRange([](qint32, qint32) { return false; }))
        return std::nullopt;

    scanner = dictionary;
    if (!scanner.FindStrInDict("/Length"))
        return std::nullopt;
    const std::optional<qint32> length = scanner.GetNumber();
    if (!length)
        return std::nullopt;
    std::optional<QByteArray> data = readFlateStream(scanner, *length, parms);
    // The data must split into whole rows: widths 1, 2, 1 make 4-byte rows, so 12 bytes are 3 rows
    // and 13 are refused.
    if (!data || data->size() % m_widths.row() != 0)
        return std::nullopt;
    m_rows = std::move(*data);

    // A range whose numbers pass 32 bits within the rows makes the whole stream unreadable.
    const qint64 rows = m_rows.size() / m_widths.row();
    qint64 row = 0;
    bool numbersFit = true;
    if (!forEachRange([&](qint32 first, qint32 count) {
            // Only rows that exist count: with 5 rows and ranges (0,3), (10,4), the second range
            // reads 2 rows and checks 10+2-1 = 11.
            const qint64 read = std::clamp<qint64>(rows - row, 0, count);
            if (read > 0 && qint64(first) + read - 1 > std::numeric_limits<qint32>::max())
                numbersFit = false;
            row += count;
            return row >= rows || !numbersFit;
        })
        || !numbersFit)
        return std::nullopt;
    return root;
}

std::optional<XrefEntry> XrefStream::lookUp(qint64 objectNumber) const
{
    const qint64 rowWidth = m_widths.row();
    const qint64 rows = m_rows.size() / rowWidth;
    qint64 rangeStart = 0;
    std::optional<XrefEntry> entry;
    forEachRange([&](qint32 first, qint32 count) {
        // Ranges lying past the last row have no data, so the search ends there.
        if (rangeStart >= rows)
            return true;
        // rangeStart counts the rows of earlier ranges: with (0,3), (10,4), object 11 falls in the
        // second range at row 3+1 = 4.
        const qint64 row = rangeStart + (objectNumber - first);
        rangeStart += count;
        if (objectNumber < first || objectNumber - first >= count || row >= rows)
            return false;
        const char *bytes = m_rows.constData() + row * rowWidth;
        const char *field2 = bytes + m_widths.type;
        const char *field3 = field2 + m_widths.field2;
        const auto number = static_cast<qint32>(objectNumber);
        // Type 1 lies in the file at field2's offset; type 2 lies in object stream field2 at index
        // field3; any other type does not match, and later ranges are still searched.
        switch (bytes[0]) {
        case 1:
            entry = XrefEntry{number, PAnsiCharToInt(field2, m_widths.field2), -1, true};
            return true;
        case 2:
            entry = XrefEntry{number, PAnsiCharToInt(field3, m_widths.field3),
                              PAnsiCharToInt(field2, m_widths.field2), false};
            return true;
        default:
            return false;
        }
    });
    return entry;
}

} // namespace tramora::pdf

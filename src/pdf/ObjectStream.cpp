/*
 * Extracts one member object of a compressed object stream as raw bytes. The cross-reference entry
 * gives the stream's object number and the member's index. The stream dictionary must declare the
 * object-stream type and the Flate filter, and supplies the member count, the offset of the first
 * member and the length. Each key is sought from a fresh copy of the dictionary scanner, since a
 * search moves the scanner past what it finds.
 */
#include "pdf/ObjectStream.h"

#include "pdf/FlateStream.h"

namespace tramora::pdf {

namespace {

// "/Length", direct or as a reference to a number object.
std::optional<qint32> readLength(PdfScanner &scanner, const XrefList &list)
{
    if (!scanner.FindStrInDict("/Length"))
        return std::nullopt;
    const std::optional<qint32> length = scanner.GetNumber();
    // A number followed by a generation and R names the object that holds the length: "/Length 8 0
    // R" reads object 8.
    if (!length || !scanner.referenceMarkFollows())
        return length;
    return readNumberObject(list, *length);
}

} // namespace

std::optional<qint32> readNumberObject(const XrefList &list, qint32 objectNumber)
{
    std::optional<PdfScanner> scanner = list.GotoObject(objectNumber);
    if (!scanner || !scanner->GetNumber() || !scanner->IsString(" obj"))
        return std::nullopt;
    return scanner->GetNumber();
}

std::optional<QByteArray> GetCompressedObjectBuffer(const XrefList &list, qint32 objectNumber)
{
    const std::optional<XrefEntry> entry = list.find(objectNumber);
    if (!entry || entry->hasLocation)
        return std::nullopt;
    // For a compressed entry this field holds the member's index within the stream, not a byte
    // offset.
    const qint64 index = entry->Offset;
    const std::optional<PdfScanner> dictionary = list.GotoObject(entry->StreamObject);
    if (!dictionary)
        return std::nullopt;

    PdfScanner scanner = *dictionary;
    if (!scanner.FindStrInDict("/Type"))
        return std::nullopt;
    scanner.SkipBlankSpace();
    if (!scanner.IsString("/ObjStm"))
        return std::nullopt;
    scanner = *dictionary;
    if (!scanner.FindStrInDict("/Filter"))
        return std::nullopt;
    scanner.SkipBlankSpace();
    if (!scanner.IsString("/FlateDecode"))
        return std::nullopt;
    const DecodeParms parms = readDecodeParms(*dictionary);

    scanner = *dictionary;
    const std::optional<qint32> members
        = scanner.FindStrInDict("/N") ? scanner.GetNumber() : std::nullopt;
    if (!members || index >= *members)
        return std::nullopt;
    scanner = *dictionary;
    const std::optional<qint32> first
        = scanner.FindStrInDict("/First") ? scanner.GetNumber() : std::nullopt;
    if (!first)
        return std::nullopt;
    scanner = *dictionary;
    const std::optional<qint32> length = readLength(scanner, list);
    if (!length)
        return std::nullopt;
    // The scanner still sits inside the dictionary just past the length, so the keyword is sought
    // after the closing ">>".
    std::optional<QByteArray> data = readFlateStream(scanner, *length, parms);
    if (!data)
        return std::nullopt;

    PdfBytes inflated(*data);
    PdfScanner header(inflated);
    for (qint64 i = 0; i < index; ++i) {
        if (!header.GetNumber() || !header.GetNumber())
            return std::nullopt;
    }
    const std::optional<qint32> number = header.GetNumber();
    const std::optional<qint32> offset = header.GetNumber();
    if (!number || *number != objectNumber || !offset)
        return std::nullopt;
    // Header offsets count from /First. With /N 2, /First 20 and header "5 0 7 14", index 1 gives
    // object 7, starting at byte 34 and ending at the end of the data.
    const qint64 start = qint64(*first) + *offset;
    qint64 end = data->size();
    if (index != *members - 1) {
        const std::optional<qint32> nextNumber = header.GetNumber();
        const std::optional<qint32> nextOffset = nextNumber ? header.GetNumber() : std::nullopt;
        if (!nextOffset)
            return std::nullopt;
        end = qint64(*first) + *nextOffset;
    }
    // The member must lie inside the inflated data and hold at least one byte.
    if (start >= end || end > data->size())
        return std::nullopt;
    return data->sliced(static_cast<qsizetype>(start), static_cast<qsizetype>(end - start));
}

} // namespace tramora::pdf

#include "pdf/PdfPageCounter.h"

#include "pdf/ObjectStream.h"
#include "pdf/PdfSource.h"
#include "pdf/XrefStream.h"
#include "pdf/XrefTable.h"

#include <algorithm>
#include <limits>

namespace tramora {

using namespace pdf;

namespace {

constexpr int unknown = -1;

struct LinearizedCount
{
    qint32 pages = 0;
    // False when the dictionary gives a file length other than the image's: the file was
    // updated after it was linearized, and its pages may have changed since.
    bool current = true;
};

// The page count of a linearization dictionary in the file's first object, if any.
std::optional<LinearizedCount> GetLinearizedPageNum(PdfBytes &image)
{
    const qint64 window = std::min<qint64>(32, image.size());
    qint64 at = 0;
    while (at < window && image.at(at) != 'o')
        ++at;
    if (at == window)
        at = 32;
    PdfScanner scanner(image);
    if (!scanner.moveTo(at) || !scanner.IsString("obj"))
        return std::nullopt;
    scanner.moveTo(at);
    if (!scanner.FindStrInDict("/Linearized"))
        return std::nullopt;
    scanner.moveTo(at);
    if (!scanner.FindStrInDict("/N "))
        return std::nullopt;
    const std::optional<qint32> pages = scanner.GetNumber();
    if (!pages)
        return std::nullopt;
    scanner.moveTo(at);
    const std::optional<qint32> length
        = scanner.FindStrInDict("/L ") ? scanner.GetNumber() : std::nullopt;
    return LinearizedCount{*pages, !length || *length == image.size()};
}

// The "/Count" value at the scanner; a reference is followed to the number it names, so an
// object number is never taken for the count.
std::optional<qint32> readCount(PdfScanner &scanner, const XrefList &list)
{
    if (!scanner.FindStrInDict("/Count"))
        return std::nullopt;
    const std::optional<qint32> count = scanner.GetNumber();
    if (!count || !scanner.referenceMarkFollows())
        return count;
    if (!list.IsCompressedObject(*count))
        return readNumberObject(list, *count);
    const std::optional<QByteArray> member = GetCompressedObjectBuffer(list, *count);
    if (!member)
        return std::nullopt;
    PdfBytes memberBytes(*member);
    return PdfScanner(memberBytes).GetNumber();
}

std::optional<qint32> pageTreeCount(const XrefList &list, qint32 root)
{
    if (root < 0)
        return std::nullopt;
    std::optional<PdfScanner> catalog = list.GotoObject(root);
    if (!catalog || !catalog->FindStrInDict("/Pages"))
        return std::nullopt;
    const std::optional<qint32> pages = catalog->GetNumber();
    if (!pages)
        return std::nullopt;
    if (list.IsCompressedObject(*pages)) {
        const std::optional<QByteArray> member = GetCompressedObjectBuffer(list, *pages);
        if (!member)
            return std::nullopt;
        PdfBytes memberBytes(*member);
        PdfScanner scanner(memberBytes);
        return readCount(scanner, list);
    }
    std::optional<PdfScanner> tree = list.GotoObject(*pages);
    if (!tree)
        return std::nullopt;
    return readCount(*tree, list);
}

std::optional<qint32> countFromCrossReference(PdfBytes &image)
{
    PdfScanner scanner(image);
    if (!scanner.findBackward("startxref"))
        return std::nullopt;
    const std::optional<qint32> offset = scanner.GetNumber();
    if (!offset || !scanner.moveTo(*offset))
        return std::nullopt;
    if (scanner.IsString("xref")) {
        XrefTables tables(image, *offset);
        const std::optional<qint32> root = tables.read();
        return root ? pageTreeCount(tables, *root) : std::nullopt;
    }
    XrefStream stream(image, *offset);
    const std::optional<qint32> root = stream.read();
    return root ? pageTreeCount(stream, *root) : std::nullopt;
}

std::optional<qint32> countPages(PdfBytes &image)
{
    const std::optional<LinearizedCount> linearized = GetLinearizedPageNum(image);
    if (linearized && linearized->current)
        return linearized->pages;
    // An update may have added or removed pages: its page tree decides when it can be read,
    // and the linearization count, usually still right (a signature adds no page), when not.
    if (const std::optional<qint32> pages = countFromCrossReference(image))
        return pages;
    if (linearized)
        return linearized->pages;
    return std::nullopt;
}

} // namespace

int GetPdfPageCount(QByteArrayView image)
{
    try {
        PdfBytes bytes(image);
        return countPages(bytes).value_or(unknown);
    } catch (...) {
        // A number too long for 32 bits, or memory refused for a crafted file.
        return unknown;
    }
}

int GetPdfPageCount(pdf::PdfSource &source)
{
    try {
        // Offsets are 32-bit: the cross-reference data of a larger file lies out of reach.
        if (source.size() > std::numeric_limits<qint32>::max())
            return unknown;
        PdfBytes bytes(source);
        const int pages = countPages(bytes).value_or(unknown);
        // A file rewritten or cut while it was read may have given a count of neither
        // version; a read that failed has already ended the count.
        return source.unchanged() ? pages : unknown;
    } catch (...) {
        return unknown;
    }
}

int GetPdfPageCount(const QString &fileName)
{
    try {
        PdfFileSource file(fileName);
        return file.isOpen() ? GetPdfPageCount(file) : unknown;
    } catch (...) {
        return unknown;
    }
}

} // namespace tramora

#pragma once

#include "pdf/PdfScanner.h"

#include <optional>
#include <utility>

namespace tramora::pdf {

struct XrefEntry
{
    qint32 ObjectNumber = 0;
    // The byte offset of an object of the file; the member index of a compressed object.
    qint64 Offset = 0;
    // The object stream holding a compressed object; -1 otherwise.
    qint64 StreamObject = -1;
    // False for an object kept inside an object stream: it has no place in the file.
    bool hasLocation = true;
};

// The object locations of a document's cross-reference data, newest section first: the
// first entry of a number wins, so a newer section hides the older ones. Entries are looked
// up in the data each time rather than copied out, so that a document with a huge table
// costs time, never memory; a count looks up only a handful of objects.
class XrefList
{
public:
    explicit XrefList(PdfBytes &document)
        : m_document(document)
    { }
    virtual ~XrefList() = default;
    XrefList(const XrefList &) = delete;
    XrefList &operator=(const XrefList &) = delete;

    PdfBytes &document() const { return m_document; }
    std::optional<XrefEntry> find(qint64 objectNumber) const;
    bool IsCompressedObject(qint64 objectNumber) const;
    // A scanner just past the object number at the object's place, or nothing when the
    // object has no place in the file or another number stands there.
    std::optional<PdfScanner> GotoObject(qint64 objectNumber) const;

protected:
    // The first entry of the number in the data, already read once whole without a fault.
    virtual std::optional<XrefEntry> lookUp(qint64 objectNumber) const = 0;

private:
    PdfBytes &m_document;
    // An object is asked for twice in a row (is it compressed, then where is it).
    mutable std::optional<std::pair<qint64, std::optional<XrefEntry>>> m_last;
};

} // namespace tramora::pdf

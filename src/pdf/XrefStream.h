#pragma once

#include "pdf/XrefList.h"

#include <QByteArray>

namespace tramora::pdf {

// The newest cross-reference stream of a document, whose object starts at the given offset;
// its "/Prev" is not followed. Its rows stay inflated for the lookups, within the bound of
// every inflated stream.
class XrefStream final : public XrefList
{
public:
    XrefStream(PdfBytes &document, qint64 offset)
        : XrefList(document)
        , m_offset(offset)
    { }

    // Reads the stream. The result is the root object number, or nothing when the stream is
    // not one this reader understands.
    std::optional<qint32> read();

protected:
    std::optional<XrefEntry> lookUp(qint64 objectNumber) const override;

private:
    struct Widths
    {
        qint64 type = 0;
        qint64 field2 = 0;
        qint64 field3 = 0;
        qint64 row() const { return type + field2 + field3; }
    };

    // Hands each "/Index" range (first number, count) to visit until it answers true; the
    // whole data as one range when there is no such key. False when a range is unreadable.
    template<typename Visit>
    bool forEachRange(Visit visit) const;

    qint64 m_offset;
    qint64 m_dictionary = 0;
    Widths m_widths;
    QByteArray m_rows;
};

// An unsigned big-endian integer of 1 to 4 bytes; 0 for any other width.
quint32 PAnsiCharToInt(const char *bytes, qint64 width);

} // namespace tramora::pdf

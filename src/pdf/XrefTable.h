#pragma once

#include "pdf/XrefList.h"

namespace tramora::pdf {

// The classic tables of a document: the one whose "xref" keyword starts at the given offset
// and every older section its trailers chain to.
class XrefTables final : public XrefList
{
public:
    XrefTables(PdfBytes &document, qint64 newestOffset)
        : XrefList(document)
        , m_newest(newestOffset)
    { }

    // Reads every section of the chain once. The result is the root object number of the
    // newest trailer that names one, -1 when none does, or nothing when a section cannot be
    // read or the chain comes back to a section it has read.
    std::optional<qint32> read();

protected:
    std::optional<XrefEntry> lookUp(qint64 objectNumber) const override;

private:
    qint64 m_newest;
};

} // namespace tramora::pdf

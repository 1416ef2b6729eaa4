/*
 * Caches the last lookUp result for one object number, so a compressed test followed by a
 * placement costs one search; GotoObject then checks the number found at the offset.
 */
#include "pdf/XrefList.h"

namespace tramora::pdf {

std::optional<XrefEntry> XrefList::find(qint64 objectNumber) const
{
    // An absent result is cached too, so a missing object is searched once.
    if (!m_last || m_last->first != objectNumber)
        m_last.emplace(objectNumber, lookUp(objectNumber));
    return m_last->second;
}

bool XrefList::IsCompressedObject(qint64 objectNumber) const
{
    const std::optional<XrefEntry> entry = find(objectNumber);
    return entry && !entry->hasLocation;
}

std::optional<PdfScanner> XrefList::GotoObject(qint64 objectNumber) const
{
    const std::optional<XrefEntry> entry = find(objectNumber);
    if (!entry || !entry->hasLocation)
        return std::nullopt;
    PdfScanner scanner(m_document);
    if (!scanner.moveTo(entry->Offset))
        return std::nullopt;
    const std::optional<qint32> number = scanner.GetNumber();
    // A different number there means the offset names another object.
    if (!number || *number != objectNumber)
        return std::nullopt;
    return scanner;
}

} // namespace tramora::pdf

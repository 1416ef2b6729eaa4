#pragma once

#include "pdf/PdfBytes.h"

#include <optional>

namespace tramora::pdf {

// A read position over one document or decoded stream. Every scan stops at the end of the
// bytes, so no byte outside them is ever read, whatever they hold. Copies share the bytes.
class PdfScanner final
{
public:
    explicit PdfScanner(PdfBytes &bytes, qint64 position = 0)
        : m_bytes(&bytes)
        , m_position(position)
    { }

    PdfBytes &bytes() const { return *m_bytes; }
    qint64 position() const { return m_position; }
    // False, and the position unchanged, when the place lies outside the bytes.
    bool moveTo(qint64 position);
    bool atEnd() const { return m_position >= m_bytes->size(); }
    char current() const { return m_bytes->at(m_position); }

    // Over bytes of value 32 or less.
    void SkipBlankSpace();
    // Over the white space of the file format only, so that no data byte is taken for a blank.
    void skipWhiteSpace();
    // An unsigned decimal run after blanks; throws CountAborted when it exceeds 32 bits.
    std::optional<qint32> GetNumber();
    bool IsString(QByteArrayView token);
    // The key at the top level of the dictionary the scanner is in or about to enter.
    bool FindStrInDict(QByteArrayView key);
    // Just past the ">>" that closes the dictionary the scanner is in.
    bool FindEndOfDict();
    // The last occurrence of the token that ends before the fifth byte from the end; the
    // scanner lands just after it.
    bool findBackward(QByteArrayView token);
    // Forward to the next byte equal to c.
    bool moveToNext(char c);
    // Called just after a number: true when a generation number and R follow, so that the
    // number was an object reference. The scanner stays where it was.
    bool referenceMarkFollows();

private:
    // The byte after the position, or 0 when there is none.
    char next() const { return m_position + 1 < m_bytes->size() ? m_bytes->at(m_position + 1) : 0; }

    PdfBytes *m_bytes;
    qint64 m_position = 0;
};

} // namespace tramora::pdf

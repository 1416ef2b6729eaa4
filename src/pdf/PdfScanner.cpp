/*
 * Moves a read position over PdfBytes by byte comparisons alone: skipping blanks, reading unsigned
 * numbers, matching tokens, finding dictionary keys and dictionary ends, and searching for a token
 * from the end. A search that fails may leave the position moved, so callers copy the scanner or
 * move it back before the next search.
 */
#include "pdf/PdfScanner.h"

#include <limits>

namespace tramora::pdf {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

bool PdfScanner::moveTo(qint64 position)
{
    if (position < 0 || position > m_bytes->size())
        return false;
    m_position = position;
    return true;
}

void PdfScanner::SkipBlankSpace()
{
    while (!atEnd() && isBlank(current()))
        ++m_position;
}

void PdfScanner::skipWhiteSpace()
{
    while (!atEnd()) {
        const char c = current();
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\f' && c != '\0')
            return;
        ++m_position;
    }
}

std::optional<qint32> PdfScanner::GetNumber()
{
    SkipBlankSpace();
    qint64 value = 0;
    qint64 digits = 0;
    while (!atEnd() && isDigit(current())) {
        // The check follows each digit, so a run passing 2147483647 throws at the first digit
        // beyond it and the 64-bit value cannot overflow.
        value = value * 10 + (current() - '0');
        if (value > std::numeric_limits<qint32>::max())
            throw CountAborted{};
        ++m_position;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return static_cast<qint32>(value);
}

bool PdfScanner::IsString(QByteArrayView token)
{
    if (m_bytes->size() - m_position < token.size())
        return false;
    for (qsizetype i = 0; i < token.size(); ++i) {
        if (m_bytes->at(m_position + i) != token[i])
            return false;
    }
    m_position += token.size();
    return true;
}

bool PdfScanner::FindStrInDict(QByteArrayView key)
{
    if (key.isEmpty())
        return false;
    int depth = 0;
    while (!atEnd()) {
        const char c = current();
        if (c == '<') {
            // A single "<" opens a hex string and is stepped over without changing the depth.
            const bool doubled = next() == c;
            if (doubled)
                ++depth;
            m_position += doubled ? 2 : 1;
        } else if (c == '>') {
            const bool doubled = next() == c;
            // A ">>" that brings the depth to 0 or below closes the dictionary being searched, so
            // the key is not in it.
            if (doubled && --depth <= 0)
                return false;
            m_position += doubled ? 2 : 1;
        } else if (c == key[0] && depth < 2 && IsString(key)) {
            return true;
        } else {
            ++m_position;
        }
    }
    return false;
}

bool PdfScanner::FindEndOfDict()
{
    int depth = 1;
    while (!atEnd()) {
        const char c = current();
        if (c == '<' && next() == c) {
            ++depth;
            m_position += 2;
        } else if (c == '>' && next() == c) {
            m_position += 2;
            if (--depth == 0)
                return true;
        } else {
            ++m_position;
        }
    }
    return false;
}

bool PdfScanner::findBackward(QByteArrayView token)
{
    if (token.isEmpty())
        return false;
    const char last = token.back();
    // Only positions holding the token's last byte are tried; the whole token is then compared
    // from its start.
    for (qint64 at = m_bytes->size() - 5; at > 0; --at) {
        if (m_bytes->at(at) != last)
            continue;
        const qint64 begin = at - token.size() + 1;
        if (begin >= 0 && PdfScanner(*m_bytes, begin).IsString(token)) {
            m_position = at + 1;
            return true;
        }
    }
    return false;
}

bool PdfScanner::moveToNext(char c)
{
    for (qint64 at = m_position; at < m_bytes->size(); ++at) {
        if (m_bytes->at(at) == c) {
            m_position = at;
            return true;
        }
    }
    return false;
}

bool PdfScanner::referenceMarkFollows()
{
    const qint64 start = m_position;
    bool found = false;
    if (GetNumber()) {
        // Any white space may part the generation from R, not only one blank.
        SkipBlankSpace();
        found = IsString("R");
    }
    m_position = start;
    return found;
}

} // namespace tramora::pdf

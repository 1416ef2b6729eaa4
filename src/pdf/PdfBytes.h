#pragma once

#include <QByteArrayView>

#include <array>
#include <memory>

namespace tramora::pdf {

class PdfSource;

// Thrown by a scan that must end the whole count (a number too long for 32 bits, a read
// that fails); caught where the count starts, never outside the counter.
struct CountAborted
{
};

// The bytes a scan walks: an image already in memory, read in place, or a source read a
// block at a time into a few cached blocks, so that what a count holds does not grow with
// the size of the file.
class PdfBytes final
{
public:
    explicit PdfBytes(QByteArrayView image);
    explicit PdfBytes(PdfSource &source);
    ~PdfBytes();
    PdfBytes(const PdfBytes &) = delete;
    PdfBytes &operator=(const PdfBytes &) = delete;

    qint64 size() const { return m_size; }

    // The byte at a position from 0 to size - 1; throws CountAborted when it cannot be read.
    char at(qint64 position)
    {
        const quint64 inWindow = static_cast<quint64>(position - m_windowStart);
        if (inWindow < static_cast<quint64>(m_windowLength)) [[likely]]
            return m_window[inWindow];
        load(position);
        return m_window[position - m_windowStart];
    }

    // The bytes from a position below size on that can be had in one piece, at most
    // maximum of them; valid until the next call on this object. Throws like at().
    QByteArrayView piece(qint64 position, qint64 maximum);

private:
    struct Block
    {
        qint64 start = -1;
        qint64 length = 0;
        quint64 lastUse = 0;
        std::unique_ptr<char[]> bytes;
    };

    // Makes the block that holds the position the window, reading it when it is not cached.
    void load(qint64 position);

    PdfSource *m_source = nullptr;
    qint64 m_size = 0;
    const char *m_window = nullptr;
    qint64 m_windowStart = 0;
    qint64 m_windowLength = 0;
    // A count goes back and forth between the end of the file (trailer, cross-reference
    // sections) and the few objects on the way to the page tree.
    std::array<Block, 4> m_blocks;
    quint64 m_uses = 0;
};

} // namespace tramora::pdf

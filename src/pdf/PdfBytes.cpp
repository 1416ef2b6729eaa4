/*
 * Serves bytes straight from an in-memory image or through four cached blocks filled from a
 * source; the current block is the window that at() reads without a call.
 */
#include "pdf/PdfBytes.h"

#include "pdf/PdfSource.h"

#include <algorithm>

namespace tramora::pdf {

// With no source the whole image is the window, and any position outside it throws in load().
PdfBytes::PdfBytes(QByteArrayView image)
    : m_size(image.size())
    , m_window(image.data())
    , m_windowLength(image.size())
{ }

PdfBytes::PdfBytes(PdfSource &source)
    : m_source(&source)
    , m_size(source.size())
{ }

PdfBytes::~PdfBytes() = default;

QByteArrayView PdfBytes::piece(qint64 position, qint64 maximum)
{
    at(position);
    const qint64 available = m_windowStart + m_windowLength - position;
    return QByteArrayView(m_window + (position - m_windowStart),
                          static_cast<qsizetype>(std::min(available, maximum)));
}

void PdfBytes::load(qint64 position)
{
    if (!m_source || position < 0 || position >= m_size)
        throw CountAborted{};
    const qint64 blockSize = m_source->blockSize();
    // Blocks are aligned: with 4096-byte blocks, position 10000 falls in the block starting at
    // 8192.
    const qint64 start = position - position % blockSize;
    auto block = std::find_if(m_blocks.begin(), m_blocks.end(),
                              [&](const Block &cached) { return cached.start == start; });
    if (block == m_blocks.end()) {
        // The block used longest ago is replaced; unused blocks have a use count of 0 and are
        // filled first.
        block = std::min_element(
            m_blocks.begin(), m_blocks.end(),
            [](const Block &a, const Block &b) { return a.lastUse < b.lastUse; });
        if (!block->bytes)
            block->bytes
                = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(blockSize));
        // Marked empty before the read, so a read that throws leaves no block claiming the old
        // start.
        block->start = -1;
        const qint64 length = std::min(blockSize, m_size - start);
        if (!m_source->readAt(start, block->bytes.get(), length))
            throw CountAborted{};
        block->start = start;
        block->length = length;
    }
    block->lastUse = ++m_uses;
    m_window = block->bytes.get();
    m_windowStart = block->start;
    m_windowLength = block->length;
}

} // namespace tramora::pdf

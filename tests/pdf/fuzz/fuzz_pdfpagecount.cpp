// libFuzzer target: the page counter over any bytes must end, stay inside them and give a
// count or -1, and give the same whether it reads them in place or a small block at a time.

#include "pdf/PdfPageCounter.h"
#include "pdf/PdfSource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The bytes served as a file is, a block at a time.
class BlockSource final : public tramora::pdf::PdfSource
{
public:
    explicit BlockSource(QByteArrayView bytes)
        : m_bytes(bytes)
    { }

    qint64 size() const override { return m_bytes.size(); }
    // Odd and small, so that block ends fall inside tokens, dictionaries and streams.
    qint64 blockSize() const override { return 7; }
    bool readAt(qint64 offset, char *destination, qint64 length) override
    {
        if (offset < 0 || length < 0 || offset + length > m_bytes.size())
            std::abort();
        std::memcpy(destination, m_bytes.data() + offset, static_cast<std::size_t>(length));
        return true;
    }
    bool unchanged() override { return true; }

private:
    QByteArrayView m_bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const int pages = tramora::GetPdfPageCount(bytes);
    BlockSource source(bytes);
    if (pages < -1 || tramora::GetPdfPageCount(source) != pages)
        std::abort();
    return 0;
}

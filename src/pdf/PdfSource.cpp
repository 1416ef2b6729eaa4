/*
 * Reads a file's bytes by seek and read into a caller's buffer, and tells whether the file still
 * has its opening size.
 */
#include "pdf/PdfSource.h"

#include <algorithm>

namespace tramora::pdf {

PdfFileSource::PdfFileSource(const QString &fileName, qint64 blockSize)
    : m_file(fileName)
    , m_blockSize(std::max<qint64>(1, blockSize))
{
    // Unbuffered: each read is one positioned read of the block asked for, nothing more.
    if (m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        m_size = m_file.size();
}

bool PdfFileSource::readAt(qint64 offset, char *destination, qint64 length)
{
    if (!m_file.isOpen() || offset < 0 || length < 0 || !m_file.seek(offset))
        return false;
    qint64 done = 0;
    while (done < length) {
        const qint64 read = m_file.read(destination + done, length - done);
        // A short read continues; 0 from a file cut short, or an error, fails.
        if (read <= 0)
            return false;
        done += read;
    }
    return true;
}

bool PdfFileSource::unchanged()
{
    return m_file.isOpen() && m_file.size() == m_size;
}

} // namespace tramora::pdf

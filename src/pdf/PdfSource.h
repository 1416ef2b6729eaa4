#pragma once

#include <QFile>
#include <QString>

namespace tramora::pdf {

// Where the bytes of a document come from when they are not already in memory: read piece
// by piece at the places the count asks for, so that a large file is never read whole.
class PdfSource
{
public:
    virtual ~PdfSource() = default;

    // The size the document had when the source was opened.
    virtual qint64 size() const = 0;
    // How many bytes one read fetches.
    virtual qint64 blockSize() const = 0;
    // Exactly length bytes from offset on; false when they cannot all be read (a read
    // error, or a file cut short since it was opened).
    virtual bool readAt(qint64 offset, char *destination, qint64 length) = 0;
    // False when the document is no longer the one the count began on (its size changed).
    virtual bool unchanged() = 0;
};

// A file read with positioned reads. It is never mapped: another program may truncate it at
// any time, and a mapped page that vanishes kills the process instead of failing a read.
class PdfFileSource : public PdfSource
{
public:
    static constexpr qint64 defaultBlockSize = 4 * 1024;

    explicit PdfFileSource(const QString &fileName, qint64 blockSize = defaultBlockSize);

    // False when the file cannot be opened for reading.
    bool isOpen() const { return m_file.isOpen(); }

    qint64 size() const override { return m_size; }
    qint64 blockSize() const override { return m_blockSize; }
    bool readAt(qint64 offset, char *destination, qint64 length) override;
    bool unchanged() override;

private:
    QFile m_file;
    qint64 m_size = 0;
    qint64 m_blockSize;
};

} // namespace tramora::pdf

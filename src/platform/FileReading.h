#pragma once

#include <QString>

namespace tramora {

// A file opened for reading with the system's own calls: cheaper than a QFile for the many
// small index files a pass reads whole.
class ReadOnlyFile final
{
public:
    explicit ReadOnlyFile(const QString &path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    bool isOpen() const;
    // The system's reason when the open or the last read failed.
    QString errorText() const { return m_errorText; }
    // -1 when unknown.
    qint64 size() const;
    // Bytes read, 0 at the end, -1 on failure.
    qint64 read(char *into, qint64 most);

private:
    qintptr m_handle;
    QString m_errorText;
};

// True when nothing stops this program from reading the file and taking it away now. A file
// another program holds open for writing (the office software still writing it) is not free:
// on Windows the open with deny-write sharing fails; on POSIX a mandatory lock or lease would
// make the open block. Such a file is not settled yet, never refused.
bool isFreeOfWriters(const QString &path);

} // namespace tramora

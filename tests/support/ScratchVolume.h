#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tramora::test {

// A file system of its own, of a chosen size, mounted for the life of the object on a fresh
// folder or on a folder the test gives: another volume for moves across file systems, or a
// small disk to fill. Not valid where this process may not mount one; the test then skips.
class ScratchVolume final
{
public:
    explicit ScratchVolume(qint64 bytes, const QString &mountPoint = QString());
    ~ScratchVolume();
    ScratchVolume(const ScratchVolume &) = delete;
    ScratchVolume &operator=(const ScratchVolume &) = delete;

    bool isValid() const { return m_mounted; }
    // Why it is not, for the test's skip.
    static const char *whyInvalid();
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + QLatin1Char('/') + name; }

private:
    QTemporaryDir m_fresh;
    QString m_path;
    bool m_mounted = false;
};

// Writes a file of filler bytes that leaves about bytesLeft free on the volume of folder.
// True when the volume then has at most bytesLeft free.
bool fillVolume(const QString &folder, qint64 bytesLeft);

} // namespace tramora::test

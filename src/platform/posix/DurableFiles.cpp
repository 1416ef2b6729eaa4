/*
 * Wraps POSIX calls for moving, copying and syncing files so that the results survive a crash or a
 * name clash. Each opened descriptor lives in a Descriptor, which closes it on every return path.
 * The classify function maps errno values from failed renames and links into a RenameResult.
 * Callers sync a written file and then its folder, so that both the content and the name reach the
 * disk. The renameWithoutReplacing function first tries a rename that cannot replace, then falls
 * back to a hard link, and last to a plain rename after a check.
 */
#include "platform/DurableFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tramora {

namespace {

// Owns one descriptor. A negative value means there is none, so a failed open can still be wrapped
// and tested with get().
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    // A close that fails may mean that written bytes were lost.
    bool close()
    {
        // The descriptor is marked gone before it is closed, so the destructor never closes it a
        // second time, even when this close fails.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Loops because write may store fewer bytes than asked. An interrupted call is retried, and any
// other error returns false.
bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Maps errno from a rename or a link. Any error not listed becomes Failed.
RenameResult classify(int error)
{
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
        return RenameResult::Occupied;
    case EXDEV:
        return RenameResult::OtherVolume;
    case EBUSY:
    case ETXTBSY:
        return RenameResult::InUse;
    default:
        return RenameResult::Failed;
    }
}

} // namespace

bool syncFile(const QString &path)
{
    // A failed open makes the result false. fsync flushes the file's data even through this
    // read-only descriptor.
    const Descriptor file(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC));
    return file.get() >= 0 && ::fsync(file.get()) == 0;
}

bool syncFolder(const QString &path)
{
    const Descriptor folder(::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync a folder; their entries are then as durable as they get.
    return folder.get() >= 0 && (::fsync(folder.get()) == 0 || errno == EINVAL);
}

bool syncFileSystemOf(const QString &path)
{
    const Descriptor file(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC));
    // syncfs flushes the whole file system that holds the path, not only this file.
    return file.get() >= 0 && ::syncfs(file.get()) == 0;
}

RenameResult renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = encoded(from);
    const QByteArray target = encoded(to);
#ifdef SYS_renameat2
    constexpr unsigned noReplace = 1; // RENAME_NOREPLACE
    if (::syscall(SYS_renameat2, AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                  noReplace)
        == 0)
        return RenameResult::Done;
    // EINVAL or ENOSYS means the file system or the kernel lacks the no-replace flag, so the
    // fallbacks below run. Any other error is the final answer.
    if (errno != EINVAL && errno != ENOSYS)
        return classify(errno);
#endif
    // File systems without that rename: a second name that cannot replace, then the first
    // name goes.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return RenameResult::Done;
    }
    // An existing target or another volume is a real answer. Other link errors, such as a share
    // without hard links, go on to the check below.
    if (errno == EEXIST || errno == EXDEV)
        return classify(errno);
    // Nor hard links (some shares): the narrow window of a look before the rename remains.
    struct stat status = {};
    // lstat does not follow a link, so even a dangling link at the target counts as occupied.
    if (::lstat(target.constData(), &status) == 0)
        return RenameResult::Occupied;
    return ::rename(source.constData(), target.constData()) == 0 ? RenameResult::Done
                                                                 : classify(errno);
}

RenameResult renameReplacing(const QString &from, const QString &to)
{
    if (::rename(encoded(from).constData(), encoded(to).constData()) == 0)
        return RenameResult::Done;
    // Only another volume is told apart; every other error is Failed.
    return errno == EXDEV ? RenameResult::OtherVolume : RenameResult::Failed;
}

// Copies into a new file and keeps it only if every read and write succeeded, the sync worked and
// the sizes agree. Otherwise the partial target is deleted.
bool copyVerified(const QString &source, const QString &target)
{
    const Descriptor in(::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return false;
    struct stat status = {};
    if (::fstat(in.get(), &status) != 0)
        return false;
    const QByteArray to = encoded(target);
    // O_EXCL fails on an existing target, so an existing file is never overwritten. Because this
    // return comes before the unlink, that file is never deleted either.
    Descriptor out(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.get() < 0)
        return false;
    bool whole = true;
    qint64 copied = 0;
    // Reads 1 MiB at a time. For example, a source of 3 MiB plus 5 bytes takes reads of 1 MiB, 1
    // MiB, 1 MiB and 5 bytes, then a read of 0 ends the loop with copied at 3145733.
    constexpr ssize_t chunk = 1 << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t read = ::read(in.get(), buffer.data(), std::size_t(chunk));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0 || (read > 0 && !writeAll(out.get(), buffer.constData(), read))) {
            whole = false;
            break;
        }
        if (read == 0)
            break;
        copied += read;
    }
    // A full disk may only show at the sync or the close.
    whole = whole && ::fsync(out.get()) == 0;
    struct stat written = {};
    // Both the written size and the source size taken at open must equal the bytes copied, which
    // catches a source that grew or shrank during the copy.
    whole = whole && ::fstat(out.get(), &written) == 0 && written.st_size == copied
        && copied == status.st_size;
    // The close runs first so that it happens even after a failed copy, and a failed close also
    // discards the copy.
    whole = out.close() && whole;
    if (!whole)
        ::unlink(to.constData());
    return whole;
}

} // namespace tramora

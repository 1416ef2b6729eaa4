/*
 * Exercises the platform file calls on real files in a temporary folder. These are file stamps,
 * renames that keep or replace the target, a verified copy that will not overwrite, folder listing
 * with a name filter, a check for files still held by a writer, and a read-only reader. init gives
 * each test its own empty folder, which the test reaches through path. Results are checked by
 * reading contents back through writeFile and contentOf, and entryNamed picks one entry out of a
 * listing by its exact name.
 */
#include "platform/DurableFiles.h"
#include "platform/FileReading.h"
#include "platform/FileStamp.h"
#include "platform/FolderEntries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace tramora;

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A marker stands in for unreadable files, so a missing file cannot compare equal to empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

std::optional<FolderEntry> entryNamed(const std::vector<FolderEntry> &entries, const QString &name)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const FolderEntry &entry) { return entry.name == name; });
    // The match is by exact, case-sensitive name, and the entry is returned as a copy.
    return found == entries.end() ? std::nullopt : std::optional<FolderEntry>(*found);
}

} // namespace

// The file calls the settling, the taking and the packing stand on, as each system answers
// them: a same-file check, a move that must not replace, a copy that must not overwrite.
class TestPlatformFiles final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt runs init before each test function; emplace destroys the previous QTemporaryDir,
        // which removes its folder, and then makes a new one.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }

    void stampFollowsTheFileNotTheName();
    void renameWithoutReplacingKeepsBothFiles();
    void renameReplacingReplaces();
    void copyVerifiedNeverOverwrites();
    void folderListingTellsKindsAndFilters();
    void missingFolderIsNotListed();
    void fileHeldOpenForWritingIsNotFree();
    void readOnlyFileReadsWholeFile();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::optional<QTemporaryDir> m_dir; // a fresh one for every test
};

void TestPlatformFiles::stampFollowsTheFileNotTheName()
{
    QVERIFY(writeFile(path(QStringLiteral("ato.xml")), "first"));
    const std::optional<FileStamp> first = fileStampOf(path(QStringLiteral("ato.xml")));
    QVERIFY(first);
    QVERIFY(first->regular);
    // 5 is the length of "first".
    QCOMPARE(first->size, 5);

    // Renamed, it is still the same file: the taking compares the stamp after the rename.
    QCOMPARE(renameWithoutReplacing(path(QStringLiteral("ato.xml")),
                                    path(QStringLiteral("ato.xml.tramora"))),
             RenameResult::Done);
    const std::optional<FileStamp> renamed = fileStampOf(path(QStringLiteral("ato.xml.tramora")));
    QVERIFY(renamed);
    // Device and inode survive the rename, so the stamp identifies the file and not its name.
    QCOMPARE(renamed->device, first->device);
    QCOMPARE(renamed->inode, first->inode);
    QCOMPARE(renamed->size, first->size);

    // Another file of the same size written under the name is another file.
    QVERIFY(writeFile(path(QStringLiteral("ato.xml")), "other"));
    const std::optional<FileStamp> other = fileStampOf(path(QStringLiteral("ato.xml")));
    QVERIFY(other);
    // The old name was freed by the rename, so writing to it makes a new file; only identity
    // differs here, since both files hold 5 bytes.
    QVERIFY(other->inode != first->inode || other->device != first->device);

    QVERIFY(!fileStampOf(path(QStringLiteral("nothing.xml"))));
    // A folder gets a stamp too, but it is marked as not regular.
    const std::optional<FileStamp> folder = fileStampOf(m_dir->path());
    QVERIFY(folder);
    QVERIFY(!folder->regular);
}

void TestPlatformFiles::renameWithoutReplacingKeepsBothFiles()
{
    QVERIFY(writeFile(path(QStringLiteral("a.xml")), "judged"));
    QVERIFY(writeFile(path(QStringLiteral("b.xml")), "written meanwhile"));
    QCOMPARE(renameWithoutReplacing(path(QStringLiteral("a.xml")), path(QStringLiteral("b.xml"))),
             RenameResult::Occupied);
    // Occupied leaves both files untouched, so no content is lost to the clash.
    QCOMPARE(contentOf(path(QStringLiteral("a.xml"))), QByteArray("judged"));
    QCOMPARE(contentOf(path(QStringLiteral("b.xml"))), QByteArray("written meanwhile"));

    // A missing source gives Failed and creates nothing at the destination.
    QVERIFY(renameWithoutReplacing(path(QStringLiteral("gone.xml")), path(QStringLiteral("c.xml")))
            == RenameResult::Failed);
    QVERIFY(!QFile::exists(path(QStringLiteral("c.xml"))));
}

void TestPlatformFiles::renameReplacingReplaces()
{
    QVERIFY(writeFile(path(QStringLiteral("new.zip")), "new"));
    QVERIFY(writeFile(path(QStringLiteral("old.zip")), "old"));
    QCOMPARE(renameReplacing(path(QStringLiteral("new.zip")), path(QStringLiteral("old.zip"))),
             RenameResult::Done);
    QCOMPARE(contentOf(path(QStringLiteral("old.zip"))), QByteArray("new"));
    QVERIFY(!QFile::exists(path(QStringLiteral("new.zip"))));
    // Each sync call reports success as true, after the replace has happened.
    QVERIFY(syncFile(path(QStringLiteral("old.zip"))));
    QVERIFY(syncFolder(m_dir->path()));
    QVERIFY(syncFileSystemOf(m_dir->path()));
}

void TestPlatformFiles::copyVerifiedNeverOverwrites()
{
    // Distinct first and last bytes make a copy that drops or shifts an end byte compare unequal;
    // the size is over 3 MiB and not a round number of mebibytes.
    QByteArray big(3 * 1024 * 1024 + 17, 'x');
    big[0] = 'a';
    big[big.size() - 1] = 'z';
    QVERIFY(writeFile(path(QStringLiteral("doc.pdf")), big));
    QVERIFY(copyVerified(path(QStringLiteral("doc.pdf")), path(QStringLiteral("copy.pdf"))));
    QCOMPARE(contentOf(path(QStringLiteral("copy.pdf"))), big);

    QVERIFY(writeFile(path(QStringLiteral("kept.pdf")), "kept"));
    // An existing destination makes the copy fail and keeps its content.
    QVERIFY(!copyVerified(path(QStringLiteral("doc.pdf")), path(QStringLiteral("kept.pdf"))));
    QCOMPARE(contentOf(path(QStringLiteral("kept.pdf"))), QByteArray("kept"));
    // A missing source fails without leaving a partial destination.
    QVERIFY(!copyVerified(path(QStringLiteral("none.pdf")), path(QStringLiteral("x.pdf"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("x.pdf"))));
}

void TestPlatformFiles::folderListingTellsKindsAndFilters()
{
    QVERIFY(writeFile(path(QStringLiteral("ato.xml")), "x"));
    QVERIFY(writeFile(path(QStringLiteral("OUTRO.XML")), "x"));
    QVERIFY(writeFile(path(QStringLiteral("ato.pdf")), "x"));
    QVERIFY(writeFile(path(QStringLiteral("cartório ação.xml")), "x"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("pasta.xml")));

    const std::optional<std::vector<FolderEntry>> all = listFolder(m_dir->path());
    QVERIFY(all);
    // The five entries include the pasta.xml folder.
    QCOMPARE(all->size(), std::size_t(5));

    const std::optional<std::vector<FolderEntry>> indexes
        = listFolder(m_dir->path(), QStringLiteral(".xml"));
    QVERIFY(indexes);
    // The filter matches OUTRO.XML despite its case and also lets the pasta.xml folder through,
    // which gives four entries; only ato.pdf is left out.
    QCOMPARE(indexes->size(), std::size_t(4));
    QVERIFY(!entryNamed(*indexes, QStringLiteral("ato.pdf")));
    const std::optional<FolderEntry> accented
        = entryNamed(*indexes, QStringLiteral("cartório ação.xml"));
    QVERIFY(accented);
    QCOMPARE(accented->kind, FolderEntry::Kind::RegularFile);
    // The accented name must read back exactly and must not be flagged undecodable.
    QVERIFY(!accented->undecodable);
    QCOMPARE(entryNamed(*indexes, QStringLiteral("OUTRO.XML"))->kind,
             FolderEntry::Kind::RegularFile);
    QCOMPARE(entryNamed(*indexes, QStringLiteral("pasta.xml"))->kind, FolderEntry::Kind::Folder);
    QVERIFY(isFolderListable(m_dir->path()));
}

void TestPlatformFiles::missingFolderIsNotListed()
{
    QVERIFY(!listFolder(path(QStringLiteral("absent"))));
    // An empty path is refused, as is a missing one.
    QVERIFY(!listFolder(QString()));
    QVERIFY(!isFolderListable(path(QStringLiteral("absent"))));
}

void TestPlatformFiles::fileHeldOpenForWritingIsNotFree()
{
    const QString held = path(QStringLiteral("sendo gravado.xml"));
    QFile writer(held);
    QVERIFY(writer.open(QIODevice::WriteOnly));
    QVERIFY(writer.write("<Ato>") > 0);
    // The flush makes the bytes reach the file while the writer keeps it open.
    QVERIFY(writer.flush());
#ifdef Q_OS_WIN
    // The office software writing the file: it can be neither opened to be taken nor moved.
    QVERIFY(!isFreeOfWriters(held));
    // While the writer holds the file, a rename fails as InUse, and the original stays in place.
    QCOMPARE(renameWithoutReplacing(held, held + QStringLiteral(".tramora")), RenameResult::InUse);
    QVERIFY(QFile::exists(held));
#else
    // No mandatory locks here: only settling tells a file still being written.
    QVERIFY(isFreeOfWriters(held));
#endif
    // Once closed, the file counts as free on every system; a missing file never does.
    writer.close();
    QVERIFY(isFreeOfWriters(held));
    QVERIFY(!isFreeOfWriters(path(QStringLiteral("absent.xml"))));
}

void TestPlatformFiles::readOnlyFileReadsWholeFile()
{
    const QByteArray content(100000, 'q');
    QVERIFY(writeFile(path(QStringLiteral("index.xml")), content));
    ReadOnlyFile file(path(QStringLiteral("index.xml")));
    QVERIFY(file.isOpen());
    QCOMPARE(file.size(), content.size());
    // The buffer is 10 bytes longer than the content, so the loop ends only when read returns 0 or
    // less at the end of the file, and reading past the end cannot go unnoticed.
    QByteArray read(content.size() + 10, Qt::Uninitialized);
    qint64 have = 0;
    for (qint64 got = 0; (got = file.read(read.data() + have, read.size() - have)) > 0;)
        have += got;
    QCOMPARE(read.left(have), content);

    ReadOnlyFile missing(path(QStringLiteral("absent.xml")));
    // A missing file leaves the reader closed and gives a nonempty error text to report.
    QVERIFY(!missing.isOpen());
    QVERIFY(!missing.errorText().isEmpty());
}

QTEST_GUILESS_MAIN(TestPlatformFiles)
#include "tst_platformfiles.moc"

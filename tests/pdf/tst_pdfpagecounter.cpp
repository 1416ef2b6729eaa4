/*
 * Checks the page counter against the fixture images in three ways: over an in-memory copy sized
 * exactly to each image, over every prefix of selected images, and over a temporary file read
 * through PdfFileSource in blocks of several sizes. The last test wraps the file source in
 * FileResizedDuringCount. It first counts once untouched to learn how many reads a count makes,
 * then repeats the count with the file resized before each read in turn and after the last,
 * expecting -1 every time. Each data function fills its image and pages columns from the fixture
 * lists through addRows.
 */
#include "PdfFixtures.h"

#include "pdf/PdfPageCounter.h"
#include "pdf/PdfSource.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using tramora::GetPdfPageCount;
using tramora::pdf::PdfFileSource;
using tramora::test::PdfFixture;

namespace {

// The image in a block of exactly its size, so that the address sanitizer sees any read
// past its end (a QByteArray would hide one under its terminating zero).
int countExactCopy(QByteArrayView image)
{
    // At least one byte is allocated, so an empty image still gets a real block; the view handed
    // to the counter keeps the image's own size, zero in that case.
    const std::unique_ptr<char[]> copy(new char[std::max<qsizetype>(image.size(), 1)]);
    std::copy(image.begin(), image.end(), copy.get());
    return GetPdfPageCount(QByteArrayView(copy.get(), image.size()));
}

// Names each row after its fixture and fills the image and pages columns in that order, so the
// calling data function must have declared those two columns first.
void addRows(const std::vector<PdfFixture> &fixtures)
{
    for (const PdfFixture &fixture : fixtures)
        QTest::newRow(fixture.name.constData()) << fixture.image << fixture.pages;
}

bool writeFile(const QString &path, const QByteArray &image)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(image) == image.size();
}

// The file of a count, resized as another program would do it at a chosen point of the
// count: just before its n-th read or, when the count reads less, just before it ends.
class FileResizedDuringCount final : public PdfFileSource
{
public:
    // With resizeBeforeRead 0 the file is left alone.
    FileResizedDuringCount(const QString &fileName, int resizeBeforeRead, qint64 newSize)
        : PdfFileSource(fileName)
        , m_fileName(fileName)
        , m_resizeBeforeRead(resizeBeforeRead)
        , m_newSize(newSize)
    { }

    int reads() const { return m_reads; }
    bool resized() const { return m_resized; }

    // m_reads is incremented before the comparison, so with resizeBeforeRead 3 the file changes
    // after two reads have completed and just before the third; with 0 it never matches, since the
    // first increment already gives 1.
    bool readAt(qint64 offset, char *destination, qint64 length) override
    {
        if (++m_reads == m_resizeBeforeRead)
            resize();
        return PdfFileSource::readAt(offset, destination, length);
    }

    // When the count made fewer reads than the chosen number, the resize happens here, so the base
    // check runs on the resized file; m_resized keeps a file already resized in readAt from being
    // resized twice.
    bool unchanged() override
    {
        if (m_resizeBeforeRead > 0 && !m_resized)
            resize();
        return PdfFileSource::unchanged();
    }

private:
    // Records whether QFile::resize succeeded; the test requires it, so a resize that failed fails
    // the row instead of passing without any change.
    void resize() { m_resized = QFile::resize(m_fileName, m_newSize); }

    QString m_fileName;
    int m_resizeBeforeRead;
    qint64 m_newSize;
    int m_reads = 0;
    bool m_resized = false;
};

} // namespace

class TestPdfPageCounter final : public QObject
{
    Q_OBJECT

private slots:
    void readsEachStructure_data();
    void readsEachStructure();
    void givesUp_data();
    void givesUp();
    void everyTruncationIsSafe_data();
    void everyTruncationIsSafe();
    void readsFiles();
    void readsFilesInBlocks_data();
    void readsFilesInBlocks();
    void givesUpOnAFileResizedDuringTheCount_data();
    void givesUpOnAFileResizedDuringTheCount();
};

void TestPdfPageCounter::readsEachStructure_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("pages");
    addRows(tramora::test::readableFixtures());
    addRows(tramora::test::spreadFixtures());
}

void TestPdfPageCounter::readsEachStructure()
{
    QFETCH(QByteArray, image);
    QFETCH(int, pages);
    QCOMPARE(countExactCopy(image), pages);
}

void TestPdfPageCounter::givesUp_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("pages");
    addRows(tramora::test::unreadableFixtures());
}

void TestPdfPageCounter::givesUp()
{
    QFETCH(QByteArray, image);
    QCOMPARE(countExactCopy(image), -1);
}

void TestPdfPageCounter::everyTruncationIsSafe_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("olderPages");
    // Only incremental update, classic table and object stream fixtures get rows; olderPages is
    // the only count besides pages and -1 that a cut of them may yield, and for the last two it
    // equals pages.
    for (const PdfFixture &fixture : tramora::test::readableFixtures()) {
        // Cut before its update, an updated file is its older revision, of three pages.
        if (fixture.name.startsWith("incremental update"))
            QTest::newRow(fixture.name.constData()) << fixture.image << fixture.pages << 3;
        else if (fixture.name.startsWith("classic table") || fixture.name.contains("object stream"))
            QTest::newRow(fixture.name.constData())
                << fixture.image << fixture.pages << fixture.pages;
    }
}

void TestPdfPageCounter::everyTruncationIsSafe()
{
    QFETCH(QByteArray, image);
    QFETCH(int, pages);
    QFETCH(int, olderPages);
    // A file cut anywhere is either still whole enough to count or given up on.
    for (qsizetype size = 0; size < image.size(); ++size) {
        const int count = countExactCopy(image.first(size));
        if (count != -1 && count != pages && count != olderPages)
            QFAIL(qPrintable(QStringLiteral("cut at %1: %2").arg(size).arg(count)));
    }
}

void TestPdfPageCounter::readsFiles()
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("ato.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first readable fixture is expected to hold three pages.
    file.write(tramora::test::readableFixtures().front().image);
    file.close();
    QCOMPARE(GetPdfPageCount(pdf), 3);

    const QString empty = folder.filePath(QStringLiteral("vazio.pdf"));
    QFile emptyFile(empty);
    QVERIFY(emptyFile.open(QIODevice::WriteOnly));
    emptyFile.close();
    QCOMPARE(GetPdfPageCount(empty), -1);
    QCOMPARE(GetPdfPageCount(folder.filePath(QStringLiteral("nao-existe.pdf"))), -1);
    // A path naming a folder is given up on like a missing file.
    QCOMPARE(GetPdfPageCount(folder.path()), -1);
}

void TestPdfPageCounter::readsFilesInBlocks_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("pages");
    addRows(tramora::test::readableFixtures());
    addRows(tramora::test::unreadableFixtures());
    addRows(tramora::test::spreadFixtures());
}

void TestPdfPageCounter::readsFilesInBlocks()
{
    QFETCH(QByteArray, image);
    QFETCH(int, pages);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("ato.pdf"));
    QVERIFY(writeFile(pdf, image));
    // Tiny blocks put a block boundary inside every token, dictionary and stream.
    for (const qint64 blockSize :
         {qint64(1), qint64(7), qint64(512), PdfFileSource::defaultBlockSize}) {
        PdfFileSource file(pdf, blockSize);
        QVERIFY(file.isOpen());
        const int count = GetPdfPageCount(file);
        if (count != pages)
            QFAIL(qPrintable(QStringLiteral("blocks of %1 bytes: %2").arg(blockSize).arg(count)));
    }
}

void TestPdfPageCounter::givesUpOnAFileResizedDuringTheCount_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("pages");
    QTest::addColumn<qint64>("newSize");
    // Only spread fixtures are used, since the test requires a count of at least three reads, so
    // that a resize can fall between two of them.
    for (const PdfFixture &fixture : tramora::test::spreadFixtures()) {
        const qint64 size = fixture.image.size();
        const auto add = [&](const char *change, qint64 newSize) {
            QTest::addRow("%s, %s", fixture.name.constData(), change)
                << fixture.image << fixture.pages << newSize;
        };
        add("emptied", 0);
        add("cut in half", size / 2);
        add("cut by one byte", size - 1);
        add("grown by one byte", size + 1);
    }
}

void TestPdfPageCounter::givesUpOnAFileResizedDuringTheCount()
{
    QFETCH(QByteArray, image);
    QFETCH(int, pages);
    QFETCH(qint64, newSize);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("ato.pdf"));
    QVERIFY(writeFile(pdf, image));
    FileResizedDuringCount untouched(pdf, 0, 0);
    // This untouched run both checks the count and measures how many reads a full count takes.
    QCOMPARE(GetPdfPageCount(untouched), pages);
    // The document lies in several blocks, so that a count is resized between two reads.
    QVERIFY(untouched.reads() >= 3);

    // Before each read, and after the last one.
    for (int read = 1; read <= untouched.reads() + 1; ++read) {
        // The previous row left the file resized, so the image is written back before each count.
        QVERIFY(writeFile(pdf, image));
        FileResizedDuringCount file(pdf, read, newSize);
        const int count = GetPdfPageCount(file);
        // Proves the change really happened during this count; without it a -1 could come from an
        // untouched file.
        QVERIFY(file.resized());
        if (count != -1)
            QFAIL(qPrintable(QStringLiteral("resized before read %1: %2").arg(read).arg(count)));
    }
}

QTEST_GUILESS_MAIN(TestPdfPageCounter)
#include "tst_pdfpagecounter.moc"

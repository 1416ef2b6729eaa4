/*
 * Checks isWholeX64WindowsProgram against byte images built by hand and written to a temporary
 * file. minimalProgram lays out a small PE32+ console program field by field with putHalf, putWord
 * and putSection. withHalf, withWord, withoutSymbols and withoutDataBytes derive variants that
 * change one field or drop trailing parts. judge writes each image to one reused file and returns
 * the verdict. One data-driven test pairs each variant with its expected verdict; the other cuts
 * valid images at every shorter length and expects each cut to be refused.
 */
#include "platform/PeImage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace tramora;

namespace {

// Where the parts of the fixture's program sit.
constexpr qsizetype newHeaderPointerAt = 0x3c;
// With the pointer at 0x3c holding 0x40, the signature follows the DOS header directly, so the
// file header starts at 0x44, the optional header at 0x58 and the section table at 0x148.
constexpr qsizetype signatureAt = 0x40;
constexpr qsizetype fileHeaderAt = signatureAt + 4;
constexpr qsizetype optionalHeaderAt = fileHeaderAt + 20;
constexpr qsizetype optionalHeaderSize = 240;
constexpr qsizetype sectionTableAt = optionalHeaderAt + optionalHeaderSize;
constexpr qsizetype sectionHeaderSize = 40;
// Two 40-byte section headers end at 0x198, inside these 0x200 bytes of headers, so the bytes of
// .text can start at 0x200.
constexpr qsizetype headersSize = 0x200;
constexpr qsizetype sectionSize = 0x200;
constexpr qsizetype textAt = headersSize;
constexpr qsizetype dataAt = textAt + sectionSize;
// Laid out end to end: .text at 0x200, .data at 0x400, then two 18-byte symbol records from 0x600,
// so the string table starts at 0x624.
constexpr qsizetype symbolsAt = dataAt + sectionSize;
constexpr qsizetype symbolCount = 2;
constexpr qsizetype stringsAt = symbolsAt + symbolCount * 18;
constexpr char strings[] = "tramora_main";
// The table's leading 4-byte length counts itself plus the name and its terminator: 4 + 13 = 17,
// so the unsigned image is 0x624 + 17 = 1589 bytes long.
constexpr qsizetype stringsLength = 4 + sizeof strings;
// The data directories start 112 bytes into the PE32+ optional header and each entry takes 8
// bytes; entry 4 sits at 0x58 + 112 + 32 = 0xe8.
constexpr qsizetype certificateDirectoryAt = optionalHeaderAt + 112 + 4 * 8;
constexpr qsizetype certificateSize = 0x18;

// Both writers store a little-endian value at a byte offset and need the image to already span the
// field, because they never grow it.
void putHalf(QByteArray &image, qsizetype at, quint16 value)
{
    qToLittleEndian(value, image.data() + at);
}

void putWord(QByteArray &image, qsizetype at, quint32 value)
{
    qToLittleEndian(value, image.data() + at);
}

quint16 halfAt(const QByteArray &image, qsizetype at)
{
    return qFromLittleEndian<quint16>(image.constData() + at);
}

void putSection(QByteArray &image, int index, const char *name, quint32 address, quint32 rawAt,
                quint32 characteristics)
{
    // Headers are 40 bytes each; the name is copied without its terminator, and the zero-filled
    // buffer pads it to 8 bytes.
    const qsizetype header = sectionTableAt + index * sectionHeaderSize;
    image.replace(header, qsizetype(qstrlen(name)), name);
    putWord(image, header + 8, 0x10); // VirtualSize
    putWord(image, header + 12, address);
    // Each section claims 0x200 file bytes starting at rawAt; the rows about sections beyond the
    // end push these bytes past the file.
    putWord(image, header + 16, sectionSize);
    putWord(image, header + 20, rawAt);
    putWord(image, header + 36, characteristics);
}

// The smallest program laid out as the linker lays out a console program: code and data
// sections, then the symbols and their strings; signed, the signature follows them.
QByteArray minimalProgram(bool withSignature = false)
{
    // The buffer starts zero-filled, so every field not set below is zero, and it ends exactly
    // where the string table ends.
    QByteArray image(stringsAt + stringsLength, '\0');
    image.replace(0, 2, "MZ");
    // The pointer at 0x3c is what leads a reader from the DOS header to the PE signature at 0x40.
    putWord(image, newHeaderPointerAt, signatureAt);
    image.replace(signatureAt, 4, QByteArray("PE\0\0", 4));

    putHalf(image, fileHeaderAt, 0x8664); // Machine
    putHalf(image, fileHeaderAt + 2, 2); // NumberOfSections
    putWord(image, fileHeaderAt + 8, symbolsAt);
    putWord(image, fileHeaderAt + 12, symbolCount);
    putHalf(image, fileHeaderAt + 16, optionalHeaderSize);
    putHalf(image, fileHeaderAt + 18, 0x0022); // executable image, large addresses

    putHalf(image, optionalHeaderAt, 0x20b); // PE32+
    putWord(image, optionalHeaderAt + 16, 0x1000); // AddressOfEntryPoint
    putWord(image, optionalHeaderAt + 24, 0x40000000); // ImageBase
    putWord(image, optionalHeaderAt + 32, 0x1000); // SectionAlignment
    putWord(image, optionalHeaderAt + 36, 0x200); // FileAlignment
    putHalf(image, optionalHeaderAt + 48, 6); // MajorSubsystemVersion
    // One alignment page each for the headers, for .text at 0x1000 and for .data at 0x2000.
    putWord(image, optionalHeaderAt + 56, 0x3000); // SizeOfImage
    putWord(image, optionalHeaderAt + 60, headersSize);
    putHalf(image, optionalHeaderAt + 68, 3); // console
    putWord(image, optionalHeaderAt + 108, 16); // NumberOfRvaAndSizes

    putSection(image, 0, ".text", 0x1000, textAt, 0x60000020);
    putSection(image, 1, ".data", 0x2000, dataAt, 0xc0000040);
    image[textAt] = char(0xc3); // ret

    putWord(image, stringsAt, stringsLength);
    image.replace(stringsAt + 4, sizeof strings, strings, sizeof strings);

    if (withSignature) {
        // The certificate entry holds a file offset set to the current end, so the 24 appended
        // bytes become the signature and the signed image is 1613 bytes long.
        putWord(image, certificateDirectoryAt, quint32(image.size()));
        putWord(image, certificateDirectoryAt + 4, certificateSize);
        image.append(QByteArray(certificateSize, '\x5a'));
    }
    return image;
}

// Each variant rebuilds the image before overwriting one field, so no row depends on another.
QByteArray withHalf(qsizetype at, quint16 value)
{
    QByteArray image = minimalProgram();
    putHalf(image, at, value);
    return image;
}

QByteArray withWord(qsizetype at, quint32 value, bool withSignature = false)
{
    QByteArray image = minimalProgram(withSignature);
    putWord(image, at, value);
    return image;
}

// The program's parts that the linker may leave out, left out.
QByteArray withoutSymbols()
{
    // The pointer is zeroed and everything from 0x600 is cut, which leaves the headers, .text and
    // .data; the symbol count still reads 2.
    QByteArray image = withWord(fileHeaderAt + 8, 0);
    image.truncate(symbolsAt);
    return image;
}

QByteArray withoutDataBytes()
{
    QByteArray image = withoutSymbols();
    const qsizetype dataSection = sectionTableAt + sectionHeaderSize;
    // The raw size and raw pointer of .data are zeroed, and then the file ends at 0x400, right
    // after .text.
    putWord(image, dataSection + 16, 0);
    putWord(image, dataSection + 20, 0);
    image.truncate(dataAt);
    return image;
}

bool judge(const QTemporaryDir &folder, const QByteArray &image)
{
    const QString path = folder.filePath(QStringLiteral("candidate.exe"));
    QFile file(path);
    // A failed open or short write returns false and so counts as a refusal; every call truncates
    // and reuses candidate.exe.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(image) != image.size())
        return false;
    file.close();
    return isWholeX64WindowsProgram(path);
}

} // namespace

class TestPeImage final : public QObject
{
    Q_OBJECT

private slots:
    void programIsJudgedByItsHeaders_data();
    void programIsJudgedByItsHeaders();
    void copyCutShortAnywhereIsRefused_data();
    void copyCutShortAnywhereIsRefused();
    void missingFileIsRefused();
};

void TestPeImage::programIsJudgedByItsHeaders_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("accepted");

    // This value is read back from the built image, so the library and object rows each flip one
    // bit of the real value (0x0022 here).
    const quint16 characteristics = halfAt(minimalProgram(), fileHeaderAt + 18);
    const qsizetype size = minimalProgram().size();
    const qsizetype dataSection = sectionTableAt + sectionHeaderSize;

    QTest::newRow("console program") << minimalProgram() << true;
    QTest::newRow("windowed program") << withHalf(optionalHeaderAt + 68, 2) << true;
    QTest::newRow("signed program") << minimalProgram(true) << true;
    QTest::newRow("without symbols") << withoutSymbols() << true;
    QTest::newRow("data section without bytes in the file") << withoutDataBytes() << true;

    QTest::newRow("empty") << QByteArray() << false;
    // Stored little-endian, 0x4d5a puts its bytes in reverse order, so the file starts with ZM.
    QTest::newRow("not MZ") << withHalf(0, 0x4d5a) << false;
    // This points 8 bytes past the end of the 1589-byte image.
    QTest::newRow("new header beyond the end") << withWord(newHeaderPointerAt, size + 8) << false;
    // Adding the signature and header sizes to this offset exceeds 2^32, so a 32-bit sum would
    // wrap.
    QTest::newRow("new header past 4 GiB") << withWord(newHeaderPointerAt, 0xfffffff0) << false;
    QTest::newRow("no PE signature") << withHalf(signatureAt, 0x454e) << false; // "NE"
    QTest::newRow("i386 program") << withHalf(fileHeaderAt, 0x014c) << false;
    QTest::newRow("arm64 program") << withHalf(fileHeaderAt, 0xaa64) << false;
    QTest::newRow("library") << withHalf(fileHeaderAt + 18, characteristics | 0x2000) << false;
    QTest::newRow("object, not an image")
        << withHalf(fileHeaderAt + 18, characteristics & ~0x0002) << false;
    QTest::newRow("32-bit optional header") << withHalf(optionalHeaderAt, 0x10b) << false;
    // A size of 64 ends the optional header before the subsystem field at offset 68.
    QTest::newRow("optional header without the subsystem")
        << withHalf(fileHeaderAt + 16, 64) << false;
    QTest::newRow("driver") << withHalf(optionalHeaderAt + 68, 1) << false;
    QTest::newRow("EFI application") << withHalf(optionalHeaderAt + 68, 10) << false;
    QTest::newRow("headers larger than the file")
        << withWord(optionalHeaderAt + 60, size + 1) << false;
    // 0xffff headers of 40 bytes each would reach 2,621,400 bytes past the table.
    QTest::newRow("section table beyond the end") << withHalf(fileHeaderAt + 2, 0xffff) << false;
    // The 0x200 bytes of .data would run from 1333 to 1845, past the 1589-byte file.
    QTest::newRow("section beyond the end") << withWord(dataSection + 20, size - 0x100) << false;
    // 0xffffff00 + 0x200 exceeds 2^32, so a 32-bit sum would wrap to 0x100.
    QTest::newRow("section past 4 GiB") << withWord(dataSection + 20, 0xffffff00) << false;
    // The 36 bytes of symbols would start exactly where the file ends.
    QTest::newRow("symbols beyond the end") << withWord(fileHeaderAt + 8, size) << false;
    QTest::newRow("strings longer than the file") << withWord(stringsAt, 0x1000) << false;
    // The directory claims 25 bytes, while only 24 were appended.
    QTest::newRow("signature beyond the end")
        << withWord(certificateDirectoryAt + 4, certificateSize + 1, true) << false;
}

void TestPeImage::programIsJudgedByItsHeaders()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, accepted);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QCOMPARE(judge(folder, image), accepted);
}

void TestPeImage::copyCutShortAnywhereIsRefused_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::newRow("unsigned") << minimalProgram();
    QTest::newRow("signed") << minimalProgram(true);
}

void TestPeImage::copyCutShortAnywhereIsRefused()
{
    QFETCH(QByteArray, image);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The whole image must pass first; otherwise a checker that refused everything would make the
    // loop below pass.
    QVERIFY(judge(folder, image));
    // Every prefix from 0 bytes up to one byte short of the whole is judged, and any acceptance
    // fails the test with the cut length.
    for (qsizetype length = 0; length < image.size(); ++length) {
        if (judge(folder, image.left(length)))
            QFAIL(qPrintable(QStringLiteral("accepted when cut at %1 of %2 bytes")
                                 .arg(length)
                                 .arg(image.size())));
    }
}

void TestPeImage::missingFileIsRefused()
{
    QTemporaryDir folder;
    // The folder is fresh and nothing is written into it, so this path does not exist.
    QVERIFY(!isWholeX64WindowsProgram(folder.filePath(QStringLiteral("missing.exe"))));
}

QTEST_GUILESS_MAIN(TestPeImage)
#include "tst_peimage.moc"

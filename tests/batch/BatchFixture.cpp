/*
 * Builds a workspace for batch tests. A StartupSequence over a temporary folder creates the
 * encrypted store, the office's parameters are posted, and a ValidationRun is built over the
 * store, process values, fixed clock and recording message boxes. The helpers drop index/document
 * pairs, read back packages in Preparados and read history error text. The header declares startup
 * before store and values, so both references bind to what the startup created.
 */
#include "BatchFixture.h"

#include "store/History.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <zip.h>

namespace tramora::test {

BatchFixture::BatchFixture(bool homolog)
    : startup({folder.path(), QStringLiteral("CARTORIO-01"), [](const QString &) { return false; }},
              messages, clock)
    , store(startup.createDataModule())
    , values(startup.values())
{
    // The workspace is prepared before the parameters point at the drop folders and before the run
    // exists.
    startup.prepareWorkspace();
    values.appVersion = QStringLiteral("3.0.0.1");
    Parametros parametros = store.parametros();
    parametros.Cns = QStringLiteral("123456");
    parametros.CaminhoXml = xmlFolder();
    parametros.CaminhoPdf = pdfFolder();
    // Homolog is stored as "S" or "N".
    parametros.Homolog = homolog ? QStringLiteral("S") : QStringLiteral("N");
    store.postParametros(parametros);
    // The run is built last, so it starts with the posted parameters and the version set above.
    run = std::make_unique<ValidationRun>(store, values, clock, messages);
    run->setDocumentDropPause(10);
    // The tests drop whole files at once: they are taken at first sight.
    run->setSettlingTime(0);
    run->setDocumentWait(0);
}

QByteArray BatchFixture::documentOfSize(qint64 bytes)
{
    QByteArray content = QByteArrayLiteral("%PDF-1.4\n");
    // The header is padded with 'x' up to the requested size, and left() truncates it for smaller
    // sizes. For example, 25000 gives the 9 header bytes plus 24991 'x', and 4 gives "%PDF".
    content.append(QByteArray(std::max<qint64>(0, bytes - content.size()), 'x'));
    return content.left(bytes);
}

void BatchFixture::drop(const QString &base, const QString &xml, qint64 documentBytes,
                        const QString &documentExtension)
{
    QFile index(xmlFolder() + QLatin1Char('/') + base + QStringLiteral(".xml"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(xml.toUtf8());
    // A negative size writes only the index, leaving it without a document.
    if (documentBytes < 0)
        return;
    QFile document(pdfFolder() + QLatin1Char('/') + base + documentExtension);
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write(documentOfSize(documentBytes));
}

QStringList BatchFixture::filesIn(const QString &path) const
{
    return QDir(path).entryList(QDir::Files, QDir::Name);
}

std::vector<std::pair<QByteArray, QByteArray>> BatchFixture::packedSets() const
{
    std::vector<std::pair<QByteArray, QByteArray>> sets;
    const QString preparados = values.vCaminhoPreparados;
    for (const QString &zip : QDir(preparados).entryList({QStringLiteral("*.zip")})) {
        std::pair<QByteArray, QByteArray> set;
        // A package's last .xml entry and last .pdf entry fill the pair. A package lacking one
        // keeps that side empty.
        for (const auto &[name, content] : zipEntries(preparados + u'/' + zip)) {
            if (name.endsWith(QStringLiteral(".xml")))
                set.first = content;
            else if (name.endsWith(QStringLiteral(".pdf")))
                set.second = content;
        }
        sets.push_back(set);
    }
    return sets;
}

QString BatchFixture::historyOf(const QString &fileName) const
{
    const std::optional<HistoryRecord> record = store.history().findVisible(fileName);
    // Empty when no visible record exists for the name or the record has no Erro.
    return record ? record->Erro.value_or(QString()) : QString();
}

std::map<QString, QByteArray> BatchFixture::zipEntries(const QString &path)
{
    std::map<QString, QByteArray> entries;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) {
        // An archive that cannot be opened records a test failure and yields no entries.
        QTest::qFail("package cannot be opened", __FILE__, __LINE__);
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        if (stat.comp_method != ZIP_CM_DEFLATE)
            QTest::qFail("entry is not Deflate", __FILE__, __LINE__);
        // The buffer is sized to the entry's uncompressed size, then read into in one call.
        QByteArray content(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (file) {
            zip_fread(file, content.data(), stat.size);
            zip_fclose(file);
        }
        // Entries with the same name overwrite each other, so the last one wins.
        entries[QString::fromUtf8(stat.name)] = content;
    }
    // The archive was opened read-only, so it is closed without writing anything back.
    zip_discard(archive);
    return entries;
}

} // namespace tramora::test

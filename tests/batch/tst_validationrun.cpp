#include "BatchFixture.h"
#include "IndexFixture.h"
#include "PdfWriter.h"

#include "batch/BatchMessages.h"
#include "batch/FileOperations.h"
#include "common/FormatByteSize.h"
#include "common/MessageBoxes.h"
#include "pdf/PdfDocumentRules.h"
#include "store/DataModule.h"
#include "store/History.h"
#include "store/SqlConnection.h"
#include "validation/ValidationState.h"
#include "validation/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

using namespace tramora;
using tramora::test::BatchFixture;
using tramora::test::IndexFixture;

namespace {

const QString stamp = QStringLiteral("123456_11122026120000042");

QString act(const QStringList &overrides = {}, const QString &versao = QStringLiteral("3.0"))
{
    return IndexFixture::indexXml(overrides, QString(), versao);
}

QString crlf()
{
    return QStringLiteral("\r\n");
}

QString emptyDocumentMessage(qint64 bytes)
{
    return QStringLiteral("Arquivo \"PDF\"  Está Vazio, favor verificar, Tam/Pag atual:")
        + FormatByteSize(bytes) + crlf() + QStringLiteral(" Verifique ! Vide Manual OLU ");
}

// Stands for a message box whose own event loop lets the validation timer fire while the
// office has not yet pressed OK.
class BoxWithEventLoop final : public MessageBoxes
{
public:
    void error(const QString &) override
    {
        ++errors;
        if (whileOpen && errors < 5)
            whileOpen();
    }
    void information(const QString &) override { }
    bool confirmation(const QString &) override { return false; }

    std::function<void()> whileOpen;
    int errors = 0;
};

// A PDF of the given pages, padded with a comment to exactly the given size.
QByteArray pdfOfPages(int pages, qint64 bytes)
{
    const auto image = [pages](qint64 padding) {
        tramora::test::PdfWriter writer;
        writer.append("%" + QByteArray(std::max<qint64>(0, padding), 'x') + "\n");
        writer.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        QByteArray kids;
        for (int page = 0; page < pages; ++page)
            kids += QByteArray::number(3 + page) + " 0 R ";
        writer.object(
            2, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
        for (int page = 0; page < pages; ++page)
            writer.object(3 + page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        writer.classicSection("/Root 1 0 R");
        return writer.bytes();
    };
    // The offsets written grow with the padding, so the size is met in a few rounds.
    qint64 padding = bytes - image(0).size();
    QByteArray pdf = image(padding);
    while (pdf.size() != bytes) {
        padding += bytes - pdf.size();
        pdf = image(padding);
    }
    return pdf;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ValidationRunTest : public QObject
{
    Q_OBJECT

private slots:
    void passPacksTheValidSetAndRefusesTheOthers();
    void packageNamesAndEntries_data();
    void packageNamesAndEntries();
    void signedDocumentFromVersion20IsRefused();
    void actSentWithoutDocumentDropsIt();
    void unreadableIntegrationListRefusesTheWholeSet();
    void versionRefusedIndexGoesAlone();
    void noOfficeCnsMakesNoPackage();
    void documentRules_data();
    void documentRules();
    void documentRulesGuardEveryFailure();
    void returningFileStartsWithEmptyHistory();
    void tickSwitchesOffInManualModeOnly();
    void failureEndsThePassWithoutStickingBusy();
    void failureBoxIsShownOnceAndStartsNoPass();
    void buttonsDuringAPassNeverNestAnother();
    void packingFailureKeepsEverySetFile();
    void refusedSetsLeaveOnlyWithTheirReasons();
    void setWrittenAgainAfterItsJudgmentIsJudgedAgain();
    void nameOfADeliveredPackageIsNeverUsedAgain_data();
    void nameOfADeliveredPackageIsNeverUsedAgain();
};

void ValidationRunTest::passPacksTheValidSetAndRefusesTheOthers()
{
    BatchFixture f;
    f.drop(QStringLiteral("a"), act());
    f.drop(QStringLiteral("b"), act({QStringLiteral("CnjCartorio=654321")}));
    f.drop(QStringLiteral("c"), act({QStringLiteral("CodigoServico=2")}), 1536);

    f.run->TimerValidaArquivos().start();
    f.run->TimerValidaArquivosTimer();

    QCOMPARE(f.filesIn(f.values.vCaminhoPreparados),
             QStringList({stamp + QStringLiteral("-pdf.txt"), stamp + QStringLiteral(".zip")}));
    QCOMPARE(f.filesIn(f.values.vCaminhoRecusado),
             QStringList({QStringLiteral("b.pdf"), QStringLiteral("b.xml"), QStringLiteral("c.pdf"),
                          QStringLiteral("c.xml")}));
    QVERIFY(f.filesIn(f.xmlFolder()).isEmpty());
    QVERIFY(f.filesIn(f.pdfFolder()).isEmpty());
    QVERIFY(f.filesIn(f.values.vCaminhoTemp).isEmpty());
    QVERIFY(!f.values.vValidandoArquivo);

    QVERIFY(f.historyOf(QStringLiteral("a.xml")).isEmpty());
    QVERIFY(f.historyOf(QStringLiteral("b.xml")).contains(batchmsg::structureFailure()));
    QCOMPARE(f.historyOf(QStringLiteral("c.pdf")),
             IndexFixture::expectedOlu({emptyDocumentMessage(1536)}));
    const QString attachments = QStringLiteral("Falha nos Anexos do XMl da \"OLU\" ") + crlf()
        + QStringLiteral("PDF") + crlf() + QStringLiteral("Verifique !") + crlf()
        + QStringLiteral(" Vide Manual OLU ");
    QCOMPARE(f.historyOf(QStringLiteral("c.xml")), IndexFixture::expectedOlu({attachments}));
    QCOMPARE(f.store.history().visibleRecords().size(), size_t(3));
}

void ValidationRunTest::packageNamesAndEntries_data()
{
    QTest::addColumn<bool>("homolog");
    QTest::addColumn<QString>("versao");
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<QString>("documentExtension"); // "" for no document
    QTest::addColumn<QStringList>("sideFiles"); // suffixes dropped beside the index
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("marker");

    const QString s = stamp;
    QTest::newRow("production 3.0")
        << false << QStringLiteral("3.0") << QStringList() << QStringLiteral(".pdf")
        << QStringList({QStringLiteral("_CORI.json"), QStringLiteral("_CPI.json"),
                        QStringLiteral("_MLRI.geojson")})
        << QStringList({s + QStringLiteral(".pdf"), s + QStringLiteral(".xml"),
                        s + QStringLiteral("_CORI.json"), s + QStringLiteral("_CPI.json"),
                        s + QStringLiteral("_MLRI.geojson")})
        << s + QStringLiteral("-pdf.txt");
    QTest::newRow("homologation 3.0")
        << true << QStringLiteral("3.0") << QStringList() << QStringLiteral(".pdf")
        << QStringList({QStringLiteral("_CORI.json"), QStringLiteral("_MLRI.geojson")})
        << QStringList({s + QStringLiteral("-Homolog.pdf"), s + QStringLiteral("-Homolog.xml"),
                        s + QStringLiteral("_CORI-Homolog.json"),
                        s + QStringLiteral("_MLRI-Homolog.geojson")})
        << s + QStringLiteral("-Homolog-pdf.txt");
    QTest::newRow("service 1 without document")
        << false << QStringLiteral("3.0") << QStringList() << QString() << QStringList()
        << QStringList({s + QStringLiteral(".xml")}) << s + QStringLiteral("-pdf.txt");
    QTest::newRow("1.8 signed document")
        << false << QStringLiteral("1.8") << QStringList() << QStringLiteral(".p7s")
        << QStringList()
        << QStringList({s + QStringLiteral(".pdf.p7s"), s + QStringLiteral(".xml")})
        << s + QStringLiteral("-p7s.txt");
    // Office software that writes its extensions in capitals: the package names stay the same.
    QTest::newRow("document and side file in capitals")
        << false << QStringLiteral("3.0") << QStringList() << QStringLiteral(".PDF")
        << QStringList({QStringLiteral("_cpi.JSON")})
        << QStringList({s + QStringLiteral(".pdf"), s + QStringLiteral(".xml"),
                        s + QStringLiteral("_CPI.json")})
        << s + QStringLiteral("-pdf.txt");
    QTest::newRow("1.8 signed document in capitals")
        << false << QStringLiteral("1.8") << QStringList() << QStringLiteral(".P7S")
        << QStringList()
        << QStringList({s + QStringLiteral(".pdf.p7s"), s + QStringLiteral(".xml")})
        << s + QStringLiteral("-p7s.txt");
}

void ValidationRunTest::packageNamesAndEntries()
{
    QFETCH(bool, homolog);
    QFETCH(QString, versao);
    QFETCH(QStringList, overrides);
    QFETCH(QString, documentExtension);
    QFETCH(QStringList, sideFiles);
    QFETCH(QStringList, entries);
    QFETCH(QString, marker);

    BatchFixture f(homolog);
    // Older standards are judged as on a day they were still accepted.
    f.values.vDataLimiteVersaoAtual = QDate(2099, 1, 1);
    const QString xml = act(overrides, versao);
    f.drop(QStringLiteral("ato"), xml, documentExtension.isEmpty() ? -1 : 30000,
           documentExtension.isEmpty() ? QStringLiteral(".pdf") : documentExtension);
    for (const QString &suffix : sideFiles) {
        QFile side(f.xmlFolder() + QStringLiteral("/ato") + suffix);
        QVERIFY(side.open(QIODevice::WriteOnly));
        side.write(suffix.toUtf8());
    }

    f.run->TimerValidaArquivosTimer();

    QCOMPARE(f.historyOf(QStringLiteral("ato.xml")), QString());
    const QString zip = marker.left(marker.size() - 8) + QStringLiteral(".zip");
    QCOMPARE(f.filesIn(f.values.vCaminhoPreparados), QStringList({marker, zip}));
    QCOMPARE(readFile(f.values.vCaminhoPreparados + QLatin1Char('/') + marker),
             versao.toLatin1() + "\r\n");
    const auto packaged
        = BatchFixture::zipEntries(f.values.vCaminhoPreparados + QLatin1Char('/') + zip);
    QStringList names;
    for (const auto &[name, content] : packaged)
        names << name;
    QCOMPARE(names, entries);
    for (const auto &[name, content] : packaged) {
        if (name.endsWith(QLatin1String(".xml")))
            QCOMPARE(content, xml.toUtf8());
        else if (name.contains(QLatin1String("_CORI")))
            QCOMPARE(content, QByteArray("_CORI.json"));
        else if (name.contains(QLatin1String(".p")))
            QCOMPARE(content, BatchFixture::documentOfSize(30000));
    }
    QVERIFY(f.filesIn(f.xmlFolder()).isEmpty());
    QVERIFY(f.filesIn(f.pdfFolder()).isEmpty());
    QVERIFY(f.filesIn(f.values.vCaminhoTemp).isEmpty());

    // Every entry's name as the office dropped it waits in the store for the delivery.
    const QHash<QString, QString> kept = f.store.originalNames().of(zip);
    QStringList keptEntries = kept.keys();
    keptEntries.sort();
    QCOMPARE(keptEntries, entries);
    QStringList originals = kept.values();
    originals.sort();
    QStringList dropped{QStringLiteral("ato.xml")};
    if (!documentExtension.isEmpty())
        dropped << QStringLiteral("ato") + documentExtension;
    for (const QString &suffix : sideFiles)
        dropped << QStringLiteral("ato") + suffix;
    dropped.sort();
    QCOMPARE(originals, dropped);
    for (const QString &entry : entries) {
        if (entry.endsWith(QLatin1String(".xml")))
            QCOMPARE(kept.value(entry), QStringLiteral("ato.xml"));
    }
}

void ValidationRunTest::signedDocumentFromVersion20IsRefused()
{
    BatchFixture f;
    f.drop(QStringLiteral("ato"), act({QStringLiteral("CodigoServico=2")}), 30000,
           QStringLiteral(".p7s"));
    f.run->TimerValidaArquivosTimer();

    QCOMPARE(f.filesIn(f.values.vCaminhoRecusado),
             QStringList({QStringLiteral("ato.p7s"), QStringLiteral("ato.xml")}));
    const QString attachments = QStringLiteral("Falha nos Anexos do XMl da \"OLU\" ") + crlf()
        + QStringLiteral("PDF") + crlf() + QStringLiteral("Verifique !") + crlf()
        + QStringLiteral(" Vide Manual OLU ");
    QCOMPARE(f.historyOf(QStringLiteral("ato.xml")),
             IndexFixture::expectedErro({{QStringLiteral("PDF"), batchmsg::p7sNoLongerAllowed()},
                                         {QStringLiteral("OLU"), attachments}}));
}

void ValidationRunTest::actSentWithoutDocumentDropsIt()
{
    BatchFixture f;
    // An update of an act sent only to the elderly-protection central carries no document.
    const QString xml = IndexFixture::indexXml(
        {QStringLiteral("CodigoServico=2"), QStringLiteral("TipoEnvio=A"),
         QStringLiteral("ProtocoloOLU=2026121020261210123456000000000001")},
        IndexFixture::defaultParties()
            + QStringLiteral("<Integracao><Central>CPI</Central></Integracao>"));
    f.drop(QStringLiteral("ato"), xml, 30000);
    f.run->TimerValidaArquivosTimer();

    QCOMPARE(f.historyOf(QStringLiteral("ato.xml")), QString());
    QVERIFY(f.filesIn(f.pdfFolder()).isEmpty());
    QCOMPARE(f.filesIn(f.values.vCaminhoPreparados).size(), 2);
    const auto packaged = BatchFixture::zipEntries(f.values.vCaminhoPreparados + QLatin1Char('/')
                                                   + stamp + QStringLiteral(".zip"));
    QCOMPARE(packaged.size(), size_t(1));
    QVERIFY(packaged.count(stamp + QStringLiteral(".xml")));
}

void ValidationRunTest::unreadableIntegrationListRefusesTheWholeSet()
{
    BatchFixture f;
    // Read as an empty list, this update would travel without its signed document.
    const QString xml = IndexFixture::indexXml(
        {QStringLiteral("CodigoServico=2"), QStringLiteral("TipoEnvio=A"),
         QStringLiteral("ProtocoloOLU=2026121020261210123456000000000001")},
        IndexFixture::defaultParties()
            + QStringLiteral("<Integracao><Central>CPI</Central><Central><x/></Central>"
                             "</Integracao>"));
    f.drop(QStringLiteral("ato"), xml, 30000);
    f.run->TimerValidaArquivosTimer();

    QVERIFY(f.filesIn(f.values.vCaminhoPreparados).isEmpty());
    QCOMPARE(f.filesIn(f.values.vCaminhoRecusado),
             QStringList({QStringLiteral("ato.pdf"), QStringLiteral("ato.xml")}));
    QCOMPARE(f.historyOf(QStringLiteral("ato.xml")),
             IndexFixture::expectedOlu({batchmsg::structureFailure()}));
}

void ValidationRunTest::versionRefusedIndexGoesAlone()
{
    BatchFixture f;
    f.drop(QStringLiteral("ato"), act({}, QStringLiteral("9.9")), 30000);
    f.run->TimerValidaArquivosTimer();
    QCOMPARE(f.filesIn(f.values.vCaminhoRecusado), QStringList({QStringLiteral("ato.xml")}));
    QCOMPARE(f.filesIn(f.pdfFolder()), QStringList({QStringLiteral("ato.pdf")}));
    QVERIFY(f.historyOf(QStringLiteral("ato.xml")).contains(batchmsg::structureFailure()));
}

void ValidationRunTest::noOfficeCnsMakesNoPackage()
{
    BatchFixture f;
    Parametros parametros = f.store.parametros();
    parametros.Cns.reset();
    f.store.postParametros(parametros);
    f.drop(QStringLiteral("ato"), act());
    f.run->TimerValidaArquivosTimer();
    QVERIFY(f.filesIn(f.values.vCaminhoPreparados).isEmpty());
    QCOMPARE(f.filesIn(f.values.vCaminhoRecusado),
             QStringList({QStringLiteral("ato.pdf"), QStringLiteral("ato.xml")}));
    QVERIFY(f.historyOf(QStringLiteral("ato.xml")).contains(batchmsg::structureFailure()));
}

void ValidationRunTest::documentRules_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<qint64>("bytes"); // -1: no document
    QTest::addColumn<double>("pageLimit");
    QTest::addColumn<int>("pages"); // 0: filler that holds no page the counter can read
    QTest::addColumn<QString>("documentMessage"); // "" when the document passes

    const QString missing = QStringLiteral(
        "Falha no XML a tag <CodigoServico> = \"2\" a \"11\" é obrigatório o envio do Arquivo PDF "
        "junto com XML Verifique! Vide Manual OLU");
    const QString tooLarge = QStringLiteral(
        "Arquivo \"PDF\"  muito grande, favor não ultrapassar 600kb por página, Tam/Pag atual:");
    QTest::newRow("missing for service 2")
        << QStringLiteral("2") << qint64(-1) << 0.0 << 0 << missing;
    QTest::newRow("missing for service 11")
        << QStringLiteral("11") << qint64(-1) << 0.0 << 0 << missing;
    QTest::newRow("19999 bytes") << QStringLiteral("1") << qint64(19999) << 0.0 << 0
                                 << emptyDocumentMessage(19999);
    QTest::newRow("20000 bytes") << QStringLiteral("2") << qint64(20000) << 0.0 << 0 << QString();
    QTest::newRow("5 MB without limit")
        << QStringLiteral("2") << qint64(5 << 20) << 0.0 << 0 << QString();
    // An uncountable document is held to the bare per-page limit.
    QTest::newRow("over the bare limit") << QStringLiteral("2") << qint64(30001) << 30000.0 << 0
                                         << tooLarge + FormatByteSize(30001) + crlf()
            + QStringLiteral(" Verifique ! Vide Manual OLU ");
    QTest::newRow("at the bare limit")
        << QStringLiteral("2") << qint64(30000) << 30000.0 << 0 << QString();
    // Three counted pages get three times the limit and an allowance of 102400 bytes; one
    // counted page only the bare limit.
    const auto tooLargeAt = [&](qint64 bytes) {
        return tooLarge + FormatByteSize(bytes) + crlf()
            + QStringLiteral(" Verifique ! Vide Manual OLU ");
    };
    QTest::newRow("three pages at their limit")
        << QStringLiteral("2") << qint64(3 * 30000 + 102400) << 30000.0 << 3 << QString();
    QTest::newRow("three pages over their limit")
        << QStringLiteral("2") << qint64(3 * 30000 + 102401) << 30000.0 << 3
        << tooLargeAt(3 * 30000 + 102401);
    QTest::newRow("one page over the bare limit")
        << QStringLiteral("2") << qint64(30001) << 30000.0 << 1 << tooLargeAt(30001);
}

void ValidationRunTest::documentRules()
{
    QFETCH(QString, service);
    QFETCH(qint64, bytes);
    QFETCH(double, pageLimit);
    QFETCH(int, pages);
    QFETCH(QString, documentMessage);

    BatchFixture f;
    f.values.vLimiteMaximoPaginaPDF = pageLimit;
    QStringList overrides{QStringLiteral("CodigoServico=") + service};
    if (service == QLatin1String("11"))
        overrides << QStringLiteral("Publicado=S") << QStringLiteral("DataProtocolo=2026-12-10")
                  << QStringLiteral("NumeroProtocolo=77");
    f.drop(QStringLiteral("ato"), act(overrides), bytes);
    if (pages > 0) {
        QFile document(f.pdfFolder() + QStringLiteral("/ato.pdf"));
        QVERIFY(document.open(QIODevice::WriteOnly | QIODevice::Truncate));
        document.write(pdfOfPages(pages, bytes));
    }
    f.run->TimerValidaArquivosTimer();

    if (documentMessage.isEmpty()) {
        QCOMPARE(f.historyOf(QStringLiteral("ato.pdf")), QString());
        QCOMPARE(f.filesIn(f.values.vCaminhoPreparados).size(), 2);
    } else {
        QCOMPARE(f.historyOf(QStringLiteral("ato.pdf")),
                 IndexFixture::expectedOlu({documentMessage}));
        QVERIFY(f.filesIn(f.values.vCaminhoPreparados).isEmpty());
        QVERIFY(f.filesIn(f.values.vCaminhoRecusado).contains(QStringLiteral("ato.xml")));
    }
}

void ValidationRunTest::documentRulesGuardEveryFailure()
{
    BatchFixture f;
    PdfDocumentRules rules(f.store.history());
    ValidationState state;
    state.IXMLDocumentColeta = XmlDocument::parse(
        QByteArrayLiteral("<Ato><CodigoServico>dois</CodigoServico></Ato>"), QStringLiteral("a"));
    state.vCodigoServico
        = state.IXMLDocumentColeta->root().findChild(QStringLiteral("CodigoServico"));
    const QString missing = f.pdfFolder() + QStringLiteral("/ato.pdf");

    // The service code of a missing document cannot be read: the document is taken as
    // corrupt, with the size known so far.
    QVERIFY(!rules.ValidaArquivoPDF(state, missing));
    const QString corrupt = QStringLiteral("O Arquivo \"PDF\" -> ato.pdf Tam: ") + FormatByteSize(0)
        + QStringLiteral(" está corrompido.") + crlf()
        + QStringLiteral(" Verifique ! Vide Manual OLU ");
    QCOMPARE(state.vMensagemErro, corrupt);
    QCOMPARE(f.historyOf(QStringLiteral("ato.pdf")), IndexFixture::expectedOlu({corrupt}));

    // When even that message cannot be filed, the failure reaches the run.
    SqlStatement(f.store.connection(), QStringLiteral("DROP TABLE Arquivos")).step();
    QVERIFY_THROWS_EXCEPTION(std::exception, rules.ValidaArquivoPDF(state, missing));
}

void ValidationRunTest::returningFileStartsWithEmptyHistory()
{
    BatchFixture f;
    f.drop(QStringLiteral("ato"), act({QStringLiteral("CnjCartorio=654321")}));
    f.run->TimerValidaArquivosTimer();
    QVERIFY(!f.historyOf(QStringLiteral("ato.xml")).isEmpty());

    // Corrected and dropped again, while the history tab filters another period.
    f.store.history().setPeriodFilter(HistoryPeriod{QDate(2020, 1, 1), QDate(2020, 1, 2)});
    f.drop(QStringLiteral("ato"), act());
    f.run->TimerValidaArquivosTimer();
    QVERIFY(!f.store.history().periodFilter());
    const std::optional<HistoryRecord> record
        = f.store.history().findVisible(QStringLiteral("ato.xml"));
    QVERIFY(record);
    QVERIFY(!record->Erro && !record->DataEnvio && !record->StatusEnvio);
    QCOMPARE(f.filesIn(f.values.vCaminhoPreparados).size(), 2);
}

void ValidationRunTest::tickSwitchesOffInManualModeOnly()
{
    for (const bool automatic : {false, true}) {
        BatchFixture f;
        Parametros parametros = f.store.parametros();
        parametros.Processo = automatic;
        f.store.postParametros(parametros);
        f.run->TimerValidaArquivos().start();
        f.run->TimerValidaArquivosTimer();
        QCOMPARE(f.run->TimerValidaArquivos().isActive(), automatic);

        // A missing index folder counts as empty.
        parametros.CaminhoXml = f.folder.filePath(QStringLiteral("nowhere"));
        f.store.postParametros(parametros);
        f.run->TimerValidaArquivos().start();
        f.run->TimerValidaArquivosTimer();
        QCOMPARE(f.run->TimerValidaArquivos().isActive(), automatic);

        // Files that are no index keep the timer on without starting a pass.
        parametros.CaminhoXml = f.xmlFolder();
        f.store.postParametros(parametros);
        QFile side(f.xmlFolder() + QStringLiteral("/ato_CPI.json"));
        QVERIFY(side.open(QIODevice::WriteOnly));
        side.close();
        f.run->TimerValidaArquivosTimer();
        QVERIFY(f.run->TimerValidaArquivos().isActive() || !automatic);
        QCOMPARE(f.filesIn(f.xmlFolder()), QStringList({QStringLiteral("ato_CPI.json")}));
    }
}

void ValidationRunTest::failureEndsThePassWithoutStickingBusy()
{
    BatchFixture f;
    f.drop(QStringLiteral("ato"), act({QStringLiteral("CnjCartorio=654321")}));
    SqlStatement(f.store.connection(), QStringLiteral("DROP TABLE Arquivos")).step();

    f.run->TimerValidaArquivosTimer();
    QVERIFY(!f.values.vValidandoArquivo);
    QCOMPARE(f.messages.shown().size(), size_t(1));
    QCOMPARE(f.messages.shown().front().kind, test::RecordingMessageBoxes::Shown::Error);
    // Nothing of the set was lost: the pass stopped before moving it.
    QCOMPARE(f.filesIn(f.xmlFolder()), QStringList({QStringLiteral("ato.xml")}));
}

void ValidationRunTest::packingFailureKeepsEverySetFile()
{
    BatchFixture f;
    // Temp cannot hold the set's working copies.
    QVERIFY(QDir(f.values.vCaminhoTemp).removeRecursively());
    QFile blocker(f.values.vCaminhoTemp);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.drop(QStringLiteral("ato"), act());

    f.run->TimerValidaArquivosTimer();
    QCOMPARE(f.historyOf(QStringLiteral("ato.xml")),
             IndexFixture::expectedOlu({batchmsg::packingFailed()}));
    QCOMPARE(f.filesIn(f.xmlFolder()), QStringList({QStringLiteral("ato.xml")}));
    QCOMPARE(f.filesIn(f.pdfFolder()), QStringList({QStringLiteral("ato.pdf")}));
    QVERIFY(f.filesIn(f.values.vCaminhoPreparados).isEmpty());

    // Preparados refusing the package: it waits, complete, in Temp, and nothing failed that
    // the set's history should carry; the office is told what to do instead.
    QVERIFY(QFile::remove(f.values.vCaminhoTemp));
    QVERIFY(QDir().mkpath(f.values.vCaminhoTemp));
    const QString preparados = f.values.vCaminhoPreparados;
    QVERIFY(QDir(preparados).removeRecursively());
    f.run->TimerValidaArquivosTimer();
    QVERIFY(f.historyOf(QStringLiteral("ato.xml")).isEmpty());
    QVERIFY(f.historyOf(QStringLiteral("Preparados")).contains(QStringLiteral("Temp")));
    QVERIFY(!f.run->notice().isEmpty());
    QVERIFY(f.filesIn(f.xmlFolder()).isEmpty());
    QCOMPARE(ContaArquivo(f.values.vCaminhoTemp, QStringLiteral("*.zip")), 1);
    // Still closed: the next tick says nothing more.
    f.run->TimerValidaArquivosTimer();
    QCOMPARE(ContaArquivo(f.values.vCaminhoTemp, QStringLiteral("*.zip")), 1);

    // Open again: the next tick delivers it without a restart.
    QVERIFY(QDir().mkpath(preparados));
    f.run->TimerValidaArquivosTimer();
    QCOMPARE(ContaArquivo(preparados, QStringLiteral("*.zip")), 1);
    QCOMPARE(ContaArquivo(preparados, QStringLiteral("*-pdf.txt")), 1);
    QVERIFY(f.filesIn(f.values.vCaminhoTemp).isEmpty());
    QVERIFY(f.run->notice().isEmpty());
}

void ValidationRunTest::failureBoxIsShownOnceAndStartsNoPass()
{
    BatchFixture f;
    f.drop(QStringLiteral("ato"), act());
    SqlStatement(f.store.connection(), QStringLiteral("DROP TABLE Arquivos")).step();
    BoxWithEventLoop box;
    ValidationRun run(f.store, f.values, f.clock, box);
    run.setSettlingTime(0);
    box.whileOpen = [&run] { run.TimerValidaArquivosTimer(); };

    run.TimerValidaArquivosTimer();
    QCOMPARE(box.errors, 1);
    // The same failure on the next ticks is not shown again over the office's screen.
    run.TimerValidaArquivosTimer();
    run.TimerValidaArquivosTimer();
    QCOMPARE(box.errors, 1);
    QVERIFY(!run.isPassRunning());
    QCOMPARE(f.filesIn(f.xmlFolder()), QStringList({QStringLiteral("ato.xml")}));
}

void ValidationRunTest::buttonsDuringAPassNeverNestAnother()
{
    const QString refused = QStringLiteral("CnjCartorio=654321");
    QString refusedHistory;
    {
        BatchFixture reference;
        reference.drop(QStringLiteral("b"), act({refused}));
        reference.run->TimerValidaArquivosTimer();
        refusedHistory = reference.historyOf(QStringLiteral("b.xml"));
    }
    QVERIFY(!refusedHistory.isEmpty());

    BatchFixture f;
    f.drop(QStringLiteral("a"), act({QStringLiteral("NumeroAto=1")}));
    f.drop(QStringLiteral("b"), act({refused}));
    f.drop(QStringLiteral("c"), act({QStringLiteral("NumeroAto=3")}));
    f.drop(QStringLiteral("d"), act({QStringLiteral("NumeroAto=4")}));
    int judged = 0;
    connect(f.run.get(), &ValidationRun::fileListsChanged, this, [&] {
        ++judged;
        // "Parar" then "Iniciar" between two files: the process-wide flag is cleared and the
        // timer fires again inside the pass.
        f.values.vValidandoArquivo = false;
        f.run->TimerValidaArquivosTimer();
        if (judged == 3)
            f.run->stopAfterCurrentFile();
    });
    f.run->TimerValidaArquivos().start();
    f.run->TimerValidaArquivosTimer();

    // The stop took effect once the third file was done.
    QCOMPARE(judged, 3);
    QCOMPARE(f.filesIn(f.xmlFolder()), QStringList({QStringLiteral("d.xml")}));
    QCOMPARE(f.historyOf(QStringLiteral("b.xml")), refusedHistory);
    f.run->TimerValidaArquivosTimer();
    QVERIFY(f.filesIn(f.xmlFolder()).isEmpty());

    QSet<QByteArray> indexes;
    const QString preparados = f.values.vCaminhoPreparados;
    for (const QString &zip : QDir(preparados).entryList({QStringLiteral("*.zip")})) {
        for (const auto &[name, content] : BatchFixture::zipEntries(preparados + u'/' + zip)) {
            if (name.endsWith(QStringLiteral(".xml")))
                indexes.insert(content);
        }
    }
    QCOMPARE(indexes.size(), 3);
    QCOMPARE(ContaArquivo(preparados, QStringLiteral("*.zip")), 3);
    QCOMPARE(f.filesIn(f.values.vCaminhoRecusado),
             QStringList({QStringLiteral("b.pdf"), QStringLiteral("b.xml")}));
    QVERIFY(f.historyOf(QStringLiteral("a.xml")).isEmpty());
}

void ValidationRunTest::refusedSetsLeaveOnlyWithTheirReasons()
{
    BatchFixture f;
    f.run->setDocumentWait(60000);
    // A second connection to the store sees only what is committed, as a start after a crash
    // would.
    test::RecordingMessageBoxes otherMessages;
    DataModule other({f.folder.path(), QStringLiteral("CARTORIO-01")}, otherMessages, f.clock);
    other.DataModuleCreate();
    const auto committedReasons = [&other](const QString &name) {
        const std::optional<HistoryRecord> record = other.history().findVisible(name);
        return record ? record->Erro.value_or(QString()) : QString();
    };

    // More refused sets than one commit covers, a valid one among them, and an act that waits
    // for the document it announces.
    const int refused = int(RefusedSetQueue::setsPerCommit) * 2 + 3;
    const auto refusedName
        = [](int i) { return QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0')); };
    for (int i = 0; i < refused; ++i)
        f.drop(refusedName(i), act({QStringLiteral("CnjCartorio=654321")}));
    f.drop(QStringLiteral("valid"), act({QStringLiteral("NumeroAto=7")}));
    f.drop(QStringLiteral("waiting"),
           act({QStringLiteral("NumeroAto=8"), QStringLiteral("DocumentoAnexo=S")}), -1);
    // Whenever events flow, moves under way included, every index already in Recusado has
    // its reasons committed.
    int checks = 0;
    QStringList withoutReasons;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        for (const QString &name : f.filesIn(f.values.vCaminhoRecusado)) {
            if (!name.endsWith(QStringLiteral(".xml")))
                continue;
            ++checks;
            if (!committedReasons(name).contains(batchmsg::structureFailure()))
                withoutReasons << name;
        }
    });
    watch.start();
    int notes = 0;
    connect(f.run.get(), &ValidationRun::fileListsChanged, this, [&] {
        // Written while events flow, as a sent package's entry is: committed at once, not
        // held back for the run's sets.
        if (notes++ % 50 == 0) {
            const QString note = QStringLiteral("envio%1.zip").arg(notes);
            f.store.history().InserirLog(QStringLiteral("OLU"), QStringLiteral("nota"), note);
            QVERIFY2(committedReasons(note).contains(QStringLiteral("nota")), qPrintable(note));
        }
    });
    f.run->TimerValidaArquivosTimer();
    watch.stop();

    QVERIFY(checks > 0);
    QCOMPARE(withoutReasons, QStringList());
    QCOMPARE(f.filesIn(f.xmlFolder()), QStringList({QStringLiteral("waiting.xml")}));
    QVERIFY(committedReasons(QStringLiteral("waiting.xml")).isEmpty());
    QCOMPARE(ContaArquivo(f.values.vCaminhoRecusado, QStringLiteral("*.xml")), refused);
    QCOMPARE(ContaArquivo(f.values.vCaminhoRecusado, QStringLiteral("*.pdf")), refused);
    for (int i = 0; i < refused; ++i)
        QVERIFY2(committedReasons(refusedName(i) + QStringLiteral(".xml"))
                     .contains(batchmsg::structureFailure()),
                 qPrintable(refusedName(i)));
    QCOMPARE(ContaArquivo(f.values.vCaminhoPreparados, QStringLiteral("*.zip")), 1);
    // Nothing is left waiting for a commit once the pass is over.
    QVERIFY(!f.store.connection().inTransaction());
}

void ValidationRunTest::setWrittenAgainAfterItsJudgmentIsJudgedAgain()
{
    BatchFixture f;
    const QString recusado = f.values.vCaminhoRecusado;
    f.drop(QStringLiteral("a"), act({QStringLiteral("CnjCartorio=654321")}));
    f.drop(QStringLiteral("b"), act({QStringLiteral("CnjCartorio=654321")}));
    // The office sends "a" anew, now valid, while "b" is judged: "a" has not left yet.
    bool rewritten = false;
    connect(f.run.get(), &ValidationRun::fileListsChanged, this, [&] {
        if (!std::exchange(rewritten, true)) {
            QFile::remove(f.xmlFolder() + QStringLiteral("/a.xml"));
            QFile index(f.xmlFolder() + QStringLiteral("/a.xml"));
            QVERIFY(index.open(QIODevice::WriteOnly));
            index.write(act({QStringLiteral("NumeroAto=9")}).toUtf8());
        }
    });
    f.run->TimerValidaArquivosTimer();
    QCOMPARE(f.filesIn(recusado), QStringList({QStringLiteral("b.pdf"), QStringLiteral("b.xml")}));
    QCOMPARE(f.filesIn(f.xmlFolder()), QStringList({QStringLiteral("a.xml")}));

    f.run->TimerValidaArquivosTimer();
    QVERIFY(f.filesIn(f.xmlFolder()).isEmpty());
    QCOMPARE(ContaArquivo(f.values.vCaminhoPreparados, QStringLiteral("*.zip")), 1);
    QVERIFY(f.historyOf(QStringLiteral("a.xml")).isEmpty());
}

void ValidationRunTest::nameOfADeliveredPackageIsNeverUsedAgain_data()
{
    QTest::addColumn<bool>("homolog");
    // Packages the journal of deliveries holds; none is in the office's folders any more.
    QTest::addColumn<QStringList>("delivered");
    QTest::addColumn<QString>("expected");

    const QString next = QStringLiteral("123456_11122026120000043");
    QTest::newRow("delivered in production")
        << false << QStringList{stamp + QStringLiteral(".zip")} << next;
    QTest::newRow("delivered to homologation, now in production")
        << false << QStringList{stamp + QStringLiteral("-Homolog.zip")} << next;
    QTest::newRow("delivered in production, now to homologation")
        << true << QStringList{stamp + QStringLiteral(".zip")} << next + QStringLiteral("-Homolog");
    QTest::newRow("two milliseconds in a row")
        << false << QStringList{stamp + QStringLiteral(".zip"), next + QStringLiteral(".zip")}
        << QStringLiteral("123456_11122026120000044");
    QTest::newRow("only the millisecond before")
        << false << QStringList{QStringLiteral("123456_11122026120000041.zip")} << stamp;
}

void ValidationRunTest::nameOfADeliveredPackageIsNeverUsedAgain()
{
    QFETCH(bool, homolog);
    QFETCH(QStringList, delivered);
    QFETCH(QString, expected);
    BatchFixture f(homolog);
    for (const QString &name : delivered) {
        Delivery delivery;
        delivery.packageName = name;
        delivery.uploadEnded = f.clock.now().addDays(-400);
        QVERIFY(f.store.deliveries().record(delivery));
    }
    f.drop(QStringLiteral("a"), act());
    f.run->TimerValidaArquivosTimer();

    QCOMPARE(
        f.filesIn(f.values.vCaminhoPreparados),
        QStringList({expected + QStringLiteral("-pdf.txt"), expected + QStringLiteral(".zip")}));
}

QTEST_GUILESS_MAIN(ValidationRunTest)
#include "tst_validationrun.moc"

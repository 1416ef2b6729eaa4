/*
 * Tests the CRC and SIRC block rules of the index validator through IndexFixture. Each case writes
 * an index file, judges it, and reads back whether the block was released and what the history
 * recorded. The msg texts are compared with the history character for character, including their
 * CR LF breaks and doubled blanks. act, body, crcBlock and sircBlock assemble indexes from the
 * fixture's defaults. The fixture lives for the whole test case: init clears its history, and
 * cleanup checks that no cut-out block file stays in the temporary folder. The last three tests
 * call ValidaArquivoCrc and ValidaArquivoSirc directly on the context a judged index left behind,
 * reaching states earlier rules refuse.
 */
#include "CivilRegistrySamples.h"
#include "IndexFixture.h"

#include "validation/RuleSets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <filesystem>
#include <tuple>

using namespace tramora;
using namespace tramora::test;

namespace {

namespace msg {
const QString crcEmptyDate
    = QStringLiteral("Falta no XML :\r\nA tag <CRC> só pode ser enviada pela OLU quando a data do "
                     "Ato não for vazia Verifique ! Vide Manual OLU ");
const QString crcEmptyTag = QStringLiteral(
    "Falta na tag <CRC> nao e permitido o envio de tag vazia Verifique! Vide Manual OLU");
const QString crcNoCarga
    = QStringLiteral("Falta no XML :\r\nA tag <CARGAREGISTROS> não pode estar Vazia para ser "
                     "enviada pela OLU  Verifique ! Vide Manual OLU ");
const QString crcNoBirth
    = QStringLiteral("Falta no XML :\r\nA tag <MOVIMENTONASCIMENTOTN> não pode estar Vazia para "
                     "ser enviada pela OLU  Verifique ! Vide Manual OLU ");
const QString crcNoMarriage
    = QStringLiteral("Falta no XML :\r\nA tag <MOVIMENTOCASAMENTOTC> não pode estar Vazia para ser "
                     "enviada pela OLU  Verifique ! Vide Manual OLU ");
const QString crcNoDeath
    = QStringLiteral("Falta no XML :\r\nA tag <CMOVIMENTOOBITOTORC> não pode estar Vazia para ser "
                     "enviada pela OLU  Verifique ! Vide Manual OLU ");
const QString crcOutside
    = QStringLiteral("Falta no XML :\r\nA tag <CRC> só pode ser enviada pela OLU quando a data do "
                     "Ato for maior que \"08/06/2018\" Verifique ! Vide Manual OLU ");
const QString crcNotFound = QStringLiteral(
    "Falha na Tag <Crc> foi encontrado na Tag <Interacao> a Central \"CRC\" \r\nmas não foi "
    "encontrado a Tag <CRC> no .xml(OLU)\r\n Verifique ! Vide Manual OLU ");
const QString sircEmptyDate
    = QStringLiteral("Falta no XML :\r\nA tag <SIRC> só pode ser enviada pela OLU quando a data do "
                     "Ato não for vazia Verifique ! Vide Manual OLU ");
const QString sircNotFound = QStringLiteral(
    "Falha na Tag <SIRC> foi encontrado na Tag <Interacao> a Central \"SIRC\" \r\nmas não foi "
    "encontrado a Tag <SIRC> no .xml(OLU)\r\n Verifique ! Vide Manual OLU ");
// The date is joined from separate pieces, which leaves two blanks before "Verifique"; the history
// must match that spacing exactly.
const QString sircOutside = QStringLiteral("Falta no XML :\r\nA tag <SIRC> só pode ser enviada "
                                           "pela OLU quando a data do Ato for maior ")
    + QStringLiteral("\"01/07/2016\" ") + QStringLiteral(" Verifique ! Vide Manual OLU ");
// The three missing-movement texts share this tail, differing only in the opening that names the
// act.
QString sircMissing(const QString &opening)
{
    return opening + QStringLiteral("\"01/07/2016\"") + QStringLiteral(" e não pode estar Vazia ")
        + QStringLiteral(" Verifique ! Vide Manual OLU ");
}
const QString sircNoBirth
    = sircMissing(QStringLiteral("Falta no XML :\r\nA tag <SIRC> \\ Nascimento só pode ser enviada "
                                 "pela OLU quando a data do Ato for maior "));
const QString sircNoMarriage
    = sircMissing(QStringLiteral("Falta no XML :\r\nA tag <SIRC> \\ Casamento  só pode ser enviada "
                                 "pela OLU quando a data do Ato for maior "));
const QString sircNoDeath
    = sircMissing(QStringLiteral("Falta no XML :\r\nA tag <SIRC> \\ Obito só pode ser enviada pela "
                                 "OLU quando a data do Ato for maior "));
const QString crcFailed = QStringLiteral("Falha na Tag <Crc> ocorreu um erro na verificação do "
                                         "CRC junto com o .xml(OLU)\r\n Verifique ! Vide Manual "
                                         "OLU ");
const QString sircFailed = QStringLiteral("Falha na Tag <Sirc>  ocorreu um erro na verificação do "
                                          "SIRC junto com o .xml(OLU)\r\n Verifique ! Vide Manual "
                                          "OLU ");
} // namespace msg

const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>");
const QString birth = QStringLiteral("movimentoNascimentoTO");
const QString marriage = QStringLiteral("movimentoCasamentoTO");
const QString death = QStringLiteral("movimentoObitoTO");
const QString indexName = QStringLiteral("123456_ato.xml");

// Throughout this file, service 4 is used for birth acts, 5 for marriage and 6 for death; any
// service other than 4 or 5 gets the deceased's role.
QString roleOf(int service)
{
    return service == 4 ? QStringLiteral("Criança")
                        : (service == 5 ? QStringLiteral("Nubente 1") : QStringLiteral("Falecido"));
}

// A valid act of the civil-registry service, dated, sent first ("P") or as an update ("A")
// announced to the given centrals.
QStringList act(int service, const QString &date = QStringLiteral("2026-12-10"),
                const QString &tipoEnvio = QStringLiteral("P"))
{
    // Marriage acts (service 5) get no DataOcorrencia. An update ("A") also needs a protocol, so
    // one fixed protocol is added to every update.
    QStringList overrides = IndexFixture::actOfService(service);
    overrides << QStringLiteral("DataAto=") + date;
    if (service != 5)
        overrides << QStringLiteral("DataOcorrencia=") + date;
    overrides << QStringLiteral("TipoEnvio=") + tipoEnvio;
    if (tipoEnvio == QLatin1String("A"))
        overrides << QStringLiteral("ProtocoloOLU=2026120120261202123456000000012345");
    return overrides;
}

// What follows the summary: the act's party and Lgpd block, then the integration list (for an
// update) and the blocks.
QString body(int service, const QString &blocks, const QStringList &centrals = {})
{
    // The Integracao list is written only when centrals are given, between the party block and the
    // Lgpd block.
    QString integracao;
    if (!centrals.isEmpty()) {
        integracao = QStringLiteral("<Integracao>");
        for (const QString &central : centrals)
            integracao += QStringLiteral("<Central>") + central + QStringLiteral("</Central>");
        integracao += QStringLiteral("</Integracao>");
    }
    return IndexFixture::partiesBlock(roleOf(service)) + integracao + IndexFixture::defaultLgpd()
        + blocks;
}

QString crcBlock(const QString &movements)
{
    return QStringLiteral("<Crc><CARGAREGISTROS>") + movements
        + QStringLiteral("</CARGAREGISTROS></Crc>");
}

QString sircBlock(const QString &movement)
{
    return QStringLiteral("<Sirc>") + movement + QStringLiteral("</Sirc>");
}

QString sample(const QString &root)
{
    return civil::element(civil::sample(root));
}

// An update announced to CRC or SIRC must carry that block. updateCentralOnly names neither
// central, so a missing block goes unnoticed.
const QStringList toCrc{QStringLiteral("OLU"), QStringLiteral("CRC")};
const QStringList toSirc{QStringLiteral("OLU"), QStringLiteral("SIRC")};
const QStringList updateCentralOnly{QStringLiteral("OLU"), QStringLiteral("IBGE")};

} // namespace

class CivilRegistryRulesTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void crc_data();
    void crc();
    void sirc_data();
    void sirc();
    void indentedIndexJudgedTheSame();
    void subDocumentIsTheCutOutBlockInLatin1();
    void subDocumentThatDoesNotParseIsAFault();
    void cutOutBlockIsJudgedAsInPlace_data();
    void cutOutBlockIsJudgedAsInPlace();
    void failuresReachTheDriver();
    void emptyActDate();
    void emptySircBelowVersion20Passes();
    void sendingKindOutsideTheListIsOutsideTheWindow();

private:
    // verdict is the index's own acceptance, released is the release flag of the block under test,
    // and history is what was recorded for the index file.
    struct Outcome
    {
        bool verdict = false;
        bool released = false;
        QString history;
    };
    Outcome judge(const QString &xml, bool sirc);
    QStringList leftInTemp() const;

    // Created once in initTestCase and shared by all tests, which is why init clears its history
    // before each one.
    std::unique_ptr<IndexFixture> m_fixture;
};

void CivilRegistryRulesTest::initTestCase()
{
    m_fixture = std::make_unique<IndexFixture>();
}

void CivilRegistryRulesTest::init()
{
    m_fixture->clearHistory();
}

// Whatever the outcome, no cut-out block stays behind.
void CivilRegistryRulesTest::cleanup()
{
    // This runs after every test, including the failing ones, so a block file that was not removed
    // fails the test that left it.
    QCOMPARE(leftInTemp(), QStringList());
}

QStringList CivilRegistryRulesTest::leftInTemp() const
{
    return QDir(m_fixture->values.vCaminhoTemp).entryList(QDir::Files | QDir::Hidden);
}

CivilRegistryRulesTest::Outcome CivilRegistryRulesTest::judge(const QString &xml, bool sirc)
{
    Outcome outcome;
    // The index is written under the same name every time, so historyOf(indexName) reads the
    // history of this judgement only.
    outcome.verdict = m_fixture->judge(m_fixture->write(indexName, xml));
    const ValidationState &s = m_fixture->validator->state();
    outcome.released = sirc ? s.vLiberaEnvioSirc : s.vLiberaEnvioCrc;
    outcome.history = m_fixture->historyOf(indexName);
    return outcome;
}

void CivilRegistryRulesTest::crc_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("messages");

    // Each row's index is built from a summary of act overrides and a body holding the given
    // blocks, plus an optional central list.
    const auto row
        = [](const char *name, int service, const QStringList &resumo, const QString &blocks,
             const QStringList &messages, const QStringList &centrals = {}) {
              QTest::newRow(name) << IndexFixture::indexXml(resumo, body(service, blocks, centrals))
                                  << messages;
          };
    const QString marriageMovement
        = QStringLiteral("<MOVIMENTOCASAMENTOTC><REGISTRO>1</REGISTRO></MOVIMENTOCASAMENTOTC>");

    // A 2021 marriage date lies after the CRC window opens, so its block is examined, and the
    // right movement passes.
    row("marriage with its movement", 5, act(5, QStringLiteral("2021-03-10")),
        crcBlock(marriageMovement), {});
    // Other movements beside the birth movement do not matter; only the movement matching the act
    // is required.
    row("birth with the three movements", 4, act(4),
        crcBlock(QStringLiteral("<MOVIMENTOOBITOTO/><MOVIMENTONASCIMENTOTN><A/>"
                                "</MOVIMENTONASCIMENTOTN><MOVIMENTOCASAMENTOTC/>")),
        {});
    row("marriage holding only a birth movement", 5, act(5, QStringLiteral("2021-03-10")),
        crcBlock(QStringLiteral("<MOVIMENTONASCIMENTOTN/>")), {msg::crcNoMarriage});
    // Only the TN suffix counts for a birth, so MOVIMENTONASCIMENTOTO reports the birth movement
    // as missing.
    row("birth movement with the death suffix", 4, act(4),
        crcBlock(QStringLiteral("<MOVIMENTONASCIMENTOTO/>")), {msg::crcNoBirth});
    row("death without its movement", 6, act(6),
        crcBlock(QStringLiteral("<MOVIMENTOCASAMENTOTC/>")), {msg::crcNoDeath});
    // CARGAREGISTROS is matched case-sensitively, so the lower-case cargaRegistros counts as
    // missing.
    row("Crc without CARGAREGISTROS", 4, act(4), QStringLiteral("<Crc><cargaRegistros/></Crc>"),
        {msg::crcNoCarga});
    // The window opens on 30/06/2018: 29/06 gets the outside-window text, while 30/06 gets the
    // empty-tag text. An update dated 2019 is also inside the window.
    row("empty Crc before 30/06/2018", 4, act(4, QStringLiteral("2018-06-29")),
        QStringLiteral("<Crc/>"), {msg::crcOutside});
    row("empty Crc from 30/06/2018", 4, act(4, QStringLiteral("2018-06-30")),
        QStringLiteral("<Crc></Crc>"), {msg::crcEmptyTag});
    row("empty Crc on an update of 2019", 6,
        act(6, QStringLiteral("2019-05-02"), QStringLiteral("A")), QStringLiteral("<Crc/>"),
        {msg::crcEmptyTag}, toCrc);
    // A block dated before the window is not examined at all, so even unrelated content passes.
    row("Crc with content before the window: not examined", 5, act(5, QStringLiteral("2017-05-02")),
        crcBlock(QStringLiteral("<OUTRO/>")), {});
    row("update announced to CRC without Crc", 5,
        act(5, QStringLiteral("2021-03-10"), QStringLiteral("A")), QString(), {msg::crcNotFound},
        toCrc);
    // The central name is matched without regard to case, so "crc" still demands a Crc block.
    row("update announced to crc in lower case", 5,
        act(5, QStringLiteral("2021-03-10"), QStringLiteral("A")), QString(), {msg::crcNotFound},
        {QStringLiteral("OLU"), QStringLiteral("crc")});
    row("update not announced to CRC", 5, act(5, QStringLiteral("2021-03-10"), QStringLiteral("A")),
        QString(), {}, updateCentralOnly);
    row("first sending without Crc", 5, act(5), QString(), {});
}

void CivilRegistryRulesTest::crc()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, messages);

    // Every row keeps the index accepted, and the block is released only when no message is
    // expected. Each message becomes one history entry under CRC; an empty list gives the history
    // of a clean index.
    const Outcome outcome = judge(xml, false);
    // A withheld block never refuses the index itself.
    QVERIFY(outcome.verdict);
    QCOMPARE(outcome.released, messages.isEmpty());
    QList<std::pair<QString, QString>> entries;
    for (const QString &message : messages)
        entries.push_back({QStringLiteral("CRC"), message});
    QCOMPARE(outcome.history, IndexFixture::expectedErro(entries));
}

void CivilRegistryRulesTest::sirc_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("messages");
    // A schema fault is checked by containment, because the validator's full text is not fixed in
    // the row.
    QTest::addColumn<QString>("reason"); // a schema fault: part of the one message expected

    const auto row = [](const char *name, int service, const QStringList &resumo,
                        const QString &blocks, const QStringList &messages,
                        const QStringList &centrals = {}, const QString &reason = QString()) {
        QTest::newRow(name) << IndexFixture::indexXml(resumo, body(service, blocks, centrals))
                            << messages << reason;
    };
    // Faulty rows are first sendings with no central list. The fault comes only from the
    // movement's content.
    const auto faulty
        = [&](const char *name, int service, const QString &movement, const QString &reason) {
              row(name, service, act(service), sircBlock(movement), {}, {}, reason);
          };

    row("birth", 4, act(4), sircBlock(sample(birth)), {});
    row("marriage", 5, act(5), sircBlock(sample(marriage)), {});
    row("death", 6, act(6), sircBlock(sample(death)), {});
    // An update announced to SIRC passes with all three record kinds, in the order Inclusao,
    // Exclusao, Alteracao.
    row("birth movement with several records", 4,
        act(4, QStringLiteral("2026-12-10"), QStringLiteral("A")),
        sircBlock(civil::movement(
            birth,
            {QStringLiteral("Inclusao"), QStringLiteral("Exclusao"), QStringLiteral("Alteracao")})),
        {}, toSirc);
    row("marriage beside a CRC block", 5, act(5),
        sircBlock(sample(marriage)) + crcBlock(QStringLiteral("<MOVIMENTOCASAMENTOTC/>")), {});

    faulty("birth without its second filiation", 4,
           sample(birth).remove(QStringLiteral("<filiacoesNascimento><nomeIgnorado>true"
                                               "</nomeIgnorado></filiacoesNascimento>")),
           QStringLiteral("Expected is ( filiacoesNascimento )"));
    // The schema refuses Alteracao after Exclusao, so this order is a schema fault rather than a
    // rule message.
    faulty("marriage records out of order", 5,
           civil::movement(marriage, {QStringLiteral("Exclusao"), QStringLiteral("Alteracao")}),
           QStringLiteral("Element 'registroCasamentoAlteracao': This element is not expected"));
    faulty(
        "death date as a date-time", 6,
        sample(death).replace(QStringLiteral("01/04/2025"), QStringLiteral("2025-04-01T00:00:00")),
        QStringLiteral("Element 'dataObito': [facet 'pattern']"));

    row("birth act carrying a marriage movement", 4, act(4), sircBlock(sample(marriage)),
        {msg::sircNoBirth});
    // Text alone inside Sirc gives no movement, so the marriage movement is reported missing.
    row("Sirc holding text alone", 5, act(5), QStringLiteral("<Sirc>5.0</Sirc>"),
        {msg::sircNoMarriage});
    // The movement is matched case-sensitively, so movimentoObitoTo does not count as a death
    // movement.
    row("death with its movement misspelled", 6, act(6),
        sircBlock(QStringLiteral("<movimentoObitoTo/>")), {msg::sircNoDeath});
    row("empty Sirc from version 2.0", 4, act(4), QStringLiteral("<Sirc/>"), {msg::sircNotFound});
    // The SIRC window opens after 01/07/2016: the day itself is outside and the day after is
    // inside. An empty Sirc inside the window is reported as not found.
    row("empty Sirc on the day after 01/07/2016", 4, act(4, QStringLiteral("2016-07-02")),
        QStringLiteral("<Sirc></Sirc>"), {msg::sircNotFound});
    row("empty Sirc on 01/07/2016", 4, act(4, QStringLiteral("2016-07-01")),
        QStringLiteral("<Sirc/>"), {msg::sircOutside});
    row("Sirc with content before the window: not examined", 6,
        act(6, QStringLiteral("2016-05-02")), sircBlock(QStringLiteral("<qualquer/>")), {});
    row("update announced to SIRC without Sirc", 6,
        act(6, QStringLiteral("2026-12-10"), QStringLiteral("A")), QString(), {msg::sircNotFound},
        toSirc);
    row("update not announced to SIRC", 6,
        act(6, QStringLiteral("2026-12-10"), QStringLiteral("A")), QString(), {},
        updateCentralOnly);
    row("first sending without Sirc", 6, act(6), QString(), {});
}

void CivilRegistryRulesTest::sirc()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, messages);
    QFETCH(QString, reason);

    const Outcome outcome = judge(xml, true);
    QVERIFY(outcome.verdict);
    // The block is released only when neither a rule message nor a schema reason is expected.
    QCOMPARE(outcome.released, messages.isEmpty() && reason.isEmpty());
    QList<std::pair<QString, QString>> entries;
    for (const QString &message : messages)
        entries.push_back({QStringLiteral("SIRC"), message});
    if (!reason.isEmpty()) {
        // One message for the block: the validator's reason lines, joined by CR LF.
        const QString faults = m_fixture->validator->state().vMensagemErro;
        QVERIFY2(faults.contains(reason), qPrintable(faults));
        // Each reason line must be non-empty and carry no leading or trailing blanks, so the
        // joined text has no stray breaks or indentation.
        for (const QString &line : faults.split(QStringLiteral("\r\n")))
            QVERIFY(!line.isEmpty() && line == line.trimmed());
        // The schema text is expected as a single SIRC entry, after any rule messages.
        entries.push_back({QStringLiteral("SIRC"), faults});
    }
    QCOMPARE(outcome.history, IndexFixture::expectedErro(entries));
}

// Office software indents its files; the blocks cut out of them are judged as if written on
// one line.
void CivilRegistryRulesTest::indentedIndexJudgedTheSame()
{
    // Both blocks are faulty: the SIRC time loses its leading zero, and the CRC block carries an
    // extra movement with the TO suffix.
    const QString faulty
        = sircBlock(sample(birth).replace(QStringLiteral("07:45"), QStringLiteral("7:45")))
        + QStringLiteral("\r\n  <Crc>\r\n    <CARGAREGISTROS>\r\n      <MOVIMENTONASCIMENTOTN/>"
                         "\r\n      <MOVIMENTONASCIMENTOTO/>\r\n    </CARGAREGISTROS>\r\n  "
                         "</Crc>");
    // Removing the line breaks and the whitespace between tags gives the same blocks as they would
    // be written on one line.
    QString compact = faulty;
    compact.remove(QStringLiteral("\r\n"))
        .replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    // Without this check, a compact string equal to the indented one would make the comparison
    // below pass trivially.
    QVERIFY(compact != faulty);

    // Each call clears the history and builds a version 3.0 index, indented or not. It returns
    // both release flags with the history, so one comparison covers all three.
    const auto history = [&](const QString &blocks, bool indented) {
        m_fixture->clearHistory();
        const QString xml
            = IndexFixture::indexXml(act(4), body(4, blocks), QStringLiteral("3.0"), indented);
        judge(xml, true);
        const ValidationState &s = m_fixture->validator->state();
        return std::make_tuple(s.vLiberaEnvioCrc, s.vLiberaEnvioSirc,
                               m_fixture->historyOf(indexName));
    };
    const auto indented = history(faulty, true);
    // The indented and compact forms must agree on both flags and on the whole history text.
    QCOMPARE(history(compact, false), indented);
    QCOMPARE(std::get<0>(indented), false);
    QCOMPARE(std::get<1>(indented), false);
    // The history names the bad time and the extra element, showing that each block was withheld
    // for its own content.
    QVERIFY(std::get<2>(indented).contains(QStringLiteral("'7:45'")));
    QVERIFY(std::get<2>(indented).contains(QStringLiteral("'MOVIMENTONASCIMENTOTO'")));
}

// The cut-out block is caught through a second name of the temporary file: the file is
// written in place, so the second name keeps what was validated after the first is gone.
void CivilRegistryRulesTest::subDocumentIsTheCutOutBlockInLatin1()
{
    const QString temp = m_fixture->values.vCaminhoTemp;
    const QString caught = m_fixture->folder.filePath(QStringLiteral("caught.xml"));
    const auto catchNext = [&](const QString &name) {
        // The old link is removed first, because create_hard_link fails when the target already
        // exists.
        QFile::remove(caught);
        QFile stale(temp + QLatin1Char('/') + name);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(4096, 'x')); // longer than the block: the file is replaced
        stale.close();
        std::error_code linkError;
        // The hard link shares the stale file's data. When the validator overwrites that file and
        // later deletes its own name, caught.xml still holds what was validated.
        std::filesystem::create_hard_link(QFileInfo(stale.fileName()).filesystemFilePath(),
                                          QFileInfo(caught).filesystemFilePath(), linkError);
        QVERIFY2(!linkError, linkError.message().c_str());
    };
    const auto caughtBytes = [&] {
        QFile file(caught);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // The whole CARGAREGISTROS element, its movement among other content.
    catchNext(QStringLiteral("CRC_") + indexName);
    judge(IndexFixture::indexXml(act(5, QStringLiteral("2021-03-10")),
                                 body(5,
                                      QStringLiteral("<Crc>\r\n <CARGAREGISTROS versao=\"1\">"
                                                     "\r\n  <MOVIMENTOCASAMENTOTC>\r\n   "
                                                     "<NOME>Zoë &amp; Łukasz</NOME>\r\n  "
                                                     "</MOVIMENTOCASAMENTOTC>\r\n "
                                                     "</CARGAREGISTROS>\r\n</Crc>"))),
          false);
    QVERIFY(m_fixture->validator->state().vLiberaEnvioCrc);
    // The cut block gets a Latin-1 declaration, a CR LF, and the element on one line. ë stays a
    // single Latin-1 byte, Ł becomes a character reference, and &amp; stays escaped.
    QCOMPARE(caughtBytes(),
             declaration.toLatin1()
                 + "\r\n<CARGAREGISTROS versao=\"1\"><MOVIMENTOCASAMENTOTC><NOME>Zo\xEB &amp; "
                   "&#321;ukasz</NOME></MOVIMENTOCASAMENTOTC></CARGAREGISTROS>\r\n");

    // The SIRC movement alone, without the Sirc element around it.
    catchNext(QStringLiteral("SIRC_") + indexName);
    // É is in Latin-1, while Ł and € are not, so the written file is expected to hold the byte C9
    // and two character references.
    const QString named
        = sample(birth).replace(QStringLiteral("LUCAS PEREIRA"), QStringLiteral("JOSÉ ŁUKASZ €"));
    QVERIFY(judge(IndexFixture::indexXml(act(4), body(4, sircBlock(named))), true).released);
    const QByteArray written = caughtBytes();
    QVERIFY(written.startsWith(declaration.toLatin1()
                               + "\r\n<movimentoNascimentoTO>"
                                 "<versaoLayoutNascimento>5.0<"));
    QVERIFY(written.endsWith("</movimentoNascimentoTO>\r\n"));
    QVERIFY(written.contains("<nome>JOS\xC9 &#321;UKASZ &#8364;</nome>"));
    // The Sirc wrapper is left out, and no indentation survives inside the written movement.
    QVERIFY(!written.contains("Sirc"));
    QVERIFY(!written.contains("\n "));
}

// A name outside ISO-8859-1 cannot be written as a character reference, so the cut-out block
// no longer parses; the validator alone would pass it.
void CivilRegistryRulesTest::subDocumentThatDoesNotParseIsAFault()
{
    // The Ł is placed in an element name, where a character reference is not allowed.
    const QString movement = sample(death).replace(QStringLiteral("<nome>JOSE ALVES</nome>"),
                                                   QStringLiteral("<nomeŁ>JOSE ALVES</nomeŁ>"));
    const Outcome outcome
        = judge(IndexFixture::indexXml(act(6), body(6, sircBlock(movement))), true);
    QVERIFY(outcome.verdict);
    QVERIFY(!outcome.released);
    // The history entry carries the validator's whole reason as one SIRC message.
    const QString reason = m_fixture->validator->state().vMensagemErro;
    QVERIFY2(reason.contains(QStringLiteral("não é um XML válido")), qPrintable(reason));
    QCOMPARE(outcome.history, IndexFixture::expectedErro({{QStringLiteral("SIRC"), reason}}));
}

// Each index carries a birth movement written with markup that the cut must not change: CDATA
// sections, references, namespaces declared outside the movement. The reference is the same
// movement with plain text and its declarations on itself, so nothing needs carrying over;
// both must be judged alike, and the expected verdict keeps the comparison from passing with
// both broken.
void CivilRegistryRulesTest::cutOutBlockIsJudgedAsInPlace_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("released");

    const QString xsi = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    const QString extra = QStringLiteral("xmlns:x=\"urn:tramora:extra\"");
    const QString defaultNs = QStringLiteral("xmlns=\"urn:tramora:outro\"");
    const QString movementTag = QLatin1Char('<') + birth + QLatin1Char('>');
    // Twenty copies of Ł (U+0141), a character outside ISO-8859-1.
    const QString twentyL(20, QChar(0x141));

    // The birth movement with its name and the markup before cpfIgnorado replaced.
    const auto movement = [&](const QString &name, const QString &beforeCpf = QString(),
                              const QString &declarations = QString()) {
        // The sample's name is replaced, and extra markup is placed just before cpfIgnorado. When
        // declarations are given, they go on the movement's own start tag.
        QString xml = sample(birth)
                          .replace(QStringLiteral("<nome>LUCAS PEREIRA</nome>"),
                                   QStringLiteral("<nome>") + name + QStringLiteral("</nome>"))
                          .replace(QStringLiteral("<cpfIgnorado>"),
                                   beforeCpf + QStringLiteral("<cpfIgnorado>"));
        if (!declarations.isEmpty())
            xml.replace(movementTag,
                        QLatin1Char('<') + birth + QLatin1Char(' ') + declarations
                            + QLatin1Char('>'));
        return xml;
    };
    // The index around the movement, with declarations on its root and on Sirc.
    const auto index = [&](const QString &movement, const QString &onRoot = QString(),
                           const QString &onSirc = QString()) {
        // Declarations may go on Sirc and on the Ato root, outside the cut, to show whether the
        // cut carries them into the block.
        QString blocks = sircBlock(movement);
        if (!onSirc.isEmpty())
            blocks.replace(QStringLiteral("<Sirc>"),
                           QStringLiteral("<Sirc ") + onSirc + QLatin1Char('>'));
        QString xml = IndexFixture::indexXml(act(4), body(4, blocks));
        if (!onRoot.isEmpty())
            xml.replace(QStringLiteral("<Ato>"),
                        QStringLiteral("<Ato ") + onRoot + QLatin1Char('>'));
        return xml;
    };
    const auto row = [](const char *name, const QString &xml, const QString &reference,
                        bool released) { QTest::newRow(name) << xml << reference << released; };

    row("CDATA outside ISO-8859-1",
        index(movement(QStringLiteral("<![CDATA[") + twentyL + QStringLiteral("]]>"))),
        index(movement(twentyL)), true);
    row("CDATA inside ISO-8859-1",
        index(movement(QStringLiteral("<![CDATA[JOSÉ & MARIA <FILHO>]]>"))),
        index(movement(QStringLiteral("JOSÉ &amp; MARIA &lt;FILHO&gt;"))), true);
    row("CDATA beside text", index(movement(QStringLiteral("JOSÉ <![CDATA[Ł & É]]> SILVA"))),
        index(movement(QStringLiteral("JOSÉ Ł &amp; É SILVA"))), true);
    // Once the CDATA is read, the name holds 101 characters. The reference with the same plain
    // name is refused too, so the expected verdict is false.
    row("CDATA too long once read",
        index(movement(QStringLiteral("<![CDATA[") + twentyL + twentyL + twentyL + twentyL + twentyL
                       + QStringLiteral("É]]>"))),
        index(movement(twentyL + twentyL + twentyL + twentyL + twentyL + QStringLiteral("É"))),
        false);
    row("entity and character references",
        index(movement(QStringLiteral("JOS&#201; &amp; &#x141;UKASZ &apos;&#8364;&apos;"))),
        index(movement(QStringLiteral("JOSÉ &amp; ŁUKASZ '€'"))), true);

    // xsi:nil needs the xsi namespace in scope. Each row declares it in a different place, and all
    // must match the reference that declares it on the movement.
    const QString nilCpf = QStringLiteral("<cpf xsi:nil=\"true\"/>");
    const QString onMovement = index(movement(QStringLiteral("LUCAS"), nilCpf, xsi));
    row("xsi declared on the root", index(movement(QStringLiteral("LUCAS"), nilCpf), xsi),
        onMovement, true);
    row("xsi declared on Sirc", index(movement(QStringLiteral("LUCAS"), nilCpf), {}, xsi),
        onMovement, true);
    row("xsi declared on the root and on the movement",
        index(movement(QStringLiteral("LUCAS"), nilCpf, xsi), xsi), onMovement, true);
    // The prefix differs but the namespace is the same, so the nil attribute must still be
    // recognised once the block is cut out.
    row("xsi under another prefix on the root",
        index(movement(QStringLiteral("LUCAS"), QStringLiteral("<cpf i:nil=\"true\"/>")),
              QString(xsi).replace(QStringLiteral("xmlns:xsi"), QStringLiteral("xmlns:i"))),
        onMovement, true);
    // A default namespace inherited from outside puts the movement in another namespace. The
    // reference declares it on the movement and is refused as well.
    row("default namespace on Sirc", index(movement(QStringLiteral("LUCAS")), {}, defaultNs),
        index(movement(QStringLiteral("LUCAS"), {}, defaultNs)), false);
    row("default namespace on the root", index(movement(QStringLiteral("LUCAS")), defaultNs),
        index(movement(QStringLiteral("LUCAS"), {}, defaultNs)), false);
    // The x prefix must be carried into the cut block for it to parse. The reference declares it
    // on the movement, and the attribute is refused either way.
    row("foreign attribute with its prefix on the root",
        index(movement(QStringLiteral("LUCAS"), QStringLiteral("<cpf x:origem=\"1\">1</cpf>")),
              extra),
        index(movement(QStringLiteral("LUCAS"), QStringLiteral("<cpf x:origem=\"1\">1</cpf>"),
                       extra)),
        false);
}

void CivilRegistryRulesTest::cutOutBlockIsJudgedAsInPlace()
{
    QFETCH(QString, xml);
    QFETCH(QString, reference);
    QFETCH(bool, released);

    // Each row must really differ from its reference; otherwise the comparison proves nothing.
    QVERIFY(xml != reference);
    // The reference is judged first, and its history is cleared before the index under test is
    // judged.
    const Outcome expected = judge(reference, true);
    QCOMPARE(expected.released, released);
    m_fixture->clearHistory();
    const Outcome outcome = judge(xml, true);
    QCOMPARE(outcome.verdict, expected.verdict);
    QCOMPARE(outcome.released, expected.released);
    QCOMPARE(outcome.history, expected.history);
}

// A missing schema or an unwritable temporary folder is a failure of the procedure: the
// driver reports it and withholds the block.
void CivilRegistryRulesTest::failuresReachTheDriver()
{
    const QString schema
        = m_fixture->values.vCaminhoSchema + QStringLiteral("/MovimentoNascimentoTO.xsd");
    // The schema is put back right after judging, before any check. A failed check ends the test,
    // and the later tests still need the file.
    QVERIFY(QFile::rename(schema, schema + QStringLiteral(".fora")));
    const Outcome withoutSchema
        = judge(IndexFixture::indexXml(act(4), body(4, sircBlock(sample(birth)))), true);
    QVERIFY(QFile::rename(schema + QStringLiteral(".fora"), schema));
    QVERIFY(withoutSchema.verdict);
    QVERIFY(!withoutSchema.released);
    QCOMPARE(withoutSchema.history,
             IndexFixture::expectedErro({{QStringLiteral("SIRC"), msg::sircFailed}}));
    // Even a failed procedure leaves no cut-out block in the temporary folder.
    QCOMPARE(leftInTemp(), QStringList());

    m_fixture->clearHistory();
    const QString temp = m_fixture->values.vCaminhoTemp;
    // With the temporary folder gone, the CRC block cannot be written out.
    QVERIFY(QDir(temp).removeRecursively());
    const Outcome withoutTemp
        = judge(IndexFixture::indexXml(
                    act(5), body(5, crcBlock(QStringLiteral("<MOVIMENTOCASAMENTOTC/>")))),
                false);
    // The folder is recreated before the checks, so later tests and the cleanup check find it even
    // if a check here fails.
    QVERIFY(QDir().mkpath(temp));
    QVERIFY(withoutTemp.verdict);
    QVERIFY(!withoutTemp.released);
    QCOMPARE(withoutTemp.history,
             IndexFixture::expectedErro({{QStringLiteral("CRC"), msg::crcFailed}}));
}

// Earlier rules refuse an act without a date, so the procedures are asked directly.
void CivilRegistryRulesTest::emptyActDate()
{
    // A valid birth index is judged first, so the context holds a parsed file and a filled state
    // that the direct calls can reuse.
    QVERIFY(judge(IndexFixture::indexXml(act(4), body(4, sircBlock(sample(birth)))), true).verdict);
    ValidationContext &context = m_fixture->validator->context();
    m_fixture->clearHistory();

    // An empty act date makes both procedures return false. Their two messages land in the history
    // in call order, CRC first.
    context.state.vDataAto.setText(QString());
    QVERIFY(!ValidaArquivoCrc(context, context.state.vArquivoXML));
    QVERIFY(!ValidaArquivoSirc(context, context.state.vArquivoXML));
    QCOMPARE(m_fixture->historyOf(indexName),
             IndexFixture::expectedErro({{QStringLiteral("CRC"), msg::crcEmptyDate},
                                         {QStringLiteral("SIRC"), msg::sircEmptyDate}}));

    // A date that cannot be read is not reported as a message: both procedures throw.
    context.state.vDataAto.setText(QStringLiteral("2026-13-40"));
    QVERIFY_THROWS_EXCEPTION(std::exception, ValidaArquivoCrc(context, context.state.vArquivoXML));
    QVERIFY_THROWS_EXCEPTION(std::exception, ValidaArquivoSirc(context, context.state.vArquivoXML));
}

// The version check refuses standards below 3.0 today, so an older file's empty Sirc is
// judged directly.
void CivilRegistryRulesTest::emptySircBelowVersion20Passes()
{
    QVERIFY(
        judge(IndexFixture::indexXml(act(4), body(4, QStringLiteral("<Sirc/>"))), true).verdict);
    ValidationContext &context = m_fixture->validator->context();
    m_fixture->clearHistory();
    // Version 1.8 passes with an empty Sirc and records nothing, so the only history entry comes
    // from version 2.0.
    context.state.vVersaoXml = QStringLiteral("1.8");
    QVERIFY(ValidaArquivoSirc(context, context.state.vArquivoXML));
    context.state.vVersaoXml = QStringLiteral("2.0");
    QVERIFY(!ValidaArquivoSirc(context, context.state.vArquivoXML));
    QCOMPARE(m_fixture->historyOf(indexName),
             IndexFixture::expectedErro({{QStringLiteral("SIRC"), msg::sircNotFound}}));
}

// A sending kind the general rules refuse puts an act outside both windows.
void CivilRegistryRulesTest::sendingKindOutsideTheListIsOutsideTheWindow()
{
    QVERIFY(judge(IndexFixture::indexXml(act(4), body(4, QStringLiteral("<Sirc/><Crc/>"))), true)
                .verdict);
    ValidationContext &context = m_fixture->validator->context();
    m_fixture->clearHistory();
    // With "X" as the sending kind, both procedures report the act as outside their windows, not
    // as missing blocks.
    context.state.vTipoEnvio.setText(QStringLiteral("X"));
    QVERIFY(!ValidaArquivoCrc(context, context.state.vArquivoXML));
    QVERIFY(!ValidaArquivoSirc(context, context.state.vArquivoXML));
    QCOMPARE(m_fixture->historyOf(indexName),
             IndexFixture::expectedErro({{QStringLiteral("CRC"), msg::crcOutside},
                                         {QStringLiteral("SIRC"), msg::sircOutside}}));
}

QTEST_GUILESS_MAIN(CivilRegistryRulesTest)
#include "tst_civilregistryrules.moc"

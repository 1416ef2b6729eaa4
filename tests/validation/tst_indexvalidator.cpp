/*
 * Qt Test suite that drives an index validator through IndexFixture. Each test writes index files,
 * and sometimes companion files, into the fixture's folders, then calls judge. It then checks the
 * boolean verdict, the history text recorded under a file name, and fields of the validator's
 * ValidationState. The helpers in the anonymous namespace rebuild the exact message text the
 * validator is expected to emit, so any change of wording in the validator has to be copied here
 * byte for byte, including the \r\n breaks and doubled spaces. Data functions feed table rows to
 * the test of the same name.
 */
#include "IndexFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tramora;
using tramora::test::IndexFixture;

namespace {

QString versionForm(const QString &app)
{
    return QStringLiteral("Falha na tag <Versao> no Arquivo XML, está fora dos padrões da OLU e é "
                          "obrigatório para a Versão atual do Aplicativo de Envio ")
        + app + QStringLiteral(" Verifique! Vide Manual OLU");
}

// Expected when the tag's value is above the application version. It is also expected when the
// application version is empty, as the last versionCheck row shows.
const QString versionHigher = QStringLiteral(
    "A tag <Versao> no Arquivo XML, está com valor maior que a versao do Aplicativo de Envio, tem "
    "que ser a mesma do Aplicativo de Envio\r\n Verifique! Vide Manual OLU");
// Expected for a tag older than the application once the clock reaches the binding day. On the day
// before that, the same tag passes with no message.
const QString versionOlder = QStringLiteral(
    "A tag <Versao> no Arquivo XML, está com valor maior que a versao do Aplicativo de Envio, tem "
    "que ser a mesma do Aplicativo de Envio apartir de 13/12/2021\r\n Verifique! Vide Manual OLU");
// Emitted for an update that carries no <Integracao> element at all. An empty element yields
// noCentral instead.
const QString noIntegracao
    = QStringLiteral("Falta a tag <Integracao> no Arquivo XML Verifique! Vide Manual OLU");
// Emitted when <Integracao> exists but holds no central. integracao({}) produces exactly this
// case.
const QString noCentral = QStringLiteral(
    "Para a Tag <TipoEnvio> igual a \"A\" a Tag <Integracao> tem que ter pelo menos uma central "
    "para atualização Ex.: ’OLU’,  Verifique, Vide Manual de Integração OLU");
// Expected when an update lists any central besides OLU for the service codes the text names. The
// SINTER rows of integrationList rely on this.
const QString onlyOlu = QStringLiteral(
    "Para a Tag <TipoEnvio> igual a \"A\" e a Tag <CodigoServico> igual a \"1\", \"7\" e \"8\" a "
    "Tag <Integracao> não pode ser diferente de ’OLU’,  Verifique, Vide Manual de Integração OLU");
// Expected for real-estate book 18 sent only to CORI.
const QString oluOrSinter = QStringLiteral(
    "Para a Tag <TipoEnvio> igual a \"A\" e a Tag <CodigoServico> igual a \"9\" e \"10\" a Tag "
    "<Integracao> não pode ser diferente de ’OLU’ e ’SINTER’,  Verifique, Vide Manual de "
    "Integração OLU");
// Filed as an error under the CRC label when a <Crc> element appears in an act whose service is
// outside the ones the text allows.
const QString crcNotAllowed = QStringLiteral(
    "Falha na Tag <Crc> só é permitido o envio para a Central de CRC os <CodigoServico> \"4, 5, "
    "6\"  junto com o .xml(OLU)\r\n Verifique ! Vide Manual OLU ");

// Builds the message that quotes an unlisted central's text. The argument is spliced in raw, with
// no quotes around it.
QString unlisted(const QString &central)
{
    return QStringLiteral("Para a Tag <Integracao> foi encontrado ") + central
        + QStringLiteral(" não pode ser Diferente de ’OLU’, ’SIRC’, ’CRC’, ’SINTER’, ’CORI’, "
                         "’CPI’ (Cartorio Proteje Idoso) , ’MLRI’ (Meu Municipio) e ’IBGE’! "
                         "Verifique, Vide Manual de Integração OLU");
}

// Builds an <Integracao> block. Any entry starting with '<' is inserted verbatim, so rows can
// place comments, processing instructions or odd elements among the centrals. Other entries are
// wrapped in <Central>. An empty list gives "<Integracao></Integracao>".
QString integracao(const QStringList &centrals)
{
    QString xml = QStringLiteral("<Integracao>");
    for (const QString &central : centrals)
        xml += central.startsWith(QLatin1Char('<'))
            ? central
            : QStringLiteral("<Central>") + central + QStringLiteral("</Central>");
    return xml + QStringLiteral("</Integracao>");
}

// An update ("A") of an act sent before under a protocol of office 123456.
const QStringList updating{QStringLiteral("TipoEnvio=A"),
                           QStringLiteral("ProtocoloOLU=2026120120261202123456000000012345")};

// Adds the fields of a real-estate update (CodigoServico=11) to the shared update overrides, in
// the "Key=value" form indexXml reads. Only the book varies: book 17 to OLU and CORI is accepted,
// while book 18 to CORI alone draws oluOrSinter.
QStringList realEstate(const QString &book)
{
    return updating
        + QStringList{
            QStringLiteral("CodigoServico=11"),   QStringLiteral("TipoLivro=") + book,
            QStringLiteral("NumeroProtocolo=77"), QStringLiteral("DataProtocolo=2026-12-01"),
            QStringLiteral("Publicado=S"),        QStringLiteral("Sequencia=1"),
            QStringLiteral("IndicadorReal=1")};
}

} // namespace

// Each private slot is a test function, and a slot ending in _data supplies the rows for the slot
// of the same name.
class TestIndexValidator final : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void versionCheck_data();
    void versionCheck();
    void structureStops_data();
    void structureStops();
    void indentedAndOneLineAreJudgedAlike();
    void integrationList_data();
    void integrationList();
    void partiesAreElementsOnly_data();
    void partiesAreElementsOnly();
    void crcOutsideCivilRegistryWithholdsOnlyTheCrc();
    void labelAlreadyInAnEarlierMessageGoesToTheEnd();
    void sinterFileOfAnotherServiceIsFiledUnderItsOwnName();
    void companionPaths();
    void companionsAreFoundWhateverTheirCase_data();
    void companionsAreFoundWhateverTheirCase();
    void hostileIndexIsRefusedWithoutWritingAnything();

private:
    // Owned by the test object. It is replaced in init, so each row works on a new IndexFixture
    // object rather than one left over from the previous row.
    std::unique_ptr<IndexFixture> m_fixture;
};

// QTest calls init before each test function and, for data-driven ones, before each row.
void TestIndexValidator::init()
{
    m_fixture = std::make_unique<IndexFixture>();
}

// Rows vary the tag spelling, the tag content, the clock and the application version. Only the
// all-lower, capitalised and all-upper tag names are found. The value must be exactly three
// characters with a dot: "30" (two), "3.00" (four), "3,0" and "3.0 " each fail the form check.
void TestIndexValidator::versionCheck_data()
{
    QTest::addColumn<QString>("versionElement");
    QTest::addColumn<QString>("appVersion");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("expected");

    // A day well past the binding day, used for every row not about the older-version rule.
    const QDate after(2026, 12, 11);
    const QString app = QStringLiteral("3.0.0.1");
    // Takes the expected message before the date and version, then streams the values in the
    // column order that addColumn fixed above.
    const auto row = [&](const char *name, const char *element, const QString &expected,
                         const QDate &today, const QString &appVersion) {
        QTest::newRow(name) << QString::fromUtf8(element) << appVersion << today << expected;
    };
    row("Versao", "<Versao>3.0</Versao>", QString(), after, app);
    row("versao", "<versao>3.0</versao>", QString(), after, app);
    row("VERSAO", "<VERSAO>3.0</VERSAO>", QString(), after, app);
    row("other spelling not found", "<VersaO>3.0</VersaO>", versionForm(QStringLiteral("3.0")),
        after, app);
    row("missing", "", versionForm(QStringLiteral("3.0")), after, app);
    row("empty", "<Versao/>", versionForm(QStringLiteral("3.0")), after, app);
    row("with child elements", "<Versao><n>3.0</n></Versao>", versionForm(QStringLiteral("3.0")),
        after, app);
    row("comma", "<Versao>3,0</Versao>", versionForm(QStringLiteral("3.0")), after, app);
    row("two characters", "<Versao>30</Versao>", versionForm(QStringLiteral("3.0")), after, app);
    row("four characters", "<Versao>3.00</Versao>", versionForm(QStringLiteral("3.0")), after, app);
    row("trailing blank", "<Versao>3.0 </Versao>", versionForm(QStringLiteral("3.0")), after, app);
    row("newer than the application", "<Versao>4.0</Versao>", versionHigher, after, app);
    // The two older-version rows differ by one day: on the binding day the tag is reported, and on
    // the day before it passes.
    row("older, after the current standard binds", "<Versao>2.0</Versao>", versionOlder,
        QDate(2021, 12, 13), app);
    row("older, before the current standard binds", "<Versao>2.0</Versao>", QString(),
        QDate(2021, 12, 12), app);
    // With an empty application version, even a "3.0" tag counts as higher than the application.
    row("application version unknown", "<Versao>3.0</Versao>", versionHigher, after, QString());
}

// The row's element is placed ahead of the default parties inside the index body. The verdict must
// be true exactly when no message is expected, and in that case the history must be empty.
void TestIndexValidator::versionCheck()
{
    QFETCH(QString, versionElement);
    QFETCH(QString, appVersion);
    QFETCH(QDate, today);
    QFETCH(QString, expected);

    m_fixture->values.appVersion = appVersion;
    // Noon is fixed so that only the date changes from row to row.
    m_fixture->clock.set(QDateTime(today, QTime(12, 0)));
    // A deed, which has no five-year window to keep the dates of 2021 out.
    const QStringList dates{QStringLiteral("CodigoServico=2"),
                            QStringLiteral("DataCriacao=2021-11-30"),
                            QStringLiteral("DataAto=2021-11-30")};
    // The "missing" row expects a failure, so the empty third argument must leave the row's
    // element as the only version source in the file.
    const QString path = m_fixture->write(
        QStringLiteral("a.xml"),
        IndexFixture::indexXml(dates, versionElement + IndexFixture::defaultParties(), QString()));

    // Judging fills the history, so it has to happen before historyOf is read.
    const bool verdict = m_fixture->judge(path);
    QCOMPARE(m_fixture->historyOf(QStringLiteral("a.xml")),
             expected.isEmpty() ? QString() : IndexFixture::expectedOlu({expected}));
    QCOMPARE(verdict, expected.isEmpty());
}

// Each row lacks one required element, in the order the validator checks them: Resumo, then
// Partes, then Dados.
void TestIndexValidator::structureStops_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");

    // Raw XML is written here because the fixture's builder would supply a summary.
    QTest::newRow("no Resumo") << QStringLiteral(
        "<Ato><Versao>3.0</Versao><Partes><Dados/></Partes></Ato>")
                               << QStringLiteral("Falta a tag <Resumo> no Arquivo XML Verifique! "
                                                 "Vide Manual OLU");
    // Empty parties content leaves the index with no <Partes> element.
    QTest::newRow("no Partes") << IndexFixture::indexXml({}, QLatin1String(""))
                               << QStringLiteral("Falta a tag <Partes> no Arquivo XML Verifique! "
                                                 "Vide Manual OLU");
    // A <Partes> holding only a <Parte> element, so Dados is the first missing piece.
    QTest::newRow("Partes without Dados")
        << IndexFixture::indexXml({}, QStringLiteral("<Partes><Parte/></Partes>"))
        << QStringLiteral("Falta a tag <Dados> no Arquivo XML Verifique! Vide Manual OLU");
}

// A single record means validation stopped at the first structural message and went no further.
void TestIndexValidator::structureStops()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    const QString path = m_fixture->write(QStringLiteral("a.xml"), xml);
    QVERIFY(!m_fixture->judge(path));
    QCOMPARE(m_fixture->historyOf(QStringLiteral("a.xml")), IndexFixture::expectedOlu({expected}));
    QCOMPARE(m_fixture->records().size(), std::size_t(1));
}

void TestIndexValidator::indentedAndOneLineAreJudgedAlike()
{
    // Faults found after the summary rules, which would otherwise stop the validation.
    const QStringList faults = updating;
    // XYZ is unlisted and SINTER breaks the OLU-only rule for an update. The parties include an
    // element not named Dados, so several rules fire in each file.
    const QString after = integracao({QStringLiteral("XYZ"), QStringLiteral("SINTER")})
        + QStringLiteral("<Partes><Dados><Nome>A</Nome></Dados>"
                         "<Outro><Nome>B</Nome></Outro></Partes>");
    const QString indented
        = m_fixture->write(QStringLiteral("indented.xml"),
                           IndexFixture::indexXml(faults, after, QStringLiteral("3.0"), true));
    const QString oneLine
        = m_fixture->write(QStringLiteral("oneline.xml"),
                           IndexFixture::indexXml(faults, after, QStringLiteral("3.0"), false));
    // Confirms that the indented form really added whitespace; without this check the comparison
    // below could pass while proving nothing.
    QVERIFY(QFile(indented).size() > QFile(oneLine).size());

    QVERIFY(!m_fixture->judge(indented));
    // Copied right away, because the next judge refills the validator's state.
    const QString indentedList = m_fixture->validator->state().vIntegracaoCentral;
    QVERIFY(!m_fixture->judge(oneLine));
    QCOMPARE(m_fixture->validator->state().vIntegracaoCentral, indentedList);
    // The list keeps every central, listed ones or not, in document order, each closed by a pipe.
    QCOMPARE(indentedList, QStringLiteral("|XYZ|SINTER|"));
    const QString text = m_fixture->historyOf(QStringLiteral("indented.xml"));
    QCOMPARE(m_fixture->historyOf(QStringLiteral("oneline.xml")), text);
    QVERIFY(text.contains(unlisted(QStringLiteral("XYZ"))));
}

// Columns: the fields overriding the fixture defaults, the Integracao block, the messages expected
// in the history, the central list text left in the state, and the verdict.
void TestIndexValidator::integrationList_data()
{
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<QString>("integration");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("accepted");

    // The empty list text is expected whenever the list is never built or is discarded.
    const QString noList;
    QTest::newRow("update without Integracao")
        << updating << QString() << QStringList{noIntegracao} << noList << false;
    QTest::newRow("update with an empty Integracao")
        << updating << integracao({}) << QStringList{noCentral} << noList << false;
    // Only XYZ is reported, yet both centrals are recorded in the list in their order.
    QTest::newRow("unlisted central, then OLU")
        << updating << integracao({QStringLiteral("XYZ"), QStringLiteral("OLU")})
        << QStringList{unlisted(QStringLiteral("XYZ"))} << QStringLiteral("|XYZ|OLU|") << false;
    QTest::newRow("signature sent to SINTER")
        << updating << integracao({QStringLiteral("OLU"), QStringLiteral("SINTER")})
        << QStringList{onlyOlu} << QStringLiteral("|OLU|SINTER|") << false;
    // The lower-case "a" is still treated as an update, so the SINTER list is judged and refused.
    QTest::newRow("lower-case update is upper-cased before the list is read")
        << QStringList{QStringLiteral("TipoEnvio=a"),
                       QStringLiteral("ProtocoloOLU=2026120120261202123456000000012345")}
        << integracao({QStringLiteral("SINTER")}) << QStringList{onlyOlu}
        << QStringLiteral("|SINTER|") << false;
    QTest::newRow("real estate book 17 to CORI")
        << realEstate(QStringLiteral("17"))
        << integracao({QStringLiteral("OLU"), QStringLiteral("CORI")}) << QStringList{}
        << QStringLiteral("|OLU|CORI|") << true;
    QTest::newRow("real estate book 18 to CORI")
        << realEstate(QStringLiteral("18")) << integracao({QStringLiteral("CORI")})
        << QStringList{oluOrSinter} << QStringLiteral("|CORI|") << false;
    // Without the update overrides the list is not checked at all: XYZ passes and no list is kept.
    QTest::newRow("first sending is not checked")
        << QStringList{} << integracao({QStringLiteral("XYZ")}) << QStringList{} << noList << true;
    // Accepted with an empty list, the update would travel without its document.
    QTest::newRow("unreadable central refuses the act without a message")
        << updating
        << integracao({QStringLiteral("OLU"), QStringLiteral("<Central><x/></Central>")})
        << QStringList{} << noList << false;
    // A comment inside Integracao is skipped, so the list is "|OLU|" and the act is accepted.
    QTest::newRow("comment naming a central is no central")
        << updating << integracao({QStringLiteral("OLU"), QStringLiteral("<!--SINTER-->")})
        << QStringList{} << QStringLiteral("|OLU|") << true;
    // Processing instructions before and after OLU are skipped in the same way.
    QTest::newRow("instruction between centrals is no central")
        << updating
        << integracao({QStringLiteral("<?central SINTER?>"), QStringLiteral("OLU"),
                       QStringLiteral("<?central CPI?>")})
        << QStringList{} << QStringLiteral("|OLU|") << true;
    // The unknown element's text is read as a central and reported as unlisted, so the act is
    // refused.
    QTest::newRow("element of another name is judged as a central")
        << updating << integracao({QStringLiteral("OLU"), QStringLiteral("<Outra>XYZ</Outra>")})
        << QStringList{unlisted(QStringLiteral("XYZ"))} << QStringLiteral("|XYZ|") << false;
}

// The block is placed ahead of the default parties. The central list is compared even for refused
// acts, to pin down what the state keeps after a failure.
void TestIndexValidator::integrationList()
{
    QFETCH(QStringList, overrides);
    QFETCH(QString, integration);
    QFETCH(QStringList, expected);
    QFETCH(QString, list);
    QFETCH(bool, accepted);

    const QString path = m_fixture->write(
        QStringLiteral("a.xml"),
        IndexFixture::indexXml(overrides, integration + IndexFixture::defaultParties()));
    const bool verdict = m_fixture->judge(path);
    QCOMPARE(m_fixture->historyOf(QStringLiteral("a.xml")), IndexFixture::expectedOlu(expected));
    QCOMPARE(m_fixture->validator->state().vIntegracaoCentral, list);
    QCOMPARE(verdict, accepted);
}

// Three kinds of node that are not elements, each placed between and after the parties.
void TestIndexValidator::partiesAreElementsOnly_data()
{
    QTest::addColumn<QString>("between");

    QTest::newRow("comment") << QStringLiteral("<!-- segunda parte -->");
    QTest::newRow("processing instruction") << QStringLiteral("<?parte 2?>");
    QTest::newRow("text") << QStringLiteral("parte");
}

// Duplicates the Dados part of the fixture's parties with the row's node between and after the
// copies. The act is expected to pass with empty history, so such nodes must not count as parties
// or break the count.
void TestIndexValidator::partiesAreElementsOnly()
{
    QFETCH(QString, between);

    // Two valid parties with something that is no element between them and after them.
    const QString block = IndexFixture::partiesBlock(QStringLiteral("Cliente"));
    // Slices from the first <Dados> up to just before </Partes>. For
    // "<Partes><Dados>x</Dados></Partes>" the slice is "<Dados>x</Dados>".
    const qsizetype dadosStart = block.indexOf(QLatin1String("<Dados>"));
    const QString dados
        = block.mid(dadosStart, block.indexOf(QLatin1String("</Partes>")) - dadosStart);
    // The slice keeps nothing past </Partes>, so the default LGPD part is appended again after the
    // rebuilt block.
    const QString parties = QStringLiteral("<Partes>") + dados + between + dados + between
        + QStringLiteral("</Partes>") + IndexFixture::defaultLgpd();
    const QString path
        = m_fixture->write(QStringLiteral("a.xml"), IndexFixture::indexXml({}, parties));
    QVERIFY(m_fixture->judge(path));
    QCOMPARE(m_fixture->historyOf(QStringLiteral("a.xml")), QString());
}

// A deed with a <Crc> element is still accepted. Only the CRC sending is withheld, while the other
// central flags stay set. The history holds one error under the CRC label, and no document file
// was written for this act.
void TestIndexValidator::crcOutsideCivilRegistryWithholdsOnlyTheCrc()
{
    const QString path
        = m_fixture->write(QStringLiteral("a.xml"),
                           IndexFixture::indexXml({QStringLiteral("CodigoServico=2")},
                                                  QStringLiteral("<Crc><CARGAREGISTROS/></Crc>")
                                                      + IndexFixture::defaultParties()));
    QVERIFY(m_fixture->judge(path));
    const ValidationState &state = m_fixture->validator->state();
    QVERIFY(!state.vLiberaEnvioCrc);
    QVERIFY(state.vLiberaEnvioSirc && state.vLiberaEnvioSinter);
    QVERIFY(state.vLiberaEnvioCPI && state.vLiberaEnvioCori && state.vLiberaEnvioMlri
            && state.vLiberaEnvioIbge);
    QVERIFY(!state.vLiberaEnvioPDF);
    QCOMPARE(m_fixture->historyOf(QStringLiteral("a.xml")),
             IndexFixture::expectedErro({{QStringLiteral("CRC"), crcNotAllowed}}));
}

void TestIndexValidator::labelAlreadyInAnEarlierMessageGoesToTheEnd()
{
    // The message about an unlisted central names 'CRC', so the CRC entry that follows finds
    // its label present and is added at the end, without a header of its own.
    const QString path
        = m_fixture->write(QStringLiteral("a.xml"),
                           IndexFixture::indexXml(updating,
                                                  integracao({QStringLiteral("XYZ")})
                                                      + QStringLiteral("<Crc><x/></Crc>")
                                                      + IndexFixture::defaultParties()));
    QVERIFY(!m_fixture->judge(path));
    // The CRC entry is joined to the OLU text as a line starting with "\r\n   --> ".
    const QString expected = IndexFixture::expectedOlu({unlisted(QStringLiteral("XYZ"))})
        + QStringLiteral("\r\n   --> ") + crcNotAllowed;
    QCOMPARE(m_fixture->historyOf(QStringLiteral("a.xml")), expected);
    QVERIFY(!m_fixture->historyOf(QStringLiteral("a.xml")).startsWith(QLatin1String("CRC")));
}

// A SINTER side file beside a birth-service index (CodigoServico=5) does not refuse the act.
// SINTER sending is withheld, the index's history stays empty, and the error is filed under the
// JSON file's own name with its full path quoted.
void TestIndexValidator::sinterFileOfAnotherServiceIsFiledUnderItsOwnName()
{
    const QString path
        = m_fixture->write(QStringLiteral("123456_nasc.xml"),
                           IndexFixture::indexXml({QStringLiteral("CodigoServico=5")}));
    const QString sinter
        = m_fixture->write(QStringLiteral("123456_nasc_SINTER.json"), QStringLiteral("{}"));
    QVERIFY(m_fixture->judge(path));
    QVERIFY(!m_fixture->validator->state().vLiberaEnvioSinter);
    QCOMPARE(m_fixture->historyOf(QStringLiteral("123456_nasc.xml")), QString());
    const QString message
        = QStringLiteral("Falha no Arquivo \"SINTER\" foi encontrado o Arquivo \r\n") + sinter
        + QStringLiteral("\r\nna pasta de envio,  só e permitido os CodigoServico \"2, 3, 9, 10, "
                         "11\" junto ao .xml(OLU)\r\n Verifique ! Vide Manual OLU ");
    QCOMPARE(m_fixture->historyOf(QStringLiteral("123456_nasc_SINTER.json")),
             IndexFixture::expectedErro({{QStringLiteral("SINTER"), message}}));
}

// Companion names come from the index name with only its last suffix dropped: "ato.v2.xml" gives
// "ato.v2". The document is looked up in the CaminhoPdf folder, and side files beside the index.
// When nothing exists, the default .pdf name is still filled in.
void TestIndexValidator::companionPaths()
{
    const QString docs = *m_fixture->parametros.CaminhoPdf;
    // A QVERIFY failure inside the lambda only leaves the lambda; the failure is still recorded
    // for the test.
    const auto touch = [](const QString &path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    };
    const QString path = m_fixture->write(QStringLiteral("ato.v2.xml"), IndexFixture::indexXml({}));
    // Held across several judge calls; each call updates these fields in place.
    const ValidationState &state = m_fixture->validator->state();
    const QString xmlFolder = QFileInfo(path).path();

    QVERIFY(m_fixture->judge(path));
    QCOMPARE(state.vArquivoPDF, docs + QStringLiteral("/ato.v2.pdf"));
    QCOMPARE(state.vArquivoSinter, xmlFolder + QStringLiteral("/ato.v2_SINTER.json"));
    QCOMPARE(state.vArquivoCPI, xmlFolder + QStringLiteral("/ato.v2_CPI.json"));
    QCOMPARE(state.vArquivoCori, xmlFolder + QStringLiteral("/ato.v2_CORI.json"));
    QCOMPARE(state.vArquivoMlri, xmlFolder + QStringLiteral("/ato.v2_MLRI.geojson"));

    // Once a .p7s exists it is chosen over the .pdf name.
    touch(docs + QStringLiteral("/ato.v2.p7s"));
    QVERIFY(m_fixture->judge(path));
    QCOMPARE(state.vArquivoPDF, docs + QStringLiteral("/ato.v2.p7s"));
    // A .pdf.p7s is chosen over the plain .p7s.
    touch(docs + QStringLiteral("/ato.v2.pdf.p7s"));
    QVERIFY(m_fixture->judge(path));
    QCOMPARE(state.vArquivoPDF, docs + QStringLiteral("/ato.v2.pdf.p7s"));

    // Before 2.0 the SINTER side file had no suffix.
    m_fixture->clock.set(QDateTime(QDate(2021, 12, 1), QTime(12, 0)));
    // A 1.8 index written under the earlier clock, which the older-version rule lets through, with
    // act dates a day before that clock.
    const QString older
        = m_fixture->write(QStringLiteral("velho.xml"),
                           IndexFixture::indexXml({QStringLiteral("DataCriacao=2021-11-30"),
                                                   QStringLiteral("DataAto=2021-11-30")},
                                                  QString(), QStringLiteral("1.8")));
    QVERIFY(m_fixture->judge(older));
    QCOMPARE(state.vArquivoSinter, xmlFolder + QStringLiteral("/velho.json"));
}

// When nothing lies beside the index, the built side names use the index's own case.
void TestIndexValidator::companionsAreFoundWhateverTheirCase_data()
{
    QTest::addColumn<QStringList>("documents"); // files in the document folder
    QTest::addColumn<QStringList>("beside"); // files beside the index
    QTest::addColumn<QStringList>("expected"); // document, SINTER, CPI, CORI, MLRI

    const QStringList builtSides{QStringLiteral("Ato_SINTER.json"), QStringLiteral("Ato_CPI.json"),
                                 QStringLiteral("Ato_CORI.json"),
                                 QStringLiteral("Ato_MLRI.geojson")};
    QTest::newRow("document extension in capitals")
        << QStringList{QStringLiteral("Ato.PDF")} << QStringList{}
        << QStringList{QStringLiteral("Ato.PDF")} + builtSides;
    // A signed document found case-insensitively wins over an exact-case PDF.
    QTest::newRow("signed document in capitals comes before the PDF")
        << QStringList{QStringLiteral("ATO.P7S"), QStringLiteral("Ato.pdf")} << QStringList{}
        << QStringList{QStringLiteral("ATO.P7S")} + builtSides;
    QTest::newRow("signed PDF in mixed case comes first")
        << QStringList{QStringLiteral("ato.Pdf.P7s"), QStringLiteral("Ato.p7s")} << QStringList{}
        << QStringList{QStringLiteral("ato.Pdf.P7s")} + builtSides;
    // Among names differing only in case, the exact one is taken.
    QTest::newRow("exact name preferred")
        << QStringList{QStringLiteral("ATO.PDF"), QStringLiteral("Ato.pdf")} << QStringList{}
        << QStringList{QStringLiteral("Ato.pdf")} + builtSides;
    // With no document file present, the default Ato.pdf is expected alongside the side files as
    // found on disk.
    QTest::newRow("side files in other cases")
        << QStringList{}
        << QStringList{QStringLiteral("Ato_sinter.json"), QStringLiteral("ato_cpi.JSON"),
                       QStringLiteral("ATO_CORI.JSON"), QStringLiteral("Ato_Mlri.GeoJson")}
        << QStringList{QStringLiteral("Ato.pdf"), QStringLiteral("Ato_sinter.json"),
                       QStringLiteral("ato_cpi.JSON"), QStringLiteral("ATO_CORI.JSON"),
                       QStringLiteral("Ato_Mlri.GeoJson")};
}

void TestIndexValidator::companionsAreFoundWhateverTheirCase()
{
    QFETCH(QStringList, documents);
    QFETCH(QStringList, beside);
    QFETCH(QStringList, expected);
#ifdef Q_OS_WIN
    // Windows folders treat names that differ only in case as one file, so this row cannot be set
    // up there.
    if (QByteArrayView(QTest::currentDataTag()) == "exact name preferred")
        QSKIP("a Windows folder cannot hold two names that differ only in case");
#endif

    const QString docs = *m_fixture->parametros.CaminhoPdf;
    const QString path = m_fixture->write(QStringLiteral("Ato.xml"), IndexFixture::indexXml({}));
    const QString xmlFolder = QFileInfo(path).path();
    for (const QString &name : documents)
        m_fixture->write(QStringLiteral("../docs/") + name, QStringLiteral("%PDF"));
    for (const QString &name : beside)
        m_fixture->write(name, QStringLiteral("{}"));

    // The verdict is ignored; this test checks only the chosen paths.
    m_fixture->judge(path);
    const ValidationState &state = m_fixture->validator->state();
    QCOMPARE(state.vArquivoPDF, docs + QLatin1Char('/') + expected[0]);
    QCOMPARE(state.vArquivoSinter, xmlFolder + QLatin1Char('/') + expected[1]);
    QCOMPARE(state.vArquivoCPI, xmlFolder + QLatin1Char('/') + expected[2]);
    QCOMPARE(state.vArquivoCori, xmlFolder + QLatin1Char('/') + expected[3]);
    QCOMPARE(state.vArquivoMlri, xmlFolder + QLatin1Char('/') + expected[4]);
}

// An index whose DOCTYPE declares an external entity pointing at a local file, used as a field
// value, must be refused with no record written and no error message set.
void TestIndexValidator::hostileIndexIsRefusedWithoutWritingAnything()
{
    const QString secret = m_fixture->folder.path() + QStringLiteral("/segredo.txt");
    {
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("senha-do-cartorio");
    }
    // Drops the generated first line, so the declaration and DOCTYPE written here open the file.
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE Ato [<!ENTITY s SYSTEM "
                                 "\"file://%1\">]>")
                      .arg(secret)
        + IndexFixture::indexXml({QStringLiteral("NaturezaDocumento=&s;")})
              .section(QLatin1Char('\n'), 1);
    // The fixture writes values as escaped text, so the reference is turned back into a live "&s;"
    // before the file is written.
    const QString path = m_fixture->write(
        QStringLiteral("a.xml"), xml.replace(QLatin1String("&amp;s;"), QLatin1String("&s;")));
    QVERIFY(!m_fixture->judge(path));
    QVERIFY(m_fixture->records().empty());
    QVERIFY(m_fixture->validator->state().vMensagemErro.isEmpty());
}

// Runs the tests under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestIndexValidator)
#include "tst_indexvalidator.moc"

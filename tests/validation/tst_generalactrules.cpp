/*
 * Drives the validator's general act rules end to end. Each row builds an index XML through
 * IndexFixture from a valid default act plus overrides, writes it, runs the fixture's judge, and
 * compares the messages recorded for that file with the verdict. As the rows use them, "Tag=value"
 * sets a tag, "-Tag" removes it and "+Tag=" adds one. msg holds the exact texts that the history
 * must contain. The one fixture is shared by every slot and row, so each test clears its history
 * first, and other slots inspect the validator's state after a run.
 */
#include "IndexFixture.h"

#include <QTest>

using namespace tramora;
using tramora::test::IndexFixture;

namespace {

// The messages of the general act rules, as the office reads them in the history.
namespace msg {
// Messages are compared character for character, so their spacing, quoting and spelling must stay
// exactly as written.
const QString cnjForm = QStringLiteral(
    "Falha no XML a tag <CnjCartorio> não pode ser \"NULO\" e deve ser Numérico com no maximo 6 "
    "Numeros! Verifique, Vide Manual de Integração OLU");
const QString cnjOffice = QStringLiteral(
    "Falha no XML a tag <CnjCartorio> Número CNS no arquivo XML é diferente do cadastrado no "
    "Sistema de Envio! Verifique, Vide Manual de Integração OLU");
const QString criacaoEmpty = QStringLiteral(
    "Para a tag <DataCriacao> não pode ser \"NULO\"! Verifique, Vide Manual de Integração OLU");
const QString criacaoDate = QStringLiteral(
    "Para a tag <DataCriacao> tem que ser uma Data valida no padrão \"OLU\"! Ex. aaaa-mm-dd! "
    "Verifique, Vide Manual de Integração OLU");
const QString atoRange = QStringLiteral(
    "Para a tag <DataAto> o valor não pode ser menor \"1976\" e Maior que a data atual! Verifique, "
    "Vide Manual de Integração OLU");
const QString atoDate = QStringLiteral(
    "Para a tag <DataAto> tem que ser uma Data valida no padrão \"OLU\"! Ex. aaaa-mm-dd! "
    "Verifique, Vide Manual de Integração OLU");
const QString codigoMax = QStringLiteral(
    "Falha no XML a tag <CodigoServico> não pode ser \"NULO\" e não pode ser maior que \"11\" ! "
    "Verifique, Vide Manual de Integração OLU");
const QString codigoMin = QStringLiteral(
    "Falha no XML a tag <CodigoServico> deve ser \"Numérico\" e deve estar entre \"1\" até "
    "\"11\"! Verifique, Vide Manual de Integração OLU");
const QString livroNotSent = QStringLiteral(
    "Para Tag  <TipoLivro> = a \"3\" e \"19\" Nao Precisa ser Enviado para OLU! Verifique, Vide "
    "Manual de Integração OLU");
const QString livroRange = QStringLiteral(
    "A Tag <TipoLivro> tem que estar entre \"1\" a \"19\"! Verifique, Vide Manual de Integração "
    "OLU");
const QString numeroAto = QStringLiteral(
    "Para a tag <CodigoServico> = \"1\" e \"4\" até \"6\" e \"8\" até \"11\", o valor Tag "
    "<NumeroAto> não pode ser \"NULO\"! Verifique, Vide Manual de Integração OLU");
const QString seloExempt = QStringLiteral(
    "<CodigoServico> = \"1\" até \"11\", acima de \"01/01/2015\" a Tag <NumeroSelo> só pode ser "
    "\"NULO\" se a tag <ExOficio> for preenchida! Verifique, Vide Manual de Integração OLU");
const QString seloLength = QStringLiteral(
    "Para a tag <CodigoServico> = \"1\" até \"11\", o valor da Tag <NumeroSelo> não pode "
    "diferente de \"8\" caracteres, ex.: do valor correto \"AAA00000\"! Verifique, Vide Manual de "
    "Integração OLU");
const QString seloPattern = QStringLiteral(
    "Para a tag <CodigoServico> = \"1\" até \"11\", o valor da tag <NumeroSelo> está fora do "
    "padrão \"OLU\"! Ex. \"AAA00000\"! Verifique, Vide Manual de Integração OLU");
const QString numeroProtocolo = QStringLiteral(
    "Para a Tag <NumeroProtocolo> não pode ser \"NULO\"! Verifique, Vide Manual de Integração OLU");
const QString dataProtocoloDate = QStringLiteral(
    "Para a Tag <DataProtocolo> tem que ser uma Data Valida! Verifique, Vide Manual de Integração "
    "OLU");
const QString livroZero = QStringLiteral(
    "Para a Tag <Livro> não pode ser \"0\"! Verifique, Vide Manual de Integração OLU");
const QString publicado11 = QStringLiteral(
    "Para a tag <CodigoServico> =  \"11\", o valor Tag <Publicado> não pode ser diferente de "
    "\"S\"! Verifique, Vide Manual de Integração OLU");
const QString ocorrencia = QStringLiteral(
    "Para a tag <CodigoServico> = \"4\",\"6\", e \"7\" o valor Tag <DataOcorrencia> não pode ser "
    "\"NULO\" ou maior que a data atual! Verifique, Vide Manual de Integração OLU");
const QString tipoEnvioList = QStringLiteral(
    "Para a tag <CodigoServico> = \"1\" até \"11\", o valor Tag <TipoEnvio> não pode ser "
    "diferente de \"P\", \"R\", \"A\" e \"C\"! Verifique, Vide Manual de Integração OLU");
const QString protocoloTipoEnvio = QStringLiteral(
    "Para a tag <ProtocoloOLU> diferente de  \"NULO\", o valor Tag <TipoEnvio> não pode ser "
    "diferente de \"R\", \"A\", \"C\"! Verifique, Vide Manual de Integração OLU");
const QString protocoloLetters = QStringLiteral(
    "Para a tag <ProtocoloOLU> não pode conter letras ou caracteres especiais. Vide Manual de "
    "Integração OLU! Verifique, Vide Manual de Integração OLU");
const QString protocoloDate = QStringLiteral(
    "Para a tag <ProtocoloOLU> O valor não corresponde a uma data válida no ProtocoloOLU!. Vide "
    "Manual de Integração OLU! Verifique, Vide Manual de Integração OLU");
const QString protocoloCns = QStringLiteral(
    "Para a tag <ProtocoloOLU> Número CNJ no ProtocoloOLU é diferente do cadastrado! Verifique, "
    "Vide Manual de Integração OLU");
const QString protocoloNumber = QStringLiteral(
    "Para a tag <ProtocoloOLU> O valor não corresponde ao número do ProtocoloOLU! Verifique, Vide "
    "Manual de Integração OLU");
const QString protocoloEmpty = QStringLiteral(
    "Para a tag <ProtocoloOLU> igual a \"NULO\", o valor Tag <TipoEnvio> não pode ser diferente "
    "de \"P\"! Verifique, Vide Manual de Integração OLU");
const QString anexoList = QStringLiteral(
    "Para a tag <CodigoServico> = \"1\" até \"11\", o valor Tag <DocumentoAnexo> não pode ser "
    "\"NULO\" ou diferente de \"S\" e \"N\"! Verifique, Vide Manual de Integração OLU");
const QString anexoS = QStringLiteral(
    "Para a tag <CodigoServico> = \"2\" até \"11\", o valor Tag <DocumentoAnexo> não pode ser "
    "diferente de \"S\"! Verifique, Vide Manual de Integração OLU");
const QString statusCancelado = QStringLiteral(
    "Para a tag <CodigoServico> = \"1\", \"3\", \"4\", \"6\" até \"10\"  o valor Tag <StatusAto> "
    "so pode ser \"Cancelado\" ! Verifique, Vide Manual de Integração OLU");
const QString exOficio = QStringLiteral(
    "Para a Tag <ExOficio> não pode ser Diferente de \"I\" ou \"E\"! Verifique, Vide Manual de "
    "Integração OLU");
const QString complemento = QStringLiteral(
    "Para a Tag <ComplementoExOficio> não pode ser \"NULO\"! Verifique, Vide Manual de Integração "
    "OLU");
const QString sequenciaEmpty = QStringLiteral(
    "Para a tag <CodigoServico> = 11, o valor Tag <Sequencia> não pode ser \"NULO\"! Verifique, "
    "Vide Manual de Integração OLU");
const QString sequenciaNumber = QStringLiteral(
    "Para a tag <CodigoServico> = 11, o valor Tag <Sequencia> tem que ser \"Numerico\"! "
    "Verifique, Vide Manual de Integração OLU");

const QString matricula = QStringLiteral(
    "Para a tag <CodigoServico> = \"4\",\"5\",6\" e \"7\" o valor da Tag <Matricula> não pode ser "
    "\"NULO\" ou diferente de \"32\" caracteres! Verifique, Vide Manual de Integração OLU");
const QString protocoloDates11
    = QStringLiteral("Falha no XML a tag <TipoEnvio> = \"A\" e tag <CodigoServico> =  \"11\" as "
                     "datas da tag <ProtocoloOLU> nas posições \"1 ate 8\" e \"9 ate 16\" tem que "
                     "ser uma data valida, Verifique! Vide Manual OLU");
const QString status2
    = QStringLiteral("Para a tag <CodigoServico> = \"2\" e a tag <TipoLivro> = \"2\" ou \"3\", o "
                     "valor Tag <StatusAto> so pode ser  \"Homoafetivo\" ou \"Cancelado\" ! "
                     "Verifique, Vide Manual de Integração OLU");
const QString status5
    = QStringLiteral("Para a tag <CodigoServico> = \"5\", o valor Tag <StatusAto> so pode ser "
                     "\"Homoafetivo\" ou \"Cancelado\"! Verifique, Vide Manual de Integração OLU");
const QString status17 = QStringLiteral(
    "Para a tag <CodigoServico> = \"11\" e a tag <TipoLivro> = \"17\", o valor Tag <StatusAto> so "
    "pode ser \"Encerrado\" ! Verifique, Vide Manual de Integração OLU");
const QString status18 = QStringLiteral(
    "Para a tag <CodigoServico> = \"11\" e a tag <TipoLivro> = \"18\", o valor Tag <StatusAto> so "
    "pode ser \"Cancelado\" ! Verifique, Vide Manual de Integração OLU");
const QString indicadorReal
    = QStringLiteral("Para a tag <CodigoServico> = 11, o valor Tag <IndicadorReal> não pode ser "
                     "\"NULO\"! Verifique, Vide Manual de Integração OLU");

// Message for a tag absent from the file, with the tag name inserted as Latin-1.
QString missing(const char *tag)
{
    return QStringLiteral("Falha no XML a Tag <%1> no Arquivo XML! Verifique, Vide Manual de "
                          "Integração OLU")
        .arg(QLatin1String(tag));
}

// Message for a Gc tag, which must be present even when empty.
QString missingGc(const char *tag)
{
    return QStringLiteral("Falha no XML a Tag <%1> e obrigatório no Arquivo XML, mesmo vazia! "
                          "Verifique, Vide Manual de Integração OLU")
        .arg(QLatin1String(tag));
}
} // namespace msg

// Overrides for acts whose service registers a protocol (8 to 11).
QStringList withProtocol(const QString &service)
{
    // DataProtocolo lies before the current date the rows assume, so only the rule under test
    // reports.
    return {QStringLiteral("CodigoServico=") + service, QStringLiteral("NumeroProtocolo=77"),
            QStringLiteral("DataProtocolo=2026-12-01")};
}

// A well-formed ProtocoloOLU of office 123456 for a later sending.
QStringList resending(const QString &protocolo
                      = QStringLiteral("2026120120261202123456000000012345"))
{
    // The default protocol splits as 20261201 (positions 1 to 8), 20261202 (9 to 16), the office
    // CNS 123456, and the twelve-digit number 000000012345. Rows swap in variants to break one
    // part at a time.
    return {QStringLiteral("TipoEnvio=R"), QStringLiteral("ProtocoloOLU=") + protocolo};
}

} // namespace

class TestGeneralActRules final : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void missingTagsAreReportedAndStoodInFor();
    void normalisedTextsAreWhatLaterRulesRead();
    void failedConversionEndsWithoutAMessageOfItsOwn();

private:
    // Shared by every slot and row, which is why each test clears the history before it writes.
    IndexFixture m_fixture;
};

// Each row sets the overrides, the office CNS the validator is configured with (default 123456)
// and the messages expected in order. The verdict must be true exactly when no message is
// expected.
void TestGeneralActRules::rules_data()
{
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<QString>("officeCns");
    QTest::addColumn<QStringList>("expected");

    const QString office = QStringLiteral("123456");
    const auto row = [&](const char *name, QStringList overrides, QStringList expected,
                         const QString &cns = QStringLiteral("123456")) {
        QTest::newRow(name) << overrides << cns << expected;
    };
    // Joins withProtocol's entries with a row's extra overrides. Later entries come after earlier
    // ones in the list given to indexXml.
    const auto plus = [](QStringList a, const QStringList &b) { return a + b; };

    row("valid act", {}, {});
    // A single missing-tag message is enough to make the verdict false.
    row("a missing tag alone refuses the act", {QStringLiteral("-UsoCartorio")},
        {msg::missing("UsoCartorio")});

    // The act's CNS is compared as written, not padded, so 123456 differs from the configured
    // 012345.
    row("CNS shorter than the office's, no zeros added", {}, {msg::cnjOffice},
        QStringLiteral("012345"));
    // A malformed CNS ends the run. The empty DataCriacao, which would report on its own, produces
    // nothing.
    row("CNS not a number stops",
        {QStringLiteral("CnjCartorio=12a456"), QStringLiteral("DataCriacao=")}, {msg::cnjForm});
    row("CNS of seven digits", {QStringLiteral("CnjCartorio=1234567")}, {msg::cnjForm});
    row("CNS empty", {QStringLiteral("CnjCartorio=")}, {msg::cnjForm});

    // An empty creation date also stops the run before the act date is read.
    row("creation date empty stops", {QStringLiteral("DataCriacao="), QStringLiteral("DataAto=")},
        {msg::criacaoEmpty});
    // A creation date that is not a date is reported, but later rules still run.
    row("creation date 30 February goes on",
        {QStringLiteral("DataCriacao=2026-02-30"), QStringLiteral("NumeroAto=")},
        {msg::criacaoDate, msg::numeroAto});

    // The rows treat 2026-12-11 as the current date: today passes and tomorrow is out of range.
    row("act dated today", {QStringLiteral("DataAto=2026-12-11")}, {});
    row("act dated tomorrow", {QStringLiteral("DataAto=2026-12-12")}, {msg::atoRange});
    row("act before 1976", {QStringLiteral("DataAto=1975-12-31")}, {msg::atoRange});
    row("act date not a date", {QStringLiteral("DataAto=2026-13-01")}, {msg::atoDate});
    // An empty act date stops the run before the empty service code could report.
    row("act date empty stops", {QStringLiteral("DataAto="), QStringLiteral("CodigoServico=")},
        {QStringLiteral("Para a tag <DataAto> não pode ser \"NULO\"! Verifique, Vide Manual de "
                        "Integração OLU")});

    row("service 0", {QStringLiteral("CodigoServico=0")}, {msg::codigoMin});
    row("service -3", {QStringLiteral("CodigoServico=-3")}, {msg::codigoMin});
    row("service 12", {QStringLiteral("CodigoServico=12")}, {msg::codigoMax});
    // An empty service code gets the upper-bound message, not the lower-bound one.
    row("service empty", {QStringLiteral("CodigoServico=")}, {msg::codigoMax});

    // Book types 3 and 19 are within 1 to 19 but get their own not-sent message.
    row("book type 3", {QStringLiteral("TipoLivro=3")}, {msg::livroNotSent});
    row("book type 19", {QStringLiteral("TipoLivro=19")}, {msg::livroNotSent});
    row("book type 20", {QStringLiteral("TipoLivro=20")}, {msg::livroRange});
    row("book type 0", {QStringLiteral("TipoLivro=0")}, {msg::livroRange});

    row("act number of service 1", {QStringLiteral("NumeroAto=")}, {msg::numeroAto});
    row("no act number needed for service 2",
        {QStringLiteral("CodigoServico=2"), QStringLiteral("NumeroAto=")}, {});

    // The seal is upper-cased before it is checked, so lower-case letters pass.
    row("seal in lower case", {QStringLiteral("NumeroSelo=abc12345")}, {});
    row("seal with a letter in the number", {QStringLiteral("NumeroSelo=ABC1234X")},
        {msg::seloPattern});
    // Upper-casing turns the x into X, which is no hexadecimal prefix.
    row("seal with an x before the number", {QStringLiteral("NumeroSelo=abcx1234")},
        {msg::seloPattern});
    row("seal too short, number part whole", {QStringLiteral("NumeroSelo=ABC123")},
        {msg::seloLength});
    // When the length is wrong and the number part does not convert, both messages are reported,
    // length first.
    row("seal too short, number part not whole", {QStringLiteral("NumeroSelo=ABCD1X")},
        {msg::seloLength, msg::seloPattern});
    row("no seal", {QStringLiteral("NumeroSelo=")}, {msg::seloExempt});
    // A deed: signature cards older than five years are not sent at all.
    row("no seal, act before 2015",
        {QStringLiteral("CodigoServico=2"), QStringLiteral("NumeroSelo="),
         QStringLiteral("DataAto=2014-12-31")},
        {});
    // ExOficio is compared after upper-casing, so i exempts the act from needing a seal.
    row("no seal, ex officio", {QStringLiteral("NumeroSelo="), QStringLiteral("ExOficio=i")}, {});

    row("protocol of service 8, ex officio in lower case",
        {QStringLiteral("CodigoServico=8"), QStringLiteral("ExOficio=i")}, {});
    // Both protocol rules report independently, in this order.
    row("protocol of service 8 missing",
        {QStringLiteral("CodigoServico=8"), QStringLiteral("DataProtocolo=2026-02-30")},
        {msg::numeroProtocolo, msg::dataProtocoloDate});

    // Livro is compared as text, so 00 is not the refused 0.
    row("book 00 is not 0", {QStringLiteral("CodigoServico=2"), QStringLiteral("Livro=00")}, {});
    row("book 0", {QStringLiteral("CodigoServico=2"), QStringLiteral("Livro=0")}, {msg::livroZero});

    row("published s for service 11",
        plus(withProtocol(QStringLiteral("11")),
             {QStringLiteral("TipoLivro=2"), QStringLiteral("Publicado=s")}),
        {msg::publicado11});
    row("published s for service 3",
        {QStringLiteral("CodigoServico=3"), QStringLiteral("Publicado=s")}, {});

    row("occurrence date of a birth missing", {QStringLiteral("CodigoServico=4")},
        {msg::ocorrencia});
    row("occurrence date of a death tomorrow",
        {QStringLiteral("CodigoServico=6"), QStringLiteral("DataOcorrencia=2026-12-12")},
        {msg::ocorrencia});
    // A date that is not zero-padded fails the format rule, whose message has no "Verifique"
    // suffix.
    row("occurrence date not a date",
        {QStringLiteral("CodigoServico=7"), QStringLiteral("DataOcorrencia=2026-2-5")},
        {QStringLiteral("Para a tag  <DataOcorrencia> tem que ser uma Data valida no padrão "
                        "\"OLU\"! Ex. aaaa-mm-dd")});

    // The 32-character Matricula rule applies only when ComplementoExOficio is filled, as the row
    // without a complement shows.
    row("registration number of a birth too short, with a complement",
        {QStringLiteral("CodigoServico=4"), QStringLiteral("DataOcorrencia=2026-12-01"),
         QStringLiteral("Matricula=123"), QStringLiteral("ComplementoExOficio=Averbação")},
        {msg::matricula});
    row("registration number of a marriage missing, with a complement",
        {QStringLiteral("CodigoServico=5"), QStringLiteral("ComplementoExOficio=Averbação")},
        {msg::matricula});
    row("registration number of 32 characters",
        {QStringLiteral("CodigoServico=4"), QStringLiteral("DataOcorrencia=2026-12-01"),
         QStringLiteral("Matricula=12345678901234567890123456789012"),
         QStringLiteral("ComplementoExOficio=Averbação")},
        {});
    row("registration number too short, without a complement",
        {QStringLiteral("CodigoServico=4"), QStringLiteral("DataOcorrencia=2026-12-01"),
         QStringLiteral("Matricula=123")},
        {});

    // X fails the list, and because ProtocoloOLU is empty, it also fails the rule that an empty
    // protocol needs P.
    row("kind of sending outside the list", {QStringLiteral("TipoEnvio=X")},
        {msg::tipoEnvioList, msg::protocoloEmpty});
    // With the default TipoEnvio, a filled protocol is refused.
    row("first sending with a protocol",
        {QStringLiteral("ProtocoloOLU=2026120120261202123456000000012345")},
        {msg::protocoloTipoEnvio});
    row("resending without a protocol", {QStringLiteral("TipoEnvio=R")}, {msg::protocoloEmpty});
    row("resending with a good protocol", resending(), {});
    // This CNS is accepted in a protocol in place of the office's own.
    row("protocol of the central's special CNS",
        resending(QStringLiteral("2026120120261202083776000000012345")), {});
    row("protocol of another office",
        resending(QStringLiteral("2026120120261202654321000000012345")), {msg::protocoloCns});
    // 999999999999 does not fit in a 32-bit integer, so the number part is refused.
    row("protocol number above the whole-number range",
        resending(QStringLiteral("2026120120261202123456999999999999")), {msg::protocoloNumber});
    // 2026X201 holds a letter and 20261302 has month 13, so each date part reports, after the
    // letters message.
    row("protocol with letters and bad dates",
        resending(QStringLiteral("2026X20120261302123456000000012345")),
        {msg::protocoloLetters, msg::protocoloDate, msg::protocoloDate});
    // Text after the 34 characters counts as letters, while both dates and the number still read
    // correctly.
    row("protocol followed by blanks",
        resending(QStringLiteral("2026120120261202123456000000012345  ")), {msg::protocoloLetters});
    // For TipoEnvio A with service 11, the dates11 message appears only when both date parts fail.
    // The next row shows that one bad date gives only the plain date message.
    row("real estate update whose protocol holds no date",
        plus(withProtocol(QStringLiteral("11")),
             {QStringLiteral("TipoLivro=2"), QStringLiteral("Publicado=S"),
              QStringLiteral("TipoEnvio=A"),
              QStringLiteral("ProtocoloOLU=2026130120261302123456000000012345")}),
        {msg::protocoloDates11, msg::protocoloDate, msg::protocoloDate});
    row("real estate update whose protocol holds one date",
        plus(withProtocol(QStringLiteral("11")),
             {QStringLiteral("TipoLivro=2"), QStringLiteral("Publicado=S"),
              QStringLiteral("TipoEnvio=A"),
              QStringLiteral("ProtocoloOLU=2026130120261202123456000000012345")}),
        {msg::protocoloDate});

    row("attached document N for service 1", {QStringLiteral("DocumentoAnexo=N")}, {});
    row("attached document N for service 2",
        {QStringLiteral("CodigoServico=2"), QStringLiteral("DocumentoAnexo=N")}, {msg::anexoS});
    // A value outside S and N breaks the list rule and, for service 2, the rule demanding S as
    // well.
    row("attached document X for service 2",
        {QStringLiteral("CodigoServico=2"), QStringLiteral("DocumentoAnexo=x")},
        {msg::anexoList, msg::anexoS});

    row("status Cancelado for service 1", {QStringLiteral("StatusAto=Cancelado")}, {});
    // StatusAto goes through the substring list match, so a fragment of Cancelado passes.
    row("status fragment passes", {QStringLiteral("StatusAto=cancel")}, {});
    row("status ativo for service 1", {QStringLiteral("StatusAto=ativo")}, {msg::statusCancelado});
    row("status ativo for service 11, book 18",
        plus(withProtocol(QStringLiteral("11")),
             {QStringLiteral("TipoLivro=18"), QStringLiteral("Publicado=S"),
              QStringLiteral("StatusAto=ativo")}),
        {});
    row("status ativo for service 2, book 2",
        {QStringLiteral("CodigoServico=2"), QStringLiteral("TipoLivro=2"),
         QStringLiteral("StatusAto=ativo")},
        {msg::status2});
    row("status Homoafetivo for service 2, book 2",
        {QStringLiteral("CodigoServico=2"), QStringLiteral("TipoLivro=2"),
         QStringLiteral("StatusAto=Homoafetivo")},
        {});
    row("status ativo for service 5",
        {QStringLiteral("CodigoServico=5"), QStringLiteral("StatusAto=ativo")}, {msg::status5});
    row("status ativo for service 11, book 17",
        plus(withProtocol(QStringLiteral("11")),
             {QStringLiteral("TipoLivro=17"), QStringLiteral("Publicado=S"),
              QStringLiteral("Sequencia=1"), QStringLiteral("IndicadorReal=1"),
              QStringLiteral("StatusAto=ativo")}),
        {msg::status17});
    row("status homoafetivo for service 11, book 18",
        plus(withProtocol(QStringLiteral("11")),
             {QStringLiteral("TipoLivro=18"), QStringLiteral("Publicado=S"),
              QStringLiteral("StatusAto=homoafetivo")}),
        {msg::status18});
    row("any status for service 2, book 4",
        {QStringLiteral("CodigoServico=2"), QStringLiteral("TipoLivro=4"),
         QStringLiteral("StatusAto=qualquer")},
        // Only the service's own book-type rule reports, none on the status.
        {QStringLiteral("Para a tag <CodigoServico> = 2, o valor Tag <TipoLivro> não pode ser "
                        "diferente de \"2\" ou \"3\"! Verifique, Vide Manual de Integração OLU")});

    row("ex officio outside the list", {QStringLiteral("ExOficio=Z")},
        {msg::exOficio, msg::complemento});
    row("ex officio without a complement", {QStringLiteral("ExOficio=E")}, {});

    // An empty Sequencia breaks both the not-empty rule and the numeric rule.
    row("real estate book 17 without a sequence",
        plus(withProtocol(QStringLiteral("11")),
             {QStringLiteral("TipoLivro=17"), QStringLiteral("Publicado=S"),
              QStringLiteral("IndicadorReal=1")}),
        {msg::sequenciaEmpty, msg::sequenciaNumber});
    row("real estate book 17 without a real-estate indicator",
        plus(withProtocol(QStringLiteral("11")),
             {QStringLiteral("TipoLivro=17"), QStringLiteral("Publicado=S"),
              QStringLiteral("Sequencia=1")}),
        {msg::indicadorReal});
}

// Sets the office CNS before writing, because the CNS rules compare against it. The verdict must
// be true exactly when the row expects no message.
void TestGeneralActRules::rules()
{
    QFETCH(QStringList, overrides);
    QFETCH(QString, officeCns);
    QFETCH(QStringList, expected);

    // The history survives between rows on the shared fixture, so without clearing, earlier rows'
    // messages would appear here.
    m_fixture.clearHistory();
    m_fixture.parametros.Cns = officeCns;
    const QString path
        = m_fixture.write(QStringLiteral("123456_ato.xml"), IndexFixture::indexXml(overrides));
    const bool verdict = m_fixture.judge(path);

    QCOMPARE(m_fixture.historyOf(QStringLiteral("123456_ato.xml")),
             IndexFixture::expectedOlu(expected));
    QCOMPARE(verdict, expected.isEmpty());
}

// Removes several tags and adds GcStatusRTD, empty, in place of GcStatusRtd.
void TestGeneralActRules::missingTagsAreReportedAndStoodInFor()
{
    m_fixture.clearHistory();
    m_fixture.parametros.Cns = QStringLiteral("123456");
    const QString path = m_fixture.write(
        QStringLiteral("a.xml"),
        IndexFixture::indexXml(
            {QStringLiteral("-NumeroSelo"), QStringLiteral("-UsoCartorio"),
             QStringLiteral("-GcStatusRtd"), QStringLiteral("-GcResumoDocumento"),
             QStringLiteral("-GcIdentificacaoConvenio"), QStringLiteral("-GcDigitoVerificador"),
             QStringLiteral("+GcStatusRTD=")}));
    QVERIFY(!m_fixture.judge(path));
    // The older spelling GcStatusRTD stands for GcStatusRtd; the stood-in seal reads as empty.
    QCOMPARE(m_fixture.historyOf(QStringLiteral("a.xml")),
             IndexFixture::expectedOlu({msg::missing("NumeroSelo"), msg::missing("UsoCartorio"),
                                        msg::missingGc("GcResumoDocumento"),
                                        msg::missingGc("GcIdentificacaoConvenio"),
                                        msg::missingGc("GcDigitoVerificador"), msg::seloExempt}));
    QVERIFY(!m_fixture.validator->state().vNumeroSelo.isNull());
}

// After a passing run, the state holds each value as later rules read it. The seal is upper-cased
// in ASCII only, so ç stays, the status is lower-cased, and TipoEnvio and Publicado are
// upper-cased.
void TestGeneralActRules::normalisedTextsAreWhatLaterRulesRead()
{
    m_fixture.clearHistory();
    const QString path = m_fixture.write(
        QStringLiteral("a.xml"),
        IndexFixture::indexXml({QStringLiteral("NumeroSelo=abç12345"),
                                QStringLiteral("StatusAto=CANCELADO"),
                                QStringLiteral("TipoEnvio=p"), QStringLiteral("Publicado=n")}));
    QVERIFY(m_fixture.judge(path));
    const ValidationState &state = m_fixture.validator->state();
    QCOMPARE(state.vNumeroSelo.Text(), QStringLiteral("ABç12345"));
    QCOMPARE(state.vStatusAto.Text(), QStringLiteral("cancelado"));
    QCOMPARE(state.vTipoEnvio.Text(), QStringLiteral("P"));
    QCOMPARE(state.vPublicado.Text(), QStringLiteral("N"));
}

// A service code that does not convert ends the run with no message of its own, so only the
// earlier creation-date message remains and the verdict is false.
void TestGeneralActRules::failedConversionEndsWithoutAMessageOfItsOwn()
{
    m_fixture.clearHistory();
    const QString path
        = m_fixture.write(QStringLiteral("a.xml"),
                          IndexFixture::indexXml({QStringLiteral("DataCriacao=2026-02-30"),
                                                  QStringLiteral("CodigoServico=abc")}));
    QVERIFY(!m_fixture.judge(path));
    QCOMPARE(m_fixture.historyOf(QStringLiteral("a.xml")),
             IndexFixture::expectedOlu({msg::criacaoDate}));

    // An upper-case X is no hexadecimal prefix: "X1" is no service code.
    m_fixture.clearHistory();
    const QString hexLike = m_fixture.write(
        QStringLiteral("c.xml"), IndexFixture::indexXml({QStringLiteral("CodigoServico=X1")}));
    QVERIFY(!m_fixture.judge(hexLike));
    // Nothing is recorded when conversion fails, for an upper-case hexadecimal lookalike as much
    // as for a tag holding a child element.
    QVERIFY(m_fixture.records().empty());

    m_fixture.clearHistory();
    const QString withChild = m_fixture.write(
        QStringLiteral("b.xml"), IndexFixture::indexXml({QStringLiteral("TipoLivro=<x>1</x>")}));
    QVERIFY(!m_fixture.judge(withChild));
    QVERIFY(m_fixture.records().empty());
}

// Creates a QCoreApplication before running the slots.
QTEST_GUILESS_MAIN(TestGeneralActRules)
#include "tst_generalactrules.moc"

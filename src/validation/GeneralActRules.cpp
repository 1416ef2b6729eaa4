/*
 * Checks the summary tags that every act shares, before the per-service rule sets run. A presence
 * phase first asks the context about each summary tag, and about four Gc tags when gcTagsApply
 * holds. Its outcome seeds a RuleRun. ValidaPadraoOLU then walks the numbered rules in order and
 * records each fault through run.fail. Faults that leave later rules without a usable value return
 * false at once: a bad office, an empty creation or act date, or an out-of-range service or book
 * type. The rest only record and go on. Several rules rewrite node text in place through upper and
 * lower, so later rules see the rewritten text.
 */
#include "store/Parametros.h"
#include "validation/FieldChecks.h"
#include "validation/RuleRun.h"
#include "validation/RuleSets.h"
#include "validation/ValidationContext.h"
#include "workspace/ProcessValues.h"

#include <QLocale>

#include <array>
#include <stdexcept>

namespace tramora {

namespace {

// One row of the presence table: which ValidationState node to test, the tag name to report and
// the message to give when the tag is missing.
struct PresenceRow
{
    // A pointer to member, applied as context.state.*node, so one static table serves the freshly
    // reset state of every file.
    XmlNode ValidationState::*node;
    const char *tag;
    QString message;
};

// Converts with readInteger's rules and throws std::invalid_argument when that fails, so a
// non-numeric tag ends ValidaPadraoOLU by exception and not through run.fail. Under IndexValidator
// that exception reaches ValidaArquivoXML's catch and becomes a false answer. Example: "$B" gives
// 11, while "abc" throws.
qint32 wholeNumber(const QString &text)
{
    const std::optional<qint32> value = readInteger(text);
    if (!value)
        throw std::invalid_argument("'" + text.toStdString() + "' is not a valid integer value");
    return *value;
}

// Membership test over a short literal list; isOneOf(5, {4, 6, 7}) is false.
bool isOneOf(qint32 value, std::initializer_list<qint32> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The two dates of a ProtocoloOLU, each eight digits year-month-day from its position.
std::optional<QDate> protocolDate(const ValidationContext &context, const QString &protocolo,
                                  qsizetype from)
{
    // Takes eight characters from 'from' as yyyymmdd and reorders them day-first for
    // readDayFirstDate. Example: "2023011520230120" with from 8 gives part "20230120" and the text
    // "20/01/2023".
    const QString part = protocolo.mid(from, 8);
    const QString dayFirst
        = part.mid(6, 2) + QLatin1Char('/') + part.mid(4, 2) + QLatin1Char('/') + part.mid(0, 4);
    return readDayFirstDate(dayFirst, context.today());
}

bool laterThanNow(const ValidationContext &context, const QDate &date)
{
    // Compares the date's midnight with the clock's current moment. Today's date never counts as
    // later, because its midnight is at or before now, and tomorrow's always does.
    return QDateTime(date, QTime(0, 0)) > context.now();
}

// True when every tag was present.
bool runPresencePhase(ValidationContext &context)
{
    // Message for an ordinary missing summary tag, with the tag name put in place of %1.
    const auto missing = [](const char *tag) {
        return QStringLiteral("Falha no XML a Tag <%1> no Arquivo XML! Verifique, Vide Manual de "
                              "Integração OLU")
            .arg(QLatin1String(tag));
    };
    // Message for the Gc tags, which must be present even when their text is empty.
    const auto requiredEvenEmpty = [](const char *tag) {
        return QStringLiteral("Falha no XML a Tag <%1> e obrigatório no Arquivo XML, mesmo vazia! "
                              "Verifique, Vide Manual de Integração OLU")
            .arg(QLatin1String(tag));
    };
    using S = ValidationState;
    // Built once: the messages are the same for every file.
    static const std::array<PresenceRow, 24> summary{{
        {&S::vDataCriacao, "DataCriacao", missing("DataCriacao")},
        {&S::vCnjCartorio, "CnjCartorio", missing("CnjCartorio")},
        {&S::vCodigoServico, "CodigoServico", missing("CodigoServico")},
        {&S::vNaturezaDocumento, "NaturezaDocumento",
         QStringLiteral("Falta a Tag <NaturezaDocumento> no Arquivo XML! Verifique, Vide Manual de "
                        "Integração OLU")},
        {&S::vDataProtocolo, "DataProtocolo", missing("DataProtocolo")},
        {&S::vNumeroProtocolo, "NumeroProtocolo", missing("NumeroProtocolo")},
        {&S::vDataAto, "DataAto", missing("DataAto")},
        {&S::vNumeroAto, "NumeroAto", missing("NumeroAto")},
        {&S::vLivro, "Livro", missing("Livro")},
        {&S::vFolha, "Folha", missing("Folha")},
        {&S::vPublicado, "Publicado", missing("Publicado")},
        {&S::vDataOcorrencia, "DataOcorrencia", missing("DataOcorrencia")},
        {&S::vNumeroSelo, "NumeroSelo", missing("NumeroSelo")},
        {&S::vMatricula, "Matricula", missing("vMatricula")},
        {&S::vTipoLivro, "TipoLivro", missing("TipoLivro")},
        {&S::vTipoEnvio, "TipoEnvio", missing("TipoEnvio")},
        {&S::vProtocoloOLU, "ProtocoloOLU", missing("ProtocoloOLU")},
        {&S::vDocumentoAnexo, "DocumentoAnexo", missing("DocumentoAnexo")},
        {&S::vStatusAto, "StatusAto", missing("StatusAto")},
        {&S::vUsoCartorio, "UsoCartorio", missing("UsoCartorio")},
        {&S::vSequencia, "Sequencia", missing("Sequencia")},
        {&S::vIndicadorReal, "IndicadorReal", missing("IndicadorReal")},
        {&S::vExOficio, "ExOficio",
         QStringLiteral("Falha no XML a Tag <ExOficio> no Arquivo! Verifique, Vide Manual de "
                        "Integração OLU")},
        {&S::vComplementoExOficio, "ComplementoExOficio", missing("ComplementoExOficio")},
    }};
    // Kept apart because these four are required only when gcTagsApply holds. readSummaryNodes
    // loads them under the same condition, so otherwise the nodes stay as the reset left them.
    static const std::array<PresenceRow, 4> gc{{
        {&S::vGcStatusRtd, "GcStatusRtd", requiredEvenEmpty("GcStatusRtd")},
        {&S::vGcResumoDocumento, "GcResumoDocumento", requiredEvenEmpty("GcResumoDocumento")},
        {&S::vGcIdentificacaoConvenio, "GcIdentificacaoConvenio",
         requiredEvenEmpty("GcIdentificacaoConvenio")},
        {&S::vGcDigitoVerificador, "GcDigitoVerificador", requiredEvenEmpty("GcDigitoVerificador")},
    }};

    // Starts true and can only fall. Each row is still handed to ensurePresent after a miss, so
    // one pass covers every tag, not just the first missing one.
    bool complete = true;
    for (const PresenceRow &row : summary) {
        // A true answer from ensurePresent counts as a missing tag here.
        if (context.ensurePresent(context.state.*row.node, QLatin1String(row.tag), row.message))
            complete = false;
    }
    if (gcTagsApply(context)) {
        for (const PresenceRow &row : gc) {
            if (context.ensurePresent(context.state.*row.node, QLatin1String(row.tag), row.message))
                complete = false;
        }
    }
    // False when any row missed. ValidaPadraoOLU passes this to RuleRun instead of stopping, so
    // the field rules still run on a file with missing tags.
    return complete;
}

} // namespace

bool gcTagsApply(const ValidationContext &context)
{
    // Both conditions are needed: the file declares version 1.8 or later, and the Gc deadline from
    // the process values has been reached. The version is compared as text, which orders correctly
    // because checkVersion admits only three-character versions such as "1.8" or "2.0".
    return context.state.vVersaoXml.compare(QLatin1String("1.8")) >= 0
        && context.today() >= context.values().vDataLimiteVersao18;
}

// Returns false on any recorded fault. A stop rule returns false at once with its fault recorded,
// and a non-numeric CodigoServico or TipoLivro throws from wholeNumber.
bool ValidaPadraoOLU(ValidationContext &context)
{
    // A missing tag is a reported fault like any other: the rule set's result is false.
    const bool complete = runPresencePhase(context);

    ValidationState &s = context.state;
    RuleRun run(context, complete);
    const auto text = [](const XmlNode &node) { return ValidationContext::textOf(node); };
    // upper and lower rewrite the node's own text and return the new text, so a later text() on
    // the same node sees the changed case.
    const auto upper = [](const XmlNode &node) { return ValidationContext::upperInPlace(node); };
    const auto lower = [](const XmlNode &node) { return ValidationContext::lowerInPlace(node); };
    // An unset CNS parameter gives an empty text, which no CnjCartorio can match because an empty
    // code is refused first.
    const QString officeCns = context.parametros().Cns.value_or(QString());
    // passesList looks for the value anywhere inside this text, so "I" and "E" pass and an empty
    // value never does.
    const QLatin1String exOficioList("|I|E|");
    // Several rules first rewrite ExOficio to upper case, then ask whether the act is ex officio.
    const auto exOficioAfterUpper = [&] { return passesList(upper(s.vExOficio), exOficioList); };

    // 1, 2: the office.
    const QString cnj = text(s.vCnjCartorio);
    // Returns at once so no later rule runs with an unusable office code. Example: "1234567" fails
    // on length, and "" fails on emptiness.
    if (cnj.isEmpty() || !IsInteger(cnj) || cnj.size() > 6) {
        run.fail(QStringLiteral("Falha no XML a tag <CnjCartorio> não pode ser \"NULO\" e deve ser "
                                "Numérico com no maximo 6 Numeros! Verifique, Vide Manual de "
                                "Integração OLU"));
        return false;
    }
    // An exact text comparison: "012345" and "12345" differ even though they read as the same
    // number.
    if (cnj != officeCns) {
        run.fail(QStringLiteral("Falha no XML a tag <CnjCartorio> Número CNS no arquivo XML é "
                                "diferente do cadastrado no Sistema de Envio! Verifique, Vide "
                                "Manual de Integração OLU"));
        return false;
    }

    // 3, 4: creation date.
    const QString dataCriacao = text(s.vDataCriacao);
    if (dataCriacao.isEmpty()) {
        run.fail(QStringLiteral("Para a tag <DataCriacao> não pode ser \"NULO\"! Verifique, Vide "
                                "Manual de Integração OLU"));
        return false;
    }
    // An unreadable creation date is only recorded and the run goes on, unlike the empty case
    // above.
    if (!context.oluDate(dataCriacao))
        run.fail(QStringLiteral("Para a tag <DataCriacao> tem que ser uma Data valida no padrão "
                                "\"OLU\"! Ex. aaaa-mm-dd! Verifique, Vide Manual de Integração "
                                "OLU"));

    // 5, 6: act date.
    const QString dataAtoText = text(s.vDataAto);
    if (dataAtoText.isEmpty()) {
        run.fail(
            QStringLiteral("Para a tag <DataAto> não pode ser \"NULO\"! Verifique, Vide Manual "
                           "de Integração OLU"));
        return false;
    }
    // Kept for later rules. The seal and Matricula checks test dataAto and drop their date
    // condition when it did not read.
    const std::optional<QDate> dataAto = context.oluDate(dataAtoText);
    if (dataAto) {
        // The accepted range runs from 1976-01-01 up to today; 1975-12-31 and tomorrow both fail.
        if (*dataAto < QDate(1976, 1, 1) || laterThanNow(context, *dataAto))
            run.fail(QStringLiteral("Para a tag <DataAto> o valor não pode ser menor \"1976\" e "
                                    "Maior que a data atual! Verifique, Vide Manual de Integração "
                                    "OLU"));
    } else {
        run.fail(QStringLiteral("Para a tag <DataAto> tem que ser uma Data valida no padrão "
                                "\"OLU\"! Ex. aaaa-mm-dd! Verifique, Vide Manual de Integração "
                                "OLU"));
    }

    // 7, 8: service code; a text that is not a whole number leaves the rule set as a failure.
    const QString codigo = text(s.vCodigoServico);
    // The short-circuit keeps wholeNumber away from an empty text, while a non-empty non-number
    // throws here. Example: "12" fails this test, and "0" passes it but is caught by the next one.
    if (codigo.isEmpty() || wholeNumber(codigo) > 11) {
        run.fail(QStringLiteral("Falha no XML a tag <CodigoServico> não pode ser \"NULO\" e não "
                                "pode ser maior que \"11\" ! Verifique, Vide Manual de Integração "
                                "OLU"));
        return false;
    }
    // Read again only after the test above showed the same text converts, so this call cannot
    // throw.
    const qint32 service = wholeNumber(codigo);
    if (service < 1) {
        run.fail(QStringLiteral("Falha no XML a tag <CodigoServico> deve ser \"Numérico\" e deve "
                                "estar entre \"1\" até \"11\"! Verifique, Vide Manual de "
                                "Integração OLU"));
        return false;
    }

    // 9 to 11: book type.
    const QString tipoLivroText = text(s.vTipoLivro);
    if (tipoLivroText.isEmpty()) {
        run.fail(QStringLiteral("Para a tag <CodigoServico> = \"1\" até \"11\", o valor Tag "
                                "<TipoLivro> não pode ser \"NULO\"! Verifique, Vide Manual de "
                                "Integração OLU"));
        return false;
    }
    // Throws for a non-numeric book type, like the service code does.
    const qint32 tipoLivro = wholeNumber(tipoLivroText);
    // Tested before the range, so 19 gets this message and not the range one. The values that pass
    // are 1 to 18 except 3.
    if (tipoLivro == 3 || tipoLivro == 19) {
        run.fail(QStringLiteral("Para Tag  <TipoLivro> = a \"3\" e \"19\" Nao Precisa ser Enviado "
                                "para OLU! Verifique, Vide Manual de Integração OLU"));
        return false;
    }
    if (tipoLivro < 1 || tipoLivro > 19) {
        run.fail(QStringLiteral("A Tag <TipoLivro> tem que estar entre \"1\" a \"19\"! Verifique, "
                                "Vide Manual de Integração OLU"));
        return false;
    }

    // 12: act number.
    if (isOneOf(service, {1, 4, 5, 6, 8, 9, 10, 11}) && text(s.vNumeroAto).isEmpty())
        run.fail(QStringLiteral("Para a tag <CodigoServico> = \"1\" e \"4\" até \"6\" e \"8\" até "
                                "\"11\", o valor Tag <NumeroAto> não pode ser \"NULO\"! "
                                "Verifique, Vide Manual de Integração OLU"));

    // 13: seal.
    const QString selo = upper(s.vNumeroSelo);
    // Upper-cased in place first, so the stored seal has capital letters whatever case the file
    // sent.
    if (selo.isEmpty()) {
        const QString sealExemption = QStringLiteral(
            "<CodigoServico> = \"1\" até \"11\", acima de \"01/01/2015\" a Tag <NumeroSelo> só "
            "pode "
            "ser \"NULO\" se a tag <ExOficio> for preenchida! Verifique, Vide Manual de Integração "
            "OLU");
        // A seal is needed only when DataAto read, falls on or after 2015-01-01 and ExOficio is
        // not in the list. An unreadable DataAto needs no seal here, since rule 5, 6 already
        // recorded it.
        bool needsSeal = false;
        try {
            needsSeal = dataAto && *dataAto >= QDate(2015, 1, 1) && !exOficioAfterUpper();
        } catch (const std::exception &) {
            // Any exception from the ex-officio test is taken as needing the seal.
            needsSeal = true;
        }
        if (needsSeal)
            run.fail(sealExemption);
    } else {
        // Length and pattern are checked independently. "AB12345" (seven characters) fails the
        // length test, yet its characters 4 to 8, "2345", pass the digit test.
        if (selo.size() != 8)
            run.fail(QStringLiteral("Para a tag <CodigoServico> = \"1\" até \"11\", o valor da Tag "
                                    "<NumeroSelo> não pode diferente de \"8\" caracteres, ex.: do "
                                    "valor correto \"AAA00000\"! Verifique, Vide Manual de "
                                    "Integração OLU"));
        // Characters 4 to 8 must read as a whole number; "ABC12345" gives "12345" and passes.
        if (!IsInteger(selo.mid(3, 5)))
            run.fail(QStringLiteral("Para a tag <CodigoServico> = \"1\" até \"11\", o valor da tag "
                                    "<NumeroSelo> está fora do padrão \"OLU\"! Ex. \"AAA00000\"! "
                                    "Verifique, Vide Manual de Integração OLU"));
    }

    // 14: protocol, for the services that register a protocol.
    if (service >= 8 && service <= 11) {
        // Services 8 to 11 need a protocol number and date unless the act is ex officio. A date
        // that is present must still be a valid OLU date, even for ex-officio acts.
        if (upper(s.vNumeroProtocolo).isEmpty() && !exOficioAfterUpper())
            run.fail(QStringLiteral("Para a Tag <NumeroProtocolo> não pode ser \"NULO\"! "
                                    "Verifique, Vide Manual de Integração OLU"));
        const QString dataProtocolo = upper(s.vDataProtocolo);
        if (dataProtocolo.isEmpty()) {
            if (!exOficioAfterUpper())
                run.fail(QStringLiteral("Para a Tag <DataProtocolo> não pode ser \"NULO\"! "
                                        "Verifique, Vide Manual de Integração OLU"));
        } else if (!context.oluDate(dataProtocolo)) {
            run.fail(QStringLiteral("Para a Tag <DataProtocolo> tem que ser uma Data Valida! "
                                    "Verifique, Vide Manual de Integração OLU"));
        }
    }

    // 15: book and page.
    if ((service >= 2 && service <= 8) || service == 10) {
        const QString livro = upper(s.vLivro);
        if (livro.isEmpty() && !exOficioAfterUpper())
            run.fail(QStringLiteral("Para a Tag <Livro> não pode ser \"NULO\"! Verifique, Vide "
                                    "Manual de Integração OLU"));
        // An exact comparison with "0", so "00" passes this test.
        if (livro == QLatin1String("0"))
            run.fail(QStringLiteral("Para a Tag <Livro> não pode ser \"0\"! Verifique, Vide Manual "
                                    "de Integração OLU"));
        const QString folha = upper(s.vFolha);
        if (folha.isEmpty() && !exOficioAfterUpper())
            run.fail(QStringLiteral("Para a Tag <Folha> não pode ser \"NULO\"! Verifique, Vide "
                                    "Manual de Integração OLU"));
        if (folha == QLatin1String("0"))
            run.fail(QStringLiteral("Para a Tag <Folha> não pode ser \"0\"! Verifique, Vide Manual "
                                    "de Integração OLU"));
    }

    // 16: published.
    if (service == 11) {
        // Raw text without upper-casing: for service 11 "s" fails. Other services accept "s"
        // because they upper-case before the list test.
        if (text(s.vPublicado) != QLatin1String("S"))
            run.fail(QStringLiteral("Para a tag <CodigoServico> =  \"11\", o valor Tag <Publicado> "
                                    "não pode ser diferente de \"S\"! Verifique, Vide Manual de "
                                    "Integração OLU"));
    } else if (text(s.vPublicado).isEmpty()) {
        run.fail(QStringLiteral("Para a tag <Publicado> não pode ser \"NULO\"! Verifique, Vide "
                                "Manual de Integração OLU"));
    } else if (!passesList(upper(s.vPublicado), QLatin1String("|N|S|"))) {
        run.fail(QStringLiteral("Para a tag <CodigoServico> = \"1\" até \"11\", o valor Tag "
                                "<Publicado> não pode ser \"NULO\" ou diferente de \"S\" ou "
                                "\"N\"! Verifique, Vide Manual de Integração OLU"));
    }

    // 17: occurrence date of births, deaths and book E.
    if (isOneOf(service, {4, 6, 7})) {
        const QString ocorrenciaMessage = QStringLiteral(
            "Para a tag <CodigoServico> = \"4\",\"6\", e \"7\" o valor Tag <DataOcorrencia> não "
            "pode ser \"NULO\" ou maior que a data atual! Verifique, Vide Manual de Integração "
            "OLU");
        // ExOficio is read here without upper, but passesList upper-cases both sides, so the
        // outcome is the same.
        const QString ocorrencia = text(s.vDataOcorrencia);
        if (ocorrencia.isEmpty()) {
            // An empty occurrence date is allowed only for ex-officio acts.
            if (!passesList(text(s.vExOficio), exOficioList))
                run.fail(ocorrenciaMessage);
        } else if (const auto date = context.oluDate(ocorrencia)) {
            if (laterThanNow(context, *date))
                run.fail(ocorrenciaMessage);
        } else {
            run.fail(QStringLiteral("Para a tag  <DataOcorrencia> tem que ser uma Data valida no "
                                    "padrão \"OLU\"! Ex. aaaa-mm-dd"));
        }
    }

    // 18: registration number of civil-registry acts from 2010 on.
    if (service >= 4 && service <= 7 && dataAto && *dataAto >= QDate(2010, 1, 1)) {
        const QString matricula = text(s.vMatricula);
        if ((matricula.isEmpty() || matricula.size() != 32)
            && !passesList(text(s.vExOficio), exOficioList)
            && !text(s.vComplementoExOficio).isEmpty())
            run.fail(QStringLiteral("Para a tag <CodigoServico> = \"4\",\"5\",6\" e \"7\" o valor "
                                    "da Tag <Matricula> não pode ser \"NULO\" ou diferente de "
                                    "\"32\" caracteres! Verifique, Vide Manual de Integração "
                                    "OLU"));
    }

    // 19: kind of sending.
    if (text(s.vTipoEnvio).isEmpty()) {
        run.fail(QStringLiteral("Para a Tag <TipoEnvio> não pode ser \"NULO\"! Verifique, Vide "
                                "Manual de Integração OLU"));
    } else if (!passesList(upper(s.vTipoEnvio), QLatin1String("|P|R|A|C|"))) {
        run.fail(QStringLiteral("Para a tag <CodigoServico> = \"1\" até \"11\", o valor Tag "
                                "<TipoEnvio> não pode ser diferente de \"P\", \"R\", \"A\" e "
                                "\"C\"! Verifique, Vide Manual de Integração OLU"));
    }
    // Read once because both the "A" check below and rule 20 need it.
    const QString protocolo = text(s.vProtocoloOLU);
    // The comparison with "A" sees the text that the upper call above rewrote, so a sent "a" also
    // matches. The fault needs both dates to fail, so one readable date is enough. Example:
    // "2023011599999999" has a readable first date and passes.
    if (text(s.vTipoEnvio) == QLatin1String("A") && service == 11
        && !protocolDate(context, protocolo, 0) && !protocolDate(context, protocolo, 8))
        run.fail(QStringLiteral("Falha no XML a tag <TipoEnvio> = \"A\" e tag <CodigoServico> =  "
                                "\"11\" as datas da tag <ProtocoloOLU> nas posições \"1 ate 8\" e "
                                "\"9 ate 16\" tem que ser uma data valida, Verifique! Vide Manual "
                                "OLU"));

    // 20: the central's protocol of an earlier sending.
    if (!protocolo.isEmpty()) {
        // A non-empty ProtocoloOLU allows only R, A or C, while the empty case below allows only
        // P.
        if (!passesList(upper(s.vTipoEnvio), QLatin1String("|R|A|C|"))) {
            run.fail(QStringLiteral("Para a tag <ProtocoloOLU> diferente de  \"NULO\", o valor Tag "
                                    "<TipoEnvio> não pode ser diferente de \"R\", \"A\", \"C\"! "
                                    "Verifique, Vide Manual de Integração OLU"));
        } else {
            const QString invalidDate = QStringLiteral(
                "Para a tag <ProtocoloOLU> O valor não corresponde a uma data válida no "
                "ProtocoloOLU!. Vide Manual de Integração OLU! Verifique, Vide Manual de "
                "Integração OLU");
            // The whole protocol must read as a number, with the default QLocale's decimal
            // separator, so letters or blanks fail.
            if (!IsNumberText(protocolo, QLocale().decimalPoint().front()))
                run.fail(QStringLiteral("Para a tag <ProtocoloOLU> não pode conter letras ou "
                                        "caracteres especiais. Vide Manual de Integração OLU! "
                                        "Verifique, Vide Manual de Integração OLU"));
            // Each unreadable date is recorded on its own, so a protocol with two bad dates gets
            // the message twice.
            if (!protocolDate(context, protocolo, 0))
                run.fail(invalidDate);
            if (!protocolDate(context, protocolo, 8))
                run.fail(invalidDate);
            // Characters 17 to 22 must be the office's own CNS or one of the two listed codes.
            // Example: with CNS "123456", a protocol holding "123456" at those positions passes.
            const QString cnsPart = protocolo.mid(16, 6);
            if (cnsPart != officeCns && !passesList(cnsPart, QLatin1String("|111111|083776|")))
                run.fail(QStringLiteral("Para a tag <ProtocoloOLU> Número CNJ no ProtocoloOLU é "
                                        "diferente do cadastrado! Verifique, Vide Manual de "
                                        "Integração OLU"));
            // Characters 23 to 34 must read as a whole number within readInteger's 32-bit signed
            // range, so twelve digits worth more than 2147483647 fail.
            if (!readInteger(protocolo.mid(22, 12)))
                run.fail(QStringLiteral("Para a tag <ProtocoloOLU> O valor não corresponde ao "
                                        "número do ProtocoloOLU! Verifique, Vide Manual de "
                                        "Integração OLU"));
        }
    } else if (!passesList(upper(s.vTipoEnvio), QLatin1String("|P|"))) {
        // An empty TipoEnvio fails here as well, on top of its rule 19 fault.
        run.fail(
            QStringLiteral("Para a tag <ProtocoloOLU> igual a \"NULO\", o valor Tag <TipoEnvio> "
                           "não pode ser diferente de \"P\"! Verifique, Vide Manual de "
                           "Integração OLU"));
    }

    // 21: attached document.
    const QString anexo = upper(s.vDocumentoAnexo);
    if (anexo.isEmpty()) {
        run.fail(
            QStringLiteral("Para a Tag <DocumentoAnexo> não pode ser \"NULO\"! Verifique, Vide "
                           "Manual de Integração OLU"));
    } else {
        if (!passesList(anexo, QLatin1String("|S|N|")))
            run.fail(
                QStringLiteral("Para a tag <CodigoServico> = \"1\" até \"11\", o valor Tag "
                               "<DocumentoAnexo> não pode ser \"NULO\" ou diferente de \"S\" e "
                               "\"N\"! Verifique, Vide Manual de Integração OLU"));
        // For services 2 to 11 only "S" passes; "N" is accepted for service 1 alone.
        if (anexo != QLatin1String("S") && service != 1)
            run.fail(QStringLiteral("Para a tag <CodigoServico> = \"2\" até \"11\", o valor Tag "
                                    "<DocumentoAnexo> não pode ser diferente de \"S\"! Verifique, "
                                    "Vide Manual de Integração OLU"));
    }

    // 22: status of the act, by service.
    const QString status = lower(s.vStatusAto);
    // An empty status needs no check. A present one is lower-cased in place first, and passesList
    // compares upper-cased text, so case never decides.
    if (!status.isEmpty()) {
        const auto require = [&](const char *list, const QString &message) {
            if (!passesList(status, QLatin1String(list)))
                run.fail(message);
        };
        // Service and book type choose the allowed statuses, and a combination not named below
        // accepts any status. Book types 17 and 18 are compared as raw text, so "017" matches
        // neither.
        if (isOneOf(service, {1, 3, 4, 6, 7, 8, 9, 10}))
            require("|cancelado|",
                    QStringLiteral("Para a tag <CodigoServico> = \"1\", \"3\", \"4\", \"6\" até "
                                   "\"10\"  o valor Tag <StatusAto> so pode ser \"Cancelado\" ! "
                                   "Verifique, Vide Manual de Integração OLU"));
        else if (service == 2 && (tipoLivro == 2 || tipoLivro == 3))
            require("|homoafetivo|cancelado|",
                    QStringLiteral("Para a tag <CodigoServico> = \"2\" e a tag <TipoLivro> = \"2\" "
                                   "ou \"3\", o valor Tag <StatusAto> so pode ser  \"Homoafetivo\" "
                                   "ou \"Cancelado\" ! Verifique, Vide Manual de Integração OLU"));
        else if (service == 5)
            require("|homoafetivo|cancelado|",
                    QStringLiteral("Para a tag <CodigoServico> = \"5\", o valor Tag <StatusAto> so "
                                   "pode ser \"Homoafetivo\" ou \"Cancelado\"! Verifique, Vide "
                                   "Manual de Integração OLU"));
        else if (service == 11 && tipoLivroText == QLatin1String("17"))
            require("|encerrado|",
                    QStringLiteral("Para a tag <CodigoServico> = \"11\" e a tag <TipoLivro> = "
                                   "\"17\", o valor Tag <StatusAto> so pode ser \"Encerrado\" ! "
                                   "Verifique, Vide Manual de Integração OLU"));
        else if (service == 11 && tipoLivroText == QLatin1String("18"))
            require("|cancelado|ativo",
                    QStringLiteral("Para a tag <CodigoServico> = \"11\" e a tag <TipoLivro> = "
                                   "\"18\", o valor Tag <StatusAto> so pode ser \"Cancelado\" ! "
                                   "Verifique, Vide Manual de Integração OLU"));
    }

    // 23, 24: ex officio acts.
    const QString exOficio = upper(s.vExOficio);
    if (!exOficio.isEmpty() && !passesList(exOficio, exOficioList))
        run.fail(QStringLiteral("Para a Tag <ExOficio> não pode ser Diferente de \"I\" ou \"E\"! "
                                "Verifique, Vide Manual de Integração OLU"));
    if (upper(s.vComplementoExOficio).isEmpty() && !text(s.vExOficio).isEmpty()
        && !exOficioAfterUpper())
        run.fail(QStringLiteral("Para a Tag <ComplementoExOficio> não pode ser \"NULO\"! "
                                "Verifique, Vide Manual de Integração OLU"));

    // 25: real-estate registrations of book 17.
    if (service == 11 && tipoLivroText == QLatin1String("17")) {
        // Required and numeric are separate tests, so each may record its own fault.
        const QString sequencia = upper(s.vSequencia);
        if (sequencia.isEmpty())
            run.fail(QStringLiteral("Para a tag <CodigoServico> = 11, o valor Tag <Sequencia> não "
                                    "pode ser \"NULO\"! Verifique, Vide Manual de Integração OLU"));
        if (!IsInteger(sequencia))
            run.fail(QStringLiteral("Para a tag <CodigoServico> = 11, o valor Tag <Sequencia> tem "
                                    "que ser \"Numerico\"! Verifique, Vide Manual de Integração "
                                    "OLU"));
        if (text(s.vIndicadorReal).isEmpty())
            run.fail(QStringLiteral("Para a tag <CodigoServico> = 11, o valor Tag <IndicadorReal> "
                                    "não pode ser \"NULO\"! Verifique, Vide Manual de Integração "
                                    "OLU"));
    }

    // Reached only when no stop rule returned early. The answer comes from the RuleRun seeded with
    // the presence outcome and the run.fail calls above.
    return run.result();
}

} // namespace tramora

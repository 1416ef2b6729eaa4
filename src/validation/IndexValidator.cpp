/*
 * Validates one index XML file and works out the names of its side files, keeping every finding in
 * the ValidationState of its ValidationContext. validate resets that state, loads the document,
 * checks the declared version and resolves companion files. It then loads the summary nodes and
 * runs ValidaPadraoOLU, the service's own rule set and ValidaParte for each party. Later versions
 * also get the integration-list and LGPD checks. Structural faults stop at once with false, while
 * party, integration and LGPD faults only clear the verdict so the remaining steps still run.
 * ValidaArquivoXML is the outer entry and turns any escaping exception into false.
 */
#include "validation/IndexValidator.h"

#include "common/FolderFiles.h"
#include "store/Parametros.h"
#include "validation/FieldChecks.h"
#include "validation/RuleSets.h"
#include "workspace/AppVersion.h"
#include "workspace/ProcessValues.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <optional>
#include <stdexcept>

namespace tramora {

IndexValidator::IndexValidator(History &history, const Clock &clock, const ProcessValues &values,
                               const Parametros &parametros)
    : m_context(history, clock, values, parametros)
{ }

bool IndexValidator::ValidaArquivoXML(const QString &Arquivo)
{
    try {
        return validate(Arquivo);
    } catch (const std::exception &) {
        // The batch run files its own message for every refused file.
        return false;
    }
}

bool IndexValidator::validate(const QString &Arquivo)
{
    ValidationState &s = m_context.state;
    // vArquivoXML survives the reset, while everything else is cleared so nothing from the
    // previous file carries into this one.
    const QString arquivoXml = s.vArquivoXML;
    s = ValidationState{};
    s.vArquivoXML = arquivoXml;

    // An installed loader takes the place of XmlDocument::load.
    s.IXMLDocumentColeta = m_loader ? m_loader(Arquivo) : XmlDocument::load(Arquivo);
    bool verdict = true;

    // Must come first, because locateCompanions, readSummaryNodes (through gcTagsApply) and the
    // version-gated steps below all read vVersaoXml.
    if (!checkVersion())
        return false;
    locateCompanions(Arquivo);

    s.IXMLNodeResumo = s.IXMLDocumentColeta->root().findChild(QStringLiteral("Resumo"));
    if (!s.IXMLNodeResumo) {
        m_context.reportOlu(
            QStringLiteral("Falta a tag <Resumo> no Arquivo XML Verifique! Vide Manual OLU"));
        return false;
    }
    readSummaryNodes();

    // ValidaPadraoOLU has already refused empty, non-numeric and out-of-range service codes before
    // runServiceRules reads the code again.
    if (!ValidaPadraoOLU(m_context))
        return false;
    if (!runServiceRules())
        return false;
    if (!checkParties(verdict))
        return false;
    // Text comparisons of the three-character version: "2.0" and "3.0" qualify, "1.8" does not.
    if (s.vVersaoXml.compare(QLatin1String("2.0")) >= 0 && !checkIntegrationList(verdict))
        return false;
    if (s.vVersaoXml.compare(QLatin1String("3.0")) >= 0) {
        try {
            // An exception from the LGPD check only clears the verdict; decideSideDocuments and
            // the flags below still run.
            ValidaLgpd(m_context, verdict);
        } catch (const std::exception &) {
            verdict = false;
        }
    }
    decideSideDocuments();

    // CPI, CORI and MLRI side files and the IBGE integration travel unexamined.
    s.vLiberaEnvioCPI = true;
    s.vLiberaEnvioCori = true;
    s.vLiberaEnvioMlri = true;
    s.vLiberaEnvioIbge = true;
    return verdict;
}

bool IndexValidator::checkVersion()
{
    ValidationState &s = m_context.state;
    const XmlNode root = s.IXMLDocumentColeta->root();
    try {
        // Three spellings of the tag are tried. An exception while reading leaves the version
        // empty, which the length test below refuses.
        XmlNode versao = root.findChild(QStringLiteral("Versao"));
        if (!versao)
            versao = root.findChild(QStringLiteral("versao"));
        if (!versao)
            versao = root.findChild(QStringLiteral("VERSAO"));
        s.vVersaoXml = versao ? versao.Text() : QString();
    } catch (const std::exception &) {
        s.vVersaoXml.clear();
    }

    const QString appStandard = standardVersionOf(m_context.values().appVersion);
    // Exactly three characters with no comma: "2.0" passes, while "2,0" and "2.10" fail.
    if (s.vVersaoXml.size() != 3 || s.vVersaoXml.contains(QLatin1Char(','))) {
        m_context.reportOlu(QStringLiteral("Falha na tag <Versao> no Arquivo XML, está fora dos "
                                           "padrões da OLU e é obrigatório para a Versão atual do "
                                           "Aplicativo de Envio ")
                            + appStandard + QStringLiteral(" Verifique! Vide Manual OLU"));
        return false;
    }
    // A file version above the application's standard is refused on any date.
    if (appStandard.compare(s.vVersaoXml) < 0) {
        m_context.reportOlu(QStringLiteral(
            "A tag <Versao> no Arquivo XML, está com valor maior que a versao do Aplicativo de "
            "Envio, tem que ser a mesma do Aplicativo de Envio\r\n Verifique! Vide Manual OLU"));
        return false;
    }
    // An older file version is refused only from vDataLimiteVersaoAtual on. Example: with
    // application "3.0" and file "2.0", the file passes before that date and fails from it.
    if (appStandard.compare(s.vVersaoXml) > 0
        && m_context.today() >= m_context.values().vDataLimiteVersaoAtual) {
        m_context.reportOlu(QStringLiteral("A tag <Versao> no Arquivo XML, está com valor maior "
                                           "que a versao do Aplicativo de Envio, tem que ser a "
                                           "mesma do Aplicativo de Envio apartir de ")
                            + shortDate(m_context.values().vDataLimiteVersaoAtual)
                            + QStringLiteral("\r\n")
                            + QStringLiteral(" Verifique! Vide Manual OLU"));
        return false;
    }
    return true;
}

void IndexValidator::locateCompanions(const QString &Arquivo)
{
    ValidationState &s = m_context.state;
    const QFileInfo index(Arquivo);
    // completeBaseName drops only the last suffix: "ato.v2.xml" gives "ato.v2".
    const QString base = index.completeBaseName();

    FolderFiles documents(m_context.parametros().CaminhoPdf.value_or(QString()), &m_listings);
    // Signed forms come first: ".pdf.p7s", then ".p7s", and only when neither is found is the
    // plain ".pdf" path resolved.
    std::optional<QString> document = documents.find(base + QStringLiteral(".pdf.p7s"));
    if (!document)
        document = documents.find(base + QStringLiteral(".p7s"));
    s.vArquivoPDF = document.value_or(documents.resolve(base + QStringLiteral(".pdf")));

    // Looked up now, not in the pass's first listing: a side file may come after its index.
    FolderFiles beside(index.path(), &m_listings);
    // The SINTER file name depends on the version checked earlier, so this step must run after
    // checkVersion.
    s.vArquivoSinter = beside.resolve(base
                                      + (s.vVersaoXml.compare(QLatin1String("2.0")) >= 0
                                             ? QStringLiteral("_SINTER.json")
                                             : QStringLiteral(".json")));
    s.vArquivoCPI = beside.resolve(base + QStringLiteral("_CPI.json"));
    s.vArquivoCori = beside.resolve(base + QStringLiteral("_CORI.json"));
    s.vArquivoMlri = beside.resolve(base + QStringLiteral("_MLRI.geojson"));
}

void IndexValidator::readSummaryNodes()
{
    ValidationState &s = m_context.state;
    const XmlNode &resumo = s.IXMLNodeResumo;
    // A tag absent from Resumo leaves its node empty, and ValidaPadraoOLU's presence phase then
    // reports it.
    const auto child = [&](const char *tag) { return resumo.findChild(QLatin1String(tag)); };
    s.vDataCriacao = child("DataCriacao");
    s.vCnjCartorio = child("CnjCartorio");
    s.vCodigoServico = child("CodigoServico");
    s.vNaturezaDocumento = child("NaturezaDocumento");
    s.vDataProtocolo = child("DataProtocolo");
    s.vNumeroProtocolo = child("NumeroProtocolo");
    s.vDataAto = child("DataAto");
    s.vNumeroAto = child("NumeroAto");
    s.vLivro = child("Livro");
    s.vFolha = child("Folha");
    s.vPublicado = child("Publicado");
    s.vDataOcorrencia = child("DataOcorrencia");
    s.vNumeroSelo = child("NumeroSelo");
    s.vMatricula = child("Matricula");
    s.vTipoLivro = child("TipoLivro");
    s.vTipoEnvio = child("TipoEnvio");
    s.vProtocoloOLU = child("ProtocoloOLU");
    s.vDocumentoAnexo = child("DocumentoAnexo");
    s.vStatusAto = child("StatusAto");
    s.vUsoCartorio = child("UsoCartorio");
    s.vSequencia = child("Sequencia");
    s.vIndicadorReal = child("IndicadorReal");
    s.vExOficio = child("ExOficio");
    s.vComplementoExOficio = child("ComplementoExOficio");

    // Loaded under the same condition the presence phase uses to require them. GcStatusRTD and
    // GcIdentificacaoEmpresa are accepted as second spellings.
    if (gcTagsApply(m_context)) {
        s.vGcStatusRtd = child("GcStatusRtd");
        if (!s.vGcStatusRtd)
            s.vGcStatusRtd = child("GcStatusRTD");
        s.vGcResumoDocumento = child("GcResumoDocumento");
        s.vGcIdentificacaoConvenio = child("GcIdentificacaoConvenio");
        if (!s.vGcIdentificacaoConvenio)
            s.vGcIdentificacaoConvenio = child("GcIdentificacaoEmpresa");
        s.vGcDigitoVerificador = child("GcDigitoVerificador");
    }
}

bool IndexValidator::runServiceRules()
{
    const QString codigo = ValidationContext::textOf(m_context.state.vCodigoServico);
    const std::optional<qint32> service = readInteger(codigo);
    if (!service)
        throw std::invalid_argument("service code is not a whole number");
    using Procedure = bool (*)(ValidationContext &);
    // Indexed by service code minus one: code 1 runs ValidaFirmas, 11 runs ValidaImoveis and 12
    // runs ValidaAtosRestritos.
    static constexpr Procedure procedures[] = {
        ValidaFirmas,    ValidaEscritura,      ValidaProcuracao, ValidaNascimento,
        ValidaCasamento, ValidaObito,          ValidaLivroE,     ValidaProtesto,
        ValidaTitulos,   ValidaPessoaJuridica, ValidaImoveis,    ValidaAtosRestritos,
    };
    // A code outside the table has no service rule set and passes.
    if (*service < 1 || *service > 12)
        return true;
    return procedures[*service - 1](m_context);
}

bool IndexValidator::checkParties(bool &verdict)
{
    ValidationState &s = m_context.state;
    s.IXMLNodePartes = s.IXMLDocumentColeta->root().findChild(QStringLiteral("Partes"));
    if (!s.IXMLNodePartes) {
        m_context.reportOlu(
            QStringLiteral("Falta a tag <Partes> no Arquivo XML Verifique! Vide Manual OLU"));
        return false;
    }
    const XmlNode first = s.IXMLNodePartes.findChild(QStringLiteral("Dados"));
    if (!first) {
        m_context.reportOlu(
            QStringLiteral("Falta a tag <Dados> no Arquivo XML Verifique! Vide Manual OLU"));
        return false;
    }
    // Every element sibling after the first Dados is taken as a party, whatever its name. Each
    // party's nodes are loaded into the shared state before ValidaParte reads them.
    for (XmlNode party = first; party; party = party.nextElementSibling()) {
        s.IXMLNodeDados = party;
        const auto child = [&](const char *tag) { return party.findChild(QLatin1String(tag)); };
        s.vNomeParte = child("Nome");
        s.vDataNascimentoParte = child("DataNascimento");
        s.vNaturalParte = child("Natural");
        s.vUFParte = child("UF");
        s.vCpfCnpjParte = child("CpfCnpj");
        s.vTipoDaParteParte = child("TipoDaParte");
        s.vDocumentosParte = child("Documentos");
        // A failed party clears the verdict but the loop goes on, so every party is checked. The
        // true return means only that Partes and Dados were found.
        if (!ValidaParte(m_context))
            verdict = false;
    }
    return true;
}

} // namespace tramora

/*
 * Checks the Integracao block of an index and records the accepted central names in the validation
 * state. allowedCentrals maps the service code, and for service 11 also the book type, to a
 * bar-delimited list of centrals and the message naming them. checkIntegrationList walks each
 * Central child. It refuses names outside the master list of eight, then names outside the
 * service's own list, and builds vIntegracaoCentral for later steps. It reads vTipoEnvio,
 * vCodigoServico and vTipoLivro from the shared state, so those must already be filled.
 */
#include "validation/FieldChecks.h"
#include "validation/IndexValidator.h"

#include <exception>

namespace tramora {

namespace {

// The centrals an act of the service may be sent to, and the message naming them.
struct AllowedCentrals
{
    QLatin1String list;
    QString message;
};

// Service codes without a case, including 0 for an unreadable code, get no list, so only the
// master list of eight centrals applies to them.
std::optional<AllowedCentrals> allowedCentrals(qint32 service, const QString &tipoLivro)
{
    // Shared by services 9 and 10 and by service 11 outside book 17.
    const QString notariesAndTitles = QStringLiteral(
        "Para a Tag <TipoEnvio> igual a \"A\" e a Tag <CodigoServico> igual a \"9\" e \"10\" a Tag "
        "<Integracao> não pode ser diferente de ’OLU’ e ’SINTER’,  Verifique, Vide Manual de "
        "Integração OLU");
    switch (service) {
    case 1:
    case 7:
    case 8:
        return AllowedCentrals{QLatin1String("|OLU|"),
                               QStringLiteral("Para a Tag <TipoEnvio> igual a \"A\" e a Tag "
                                              "<CodigoServico> igual a \"1\", \"7\" e \"8\" a Tag "
                                              "<Integracao> não pode ser diferente de ’OLU’,  "
                                              "Verifique, Vide Manual de Integração OLU")};
    case 2:
    case 3:
        return AllowedCentrals{
            QLatin1String("|OLU|SINTER|CPI|"),
            QStringLiteral("Para a Tag <TipoEnvio> igual a \"A\" e a Tag <CodigoServico> igual a "
                           "\"2\" e \"3\" a Tag <Integracao> não pode ser diferente de ’OLU’, "
                           "’SINTER’, ’CPI’ (Cartorio Proteje Idoso),  Verifique, Vide Manual de "
                           "Integração OLU")};
    case 4:
    case 5:
    case 6:
        return AllowedCentrals{
            QLatin1String("|OLU|SIRC|CRC|IBGE|"),
            QStringLiteral("Para a Tag <TipoEnvio> igual a \"A\" e a Tag <CodigoServico> igual a "
                           "\"4\", \"5\" e \"6\" a Tag <Integracao> não pode ser diferente de "
                           "’OLU’, ’SIRC’, ’CRC’ e ’IBGE’,  Verifique, Vide Manual de Integração "
                           "OLU")};
    case 9:
    case 10:
        return AllowedCentrals{QLatin1String("|OLU|SINTER|"), notariesAndTitles};
    case 11:
        // Service 11 allows CORI and MLRI only for book type "17"; any other book, such as "2",
        // falls back to OLU and SINTER.
        if (tipoLivro == QLatin1String("17"))
            return AllowedCentrals{
                QLatin1String("|OLU|SINTER|CORI|MLRI|"),
                QStringLiteral("Para a Tag <TipoEnvio> igual a \"A\", a Tag <CodigoServico> igual "
                               "a \"11\" e Tag <TipoLivro> igual a \"17\" a Tag <Integracao> não "
                               "pode ser diferente de ’OLU’, ’SINTER’, ’CORI’ e ’MLRI’ ,  "
                               "Verifique, Vide Manual de Integração OLU")};
        return AllowedCentrals{QLatin1String("|OLU|SINTER|"), notariesAndTitles};
    default:
        return std::nullopt;
    }
}

} // namespace

// Returns false only when an update lacks Integracao. Every other outcome returns true and carries
// its refusals in verdict, so a missing block and a refused one stay distinct.
bool IndexValidator::checkIntegrationList(bool &verdict)
{
    ValidationState &s = m_context.state;
    const QString tipoEnvio = ValidationContext::textOf(s.vTipoEnvio);
    s.IXMLNodeIntegracao = s.IXMLDocumentColeta->root().findChild(QStringLiteral("Integracao"));
    const bool updating = passesList(tipoEnvio, QLatin1String("|A|"));
    if (!s.IXMLNodeIntegracao && updating) {
        m_context.reportOlu(
            QStringLiteral("Falta a tag <Integracao> no Arquivo XML Verifique! Vide Manual OLU"));
        verdict = false;
        return false;
    }
    // Only TipoEnvio A reaches the central checks; for other kinds vIntegracaoCentral is not
    // touched here.
    if (!updating)
        return true;

    // A list that cannot be read is dropped without a message of its own, and the file is
    // refused: left valid with an empty list, an update would travel without its document.
    try {
        s.vIntegracaoCentral.clear();
        s.IXMLNodeIntegracaoCentral = s.IXMLNodeIntegracao.findChild(QStringLiteral("Central"));
        // No Central at all is a refusal, but the method still returns true: the block exists and
        // only its contents fail.
        if (!s.IXMLNodeIntegracaoCentral) {
            if (tipoEnvio == QLatin1String("A")) {
                m_context.reportOlu(QStringLiteral(
                    "Para a Tag <TipoEnvio> igual a \"A\" a Tag <Integracao> tem que ter pelo "
                    "menos uma central para atualização Ex.: ’OLU’,  Verifique, Vide Manual de "
                    "Integração OLU"));
                verdict = false;
            }
            return true;
        }
        // An unreadable service code becomes 0, which allowedCentrals has no case for.
        const std::optional<qint32> service
            = readInteger(ValidationContext::textOf(s.vCodigoServico));
        const std::optional<AllowedCentrals> allowed
            = allowedCentrals(service.value_or(0), ValidationContext::textOf(s.vTipoLivro));
        for (XmlNode central = s.IXMLNodeIntegracaoCentral; central;
             central = central.nextElementSibling()) {
            // Kept pointing at the central being judged, so after the loop the state holds the
            // last Central visited.
            s.IXMLNodeIntegracaoCentral = central;
            const QString name = central.Text();
            // A name must first be one of the eight known centrals; only then is it held to the
            // service's own list.
            if (passesList(name, QLatin1String("|OLU|SIRC|CRC|SINTER|CORI|CPI|MLRI|IBGE|"))) {
                if (allowed && !passesList(name, allowed->list)
                    && tipoEnvio == QLatin1String("A")) {
                    m_context.reportOlu(allowed->message);
                    verdict = false;
                }
            } else {
                m_context.reportOlu(
                    QStringLiteral("Para a Tag <Integracao> foi encontrado ") + name
                    + QStringLiteral(" não pode ser Diferente de ’OLU’, ’SIRC’, ’CRC’, ’SINTER’, "
                                     "’CORI’, ’CPI’ (Cartorio Proteje Idoso) , ’MLRI’ (Meu "
                                     "Municipio) e ’IBGE’! Verifique, Vide Manual de Integração "
                                     "OLU"));
                verdict = false;
                // An unknown central discards the names gathered so far; the name itself is still
                // appended just below.
                s.vIntegracaoCentral.clear();
            }
            if (!name.isEmpty())
                s.vIntegracaoCentral += QLatin1Char('|') + name;
        }
        // Closes the list, so centrals OLU then SINTER give "|OLU|SINTER|", the same shape as the
        // lists matched against. With no non-empty names the result is a single bar.
        s.vIntegracaoCentral += QLatin1Char('|');
    } catch (const std::exception &) {
        s.vIntegracaoCentral.clear();
        verdict = false;
    }
    return true;
}

} // namespace tramora

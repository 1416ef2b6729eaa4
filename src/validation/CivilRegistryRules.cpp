/*
 * Checks the CRC and SIRC blocks of a collected XML against the act date, the sending type and the
 * centrals an update names. Each entry point stores its block from the document root in the shared
 * ValidationState and requires an act date. Before the cut-off date, or outside first sendings and
 * updates, only an empty block is refused. Otherwise the service's movement element is demanded
 * and, cut into its own file, validated against a schema. Faults go to context.report under the
 * CRC or SIRC label and yield false. An unparsable act date, or a service code other than 4, 5 or
 * 6 at movement lookup, throws std::invalid_argument.
 */
#include "validation/FieldChecks.h"
#include "validation/RuleSets.h"
#include "validation/SchemaValidation.h"
#include "validation/SubDocumentFile.h"
#include "validation/ValidationContext.h"
#include "workspace/ProcessValues.h"

#include <QFileInfo>

#include <stdexcept>

namespace tramora {

namespace {

// What each civil-registry service sends to the registries: the CRC movement below
// CARGAREGISTROS, and the SIRC movement with its schema and the opening of its message.
struct CivilRegistryAct
{
    QLatin1StringView crcMovement;
    QString crcMissingMessage;
    QLatin1StringView sircMovement;
    QLatin1StringView sircSchema;
    QString sircMissingOpening;
};

// A missing service code reads as 0 and throws like any other code outside 4, 5 and 6.
CivilRegistryAct civilRegistryAct(const ValidationContext &context)
{
    switch (context.serviceCode().value_or(0)) {
    case 4:
        return {QLatin1StringView("MOVIMENTONASCIMENTOTN"),
                QStringLiteral("Falta no XML :\r\nA tag <MOVIMENTONASCIMENTOTN> não pode estar "
                               "Vazia para ser enviada pela OLU  Verifique ! Vide Manual OLU "),
                QLatin1StringView("movimentoNascimentoTO"),
                QLatin1StringView("MovimentoNascimentoTO.xsd"),
                QStringLiteral("Falta no XML :\r\nA tag <SIRC> \\ Nascimento só pode ser enviada "
                               "pela OLU quando a data do Ato for maior ")};
    case 5:
        return {QLatin1StringView("MOVIMENTOCASAMENTOTC"),
                QStringLiteral("Falta no XML :\r\nA tag <MOVIMENTOCASAMENTOTC> não pode estar "
                               "Vazia para ser enviada pela OLU  Verifique ! Vide Manual OLU "),
                QLatin1StringView("movimentoCasamentoTO"),
                QLatin1StringView("MovimentoCasamentoTO.xsd"),
                QStringLiteral("Falta no XML :\r\nA tag <SIRC> \\ Casamento  só pode ser enviada "
                               "pela OLU quando a data do Ato for maior ")};
    case 6:
        return {QLatin1StringView("MOVIMENTOOBITOTO"),
                QStringLiteral("Falta no XML :\r\nA tag <CMOVIMENTOOBITOTORC> não pode estar Vazia "
                               "para ser enviada pela OLU  Verifique ! Vide Manual OLU "),
                QLatin1StringView("movimentoObitoTO"), QLatin1StringView("MovimentoObitoTO.xsd"),
                QStringLiteral("Falta no XML :\r\nA tag <SIRC> \\ Obito só pode ser enviada pela "
                               "OLU quando a data do Ato for maior ")};
    default:
        throw std::invalid_argument("only birth, marriage and death acts carry civil-registry "
                                    "blocks");
    }
}

// Both callers check for empty text first, so this throws only for text that is present but does
// not parse as a date.
QDate actDate(const ValidationContext &context)
{
    const std::optional<QDate> date
        = context.oluDate(ValidationContext::textOf(context.state.vDataAto));
    if (!date)
        throw std::invalid_argument("the act date is not a date");
    return *date;
}

// Cuts the element out into the temporary folder, under the prefix and the index file's
// name, and validates it against the schema. Every fault becomes one message under the
// label; the cut-out file is gone afterwards, whatever happened.
bool validateBlock(ValidationContext &context, const QString &Arquivo, const XmlNode &element,
                   const QString &prefix, const QString &schemaName, const QString &label)
{
    const ProcessValues &values = context.values();
    // The file name joins the prefix to the index file's name, e.g. prefix CRC_ and Arquivo
    // /in/ato.xml give vCaminhoTemp/CRC_ato.xml.
    const SubDocumentFile FileXML(
        values.vCaminhoTemp + QLatin1Char('/') + prefix + QFileInfo(Arquivo).fileName(), element);
    const QString FileXsd = values.vCaminhoSchema + QLatin1Char('/') + schemaName;

    QString RetornoXsd;
    // The validator passes what it cannot parse; a block whose markup did not survive the
    // cut (a name outside the code page, say) must not travel unchecked.
    try {
        // A parse error's text becomes the reported fault, and the schema check is then skipped.
        XmlDocument::load(FileXML.path());
    } catch (const XmlError &error) {
        RetornoXsd = QString::fromUtf8(error.what());
    }
    // An empty result from ValidarXmlComXsd is taken as a valid block.
    if (RetornoXsd.isEmpty())
        RetornoXsd = ValidarXmlComXsd(FileXML.path(), FileXsd);
    if (RetornoXsd.isEmpty())
        return true;
    context.report(label, RetornoXsd, Arquivo);
    return false;
}

bool isFirstSendingOrUpdate(const ValidationState &s)
{
    // passesList upper-cases both sides and looks for a substring, so "P", "a" and "A" pass, "X"
    // fails, and an empty sending type fails.
    return passesList(ValidationContext::textOf(s.vTipoEnvio), QStringLiteral("|P|A|"));
}

// An update ("A" exactly) that names the registry among its centrals must carry its block.
bool updateNamesCentral(const ValidationState &s, const QString &central)
{
    // Here the central's name is looked for in vIntegracaoCentral, e.g. "CRC" is found in
    // "|CRC|SIRC|".
    return ValidationContext::textOf(s.vTipoEnvio) == QLatin1String("A")
        && passesList(central, s.vIntegracaoCentral);
}

} // namespace

bool ValidaArquivoCrc(ValidationContext &context, const QString &Arquivo)
{
    ValidationState &s = context.state;
    const QString label = QStringLiteral("CRC");
    const auto fail = [&](const QString &message) {
        context.report(label, message, Arquivo);
        return false;
    };
    // The node is stored before any check, so the state holds it even when the function fails
    // early.
    s.IXMLNodeCRC = s.IXMLDocumentColeta->root().findChild(QStringLiteral("Crc"));

    // Emptiness is checked before actDate, so a missing date is reported rather than thrown.
    if (ValidationContext::textOf(s.vDataAto).isEmpty())
        return fail(
            QStringLiteral("Falta no XML :\r\nA tag <CRC> só pode ser enviada pela OLU quando a "
                           "data do Ato não for vazia Verifique ! Vide Manual OLU "));
    const QDate dataAto = actDate(context);
    const XmlNode &crc = s.IXMLNodeCRC;

    // The comparison is strict: an act dated exactly vDataLimiteVersao15 gets the full check. SIRC
    // uses <=, so an act on its limit date gets only the light check.
    if (!isFirstSendingOrUpdate(s) || dataAto < context.values().vDataLimiteVersao15) {
        // The message names 08/06/2018 although the window opens on 30/06/2018.
        if (crc && crc.childCount() == 0)
            return fail(QStringLiteral(
                "Falta no XML :\r\nA tag <CRC> só pode ser enviada pela OLU quando a data do Ato "
                "for maior que \"08/06/2018\" Verifique ! Vide Manual OLU "));
        return true;
    }

    // A present block must be non-empty and must hold CARGAREGISTROS with the service's movement
    // inside.
    if (crc) {
        if (crc.childCount() == 0)
            return fail(QStringLiteral("Falta na tag <CRC> nao e permitido o envio de tag vazia "
                                       "Verifique! Vide Manual OLU"));
        const XmlNode vCRC_CARGAREGISTROS = crc.findChild(QStringLiteral("CARGAREGISTROS"));
        if (!vCRC_CARGAREGISTROS)
            return fail(
                QStringLiteral("Falta no XML :\r\nA tag <CARGAREGISTROS> não pode estar Vazia para "
                               "ser enviada pela OLU  Verifique ! Vide Manual OLU "));
        // The service code is read only once CARGAREGISTROS was found, so a wrong code throws only
        // for a CRC that got this far.
        const CivilRegistryAct act = civilRegistryAct(context);
        if (!vCRC_CARGAREGISTROS.findChild(act.crcMovement))
            return fail(act.crcMissingMessage);
        // The whole CARGAREGISTROS element is validated against cargaRegistrosCompleto.xsd, not
        // just the movement.
        return validateBlock(context, Arquivo, vCRC_CARGAREGISTROS, QStringLiteral("CRC_"),
                             QStringLiteral("cargaRegistrosCompleto.xsd"), label);
    }
    // An absent block is accepted unless an update names CRC among its centrals.
    if (updateNamesCentral(s, QStringLiteral("CRC")))
        return fail(QStringLiteral(
            "Falha na Tag <Crc> foi encontrado na Tag <Interacao> a Central \"CRC\" \r\nmas não "
            "foi encontrado a Tag <CRC> no .xml(OLU)\r\n Verifique ! Vide Manual OLU "));
    return true;
}

bool ValidaArquivoSirc(ValidationContext &context, const QString &Arquivo)
{
    ValidationState &s = context.state;
    const ProcessValues &values = context.values();
    const QString label = QStringLiteral("SIRC");
    const auto fail = [&](const QString &message) {
        context.report(label, message, Arquivo);
        return false;
    };
    s.IXMLNodeSirc = s.IXMLDocumentColeta->root().findChild(QStringLiteral("Sirc"));

    if (ValidationContext::textOf(s.vDataAto).isEmpty())
        return fail(
            QStringLiteral("Falta no XML :\r\nA tag <SIRC> só pode ser enviada pela OLU quando a "
                           "data do Ato não for vazia Verifique ! Vide Manual OLU "));
    const QDate dataAto = actDate(context);
    const XmlNode &sirc = s.IXMLNodeSirc;
    // The quoted short date of vDataLimiteVersao13 is reused in two messages.
    const QString dataLimite
        = QLatin1Char('"') + shortDate(values.vDataLimiteVersao13) + QLatin1Char('"');

    if (!isFirstSendingOrUpdate(s) || dataAto <= values.vDataLimiteVersao13) {
        if (sirc && sirc.childCount() == 0)
            return fail(QStringLiteral("Falta no XML :\r\nA tag <SIRC> só pode ser enviada pela "
                                       "OLU quando a data do Ato for maior ")
                        + dataLimite + QLatin1Char(' ')
                        + QStringLiteral(" Verifique ! Vide Manual OLU "));
        return true;
    }

    // Only a block with children goes on to the movement lookup. An empty or absent block falls to
    // the checks below.
    if (sirc && sirc.childCount() > 0) {
        const CivilRegistryAct act = civilRegistryAct(context);
        const XmlNode movement = sirc.findChild(act.sircMovement);
        if (!movement)
            return fail(act.sircMissingOpening + dataLimite
                        + QStringLiteral(" e não pode estar Vazia ")
                        + QStringLiteral(" Verifique ! Vide Manual OLU "));
        // Only the movement element is cut out and checked, against the schema the service code
        // selects.
        return validateBlock(context, Arquivo, movement, QStringLiteral("SIRC_"), act.sircSchema,
                             label);
    }
    // The versions are compared as text, so "2.0" and "2.1" count and "1.9" does not. From then on
    // an empty present block fails even when no central names SIRC.
    const bool emptyFromVersion20 = sirc && s.vVersaoXml.compare(QLatin1String("2.0")) >= 0;
    if (emptyFromVersion20 || (!sirc && updateNamesCentral(s, QStringLiteral("SIRC"))))
        return fail(QStringLiteral(
            "Falha na Tag <SIRC> foi encontrado na Tag <Interacao> a Central \"SIRC\" \r\nmas não "
            "foi encontrado a Tag <SIRC> no .xml(OLU)\r\n Verifique ! Vide Manual OLU "));
    return true;
}

} // namespace tramora

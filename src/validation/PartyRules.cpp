/*
 * Checks one party of an act: first that each of its seven tags is present, then, depending on the
 * service code, its CPF/CNPJ, birth date and role. ValidaParte reads the party nodes stored in
 * ValidationState. It reports each fault through reportOlu and goes on, so all faults are listed,
 * and returns false when any was found. Services 4 to 6 get the document-number and birth-date
 * checks, and services 1, 4, 5, 6 and 8 get a role rule. For services 4 to 6 a filled CpfCnpj node
 * is rewritten to its digits, so later readers see the filtered value.
 */
#include "validation/FieldChecks.h"
#include "validation/RuleSets.h"
#include "validation/ValidationContext.h"

#include <array>

namespace tramora {

namespace {

struct PartyTag
{
    // A member pointer into ValidationState, so one table drives the presence check for all seven
    // party nodes.
    XmlNode ValidationState::*node;
    const char *tag;
};

bool isCivilRegistry(qint32 service)
{
    // Services 4, 5 and 6, the codes that get the document and birth checks below.
    return service >= 4 && service <= 6;
}

// The role rule of the service: the list (or exact value) the lower-cased role must match and
// the message when it does not. Services without a role rule have none.
struct RoleRule
{
    QString allowed;
    // When true the role must equal allowed exactly; when false, allowed is a bar-delimited list
    // that the role must pass.
    bool exact;
    QString message;
};

// Only services 1, 4, 5, 6 and 8 have a rule; any other code, including 0 for an unreadable one,
// leaves roles unchecked.
std::optional<RoleRule> roleRuleOf(qint32 service)
{
    switch (service) {
    case 1:
        return RoleRule{QStringLiteral("cliente"), true,
                        QStringLiteral("Para a tag <CodigoServico> = 1, o valor Tag <TipoDaParte> "
                                       "não pode ser diferente de \"Cliente\"! Verifique, Vide "
                                       "Manual de Integração OLU")};
    case 4:
        return RoleRule{QStringLiteral("|criança|filiação|declarante|"), false,
                        QStringLiteral("Para a tag <TipoDaParte> o valor não pode ser diferente de "
                                       "\"Criança, Filiação ou Declarante\"! Verifique, Vide "
                                       "Manual de Integração OLU")};
    case 5:
        return RoleRule{
            QStringLiteral(
                "|nubente 1|nubente 2|testemunha|filiação nubente 1|filiação nubente 2|"),
            false,
            QStringLiteral("Para a tag <TipoDaParte> o valor não pode ser diferente de \"Nubente "
                           "1, Nubente 2, Testemunha, Filiação nubente 1 ou Filiação nubente 2|\"! "
                           "Verifique, Vide Manual de Integração OLU")};
    case 6:
        return RoleRule{QStringLiteral("|falecido|declarante|filiação|"), false,
                        QStringLiteral("Para a tag <TipoDaParte> o valor não pode ser diferente de "
                                       "\"Falecido, Declarante ou  Filiação\"! Verifique, Vide "
                                       "Manual de Integração OLU")};
    case 8:
        return RoleRule{QStringLiteral("devedor"), true,
                        QStringLiteral("Para a tag <TipoDaParte> o valor não pode ser diferente de "
                                       "\"Devedor\"! Verifique, Vide Manual de Integração OLU")};
    default:
        return std::nullopt;
    }
}

// A party whose own birth is the act's subject, or who marries or died: its birth date counts.
bool birthDateMatters(const QString &role)
{
    return passesList(role, QStringLiteral("|criança|nubente 1|nubente 2|falecido|"));
}

// An empty birth date is refused for a birth registration (book 6) and, for book 10, only when
// ExOficio holds a value outside "I" and "E" (which the summary rules refuse before the parties
// are reached). Marriage and death registrations may lack the date of a party, whose birth
// can be unknown to the office.
bool emptyBirthDateRefused(const ValidationContext &context)
{
    const ValidationState &s = context.state;
    // An unreadable book type counts as 0, whose empty birth date is never refused.
    const qint32 book = context.bookType().value_or(0);
    // Book 6 returns true. Book 10 returns true with ExOficio "X" and false with "I", "E" or an
    // empty value. Book 5 returns false.
    if (book != 6 && book != 10)
        return false;
    // After the test above, only book 10 reaches this branch.
    if (book >= 7 && book <= 10) {
        const QString exOficio = ValidationContext::textOf(s.vExOficio);
        return !exOficio.isEmpty() && !passesList(exOficio, QStringLiteral("|I|E|"));
    }
    return true;
}

} // namespace

bool ValidaParte(ValidationContext &context)
{
    ValidationState &s = context.state;
    bool result = true;
    const auto fail = [&](const QString &message) {
        context.reportOlu(message);
        result = false;
    };

    using S = ValidationState;
    static constexpr std::array<PartyTag, 7> tags{{
        {&S::vNomeParte, "Nome"},
        {&S::vDataNascimentoParte, "DataNascimento"},
        {&S::vNaturalParte, "Natural"},
        {&S::vUFParte, "UF"},
        {&S::vCpfCnpjParte, "CpfCnpj"},
        {&S::vTipoDaParteParte, "TipoDaParte"},
        {&S::vDocumentosParte, "Documentos"},
    }};
    for (const PartyTag &row : tags) {
        const bool present = bool(s.*row.node);
        // The message is built only for a missing tag: every party of every act passes here.
        if (!present) {
            const QString tag = QLatin1String(row.tag);
            // A true answer from ensurePresent clears the result without a separate fail call.
            if (context.ensurePresent(s.*row.node, tag,
                                      QStringLiteral("Falta a Tag <") + tag
                                          + QStringLiteral("> no Arquivo XML")))
                result = false;
        }
        if (present && row.node == &S::vCpfCnpjParte) {
            const QString written = s.vCpfCnpjParte.Text();
            // The 14-character limit applies to the text as written, punctuation included, for
            // every service; "123.456.789-09" has 14 characters and passes.
            if (written.size() > 14)
                fail(QStringLiteral("Para a tag <CpfCnpj>, o valor ") + written
                     + QStringLiteral(" esta com excesso de caracter! Verifique, Vide Manual de "
                                      "Integração OLU"));
        }
    }

    const qint32 service = context.serviceCode().value_or(0);
    if (isCivilRegistry(service)) {
        if (!s.vCpfCnpjParte.Text().isEmpty()) {
            // Punctuation is stripped and the digits written back to the node, so "123.456.789-09"
            // becomes "12345678909".
            const QString digits = FilterChars(s.vCpfCnpjParte.Text(), decimalDigits());
            s.vCpfCnpjParte.setText(digits);
            // The check-digit test gets the document kind that TipoCpfCnpj derives from the
            // digits, and the office's CNJ code.
            if (!ValidaCnpjCnpfPis(digits, TipoCpfCnpj(digits),
                                   ValidationContext::textOf(s.vCnjCartorio)))
                fail(QStringLiteral("Para a tag <CpfCnpj>, o valor ") + digits
                     + QStringLiteral(" o Digito verificador tem que ser Válido! Verifique, Vide "
                                      "Manual de Integração OLU"));
            // Only digit counts of 9, 11 and 14 pass this test.
            if (digits.size() != 9 && digits.size() != 11 && digits.size() != 14)
                fail(QStringLiteral("Para a tag <CpfCnpj>, se tiver valor o mesmo tem que ser 11 "
                                    "ou 14 Caracteres! Verifique, Vide Manual de Integração OLU"));
        }

        // Roles are compared lower-cased, so "Criança" matches "criança".
        const QString role = ValidationContext::lowerInPlace(s.vTipoDaParteParte);
        if (birthDateMatters(role)) {
            const QString birth = s.vDataNascimentoParte.Text();
            if (birth.isEmpty()) {
                if (emptyBirthDateRefused(context))
                    fail(QStringLiteral(
                        "Para a tag <TipoDaParte> \"criança , nubente 1, nubente 2, ou falecido\" "
                        "a tag <DataNascimento> tem que ser valida conforme padrao OLU! "
                        "Verifique, Vide Manual de Integração OLU"));
            } else if (!IsDateOLU(dayFirstText(birth), context.today())) {
                fail(QStringLiteral(
                    "Para a tag <TipoDaParte> \"criança , nubente 1, nubente 2, ou falecido\" a "
                    "tag <DataNascimento> tem que ser valida ou maior que a Data Atual, conforme "
                    "padrao OLU! Verifique, Vide Manual de Integração OLU"));
            }
        }
    }

    // Runs for every service that has a rule, civil registry or not, after the checks above.
    if (const std::optional<RoleRule> rule = roleRuleOf(service)) {
        const QString role = ValidationContext::lowerInPlace(s.vTipoDaParteParte);
        const bool allowed = rule->exact ? role == rule->allowed : passesList(role, rule->allowed);
        if (!allowed)
            fail(rule->message);
    }
    return result;
}

} // namespace tramora

/*
 * Holds the validation state together with references to the history, clock, start-up values and
 * parameters. It provides the reporting, presence-check and text helpers that the rule sets share.
 */
#include "validation/ValidationContext.h"

#include "common/Clock.h"
#include "common/LgpdInformationTypes.h"
#include "store/History.h"
#include "validation/FieldChecks.h"
#include "workspace/ProcessValues.h"

namespace tramora {

// Only references are kept, so history, clock, values and parametros must outlive the context.
ValidationContext::ValidationContext(History &history, const Clock &clock,
                                     const ProcessValues &values, const Parametros &parametros)
    : m_history(history)
    , m_clock(clock)
    , m_values(values)
    , m_parametros(parametros)
{ }

void ValidationContext::report(const QString &label, const QString &message, const QString &path)
{
    // The message is stored before logging, so vMensagemErro always holds the last reported
    // message even if InserirLog throws.
    state.vMensagemErro = message;
    m_history.InserirLog(label, state.vMensagemErro, path.isEmpty() ? state.vArquivoXML : path);
}

bool ValidationContext::ensurePresent(XmlNode &node, const QString &tagName, const QString &message)
{
    // An existing node is left untouched and nothing is reported.
    if (node)
        return false;
    // The element is created detached and owned by the document, which frees it on destruction.
    // setText then leaves it one empty text node, so Text() later returns "" without changing the
    // tree.
    node = state.IXMLDocumentColeta->createElement(tagName);
    node.setText(QString());
    reportOlu(message);
    return true;
}

const QString &ValidationContext::lgpdInformationTypes()
{
    // Comparing a list with a copy of itself looks at no element.
    if (m_lgpdText.isNull() || m_lgpdLines != m_values.vLgpdTipoInforcacao) {
        m_lgpdLines = m_values.vLgpdTipoInforcacao;
        m_lgpdText = lgpdInformationTypeText(m_lgpdLines);
    }
    return m_lgpdText;
}

QString ValidationContext::textOf(const XmlNode &node)
{
    return node ? node.Text() : QString();
}

QString ValidationContext::upperInPlace(const XmlNode &node)
{
    if (!node)
        return QString();
    const QString text = asciiUpper(node.Text());
    node.setText(text);
    return text;
}

QString ValidationContext::lowerInPlace(const XmlNode &node)
{
    if (!node)
        return QString();
    const QString text = asciiLower(node.Text());
    node.setText(text);
    return text;
}

QDateTime ValidationContext::now() const
{
    return m_clock.now();
}

QDate ValidationContext::today() const
{
    return m_clock.now().date();
}

std::optional<QDate> ValidationContext::oluDate(const QString &oluText) const
{
    // Today's date from the clock is passed along with the rearranged text, so a date read there
    // depends on the injected clock and not on the system time.
    return readDayFirstDate(dayFirstText(oluText), today());
}

std::optional<qint32> ValidationContext::serviceCode() const
{
    return readInteger(textOf(state.vCodigoServico));
}

std::optional<qint32> ValidationContext::bookType() const
{
    return readInteger(textOf(state.vTipoLivro));
}

QString shortDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace tramora

/*
 * Judges one dropped set through the validator's shared ValidationState. judge stores the index
 * path, checks the index's structure, then uses decideDocument to set the document's release flag.
 * It accepts the set only when all eight release flags are set. Each refusal stores its message in
 * the state and logs it to the history against the dropped name. The index is logged under OLU and
 * the document under PDF. decideDocument picks the rule from the service code: 2 to 11 checks the
 * document or lets it travel without one, 1 checks it only when present, and any other code
 * releases it.
 */
#include "batch/SetJudgment.h"

#include "batch/BatchMessages.h"
#include "pdf/PdfDocumentRules.h"
#include "store/History.h"
#include "validation/FieldChecks.h"
#include "validation/IndexValidator.h"

#include <QFileInfo>

#include <stdexcept>

namespace tramora {

namespace {

const QString olu = QStringLiteral("OLU");
const QString pdf = QStringLiteral("PDF");

// Compares the version text as strings, not numbers. For example, "2.1" passes and "1.9" does not.
bool fromVersion20(const ValidationState &state)
{
    return state.vVersaoXml.compare(QLatin1String("2.0")) >= 0;
}

} // namespace

SetJudgment::SetJudgment(IndexValidator &validator, PdfDocumentRules &documents, History &history)
    : m_validator(validator)
    , m_documents(documents)
    , m_history(history)
{ }

ValidationState &SetJudgment::state()
{
    return m_validator.context().state;
}

bool SetJudgment::judge(const QString &indexPath, const QString &Arquivo,
                        const DocumentDropper &drop)
{
    ValidationState &s = state();
    // The engine keeps the index path and derives the others from it.
    s.vArquivoXML = indexPath;
    if (!m_validator.ValidaArquivoXML(indexPath)) {
        s.vMensagemErro = batchmsg::structureFailure();
        m_history.InserirLog(olu, s.vMensagemErro, Arquivo);
        return false;
    }
    // Stored before allReleased reads it, so a document refused here fails the set along with the
    // other release flags.
    s.vLiberaEnvioPDF = decideDocument(Arquivo, drop);
    if (!allReleased()) {
        s.vMensagemErro = batchmsg::attachmentsRefused(s);
        m_history.InserirLog(olu, s.vMensagemErro, Arquivo);
        return false;
    }
    return true;
}

bool SetJudgment::decideDocument(const QString &Arquivo, const DocumentDropper &drop)
{
    ValidationState &s = state();
    // A missing service code, or one whose text is not an integer, becomes 0. That falls through
    // to the final return true and releases the document unchecked.
    const qint32 code = s.vCodigoServico ? readInteger(s.vCodigoServico.Text()).value_or(0) : 0;
    const bool documentExists = QFileInfo::exists(s.vArquivoPDF);

    if (code >= 2 && code <= 11) {
        try {
            const bool travelsWithout = s.vTipoEnvio && s.vTipoEnvio.Text() == QLatin1String("A")
                && !s.vIntegracaoCentral.contains(olu, Qt::CaseInsensitive) && fromVersion20(s);
            if (travelsWithout) {
                // The set travels without its document, so an existing one is handed to the
                // caller's dropper to be removed. Nothing is dropped when no dropper is given.
                if (documentExists && drop)
                    drop(s.vArquivoPDF);
                return true;
            }
            // The document's own name may carry its extension in any letter case.
            if (s.vArquivoPDF.endsWith(QLatin1String(".p7s"), Qt::CaseInsensitive)
                && fromVersion20(s)) {
                s.vMensagemErro = batchmsg::p7sNoLongerAllowed();
                m_history.InserirLog(pdf, s.vMensagemErro, Arquivo);
                return false;
            }
            // Any exception from this check, or from the tests above it, is caught below and
            // logged as a failed document check.
            return m_documents.ValidaArquivoPDF(s, s.vArquivoPDF);
        } catch (const std::exception &) {
            s.vMensagemErro = batchmsg::documentCheckFailed();
            m_history.InserirLog(pdf, s.vMensagemErro, Arquivo);
            return false;
        }
    }
    // Outside the try, so an exception from this check reaches judge's caller instead of being
    // logged here.
    if (code == 1 && documentExists)
        return m_documents.ValidaArquivoPDF(s, s.vArquivoPDF);
    return true;
}

bool SetJudgment::allReleased() const
{
    const ValidationState &s = m_validator.state();
    return s.vLiberaEnvioPDF && s.vLiberaEnvioCrc && s.vLiberaEnvioSirc && s.vLiberaEnvioSinter
        && s.vLiberaEnvioCori && s.vLiberaEnvioCPI && s.vLiberaEnvioMlri && s.vLiberaEnvioIbge;
}

} // namespace tramora

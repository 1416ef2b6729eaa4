#pragma once

#include "validation/ValidationContext.h"

#include <QString>

#include <functional>
#include <memory>

namespace tramora {

class Clock;
class History;
struct Parametros;
struct ProcessValues;

// Judges one index file against the central's publishing standard, reporting every
// inconsistency to the history as it is found. The validation state stays as the last
// validation left it, for the batch run to read.
class IndexValidator final
{
public:
    IndexValidator(History &history, const Clock &clock, const ProcessValues &values,
                   const Parametros &parametros);

    // True when the index file may be packaged. Any failure raised while judging the file
    // refuses it without a message of the validator's own.
    bool ValidaArquivoXML(const QString &Arquivo);

    // How the index is read; the batch run reads it away from the window's thread beforehand.
    // An empty loader reads the file here.
    using DocumentLoader = std::function<std::unique_ptr<XmlDocument>(const QString &path)>;
    void setDocumentLoader(DocumentLoader loader) { m_loader = std::move(loader); }

    const ValidationState &state() const { return m_context.state; }
    ValidationContext &context() { return m_context; }

private:
    bool validate(const QString &Arquivo);
    bool checkVersion();
    void locateCompanions(const QString &Arquivo);
    void readSummaryNodes();
    bool runServiceRules();
    bool checkParties(bool &verdict);
    bool checkIntegrationList(bool &verdict);
    void decideSideDocuments();

    ValidationContext m_context;
    DocumentLoader m_loader;
};

} // namespace tramora

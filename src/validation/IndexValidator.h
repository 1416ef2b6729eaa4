#pragma once

#include "common/FolderFiles.h"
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

    // Where companions whose names differ in letter case are looked up; the batch run forgets
    // them at every pass, so files dropped since are seen.
    FolderListings &folderListings() { return m_listings; }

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
    FolderListings m_listings;
};

} // namespace tramora

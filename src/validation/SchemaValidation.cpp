/*
 * Checks an XML file against an XSD schema and returns the schema faults as text, one per line.
 * Compiled schemas are cached per path and recompiled when the file's size or modification time
 * changes. Validation errors are collected through a libxml2 callback, and each fault is
 * attributed to its element and every ancestor. A document walk then lists each element's first
 * fault in document order, joined by CRLF.
 */
#include "validation/SchemaValidation.h"

#include "platform/PathEncoding.h"
#include "validation/XmlDocument.h"
#include "validation/XmlSafety.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tramora {

namespace {

struct Fault
{
    xmlNode *element;
    QString reason;
};

struct FaultCollector
{
    std::vector<Fault> faults;
    QString schemaErrors;
};

// Climbs from the node libxml2 blamed (a text node, say) to the element holding it. A fault with
// no node, or none inside an element, falls to the root element.
xmlNode *owningElement(xmlNode *node, xmlDoc *doc)
{
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->parent;
    return node ? node : xmlDocGetRootElement(doc);
}

// Keeps every reported message, even an empty one, in the order libxml2 reports them;
// firstFaultPerElement discards the empty ones later.
void collectValidationFault(void *data, xmlErrorPtr error)
{
    auto *collector = static_cast<FaultCollector *>(data);
    auto *node = static_cast<xmlNode *>(error->node);
    collector->faults.push_back(
        {node, QString::fromUtf8(error->message ? error->message : "").trimmed()});
}

// Joins the schema parser's messages with single spaces, so that one SchemaError can carry them
// all.
void collectSchemaFault(void *data, xmlErrorPtr error)
{
    auto *collector = static_cast<FaultCollector *>(data);
    if (!collector->schemaErrors.isEmpty())
        collector->schemaErrors += QLatin1Char(' ');
    collector->schemaErrors += QString::fromUtf8(error->message ? error->message : "").trimmed();
}

struct SchemaDeleter
{
    void operator()(xmlSchema *schema) const { xmlSchemaFree(schema); }
};

std::unique_ptr<xmlSchema, SchemaDeleter> compileSchema(const QString &FileXsd)
{
    if (!QFile::exists(FileXsd))
        throw SchemaError(QStringLiteral("O schema %1 não foi encontrado").arg(FileXsd));
    FaultCollector collector;
    const QByteArray path = pathForLibraries(FileXsd);
    // The path goes through pathForLibraries so that libxml2 opens the file by the name it
    // expects, and relative includes inside the schema resolve from there.
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.constData());
    if (!parser)
        throw SchemaError(QStringLiteral("Não foi possível ler o schema %1").arg(FileXsd));
    xmlSchemaSetParserStructuredErrors(parser, collectSchemaFault, &collector);
    xmlSchema *schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    // The parser context is already freed here, but its messages are in the collector, which lives
    // until the throw.
    if (!schema)
        throw SchemaError(
            QStringLiteral("O schema %1 é inválido: %2").arg(FileXsd, collector.schemaErrors));
    return std::unique_ptr<xmlSchema, SchemaDeleter>(schema);
}

// Compiled schemas, kept as long as their file is unchanged: compiling one costs more than
// validating a civil-registry block against it many times over.
std::shared_ptr<xmlSchema> cachedSchema(const QString &FileXsd)
{
    struct Entry
    {
        qint64 size = -1;
        QDateTime modified;
        std::shared_ptr<xmlSchema> schema;
    };
    static std::mutex mutex;
    static std::map<QString, Entry> cache;

    const QFileInfo file(FileXsd);
    const std::lock_guard lock(mutex);
    // operator[] creates an empty entry on first use, so its null schema forces a compile. When
    // compileSchema throws, the entry keeps no schema and the next call tries again. The lock is
    // held while compiling, so concurrent callers for any path wait.
    Entry &entry = cache[FileXsd];
    if (!entry.schema || entry.size != file.size() || entry.modified != file.lastModified()) {
        // Handing out a shared_ptr means a caller still validating against an old schema keeps it
        // alive after a recompile replaces the entry.
        entry.schema
            = std::shared_ptr<xmlSchema>(compileSchema(FileXsd).release(), SchemaDeleter());
        entry.size = file.size();
        entry.modified = file.lastModified();
    }
    return entry.schema;
}

// Each element answers for the first fault found in its own subtree, as validating that
// element alone would; a fault therefore appears on its element and on every ancestor.
QHash<xmlNode *, QString> firstFaultPerElement(const std::vector<Fault> &faults, xmlDoc *doc)
{
    QHash<xmlNode *, QString> first;
    // Example: fault A on <b> inside <a>, then fault B on <c> inside <a>. A marks b and a. B marks
    // c, then stops at a, so a keeps A.
    for (const Fault &fault : faults) {
        if (fault.reason.isEmpty())
            continue;
        for (xmlNode *node = owningElement(fault.element, doc);
             node && node->type == XML_ELEMENT_NODE; node = node->parent) {
            if (first.contains(node))
                break; // its ancestors hold an earlier fault already
            first.insert(node, fault.reason);
        }
    }
    return first;
}

// Pre-order walk over the nodes from lastChild backwards to the first: an element, then its
// children, siblings in document order.
void LerXml(xmlNode *lastChild, const QHash<xmlNode *, QString> &reasons, QString &faultText)
{
    std::vector<xmlNode *> pending;
    // The loop starts from the last child and walks backwards, so the first child ends on top of
    // the stack and is popped first.
    for (xmlNode *child = lastChild; child; child = child->prev)
        pending.push_back(child);
    while (!pending.empty()) {
        xmlNode *element = pending.back();
        pending.pop_back();
        if (element->type != XML_ELEMENT_NODE)
            continue;
        const QString reason = reasons.value(element);
        if (!reason.isEmpty()) {
            if (!faultText.isEmpty())
                faultText += QLatin1String("\r\n");
            faultText += reason;
        }
        for (xmlNode *child = element->last; child; child = child->prev)
            pending.push_back(child);
    }
}

} // namespace

QString ValidarXmlComXsd(const QString &FileXML, const QString &FileXsd)
{
    prepareXmlLibrary();
    // The schema is fetched before the XML is read, so a missing or invalid schema raises
    // SchemaError even when the XML file is also unreadable.
    const std::shared_ptr<xmlSchema> schema = cachedSchema(FileXsd);

    std::unique_ptr<XmlDocument> document;
    try {
        document = XmlDocument::load(FileXML);
    } catch (const XmlError &) {
        // An XML file that cannot be loaded or parsed yields an empty text, the same result as a
        // file with no faults.
        return QString();
    }

    FaultCollector collector;
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema.get());
    if (!validator)
        throw SchemaError(QStringLiteral("Não foi possível criar o validador de %1").arg(FileXsd));
    xmlSchemaSetValidStructuredErrors(validator, collectValidationFault, &collector);
    // The return code is not looked at; only the faults gathered by the callback make up the
    // result.
    xmlSchemaValidateDoc(validator, document->raw());
    xmlSchemaFreeValidCtxt(validator);

    QString faultText;
    // document->raw()->last is the last top-level node of the document, so the walk covers the
    // root element and everything under it.
    LerXml(document->raw()->last, firstFaultPerElement(collector.faults, document->raw()),
           faultText);
    return faultText;
}

} // namespace tramora

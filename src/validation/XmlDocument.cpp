/*
 * Wraps libxml2 for index files. Loading reads at most maxIndexFileBytes and parses with untrusted
 * options. Documents that are not well formed, that carry a DOCTYPE or that lack a root are
 * refused, and white-space-only text is dropped. XmlNode is a handle on one node that matches
 * child names as the file writes them, prefix included, and reads or rewrites text. XmlDocument
 * owns the tree plus every detached element it creates, freeing them together.
 */
#include "validation/XmlDocument.h"

#include "platform/FileReading.h"
#include "validation/XmlSafety.h"
#include "validation/XmlTreeWalk.h"

#include <QFile>

#include <algorithm>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

namespace tramora {

namespace {

QString fromXml(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

QByteArray toXml(const QString &text)
{
    return text.toUtf8();
}

// The file's bytes up to one past the limit, also when the file grows while it is read. The
// buffer follows the file's size: asking for the whole limit at once would make every small
// index cost an allocation of the limit.
QByteArray readAtMost(ReadOnlyFile &file, const QString &path, qint64 size, qint64 limit)
{
    // Example: a 100-byte file under a 10 MB limit gets a 101-byte buffer. If the file has grown
    // and fills it, the buffer doubles to 202, and doubling never goes past limit + 1 bytes.
    QByteArray bytes(std::min(size, limit) + 1, Qt::Uninitialized);
    qint64 have = 0;
    // The loop ends once limit + 1 bytes are held or the file reports its end. Holding limit + 1
    // bytes is how the caller tells that the file is over the limit.
    while (have <= limit) {
        if (have == bytes.size())
            bytes.resize(std::min(limit + 1, 2 * bytes.size()));
        const qint64 got = file.read(bytes.data() + have, bytes.size() - have);
        if (got < 0)
            throw XmlError(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                               .arg(path, file.errorText()));
        if (got == 0)
            break;
        have += got;
    }
    bytes.truncate(have);
    return bytes;
}

const xmlChar *xmlText(const QByteArray &bytes)
{
    return reinterpret_cast<const xmlChar *>(bytes.constData());
}

// Whether the element's name as the file writes it ("x:Resumo" when prefixed) is wanted.
bool hasQualifiedName(const xmlNode *node, QByteArrayView wanted)
{
    // An unprefixed element matches only the bare name, so "x:Resumo" never finds a plain
    // <Resumo>.
    const char *local = reinterpret_cast<const char *>(node->name);
    if (!node->ns || !node->ns->prefix)
        return wanted == local;
    const QByteArrayView prefix(reinterpret_cast<const char *>(node->ns->prefix));
    const QByteArrayView name = wanted;
    // Example: prefix "x" and wanted "x:Resumo". The size 8 exceeds 1, wanted starts with "x",
    // wanted[1] is ':', and the rest "Resumo" is compared with the local name.
    return name.size() > prefix.size() && name.startsWith(prefix) && name[prefix.size()] == ':'
        && name.sliced(prefix.size() + 1) == QByteArrayView(local);
}

// The name as the file writes it: a prefixed element is "x:Resumo", never plain "Resumo".
QByteArray qualifiedName(const xmlNode *node)
{
    QByteArray name(reinterpret_cast<const char *>(node->name));
    if (node->type == XML_ELEMENT_NODE && node->ns && node->ns->prefix)
        name.prepend(reinterpret_cast<const char *>(node->ns->prefix) + QByteArray(":"));
    return name;
}

bool isBlankText(const xmlNode *node)
{
    // Text with no content, or a node of any other type, counts as not blank.
    if (node->type != XML_TEXT_NODE || !node->content)
        return false;
    for (const xmlChar *c = node->content; *c; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n')
            return false;
    }
    return true;
}

// Removes white-space-only text nodes everywhere, as a DOM reader that does not preserve
// white space does.
void dropBlankText(xmlNode *root)
{
    changeNonElementNodes(root, [](xmlNode *node) {
        if (isBlankText(node)) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
    });
}

QString lastErrorText(xmlParserCtxtPtr context)
{
    // The error must be read before the context is freed, which is why parse calls this first.
    const xmlError *error = xmlCtxtGetLastError(context);
    if (!error || !error->message)
        return QStringLiteral("documento XML mal formado");
    return QString::fromUtf8(error->message).trimmed()
        + QStringLiteral(" (linha %1)").arg(error->line);
}

} // namespace

QString XmlNode::name() const
{
    return m_node ? QString::fromUtf8(qualifiedName(m_node)) : QString();
}

bool XmlNode::isElement() const
{
    return m_node && m_node->type == XML_ELEMENT_NODE;
}

XmlNode XmlNode::findChild(const QString &tagName) const
{
    if (!m_node)
        return {};
    const QByteArray wanted = toXml(tagName);
    // Only direct children are searched, and the first match wins.
    for (xmlNode *child = m_node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && hasQualifiedName(child, wanted))
            return XmlNode(child);
    }
    return {};
}

XmlNode XmlNode::findChild(QLatin1StringView tagName) const
{
    // Latin-1 and UTF-8 agree on ASCII, the only letters element names here use.
    for (const char c : tagName) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return findChild(QString(tagName));
    }
    if (!m_node)
        return {};
    const QByteArrayView wanted(tagName.data(), tagName.size());
    for (xmlNode *child = m_node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && hasQualifiedName(child, wanted))
            return XmlNode(child);
    }
    return {};
}

XmlNode XmlNode::nextSibling() const
{
    // The sibling may be a text, comment or other non-element node, unlike nextElementSibling.
    return m_node ? XmlNode(m_node->next) : XmlNode();
}

XmlNode XmlNode::nextElementSibling() const
{
    if (!m_node)
        return {};
    xmlNode *next = m_node->next;
    while (next && next->type != XML_ELEMENT_NODE)
        next = next->next;
    return XmlNode(next);
}

int XmlNode::childCount() const
{
    // Every child node counts, not only elements. A non-element node or none counts 0.
    int count = 0;
    if (m_node && m_node->type == XML_ELEMENT_NODE) {
        for (xmlNode *child = m_node->children; child; child = child->next)
            ++count;
    }
    return count;
}

QString XmlNode::Text() const
{
    if (!m_node)
        throw XmlError(QStringLiteral("leitura de texto sem nó"));
    if (m_node->type != XML_ELEMENT_NODE)
        return fromXml(m_node->content);
    xmlNode *child = m_node->children;
    // Reading an empty element also gives it an empty text node, so a later setText or dump sees
    // the same shape as after setText("").
    if (!child) {
        xmlAddChild(m_node, xmlNewDocText(m_node->doc, xmlText(QByteArray(""))));
        return QString();
    }
    // Exactly one text or CDATA child is read as text. Anything else, such as nested elements or a
    // comment beside the text, raises XmlError.
    if (child->next == nullptr
        && (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE))
        return fromXml(child->content);
    throw XmlError(
        QStringLiteral("A tag <%1> contém outros elementos e não pode ser lida como texto")
            .arg(name()));
}

void XmlNode::setText(const QString &text) const
{
    if (!m_node)
        return;
    if (m_node->type != XML_ELEMENT_NODE) {
        // A non-element node (text, attribute, comment) has its content cleared, then the raw
        // bytes appended.
        xmlNodeSetContent(m_node, nullptr);
        const QByteArray bytes = toXml(text);
        xmlNodeAddContentLen(m_node, xmlText(bytes), int(bytes.size()));
        return;
    }
    // All children go, elements included, so setText on a parent discards its whole subtree.
    while (xmlNode *child = m_node->children) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    // A new text node takes the text literally; content setters would read "&" as markup.
    const QByteArray bytes = toXml(text);
    xmlAddChild(m_node, xmlNewDocTextLen(m_node->doc, xmlText(bytes), int(bytes.size())));
}

QString XmlNode::markup() const
{
    if (!m_node)
        return QString();
    xmlBufferPtr buffer = xmlBufferCreate();
    // Level 0 and format 0 dump the node exactly as the tree holds it, with no indentation added.
    xmlNodeDump(buffer, m_node->doc, m_node, 0, 0);
    const QString text = fromXml(xmlBufferContent(buffer));
    xmlBufferFree(buffer);
    return text;
}

XmlDocument::XmlDocument(xmlDoc *doc)
    : m_doc(doc)
{ }

XmlDocument::~XmlDocument()
{
    // Detached elements are not linked into the tree, so xmlFreeDoc would not reach them. They are
    // freed first, while the document they were created for still exists.
    for (xmlNode *node : m_detached)
        xmlFreeNode(node);
    xmlFreeDoc(m_doc);
}

std::unique_ptr<XmlDocument> XmlDocument::load(const QString &path)
{
    // Plain system calls: the file is read once and whole, and a QFile cost more than the
    // reading of a small index.
    ReadOnlyFile file(path);
    if (!file.isOpen())
        throw XmlError(
            QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(path, file.errorText()));
    // A negative size from the file is treated as 0, so readAtMost still starts with a one-byte
    // buffer.
    const qint64 size = std::max<qint64>(file.size(), 0);
    // Read no further than the limit, also when the file grows while it is read.
    const QByteArray bytes
        = size > maxIndexFileBytes ? QByteArray() : readAtMost(file, path, size, maxIndexFileBytes);
    if (size > maxIndexFileBytes || bytes.size() > maxIndexFileBytes)
        throw XmlError(QStringLiteral("O arquivo %1 tem mais de %2 MB")
                           .arg(path)
                           .arg(maxIndexFileBytes / (1024 * 1024)));
    return parse(bytes, path);
}

std::unique_ptr<XmlDocument> XmlDocument::parse(const QByteArray &bytes, const QString &name)
{
    prepareXmlLibrary();
    // The raw bytes are screened before libxml2 parses anything.
    if (hasCrowdedElement(bytes))
        throw XmlError(
            QStringLiteral("O arquivo %1 tem um elemento com atributos demais").arg(name));
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        throw XmlError(QStringLiteral("memória insuficiente para ler %1").arg(name));
    const QByteArray url = QFile::encodeName(name);
    xmlDoc *doc = xmlCtxtReadMemory(context, bytes.constData(), int(bytes.size()), url.constData(),
                                    nullptr, untrustedParseOptions());
    // A document returned while the context marks it not well formed is still refused and freed.
    const bool wellFormed = doc && context->wellFormed;
    const QString error = wellFormed ? QString() : lastErrorText(context);
    xmlFreeParserCtxt(context);

    if (!wellFormed) {
        xmlFreeDoc(doc);
        throw XmlError(QStringLiteral("O arquivo %1 não é um XML válido: %2").arg(name, error));
    }
    // Office software never writes a DTD; one in an index file can only serve entity tricks.
    if (doc->intSubset || doc->extSubset) {
        xmlFreeDoc(doc);
        throw XmlError(
            QStringLiteral("O arquivo %1 contém uma declaração DOCTYPE, que não é aceita")
                .arg(name));
    }
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        throw XmlError(QStringLiteral("O arquivo %1 não tem elemento raiz").arg(name));
    }
    // White space is dropped only after the checks, so the document handed out never contains
    // blank text nodes.
    dropBlankText(xmlDocGetRootElement(doc));
    return std::unique_ptr<XmlDocument>(new XmlDocument(doc));
}

XmlNode XmlDocument::root() const
{
    return XmlNode(xmlDocGetRootElement(m_doc));
}

XmlNode XmlDocument::createElement(const QString &tagName)
{
    const QByteArray name = toXml(tagName);
    // No namespace is given, so the created element has an unprefixed name.
    xmlNode *node = xmlNewDocNode(m_doc, nullptr, xmlText(name), nullptr);
    m_detached.push_back(node);
    return XmlNode(node);
}

} // namespace tramora

#include "validation/SubDocumentFile.h"

#include "validation/XmlTreeWalk.h"

#include <QFile>

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <memory>
#include <stdexcept>

namespace tramora {

namespace {

struct DocumentDeleter
{
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};

// A CDATA section is written byte for byte, so a character the code page lacks would become a
// reference the reader takes literally; as text it becomes a reference that reads back as the
// character.
void turnCdataIntoText(xmlNode *root)
{
    changeNonElementNodes(root, [](xmlNode *node) {
        if (node->type != XML_CDATA_SECTION_NODE)
            return;
        xmlNode *text = xmlNewDocText(node->doc, node->content);
        if (!text)
            throw std::runtime_error("out of memory while writing a sub-document");
        xmlReplaceNode(node, text);
        xmlFreeNode(node);
    });
}

// The element as a document of its own. Copying into a new document declares, on the new
// root, every namespace the block uses but its ancestors declared, so it reads as it did in
// place.
std::unique_ptr<xmlDoc, DocumentDeleter> standaloneCopy(const XmlNode &element)
{
    std::unique_ptr<xmlDoc, DocumentDeleter> doc(
        xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0")));
    xmlNode *copy = doc ? xmlDocCopyNode(element.raw(), doc.get(), 1) : nullptr;
    if (!copy)
        throw std::runtime_error("out of memory while writing a sub-document");
    xmlDocSetRootElement(doc.get(), copy);
    turnCdataIntoText(copy);
    return doc;
}

} // namespace

QByteArray SubDocumentFile::latin1Markup(const XmlNode &element)
{
    const auto doc = standaloneCopy(element);
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        throw std::runtime_error("out of memory while writing a sub-document");
    QByteArray markup;
    if (xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "ISO-8859-1", XML_SAVE_NO_DECL)) {
        xmlSaveTree(save, xmlDocGetRootElement(doc.get()));
        xmlSaveClose(save);
        markup = QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buffer)),
                            xmlBufferLength(buffer));
    }
    xmlBufferFree(buffer);
    return markup.trimmed();
}

SubDocumentFile::SubDocumentFile(const QString &path, const XmlNode &element)
    : m_path(path)
{
    const QByteArray content
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>").toLatin1() + "\r\n"
        + latin1Markup(element) + "\r\n";
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(content) != content.size() || !file.flush()) {
        const std::string reason = file.errorString().toStdString();
        file.close();
        QFile::remove(m_path);
        throw std::runtime_error("cannot write " + m_path.toStdString() + ": " + reason);
    }
}

SubDocumentFile::~SubDocumentFile()
{
    QFile::remove(m_path);
}

} // namespace tramora

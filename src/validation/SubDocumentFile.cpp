#include "validation/SubDocumentFile.h"

#include <QFile>

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <stdexcept>

namespace tramora {

QByteArray SubDocumentFile::latin1Markup(const XmlNode &element)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        throw std::runtime_error("out of memory while writing a sub-document");
    QByteArray markup;
    if (xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "ISO-8859-1", XML_SAVE_NO_DECL)) {
        xmlSaveTree(save, element.raw());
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

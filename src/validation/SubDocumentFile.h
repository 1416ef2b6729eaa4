#pragma once

#include "validation/XmlDocument.h"

#include <QString>

namespace tramora {

// One block of an index file cut out into a file of its own, so that it can be validated
// against its registry's schema. The file lives exactly as long as this object.
class SubDocumentFile final
{
public:
    // Writes two lines: the ISO-8859-1 declaration, then the element's markup in ISO-8859-1,
    // where a character outside that code page becomes a character reference (CDATA sections
    // are written as text, so that it can) and the namespaces the element takes from its
    // ancestors are declared on it. Raises std::runtime_error when the file cannot be written.
    SubDocumentFile(const QString &path, const XmlNode &element);
    ~SubDocumentFile();
    SubDocumentFile(const SubDocumentFile &) = delete;
    SubDocumentFile &operator=(const SubDocumentFile &) = delete;

    const QString &path() const { return m_path; }

    // The element's markup as it is written into the file.
    static QByteArray latin1Markup(const XmlNode &element);

private:
    QString m_path;
};

} // namespace tramora

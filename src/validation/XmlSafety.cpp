#include "validation/XmlSafety.h"
#include "validation/Windows1252.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace tramora {

namespace {

// Schemas may include their neighbours; nothing else an index file names is ever read.
xmlParserInputPtr refuseAllButSchemas(const char *url, const char *id, xmlParserCtxtPtr context)
{
    const QString target = QString::fromUtf8(url ? url : "");
    const bool network = target.contains(QLatin1String("://"))
        && !target.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
    if (!network && target.endsWith(QLatin1String(".xsd"), Qt::CaseInsensitive)) {
        QString path = target;
        if (path.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
            path = path.mid(7);
        const QByteArray local = path.toUtf8();
        return xmlNewInputFromFile(context, local.constData());
    }
    Q_UNUSED(id);
    return nullptr;
}

void ignoreGenericError(void *, const char *, ...) { }

// Office software writes index files in its ANSI code page, which a libxml2 built without
// iconv (the Windows build's) does not know: its bytes are decoded as the rest of the
// program decodes that code page.
int windows1252ToUtf8(unsigned char *out, int *outlen, const unsigned char *in, int *inlen)
{
    static const std::vector<QByteArray> table = [] {
        std::vector<QByteArray> utf8;
        for (int byte = 0; byte < 256; ++byte)
            utf8.push_back(decodeWindows1252(QByteArray(1, char(byte))).toUtf8());
        return utf8;
    }();
    int read = 0;
    int written = 0;
    while (read < *inlen) {
        const QByteArray &encoded = table[in[read]];
        if (written + encoded.size() > *outlen)
            break;
        std::memcpy(out + written, encoded.constData(), size_t(encoded.size()));
        written += int(encoded.size());
        ++read;
    }
    *inlen = read;
    *outlen = written;
    return written;
}

} // namespace

void prepareXmlLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseAllButSchemas);
        xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
        // A handler iconv gives is made for the caller, who closes it.
        if (xmlCharEncodingHandlerPtr iconv = xmlFindCharEncodingHandler("windows-1252")) {
            xmlCharEncCloseFunc(iconv);
        } else {
            xmlNewCharEncodingHandler("windows-1252", windows1252ToUtf8, nullptr);
            xmlAddEncodingAlias("windows-1252", "cp1252");
        }
    });
}

int untrustedParseOptions()
{
    // Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE: entities stay unexpanded,
    // no DTD is fetched, and the parser's depth and size limits stay in force.
    return XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
}

bool hasCrowdedElement(const QByteArray &text, int maxAttributes)
{
    const char *at = text.constData();
    const char *const end = at + text.size();
    // Each attribute has its '=': a file with no more of them than one element may carry
    // cannot hold a crowded element, and counting them is far quicker than walking the tags.
    qsizetype equalSigns = 0;
    for (const char *sign = at;
         (sign = static_cast<const char *>(memchr(sign, '=', size_t(end - sign)))); ++sign) {
        if (++equalSigns > maxAttributes)
            break;
    }
    if (equalSigns <= maxAttributes)
        return false;
    const auto skipPast = [&](const char *closing) {
        const qsizetype found = QByteArrayView(at, end - at).indexOf(QByteArrayView(closing));
        at = found < 0 ? end : at + found + qstrlen(closing);
    };
    while (at < end) {
        at = static_cast<const char *>(memchr(at, '<', size_t(end - at)));
        if (!at)
            return false;
        ++at;
        if (at >= end)
            return false;
        if (QByteArrayView(at, end - at).startsWith("!--")) {
            skipPast("-->");
        } else if (QByteArrayView(at, end - at).startsWith("![CDATA[")) {
            skipPast("]]>");
        } else if (*at == '?') {
            skipPast("?>");
        } else if (*at == '!' || *at == '/') {
            skipPast(">");
        } else {
            int attributes = 0;
            while (at < end && *at != '>') {
                if (*at == '"' || *at == '\'') {
                    const char *closing
                        = static_cast<const char *>(memchr(at + 1, *at, size_t(end - at - 1)));
                    at = closing ? closing + 1 : end;
                    continue;
                }
                if (*at == '=' && ++attributes > maxAttributes)
                    return true;
                ++at;
            }
        }
    }
    return false;
}

} // namespace tramora

/*
 * Picks the writer for a format and holds the extension and moment text that both formats share.
 */
#include "history/DeliveryWriter.h"

#include "history/DeliveryCsvWriter.h"
#include "history/DeliveryXmlWriter.h"

namespace tramora {

std::unique_ptr<DeliveryWriter> DeliveryWriter::create(Format format, QIODevice &out,
                                                       const DeliveryQuery &query)
{
    // Every format other than Csv gets the XML writer.
    if (format == Format::Csv)
        return std::make_unique<DeliveryCsvWriter>(out);
    return std::make_unique<DeliveryXmlWriter>(out, query);
}

QString DeliveryWriter::extension(Format format)
{
    return format == Format::Csv ? QStringLiteral("csv") : QStringLiteral("xml");
}

QString DeliveryWriter::momentText(const QDateTime &moment)
{
    // An invalid moment gives an empty text.
    return moment.isValid() ? moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

} // namespace tramora

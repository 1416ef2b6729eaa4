/*
 * Writes deliveries as XML through QXmlStreamWriter. The constructor opens the document and its
 * root, each add writes one complete Pacote element, and finish closes the root and the document.
 * Errors are checked after each step, and the device's message for the first one is kept for
 * errorText.
 */
#include "history/DeliveryXmlWriter.h"

#include "history/PeriodFields.h"

namespace tramora {

DeliveryXmlWriter::DeliveryXmlWriter(QIODevice &out, const DeliveryQuery &query)
    : m_out(out)
    , m_xml(&out)
{
    // Indents nested elements, so each Pacote and Arquivo starts on its own line.
    m_xml.setAutoFormatting(true);
    m_xml.writeStartDocument();
    // The root is left open here; writeEndDocument in finish closes it after the last Pacote.
    m_xml.writeStartElement(QStringLiteral("Enviados"));
    m_xml.writeAttribute(QStringLiteral("de"), PeriodFields::text(query.from));
    m_xml.writeAttribute(QStringLiteral("ate"), PeriodFields::text(query.to));
    // An empty search writes no busca attribute at all.
    if (!query.search.isEmpty())
        m_xml.writeAttribute(QStringLiteral("busca"), query.search);
}

void DeliveryXmlWriter::add(const Delivery &delivery)
{
    m_xml.writeStartElement(QStringLiteral("Pacote"));
    m_xml.writeAttribute(QStringLiteral("nome"), delivery.packageName);
    m_xml.writeAttribute(QStringLiteral("marcador"), delivery.markerName);
    m_xml.writeAttribute(QStringLiteral("versao"), delivery.version);
    m_xml.writeAttribute(QStringLiteral("pasta"), delivery.serverFolder);
    // A negative server size leaves tamanho out instead of writing the number.
    if (delivery.serverSize >= 0)
        m_xml.writeAttribute(QStringLiteral("tamanho"), QString::number(delivery.serverSize));
    m_xml.writeAttribute(QStringLiteral("inicio"), momentText(delivery.uploadStarted));
    m_xml.writeAttribute(QStringLiteral("fim"), momentText(delivery.uploadEnded));
    m_xml.writeAttribute(QStringLiteral("tentativas"), QString::number(delivery.attempts));
    for (const DeliveredFile &file : delivery.files) {
        m_xml.writeStartElement(QStringLiteral("Arquivo"));
        m_xml.writeAttribute(QStringLiteral("nome"), file.name);
        // Left out for a package made without keeping the office's names.
        if (!file.originalName.isEmpty())
            m_xml.writeAttribute(QStringLiteral("nomeServentia"), file.originalName);
        m_xml.writeAttribute(QStringLiteral("tamanho"), QString::number(file.size));
        m_xml.writeAttribute(QStringLiteral("indice"),
                             file.isIndex ? QStringLiteral("sim") : QStringLiteral("nao"));
        m_xml.writeEndElement();
    }
    m_xml.writeEndElement();
    // The writer only flags a failure, so the reason is taken from the device; only the first
    // reason is kept.
    if (m_xml.hasError() && m_error.isEmpty())
        m_error = m_out.errorString();
}

bool DeliveryXmlWriter::finish()
{
    m_xml.writeEndDocument();
    if (m_xml.hasError() && m_error.isEmpty())
        m_error = m_out.errorString();
    // Returns true only when no step recorded an error.
    return m_error.isEmpty();
}

} // namespace tramora

#pragma once

#include "history/DeliveryWriter.h"

#include <QXmlStreamWriter>

namespace tramora {

// The deliveries as a UTF-8 document: the root Enviados with the period and the search, one
// Pacote per delivery with its fields as attributes, and one Arquivo inside it per file.
class DeliveryXmlWriter final : public DeliveryWriter
{
public:
    DeliveryXmlWriter(QIODevice &out, const DeliveryQuery &query);

    void add(const Delivery &delivery) override;
    bool finish() override;
    QString errorText() const override { return m_error; }

private:
    QIODevice &m_out;
    QXmlStreamWriter m_xml;
    QString m_error;
};

} // namespace tramora

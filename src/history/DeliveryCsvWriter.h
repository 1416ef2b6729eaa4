#pragma once

#include "history/DeliveryWriter.h"

namespace tramora {

// The deliveries as a spreadsheet opens them: UTF-8 with a byte order mark, fields separated by
// ";", one line per file a package carried with the package's own fields repeated on it, and a
// field quoted only when it holds a separator, a quote or a line break.
class DeliveryCsvWriter final : public DeliveryWriter
{
public:
    explicit DeliveryCsvWriter(QIODevice &out);

    void add(const Delivery &delivery) override;
    bool finish() override;
    QString errorText() const override { return m_error; }

    // The line of titles the file starts with, fields in the order add() writes them.
    static QStringList titles();
    // A field as it is written between separators.
    static QString field(const QString &text);

private:
    void writeLine(const QStringList &fields);

    QIODevice &m_out;
    QString m_error;
};

} // namespace tramora

#pragma once

#include "store/DeliveryJournal.h"

#include <QString>

#include <memory>

class QIODevice;

namespace tramora {

// A file of the deliveries a query selects, written one delivery at a time so that a period of
// any size is never held whole.
class DeliveryWriter
{
public:
    enum class Format { Csv, Xml };

    virtual ~DeliveryWriter() = default;

    virtual void add(const Delivery &delivery) = 0;
    // Closes the document and flushes it to the device. False when anything failed to be
    // written, with the reason in errorText().
    virtual bool finish() = 0;
    virtual QString errorText() const = 0;

    // Starts a document of the format on out, which must be open for writing; query is what
    // the document says it holds.
    static std::unique_ptr<DeliveryWriter> create(Format format, QIODevice &out,
                                                  const DeliveryQuery &query);

    static QString extension(Format format);

    // How both formats write a moment: day/month/year, as a spreadsheet set up for Brazil
    // reads it; empty for a moment not known.
    static QString momentText(const QDateTime &moment);
};

} // namespace tramora

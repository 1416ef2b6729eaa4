#pragma once

#include "history/DeliveryWriter.h"
#include "store/DeliveryJournal.h"

#include <QString>

namespace tramora {

class ProgressDisplay;
class SqlConnection;

// A failure of the file being written (the store's own raise DataLayerError).
struct DeliveryExportFailure
{
    QString text;
};

enum class DeliveryExportOutcome { Whole, Empty, Cancelled };

// Writes the deliveries the query selects into target, page after page on a connection of its
// own off the calling thread, followed on progress when there is one. The file is written
// beside target and renamed over it once whole: a failure or a cancel leaves an earlier file
// as it was. Raises DeliveryExportFailure or DataLayerError.
DeliveryExportOutcome exportDeliveries(const SqlConnection &store, ProgressDisplay *progress,
                                       const DeliveryQuery &query, DeliveryWriter::Format format,
                                       const QString &target);

} // namespace tramora

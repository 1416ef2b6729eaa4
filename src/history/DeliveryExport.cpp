/*
 * Exports the journal through a DeliveryWriter into a QSaveFile inside runOnOwnConnection, which
 * supplies its own connection and the progress and cancel state. Deliveries are read in pages
 * keyed by the last id seen and are counted in work.done. The file is committed only after the
 * writer finishes without error; a cancel discards it and the outcome stays Cancelled.
 */
#include "history/DeliveryExport.h"

#include "store/SqlConnection.h"
#include "store/StoreWork.h"

#include <QSaveFile>

namespace tramora {

namespace {

// Large enough that the statements cost little beside the writing, small enough that a
// cancel is seen at once.
constexpr int exportPageSize = 500;

// An empty reason is replaced by a generic sentence, so the text always names the target and says
// something.
QString failureText(const QString &target, const QString &reason)
{
    return target + QStringLiteral(": ")
        + (reason.isEmpty() ? QStringLiteral("não foi possível gravar o arquivo.") : reason);
}

} // namespace

DeliveryExportOutcome exportDeliveries(const SqlConnection &store, ProgressDisplay *progress,
                                       const DeliveryQuery &query, DeliveryWriter::Format format,
                                       const QString &target)
{
    // Stays Cancelled unless the work reaches Empty or Whole.
    DeliveryExportOutcome outcome = DeliveryExportOutcome::Cancelled;
    runOnOwnConnection(
        store, progress, QStringLiteral("Exportar enviados"),
        [&](SqlConnection &own, StoreWorkProgress &work) {
            // One read transaction: the file is the journal as it stood when it began,
            // whatever the send queue records meanwhile.
            own.executeBatch(QStringLiteral("BEGIN;"));
            const DeliveryJournal journal(own);
            const qint64 total = journal.count(query);
            // When nothing matches, no file is opened, so an existing target is left untouched.
            if (total == 0) {
                outcome = DeliveryExportOutcome::Empty;
                return;
            }
            work.total = total;
            QSaveFile file(target);
            if (!file.open(QIODevice::WriteOnly))
                throw DeliveryExportFailure{failureText(target, file.errorString())};
            const std::unique_ptr<DeliveryWriter> writer
                = DeliveryWriter::create(format, file, query);
            // Each page asks for ids after the last one written. With 1200 matches the pages hold
            // 500, 500 and 200, and the short last page ends the loop; with exactly 1000 matches,
            // a third, empty page ends it.
            qint64 afterId = 0;
            while (!work.cancelled.load()) {
                const QList<Delivery> page = journal.page(query, afterId, exportPageSize);
                for (const Delivery &delivery : page)
                    writer->add(delivery);
                // Writer errors are checked once per page, after all of that page's deliveries
                // were added.
                if (!writer->errorText().isEmpty())
                    throw DeliveryExportFailure{failureText(target, writer->errorText())};
                work.done += page.size();
                if (page.size() < exportPageSize)
                    break;
                afterId = page.last().id;
            }
            // Checked again because the loop also ends on a cancel; the partial file is dropped
            // and target keeps its earlier content.
            if (work.cancelled.load()) {
                file.cancelWriting();
                return;
            }
            if (!writer->finish())
                throw DeliveryExportFailure{failureText(target, writer->errorText())};
            if (!file.commit())
                throw DeliveryExportFailure{failureText(target, file.errorString())};
            outcome = DeliveryExportOutcome::Whole;
        });
    return outcome;
}

} // namespace tramora

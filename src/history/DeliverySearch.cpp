/*
 * Backs the deliveries tab. search turns the two typed period fields and a search text into a
 * stored DeliveryQuery, or into an error message that is shown and kept. exportTo writes the
 * deliveries of that stored query to a file picked in the save dialog, so it needs an earlier
 * valid search; without one it only repeats the stored error. Store failures (DataLayerError) and
 * file failures (DeliveryExportFailure) become error boxes and do not escape.
 */
#include "history/DeliverySearch.h"

#include "common/Clock.h"
#include "common/MessageBoxes.h"
#include "common/SaveFileDialog.h"
#include "history/DeliveryExport.h"
#include "history/PeriodFields.h"
#include "store/DataLayerError.h"

#include <QDir>
#include <QFileInfo>

namespace tramora {

namespace {

// Names the field as the office sees it and repeats what was typed, so the message points at the
// wrong field.
QString invalidField(const QString &label, const QString &text)
{
    return QStringLiteral("Período inválido: o campo \"%1\" contém \"%2\", que não é uma data "
                          "válida. Informe dia, mês e ano no formato DD/MM/AAAA.")
        .arg(label, text);
}

QString fileDate(const QDate &date)
{
    // Uses dashes instead of slashes because the date becomes part of a file name.
    return date.toString(QStringLiteral("dd-MM-yyyy"));
}

} // namespace

DeliverySearch::DeliverySearch(DeliveryJournal &journal, const SqlConnection &store,
                               const Clock &clock, MessageBoxes &messages, SaveFileDialog &saveFile,
                               QString applicationFolder, ProgressDisplay *progress)
    : m_journal(journal)
    , m_store(store)
    , m_clock(clock)
    , m_messages(messages)
    , m_saveFile(saveFile)
    , m_applicationFolder(std::move(applicationFolder))
    , m_progress(progress)
{ }

DeliveryQuery DeliverySearch::currentMonth() const
{
    const QDate today = m_clock.now().date();
    // Runs from the first day of the current month to today, with no search text; on the first of
    // a month the period is that single day.
    return DeliveryQuery{QDate(today.year(), today.month(), 1), today, {}};
}

bool DeliverySearch::search(const QString &from, const QString &to, const QString &text)
{
    // Cleared first so that a failed search leaves no query behind for exportTo.
    m_query.reset();
    const std::optional<QDate> start = PeriodFields::parse(from);
    const std::optional<QDate> end = PeriodFields::parse(to);
    // The checks run in this order, so only the first problem is reported; when both dates are
    // valid, an end day before the start day is refused.
    if (!start)
        m_searchError = invalidField(QStringLiteral("Período de"), from);
    else if (!end)
        m_searchError = invalidField(QStringLiteral("até"), to);
    else if (*end < *start)
        m_searchError = QStringLiteral("Período inválido: o dia final (%1) é anterior ao dia "
                                       "inicial (%2).")
                            .arg(to, from);
    else {
        m_searchError.clear();
        // Spaces typed around the search text are trimmed and are not part of the search.
        m_query = DeliveryQuery{*start, *end, text.trimmed()};
        return true;
    }
    m_messages.error(m_searchError);
    return false;
}

QString DeliverySearch::exportFolder() const
{
    return QDir(m_applicationFolder).filePath(QStringLiteral("Log"));
}

QString DeliverySearch::proposedFileName(const DeliveryQuery &query, DeliveryWriter::Format format)
{
    return QStringLiteral("Enviados_%1_a_%2.%3")
        .arg(fileDate(query.from), fileDate(query.to), DeliveryWriter::extension(format));
}

std::optional<QString> DeliverySearch::exportTo(DeliveryWriter::Format format)
{
    if (!m_query) {
        // Before any search the error is empty, so nothing is shown.
        if (!m_searchError.isEmpty())
            m_messages.error(m_searchError);
        return std::nullopt;
    }
    const DeliveryQuery query = *m_query;
    const QString extension = DeliveryWriter::extension(format);
    try {
        // Counting first means the save dialog is never opened for an empty period.
        if (m_journal.count(query) == 0) {
            m_messages.information(noDeliveriesMessage());
            return std::nullopt;
        }
    } catch (const DataLayerError &error) {
        m_messages.error(error.text());
        return std::nullopt;
    }

    // Created so the dialog can open inside the Log folder even on first use.
    QDir().mkpath(exportFolder());
    const std::optional<QString> chosen = m_saveFile.getSaveFileName(
        exportFolder(), proposedFileName(query, format), QStringLiteral("*.") + extension);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    QString target = QFileInfo(*chosen).absoluteFilePath();
    // A typed "enviados" becomes "enviados.csv", while "enviados.CSV" is kept as typed because the
    // comparison ignores case.
    if (QFileInfo(target).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        target += QLatin1Char('.') + extension;

    DeliveryExportOutcome outcome = DeliveryExportOutcome::Cancelled;
    try {
        outcome = exportDeliveries(m_store, m_progress, query, format, target);
    } catch (const DataLayerError &error) {
        m_messages.error(error.text());
        return std::nullopt;
    } catch (const DeliveryExportFailure &failure) {
        m_messages.error(failure.text);
        return std::nullopt;
    }
    // Empty shows the same message as the count above; Cancelled returns nothing and shows
    // nothing.
    if (outcome == DeliveryExportOutcome::Empty)
        m_messages.information(noDeliveriesMessage());
    if (outcome != DeliveryExportOutcome::Whole)
        return std::nullopt;
    m_messages.information(QStringLiteral("Arquivo gerado no caminho: ")
                           + QDir::toNativeSeparators(target));
    return target;
}

} // namespace tramora

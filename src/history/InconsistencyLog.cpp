/*
 * Backs the history tab: the period search, the Recusado.xml report and the clearing of records
 * over History. A valid AcBuscaPeriodoExecute sets the history's filter and m_searched, and the
 * report exports that period. An invalid one sets m_searchError, which closes the list and makes
 * the report refuse to run. The report and the clearing run through runOnOwnConnection on a
 * connection of their own, followed on the progress display; their DataLayerError or ReportFailure
 * becomes an error box.
 */
#include "history/InconsistencyLog.h"

#include "common/Clock.h"
#include "common/MessageBoxes.h"
#include "common/SaveFileDialog.h"
#include "history/PeriodFields.h"
#include "history/RecusadoReport.h"
#include "store/DataLayerError.h"
#include "store/History.h"
#include "store/SqlConnection.h"
#include "store/StoreWork.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace tramora {

namespace {

Q_LOGGING_CATEGORY(lcHistory, "tramora.history")

// Small enough that a validation run's write waits for one batch only a moment.
constexpr int clearBatchSize = 2000;

QString invalidField(const QString &label, const QString &text)
{
    return QStringLiteral("Período inválido: o campo \"%1\" contém \"%2\", que não é uma data "
                          "válida. Informe dia, mês e ano no formato DD/MM/AAAA.")
        .arg(label, text);
}

// Thrown from inside the report work for file and writer failures; actGerarXmlLogExecute catches
// it and shows its text.
struct ReportFailure
{
    QString text;
};

QString withTrailingSeparator(const QString &folder)
{
    // Turns "Log" into "Log/", so the file name can be appended directly in the final message.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

InconsistencyLog::InconsistencyLog(History &history, const Clock &clock, MessageBoxes &messages,
                                   SaveFileDialog &saveFile, QString applicationFolder,
                                   ProgressDisplay *progress)
    : m_history(history)
    , m_clock(clock)
    , m_messages(messages)
    , m_saveFile(saveFile)
    , m_applicationFolder(std::move(applicationFolder))
    , m_progress(progress)
{ }

QDate InconsistencyLog::today() const
{
    return m_clock.now().date();
}

QString InconsistencyLog::logFolder() const
{
    return QDir(m_applicationFolder).filePath(QStringLiteral("Log"));
}

std::optional<HistoryPeriod> InconsistencyLog::periodOf(const QString &inicio, const QString &fim,
                                                        QString &problem) const
{
    // The start is checked first, so when both fields are wrong only the start is reported.
    const std::optional<QDate> start = PeriodFields::parse(inicio);
    if (!start) {
        problem = invalidField(QStringLiteral("Periodo de"), inicio);
        return std::nullopt;
    }
    const std::optional<QDate> end = PeriodFields::parse(fim);
    if (!end) {
        problem = invalidField(QStringLiteral("até"), fim);
        return std::nullopt;
    }
    return HistoryPeriod{*start, *end};
}

void InconsistencyLog::preparePeriodIndex()
{
    try {
        // A failure is only logged, so the search or clearing that called it goes ahead.
        m_history.ensurePeriodIndex();
    } catch (const DataLayerError &error) {
        // Without the index the period still works, only slower.
        qCWarning(lcHistory) << "period index:" << error.text();
    }
}

bool InconsistencyLog::AcBuscaPeriodoExecute(const QString &inicio, const QString &fim)
{
    QString problem;
    const std::optional<HistoryPeriod> period = periodOf(inicio, fim, problem);
    if (!period) {
        // Kept so that the report repeats this message and isListOpen turns false; the filter and
        // m_searched stay as they were.
        m_searchError = problem;
        m_messages.error(problem);
        return false;
    }
    preparePeriodIndex();
    m_history.setPeriodFilter(period);
    m_searched = period;
    // A valid search reopens the list and lets the report run again.
    m_searchError.reset();
    return true;
}

std::optional<QString> InconsistencyLog::actGerarXmlLogExecute()
{
    if (m_searchError) {
        m_messages.error(*m_searchError);
        return std::nullopt;
    }

    try {
        // Checked before the dialog so that an empty period asks nothing; before the first search
        // m_searched is empty.
        if (!m_history.hasAnyIn(m_searched)) {
            m_messages.information(noRecordsMessage());
            return std::nullopt;
        }
    } catch (const DataLayerError &error) {
        m_messages.error(error.text());
        return std::nullopt;
    }

    QDir().mkpath(logFolder());
    const std::optional<QString> chosen = m_saveFile.getSaveFileName(
        logFolder(), RecusadoReport::fileName(), QStringLiteral("*.xml"));
    // A cancelled dialog returns nothing without a message.
    if (!chosen)
        return std::nullopt;

    // The name typed in the dialog is not used; only its folder is.
    const QFileInfo picked(*chosen);
    // An existing folder chosen in the dialog is used as it is; otherwise its parent is used, so
    // choosing "X/outro.xml" still writes X/Recusado.xml.
    const QString folder = picked.isDir() ? picked.absoluteFilePath() : picked.absolutePath();
    const QString target = QDir(folder).filePath(RecusadoReport::fileName());
    Written written = Written::Cancelled;
    try {
        written = writeReport(target);
    } catch (const DataLayerError &error) {
        m_messages.error(error.text());
        return std::nullopt;
    } catch (const ReportFailure &failure) {
        m_messages.error(failure.text);
        return std::nullopt;
    }
    // Empty means the report's own count found no records, even after hasAnyIn found some.
    if (written == Written::Empty)
        m_messages.information(noRecordsMessage());
    if (written != Written::Whole)
        return std::nullopt;
    m_messages.information(QStringLiteral("Arquivo gerado no caminho: ")
                           + QDir::toNativeSeparators(withTrailingSeparator(folder))
                           + RecusadoReport::fileName());
    return target;
}

InconsistencyLog::Written InconsistencyLog::writeReport(const QString &target)
{
    Written written = Written::Cancelled;
    const std::optional<HistoryPeriod> period = m_searched;
    runOnOwnConnection(
        m_history.connection(), m_progress, QStringLiteral("Gerar xml do log"),
        [&](SqlConnection &store, StoreWorkProgress &progress) {
            // One read transaction: the report is the history as it stood when it began,
            // whatever the validation run files meanwhile.
            store.executeBatch(QStringLiteral("BEGIN;"));
            const HistoryExtent extent = History::extentIn(store, period);
            // Returns before the file is opened, which leaves an earlier Recusado.xml untouched.
            if (extent.count == 0) {
                written = Written::Empty;
                return;
            }
            progress.total = extent.count;
            // Written beside the target and renamed over it: a failure or a cancel leaves an
            // earlier report whole and no half-written one.
            QSaveFile file(target);
            if (!file.open(QIODevice::WriteOnly))
                throw ReportFailure{target + QStringLiteral(": ") + file.errorString()};
            RecusadoReport report(file);
            History::scanIn(store, period, extent, [&](const HistoryRecord &record) {
                report.add(record);
                ++progress.done;
                // Stops the scan at the first write error or at a cancel.
                return report.errorText().isEmpty() && !progress.cancelled.load();
            });
            // Checked before finish, so a cancel discards the temporary file without writing the
            // closing tags.
            if (progress.cancelled.load()) {
                file.cancelWriting();
                return;
            }
            // A failure here or at commit throws before written becomes Whole, so the caller shows
            // the error and returns nothing.
            if (!report.finish())
                throw ReportFailure{report.errorText()};
            if (!file.commit())
                throw ReportFailure{target + QStringLiteral(": ") + file.errorString()};
            written = Written::Whole;
        });
    return written;
}

std::optional<qint64> InconsistencyLog::actLimparLogExecute(const QString &inicio,
                                                            const QString &fim)
{
    QString problem;
    const std::optional<HistoryPeriod> period = periodOf(inicio, fim, problem);
    if (!period) {
        m_messages.error(problem);
        return std::nullopt;
    }
    // Answering no leaves the history untouched.
    if (!m_messages.confirmation(clearQuestion()))
        return std::nullopt;
    preparePeriodIndex();
    qint64 deleted = 0;
    try {
        // Whatever the validation run keeps open on the window's connection is committed
        // first: the clearing writes through a connection of its own.
        m_history.connection().beforeWrite();
        runOnOwnConnection(m_history.connection(), m_progress, QStringLiteral("Limpar histórico"),
                           [&](SqlConnection &store, StoreWorkProgress &progress) {
                               History::clearPeriodInBatches(store, *period, clearBatchSize,
                                                             progress);
                               // progress.done counts the records deleted, and that count becomes
                               // the returned number.
                               deleted = progress.done;
                           });
    } catch (const DataLayerError &error) {
        // Batches already cleared stay cleared; the list shows what is left.
        m_messages.error(error.text());
        return std::nullopt;
    }
    // When the period held nothing to delete, zero is returned as a number, not as nothing.
    return deleted;
}

} // namespace tramora

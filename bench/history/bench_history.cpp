// Measures the history tab's long actions on a year of history, against the event loop of the
// thread that asks for them (the window's): the longest time it was held, the time each took,
// the C heap while the report is made, and the store's size on the disk after clearing.
//
//   bench_history [records] [incremental|older] [oneday]    (default 1000000 incremental)
//
// "older" first rebuilds the store without incremental vacuum, as stores made by earlier
// versions are, so that the clearing gives its pages back with one VACUUM instead. "oneday"
// clears one day of June before the eleven months: a small clearing of a large store.

#include "BenchMessages.h"
#include "HeapWatch.h"
#include "ResidentMemory.h"
#include "common/Clock.h"
#include "common/SaveFileDialog.h"
#include "history/HistoryListModel.h"
#include "history/InconsistencyLog.h"
#include "history/PeriodFields.h"
#include "store/DataModule.h"
#include "store/SchemaScript.h"
#include "store/SqlConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace tramora;

namespace {

const QString computer = QStringLiteral("BENCH-OFFICE");

class AnsweringDialog final : public SaveFileDialog
{
public:
    explicit AnsweringDialog(QString path)
        : m_path(std::move(path))
    { }
    std::optional<QString> getSaveFileName(const QString &, const QString &,
                                           const QString &) override
    {
        return m_path;
    }

private:
    QString m_path;
};

// Says Yes to the clearing's question; everything else goes to the error stream.
class YesMessages final : public MessageBoxes
{
public:
    void error(const QString &text) override { silent.error(text); }
    void information(const QString &text) override { silent.information(text); }
    bool confirmation(const QString &) override { return true; }

private:
    bench::BenchMessages silent;
};

// The longest time the event loop was held, from a beat every 5 ms, and the largest the
// store's files were seen on the disk meanwhile.
class Watch final
{
public:
    explicit Watch(QString database)
        : m_database(std::move(database))
    {
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            longest = std::max(longest, m_sinceBeat.restart());
            largestLog
                = std::max(largestLog, QFileInfo(m_database + QStringLiteral("-wal")).size());
        });
    }
    void start()
    {
        longest = 0;
        largestLog = 0;
        m_sinceBeat.start();
        m_took.start();
        m_beat.start(5);
    }
    double stop()
    {
        m_beat.stop();
        longest = std::max(longest, m_sinceBeat.elapsed());
        return double(m_took.nsecsElapsed()) / 1e6;
    }

    qint64 longest = 0;
    qint64 largestLog = 0;

private:
    QString m_database;
    QTimer m_beat;
    QElapsedTimer m_sinceBeat;
    QElapsedTimer m_took;
};

// A year of a busy office as the validation run writes it: one record per refused file, its
// text made by the same rule, most with one message, some with two sections.
void fillYear(SqlConnection &db, int records)
{
    db.executeBatch(QStringLiteral("BEGIN;"));
    SqlStatement insert(db,
                        QStringLiteral("INSERT INTO Arquivos (DataEnvio, NomeArquivo, "
                                       "StatusEnvio, Erro) VALUES (?, ?, 'S', ?)"));
    const QDateTime first(QDate(2021, 1, 1), QTime(0, 0));
    const qint64 step = qint64(365) * 24 * 3600 / records;
    for (int i = 0; i < records; ++i) {
        QString erro = appendToErro(QString(), QStringLiteral("OLU"),
                                    QStringLiteral("Falta no XML :\r\nA tag <DataAto> do ato %1 "
                                                   "nao pode estar vazia Verifique ! Vide Manual "
                                                   "de Integração OLU")
                                        .arg(i));
        if (i % 4 == 0)
            erro = appendToErro(
                erro, QStringLiteral("PDF"),
                QStringLiteral("O documento 123456_ato%1.pdf não foi encontrado").arg(i));
        insert.bind(1, History::storedDateTime(first.addSecs(i * step)))
            .bind(2, QStringLiteral("123456_ato%1.xml").arg(i, 7, 10, QLatin1Char('0')))
            .bind(3, erro);
        insert.step();
        insert.reset();
    }
    db.executeBatch(QStringLiteral("COMMIT;"));
}

double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

qint64 storeSize(const QString &database)
{
    return QFileInfo(database).size() + QFileInfo(database + QStringLiteral("-wal")).size();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int records = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const bool older = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("older");
    const bool oneDay = argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("oneday");
    YesMessages messages;
    SystemClock clock;
    QTemporaryDir folder;
    QTemporaryDir reports;
    const QString reportPath = QDir(reports.path()).filePath(QStringLiteral("Recusado.xml"));
    AnsweringDialog dialog(reportPath);

    DataModule store({folder.path(), computer}, messages, clock);
    store.DataModuleCreate();
    const QString database = store.databasePath();
    QElapsedTimer timer;
    timer.start();
    fillYear(store.connection(), records);
    // As the application leaves it when it ends: the log folded back into the file.
    store.connection().executeBatch(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    std::printf("filled %d records in %.1f s, store %.1f MB\n", records, timer.nsecsElapsed() / 1e9,
                megabytes(storeSize(database)));
    {
        // The first start of a version that reads the list from the (Id, DataEnvio) index on
        // a store made before it: the start-up script builds the index once.
        store.connection().executeBatch(QStringLiteral("DROP INDEX ArquivosIdDataEnvio;"));
        timer.restart();
        runSchemaScript(store.connection());
        std::printf("start-up script building the list's index: %.1f s\n",
                    timer.nsecsElapsed() / 1e9);
        timer.restart();
        runSchemaScript(store.connection());
        std::printf("start-up script once built: %.0f ms\n", timer.nsecsElapsed() / 1e6);
        store.connection().executeBatch(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    }
    if (older) {
        timer.restart();
        store.connection().executeBatch(
            QStringLiteral("PRAGMA auto_vacuum = NONE; VACUUM; PRAGMA wal_checkpoint(TRUNCATE);"));
        std::printf("rebuilt as an older store (one VACUUM of the whole store) in %.1f s\n",
                    timer.nsecsElapsed() / 1e9);
    }
    {
        SqlStatement mode(store.connection(), QStringLiteral("PRAGMA auto_vacuum"));
        mode.step();
        std::printf("auto_vacuum = %lld\n", mode.integer(0));
    }

    InconsistencyLog log(store.history(), clock, messages, dialog, folder.path());
    HistoryListModel list(store.history());
    Watch watch(database);
    const QString yearStart = PeriodFields::text(QDate(2021, 1, 1));
    const QString yearEnd = PeriodFields::text(QDate(2021, 12, 31));

    std::printf("\n%-34s %12s %12s %s\n", "action", "stall (ms)", "took (ms)", "other");

    for (int round = 1; round <= 2; ++round) {
        watch.start();
        log.AcBuscaPeriodoExecute(yearStart, yearEnd);
        list.reload(log.searchedPeriod());
        const double took = watch.stop();
        std::printf("%-34s %12lld %12.0f %d rows listed\n",
                    round == 1 ? "Busca Periodo, a year (first)" : "Busca Periodo, a year (again)",
                    watch.longest, took, list.rowCount());
    }

    heapwatch::resetPeak();
    tramora::bench::resetResidentPeak();
    const qint64 residentBefore = tramora::bench::residentPeakBytes();
    const std::size_t heapBefore = heapwatch::current();
    watch.start();
    const bool written = log.actGerarXmlLogExecute().has_value();
    const double reportTook = watch.stop();
    std::printf("%-34s %12lld %12.0f heap peak %.1f MB (%.1f MB over the %.1f MB held before), "
                "report %.1f MB%s\n",
                "Gerar xml do log, a year", watch.longest, reportTook,
                megabytes(qint64(heapwatch::peak())),
                megabytes(qint64(heapwatch::peak() - heapBefore)), megabytes(qint64(heapBefore)),
                megabytes(QFileInfo(reportPath).size()), written ? "" : " NOT WRITTEN");
    std::printf("%-34s %12s %12s resident peak %.1f MB (%.1f MB before)\n", "", "", "",
                megabytes(tramora::bench::residentPeakBytes()), megabytes(residentBefore));

    if (oneDay) {
        const qint64 before = storeSize(database);
        watch.start();
        const QString june = PeriodFields::text(QDate(2021, 6, 15));
        const auto day = log.actLimparLogExecute(june, june);
        const double took = watch.stop();
        std::printf("%-34s %12lld %12.0f %lld deleted; store %.1f -> %.1f MB, log at most "
                    "%.1f MB\n",
                    "Limpar histórico, one day", watch.longest, took, day.value_or(-1),
                    megabytes(before), megabytes(storeSize(database)), megabytes(watch.largestLog));
    }

    const qint64 beforeClear = storeSize(database);
    watch.start();
    const auto elevenMonths
        = log.actLimparLogExecute(yearStart, PeriodFields::text(QDate(2021, 11, 30)));
    const double clearTook = watch.stop();
    std::printf("%-34s %12lld %12.0f %lld deleted; store %.1f -> %.1f MB, log at most %.1f MB\n",
                "Limpar histórico, eleven months", watch.longest, clearTook,
                elevenMonths.value_or(-1), megabytes(beforeClear), megabytes(storeSize(database)),
                megabytes(watch.largestLog));

    watch.start();
    const auto rest = log.actLimparLogExecute(PeriodFields::text(QDate(1900, 1, 1)),
                                              PeriodFields::text(QDate(2999, 12, 31)));
    const double restTook = watch.stop();
    std::printf("%-34s %12lld %12.0f %lld deleted; store %.3f MB, log at most %.1f MB\n",
                "Limpar histórico, everything", watch.longest, restTook, rest.value_or(-1),
                megabytes(storeSize(database)), megabytes(watch.largestLog));
    return 0;
}

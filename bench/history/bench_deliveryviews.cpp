// Measures what the deliveries tab asks of the store when it shows a month of a large journal:
// the first page of the list, the per-day counts of the chart and the number of packages,
// with and without a search of an act; then the export of that month as CSV and XML.
//
//   bench_deliveryviews [deliveries]    (default 1000000, over five years)

#include "BenchMessages.h"
#include "common/Clock.h"
#include "common/SaveFileDialog.h"
#include "history/DeliveryDays.h"
#include "history/DeliveryListModel.h"
#include "history/DeliverySearch.h"
#include "history/PeriodFields.h"
#include "store/DataModule.h"
#include "store/History.h"
#include "store/SqlConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tramora;

namespace {

// Passed with the folder to both DataModule instances in main, so the store opened for measuring
// is the one that fill wrote.
const QString computer = QStringLiteral("BENCH-OFFICE");
// The n-th delivery ends at firstDelivery + spanSeconds * n / deliveries, so the journal spreads
// evenly over five years whatever its size. With 1000000 deliveries they are about 158 s apart and
// June 2022 holds about 16,400 of them.
const QDateTime firstDelivery(QDate(2020, 1, 1), QTime(8, 0));
constexpr qint64 spanSeconds = qint64(5) * 365 * 24 * 3600;

// Answers every save question with path, which main sets before each export so that each format is
// written to its own file.
class AnsweringDialog final : public SaveFileDialog
{
public:
    std::optional<QString> getSaveFileName(const QString &, const QString &,
                                           const QString &) override
    {
        return path;
    }
    QString path;
};

// Straight into the tables in one transaction: the journal's own record() is measured by the
// store's benchmark; here only what is read matters. Each package carries an index, its
// document and a side file; one act in twenty is refused into the history.
void fill(DataModule &store, int deliveries)
{
    SqlConnection &connection = store.connection();
    QElapsedTimer timer;
    timer.start();
    // One transaction around all the inserts, so the rows are committed once at the end instead of
    // once per statement.
    connection.executeBatch(QStringLiteral("BEGIN;"));
    SqlStatement package(connection,
                         QStringLiteral("INSERT INTO Enviados (NomePacote, NomeMarcador, Versao, "
                                        "PastaServidor, TamanhoServidor, InicioEnvio, FimEnvio, "
                                        "Tentativas) VALUES (?, ?, '3.0', '/ftp3/', ?, ?, ?, 1)"));
    SqlStatement file(connection,
                      QStringLiteral("INSERT INTO EnviadosArquivos (EnviadoId, NomeArquivo, "
                                     "Tamanho, Indice) VALUES (?, ?, ?, ?)"));
    SqlStatement refused(connection,
                         QStringLiteral("INSERT INTO Arquivos (DataEnvio, NomeArquivo, "
                                        "StatusEnvio, Erro) VALUES (?, ?, 'S', 'OLU')"));
    for (int n = 0; n < deliveries; ++n) {
        // The multiplication comes before the division so the spread is not truncated early. For
        // example, n = 500000 of 1000000 gives 78,840,000 s, about 912 days in, at the start of
        // July 2022.
        const QDateTime ended = firstDelivery.addSecs(spanSeconds * n / deliveries);
        // For n = 42 ending 15/06/2022 10:30:00 this gives 123456_15062022103000042, so searching
        // for 15062022 matches every package stamped that day.
        const QString base = QStringLiteral("123456_%1%2")
                                 .arg(ended.toString(QStringLiteral("ddMMyyyyHHmmss")))
                                 .arg(n % 1000, 3, 10, QLatin1Char('0'));
        package.reset();
        package.bind(1, base + QStringLiteral(".zip"))
            .bind(2, base + QStringLiteral("-pdf.txt"))
            .bind(3, qint64(40000 + n % 30000))
            .bind(4, History::storedDateTime(ended.addSecs(-25)))
            .bind(5, History::storedDateTime(ended));
        package.step();
        // Must be read right after package.step(), before the file inserts, because it becomes the
        // EnviadoId of this package's three files.
        const qint64 id = connection.lastInsertRowId();
        // Only the .xml is stored with Indice 1, as the package's index.
        for (const auto &[suffix, index] : {std::pair{QStringLiteral(".xml"), true},
                                            {QStringLiteral(".pdf"), false},
                                            {QStringLiteral("_SINTER.json"), false}}) {
            file.reset();
            file.bind(1, id)
                .bind(2, base + suffix)
                .bind(3, qint64(9000 + n % 4000))
                .bind(4, qint64(index ? 1 : 0));
            file.step();
        }
        // True for n = 0, 20, 40 and so on. The refused entry is dated one minute after the
        // package.
        if (n % 20 == 0) {
            refused.reset();
            refused.bind(1, History::storedDateTime(ended.addSecs(60)))
                .bind(2, QStringLiteral("recusado_%1.xml").arg(n));
            refused.step();
        }
    }
    // The checkpoint copies the write-ahead log into the database file and empties it.
    connection.executeBatch(QStringLiteral("COMMIT; PRAGMA wal_checkpoint(TRUNCATE);"));
    std::printf("filled %d deliveries in %.1f s\n", deliveries, timer.nsecsElapsed() / 1e9);
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // std::atoi yields 0 for text that is not a number.
    const int deliveries = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir folder;
    bench::BenchMessages messages;
    // Fixed at the evening of the last day of the measured month.
    FixedClock clock(QDateTime(QDate(2022, 6, 30), QTime(18, 0)));
    {
        // Scoped so that this DataModule is destroyed before the second one opens the same folder.
        DataModule store({folder.path(), computer}, messages, clock);
        store.DataModuleCreate();
        fill(store, deliveries);
    }

    // Opened again, as the program starts: nothing of the journal is in the store's cache.
    DataModule store({folder.path(), computer}, messages, clock);
    store.DataModuleCreate();
    const QDate from(2022, 6, 1), to(2022, 6, 30);
    struct Case
    {
        const char *label;
        QString search;
    };
    // An empty search, one that matches the names of a single day, and one that matches nothing.
    for (const Case &c :
         {Case{"month", {}}, Case{"month + act found on one day", QStringLiteral("15062022")},
          Case{"month + act found nowhere", QStringLiteral("nenhum")}}) {
        const DeliveryQuery query{from, to, c.search};
        std::vector<double> runs;
        qint64 packages = 0;
        int rows = 0;
        // Seven runs, each with a new model. Run 0 is the first read after opening the store.
        for (int i = 0; i < 7; ++i) {
            DeliveryListModel model(store.deliveries());
            QElapsedTimer timer;
            timer.start();
            // The timing covers the list reload, the per-day chart counts and the package count.
            // rowCount is read after the timer.
            model.reload(query);
            const std::vector<DeliveryDay> days
                = DeliveryDays::countIn(store.connection(), query.from, query.to);
            packages = store.deliveries().count(query);
            runs.push_back(milliseconds(timer));
            rows = model.rowCount();
            // The check expects one chart entry per day of June and exits with 1 otherwise.
            if (days.size() != 30)
                return 1;
        }
        // The first run is reported on its own. Sorting the other six leaves runs[3], the third
        // smallest of them, as the median.
        const double first = runs.front();
        std::sort(runs.begin() + 1, runs.end());
        std::printf("%-30s first %7.1f ms, median %7.1f ms  (%lld packages, %d listed)\n", c.label,
                    first, runs[runs.size() / 2], qlonglong(packages), rows);
    }

    AnsweringDialog dialog;
    DeliverySearch search(store.deliveries(), store.connection(), clock, messages, dialog,
                          folder.path());
    // The month is searched once with an empty third argument, and both exports work from that
    // result.
    search.search(PeriodFields::text(from), PeriodFields::text(to), {});
    for (const auto format : {DeliveryWriter::Format::Csv, DeliveryWriter::Format::Xml}) {
        // Gives junho.csv, then junho.xml, in the temporary folder. The size of that file is
        // printed afterwards.
        dialog.path = folder.filePath(QStringLiteral("junho.") + DeliveryWriter::extension(format));
        QElapsedTimer timer;
        timer.start();
        search.exportTo(format);
        std::printf("export of the month as %s: %.1f ms, %lld bytes\n",
                    qPrintable(DeliveryWriter::extension(format)), milliseconds(timer),
                    qlonglong(QFileInfo(dialog.path).size()));
    }
    return 0;
}

// Measures the journal of deliveries on a large store: the month filter of the deliveries
// tab (how many, and the first page) with and without a search, against the same on a small
// journal, so that the figures read as ratios on any machine.
//
//   bench_deliveries [deliveries] [anchor]        (defaults 1000000 and 10000)

#include "BenchMessages.h"
#include "common/Clock.h"
#include "store/DataModule.h"
#include "store/DeliveryJournal.h"
#include "store/SqlConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tramora;

namespace {

using SilentMessages = tramora::bench::BenchMessages;

const QString computer = QStringLiteral("BENCH-OFFICE");
const QString cns = QStringLiteral("123456");
// Five years of deliveries, however many there are.
const QDateTime firstDelivery(QDate(2020, 1, 1), QTime(8, 0));
constexpr qint64 spanSeconds = qint64(5) * 365 * 24 * 3600;
constexpr int pageSize = 100;

// As the journal records a package: the ZIP's index, its document and a side file, each with
// the name the office dropped it as.
Delivery deliveryAt(const QDateTime &ended, int n)
{
    Delivery delivery;
    const QString base = cns + u'_' + ended.toString(QStringLiteral("ddMMyyyyHHmmss"))
        + QStringLiteral("%1").arg(n % 1000, 3, 10, QLatin1Char('0'));
    delivery.packageName = base + QStringLiteral(".zip");
    delivery.markerName = base + QStringLiteral("-pdf.txt");
    delivery.version = QStringLiteral("3.0");
    delivery.serverFolder = QStringLiteral("/ftp3/");
    delivery.serverSize = 40000 + n % 30000;
    delivery.uploadStarted = ended.addSecs(-25);
    delivery.uploadEnded = ended;
    delivery.attempts = 1 + n % 7 / 6;
    const QString office = QStringLiteral("Certidão_%1").arg(n);
    delivery.files = {
        {base + QStringLiteral(".xml"), 9000 + n % 4000, true, office + QStringLiteral(".xml")},
        {base + QStringLiteral(".pdf"), 30000 + n % 25000, false, office + QStringLiteral(".pdf")},
        {base + QStringLiteral("_SINTER.json"), 700 + n % 300, false,
         office + QStringLiteral("_SINTER.json")}};
    return delivery;
}

// Each delivery recorded as the send queue records it: one transaction each. Only the
// syncs are left out, which would make the build last hours and change nothing read later.
void fill(DataModule &store, int deliveries)
{
    store.connection().executeBatch(QStringLiteral("PRAGMA synchronous = OFF;"));
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < deliveries; ++n) {
        const QDateTime ended = firstDelivery.addSecs(spanSeconds * n / deliveries);
        store.deliveries().record(deliveryAt(ended, n));
        if (n % 100000 == 99999)
            std::fprintf(stderr, "  %d deliveries, %.0f s\n", n + 1, timer.nsecsElapsed() / 1e9);
    }
    store.connection().executeBatch(
        QStringLiteral("PRAGMA synchronous = FULL; PRAGMA wal_checkpoint(TRUNCATE);"));
    std::printf("recorded %d deliveries in %.1f s\n", deliveries, timer.nsecsElapsed() / 1e9);
}

struct Timing
{
    double first = 0; // right after the store was opened
    double median = 0; // of further runs
    qint64 count = 0;
    qsizetype page = 0;
};

// The tab's filter: the count, then the first page with its files.
Timing timeFilter(DataModule &store, const DeliveryQuery &query)
{
    std::vector<double> runs;
    Timing timing;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer timer;
        timer.start();
        timing.count = store.deliveries().count(query);
        timing.page = store.deliveries().page(query, 0, pageSize).size();
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    timing.first = runs.front();
    std::sort(runs.begin() + 1, runs.end());
    timing.median = runs[runs.size() / 2];
    return timing;
}

struct Case
{
    const char *label;
    std::function<DeliveryQuery()> query;
};

// A month in the middle of the journal: June 2022.
const QDate monthFrom(2022, 6, 1);
const QDate monthTo(2022, 6, 30);

const std::vector<Case> cases{
    {"month",
     [] {
         return DeliveryQuery{monthFrom, monthTo, QString()};
     }},
    // The index names hold the stamp: a day of the month matches a thirtieth of it.
    {"month + search (one day)",
     [] {
         return DeliveryQuery{monthFrom, monthTo, QStringLiteral("15062022")};
     }},
    // The office's name of one act, in capitals: its folded copy is what is compared.
    {"month + search (office's)",
     [] {
         return DeliveryQuery{monthFrom, monthTo, QStringLiteral("CERTIDÃO_49")};
     }},
    // Nothing matches: every delivery of the month is looked at.
    {"month + search (no match)",
     [] {
         return DeliveryQuery{monthFrom, monthTo, QStringLiteral("nenhum")};
     }},
};

struct Figures
{
    std::vector<Timing> filters;
    double deepPageMs = 0; // a page near the month's end, as a scrolled list reads it
    double stemMicroseconds = 0; // the batch run's look for a package name, once an act
    double recordMicroseconds = 0; // one delivery recorded, synced as the program does
};

template<typename Work>
double meanMicroseconds(int times, Work work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < times; ++i)
        work(i);
    return double(timer.nsecsElapsed()) / 1000.0 / times;
}

Figures measure(const QString &folder, int deliveries, SilentMessages &messages, const Clock &clock)
{
    // Opened again, as the program starts: nothing of the journal is in the store's cache.
    DataModule store({folder, computer}, messages, clock);
    store.DataModuleCreate();
    Figures figures;
    for (const Case &c : cases)
        figures.filters.push_back(timeFilter(store, c.query()));

    DeliveryJournal &journal = store.deliveries();
    const DeliveryQuery month{monthFrom, monthTo, QString()};
    const qint64 deepAfter = journal.page(month, 0, 1).front().id + journal.count(month) - 150;
    figures.deepPageMs
        = meanMicroseconds(20, [&](int) { journal.page(month, deepAfter, pageSize); }) / 1000.0;
    figures.stemMicroseconds = meanMicroseconds(1000, [&](int i) {
        const QDateTime moment = firstDelivery.addSecs(spanSeconds * (i * 997 % 1000) / 1000);
        journal.containsStem(cns + u'_' + moment.toString(QStringLiteral("ddMMyyyyHHmmsszzz")));
    });
    const QDateTime after = firstDelivery.addSecs(spanSeconds + 60);
    figures.recordMicroseconds = meanMicroseconds(
        200, [&](int i) { journal.record(deliveryAt(after.addSecs(i), deliveries + i)); });
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int deliveries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int anchor = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    SilentMessages messages;
    SystemClock clock;

    QTemporaryDir smallFolder;
    QTemporaryDir bigFolder;
    for (const auto &[folder, count] :
         {std::pair{&smallFolder, anchor}, {&bigFolder, deliveries}}) {
        DataModule store({folder->path(), computer}, messages, clock);
        store.DataModuleCreate();
        fill(store, count);
    }
    const Figures small = measure(smallFolder.path(), anchor, messages, clock);
    const Figures big = measure(bigFolder.path(), deliveries, messages, clock);

    std::printf("%-28s %22s %22s %8s\n", "filter (count + page of 100)",
                qPrintable(QStringLiteral("%1 deliveries").arg(anchor)),
                qPrintable(QStringLiteral("%1 deliveries").arg(deliveries)), "ratio");
    for (size_t i = 0; i < cases.size(); ++i) {
        const Timing &a = small.filters[i];
        const Timing &b = big.filters[i];
        std::printf("%-28s %7.2f ms (1st %6.2f) %7.2f ms (1st %6.2f) %7.1fx   [%lld found, "
                    "%lld; page %lld]\n",
                    cases[i].label, a.median, a.first, b.median, b.first, b.median / a.median,
                    static_cast<long long>(a.count), static_cast<long long>(b.count),
                    static_cast<long long>(b.page));
    }
    const auto line = [](const char *label, double a, double b, const char *unit) {
        std::printf("%-28s %10.2f %-11s %10.2f %-11s %7.1fx\n", label, a, unit, b, unit, b / a);
    };
    line("page near the month's end", small.deepPageMs, big.deepPageMs, "ms");
    line("package name in use?", small.stemMicroseconds, big.stemMicroseconds, "us");
    line("record one delivery", small.recordMicroseconds, big.recordMicroseconds, "us");
    return 0;
}

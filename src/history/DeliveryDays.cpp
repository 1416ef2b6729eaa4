/*
 * Counts, for each day of a period, the delivered index files and the refused records with two
 * grouped queries. Both results are merged into a map keyed by day, so each day appears once with
 * both counts. Days that neither query returns are absent.
 */
#include "history/DeliveryDays.h"

#include "store/History.h"
#include "store/SqlConnection.h"

#include <map>

namespace tramora::DeliveryDays {

namespace {

// Both tables keep their moments as "yyyy-MM-dd HH:mm:ss", so the first ten characters are
// the day and a day's bounds compare as text over the date indexes.
const QString deliveredPerDay
    = QStringLiteral("SELECT substr(e.FimEnvio, 1, 10), count(*) FROM Enviados e "
                     "JOIN EnviadosArquivos f ON f.EnviadoId = e.Id AND f.Indice = 1 "
                     "WHERE e.FimEnvio BETWEEN ? AND ? GROUP BY 1");

const QString refusedPerDay
    = QStringLiteral("SELECT substr(DataEnvio, 1, 10), count(*) FROM Arquivos "
                     "WHERE DataEnvio BETWEEN ? AND ? GROUP BY 1");

// Binds the period from midnight of from to 23:59:59 of to as stored text, so BETWEEN covers whole
// days. Rows whose day text does not parse, or that fall outside the period, are dropped.
template<typename Add>
void countPerDay(SqlConnection &connection, const QString &sql, const QDate &from, const QDate &to,
                 Add add)
{
    SqlStatement query(connection, sql);
    query.bind(1, History::storedDateTime(QDateTime(from, QTime(0, 0, 0))))
        .bind(2, History::storedDateTime(QDateTime(to, QTime(23, 59, 59))));
    while (query.step()) {
        const QDate day = QDate::fromString(query.text(0), Qt::ISODate);
        if (day.isValid() && day >= from && day <= to)
            add(day, query.integer(1));
    }
}

} // namespace

std::vector<DeliveryDay> countIn(SqlConnection &connection, const QDate &from, const QDate &to)
{
    // An invalid or reversed period yields no days and never touches the store.
    if (!from.isValid() || !to.isValid() || from > to)
        return {};
    std::map<QDate, DeliveryDay> days;
    // Looking a day up creates it with zero counts and stamps its date, so a day seen only by the
    // refused query still has delivered 0.
    const auto dayOf = [&](const QDate &day) -> DeliveryDay & {
        DeliveryDay &counted = days[day];
        counted.day = day;
        return counted;
    };
    countPerDay(connection, deliveredPerDay, from, to,
                [&](const QDate &day, qint64 count) { dayOf(day).delivered += count; });
    countPerDay(connection, refusedPerDay, from, to,
                [&](const QDate &day, qint64 count) { dayOf(day).refused += count; });
    // std::map keeps the days sorted, so copying them in iteration order gives ascending days.
    std::vector<DeliveryDay> ordered;
    ordered.reserve(days.size());
    for (const auto &[day, counted] : days)
        ordered.push_back(counted);
    return ordered;
}

} // namespace tramora::DeliveryDays

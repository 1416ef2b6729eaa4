#include "history/DeliveryDays.h"

#include "store/History.h"
#include "store/SqlConnection.h"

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
            add(from.daysTo(day), query.integer(1));
    }
}

} // namespace

std::vector<DeliveryDay> countIn(SqlConnection &connection, const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || from > to)
        return {};
    std::vector<DeliveryDay> days(size_t(from.daysTo(to) + 1));
    for (size_t i = 0; i < days.size(); ++i)
        days[i].day = from.addDays(qint64(i));
    countPerDay(connection, deliveredPerDay, from, to,
                [&](qint64 offset, qint64 count) { days[size_t(offset)].delivered += count; });
    countPerDay(connection, refusedPerDay, from, to,
                [&](qint64 offset, qint64 count) { days[size_t(offset)].refused += count; });
    return days;
}

} // namespace tramora::DeliveryDays

#pragma once

#include <QDate>

#include <vector>

namespace tramora {

class SqlConnection;

// What a day of a period holds for the chart: the acts delivered (index files of the packages
// whose upload ended that day) and the acts refused (records the history dated that day).
struct DeliveryDay
{
    QDate day;
    qint64 delivered = 0;
    qint64 refused = 0;

    friend bool operator==(const DeliveryDay &, const DeliveryDay &) = default;
};

namespace DeliveryDays {

// The days from from to to, both included, that had any act delivered or refused, in order;
// a day without any is left out, so a period of centuries typed by mistake costs no more
// than its days of work. Counted by the store over the date indexes of the journal and the
// history, so no row of either is read into memory; failures raise DataLayerError.
std::vector<DeliveryDay> countIn(SqlConnection &connection, const QDate &from, const QDate &to);

} // namespace DeliveryDays

} // namespace tramora

#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tramora {

class SqlConnection;

// One file a delivered package carried, as the package holds it.
struct DeliveredFile
{
    QString name;
    qint64 size = 0;
    // The act's index file; the others are its document and side files.
    bool isIndex = false;
    // The name the office gave the file it dropped; empty when the package was made without
    // keeping it.
    QString originalName = {};

    friend bool operator==(const DeliveredFile &, const DeliveredFile &) = default;
};

// A package the central confirmed: its ZIP stored whole with the size checked, then its marker.
struct Delivery
{
    qint64 id = 0; // given by the store
    QString packageName; // "<Cns>_<stamp>.zip"
    QString markerName; // "<Cns>_<stamp>-pdf.txt" or "-p7s.txt"
    QString version; // the publishing standard's version the marker carries
    QString serverFolder;
    qint64 serverSize = -1; // the ZIP's size as the server reported it
    QDateTime uploadStarted;
    QDateTime uploadEnded;
    int attempts = 1;
    QList<DeliveredFile> files;

    friend bool operator==(const Delivery &, const Delivery &) = default;
};

// Which deliveries a list or an export shows: the days of their upload's end, both included,
// and, when search is not empty, only packages carrying an index file whose name, the office's
// or the package's, holds it whatever the case of its letters.
struct DeliveryQuery
{
    QDate from;
    QDate to;
    QString search;
};

// The journal of deliveries, kept in the encrypted store beside the history and never cleared
// with it. Each delivery is one record, written once in a transaction of its own; it answers
// "was this act sent, and when?" long after the package left the office.
class DeliveryJournal final
{
public:
    explicit DeliveryJournal(SqlConnection &connection);

    // Stores the delivery and its files, each with the office's name kept for it while the
    // package waited (see OriginalNames) unless the delivery brings one, and forgets the kept
    // names in the same transaction. False, and no delivery written, when a delivery of this
    // package name is already recorded. Failures of the store raise DataLayerError.
    bool record(const Delivery &delivery);

    // Whether a package of this name was ever delivered.
    bool contains(const QString &packageName) const;
    // Whether any delivered package name begins with this prefix ("<Cns>_<stamp>").
    bool containsStem(const QString &stem) const;

    std::optional<Delivery> find(const QString &packageName) const;
    std::optional<QDateTime> lastDelivery() const;

    // How many deliveries the query selects.
    qint64 count(const DeliveryQuery &query) const;
    // Up to limit deliveries the query selects, files included, in the order they were
    // recorded, starting after the one whose id is afterId (0: from the first). A list reads
    // page after page as it is scrolled, whatever the journal's size.
    QList<Delivery> page(const DeliveryQuery &query, qint64 afterId, int limit) const;

private:
    SqlConnection &m_connection;
};

} // namespace tramora

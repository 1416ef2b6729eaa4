#include "store/DeliveryJournal.h"

#include "store/DataLayerError.h"
#include "store/History.h"
#include "store/OriginalNames.h"
#include "store/SqlConnection.h"

#include <algorithm>

namespace tramora {

namespace {

// The bounds of a query's days as the stored text compares them; an open end takes them all.
QString lowerBound(const QDate &from)
{
    return from.isValid() ? History::storedDateTime(QDateTime(from, QTime(0, 0, 0)))
                          : QStringLiteral("0000-01-01 00:00:00");
}

QString upperBound(const QDate &to)
{
    return to.isValid() ? History::storedDateTime(QDateTime(to, QTime(23, 59, 59)))
                        : QStringLiteral("9999-12-31 23:59:59");
}

// Times are kept as the history keeps its dates: the office's local time, to the second.
std::optional<QString> storedMoment(const QDateTime &moment)
{
    if (!moment.isValid())
        return std::nullopt;
    return History::storedDateTime(moment.toLocalTime());
}

QDateTime momentOf(const SqlStatement &row, int column)
{
    if (row.isNull(column))
        return {};
    return History::parseStoredDateTime(row.text(column)).value_or(QDateTime());
}

// The search as a LIKE pattern over the folded names: the office types a part of a name, never
// a pattern.
QString containsPattern(const QString &search)
{
    const QString folded = OriginalNames::searchable(search);
    QString escaped;
    escaped.reserve(folded.size() + 2);
    escaped += u'%';
    for (const QChar c : folded) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    escaped += u'%';
    return escaped;
}

// The office's name as the search reads it. SQLite's LIKE folds ASCII letters only, so the
// folding is done here, once; the package's own names are ASCII.
QString searchText(const DeliveredFile &file)
{
    return file.originalName.isEmpty() ? QStringLiteral("")
                                       : OriginalNames::searchable(file.originalName);
}

// The files are matched through the (EnviadoId, Indice, NomeBusca, NomeArquivo) index alone:
// one lookup a delivery of the period, never a read of the files' rows. The pattern is bound
// twice, once for each name.
const QString searchCondition
    = QStringLiteral(" AND EXISTS (SELECT 1 FROM EnviadosArquivos f WHERE f.EnviadoId = e.Id "
                     "AND f.Indice = 1 AND (f.NomeBusca LIKE ? ESCAPE '\\' "
                     "OR f.NomeArquivo LIKE ? ESCAPE '\\'))");

DeliveredFile readFile(const SqlStatement &row, int first)
{
    DeliveredFile file;
    file.name = row.text(first);
    file.size = row.integer(first + 1);
    file.isIndex = row.integer(first + 2) != 0;
    file.originalName = row.isNull(first + 3) ? QString() : row.text(first + 3);
    return file;
}

const QString deliveryColumns
    = QStringLiteral("e.Id, e.NomePacote, e.NomeMarcador, e.Versao, e.PastaServidor, "
                     "e.TamanhoServidor, e.InicioEnvio, e.FimEnvio, e.Tentativas");

Delivery readDelivery(const SqlStatement &row)
{
    Delivery delivery;
    delivery.id = row.integer(0);
    delivery.packageName = row.text(1);
    delivery.markerName = row.text(2);
    delivery.version = row.text(3);
    delivery.serverFolder = row.text(4);
    delivery.serverSize = row.isNull(5) ? -1 : row.integer(5);
    delivery.uploadStarted = momentOf(row, 6);
    delivery.uploadEnded = momentOf(row, 7);
    delivery.attempts = int(row.integer(8));
    return delivery;
}

// The first and last row numbers of the deliveries that ended inside the days, from the
// date index alone: a page then reads rows in their order between the two, never sorting
// the period nor starting at the first delivery ever made.
struct Extent
{
    qint64 count = 0;
    qint64 firstId = 0;
    qint64 lastId = 0;
};

Extent extentOf(SqlConnection &connection, const DeliveryQuery &query)
{
    SqlStatement extent(connection,
                        QStringLiteral("SELECT count(*), min(Id), max(Id) FROM Enviados "
                                       "WHERE FimEnvio BETWEEN ? AND ?"));
    extent.bind(1, lowerBound(query.from)).bind(2, upperBound(query.to));
    Extent result;
    if (extent.step()) {
        result.count = extent.integer(0);
        result.firstId = extent.integer(1);
        result.lastId = extent.integer(2);
    }
    return result;
}

} // namespace

DeliveryJournal::DeliveryJournal(SqlConnection &connection)
    : m_connection(connection)
{ }

bool DeliveryJournal::record(const Delivery &delivery)
{
    // A transaction of its own: the delivery is written whole or not at all, and the
    // validation run's open file sets are committed before it (executeBatch asks them).
    m_connection.executeBatch(QStringLiteral("BEGIN IMMEDIATE;"));
    try {
        OriginalNames kept(m_connection);
        if (contains(delivery.packageName)) {
            kept.forget(delivery.packageName);
            m_connection.executeBatch(QStringLiteral("COMMIT;"));
            return false;
        }
        const QHash<QString, QString> originals = kept.of(delivery.packageName);
        SqlStatement insert(
            m_connection,
            QStringLiteral("INSERT INTO Enviados (NomePacote, NomeMarcador, "
                           "Versao, PastaServidor, TamanhoServidor, InicioEnvio, "
                           "FimEnvio, Tentativas) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        insert.bind(1, delivery.packageName)
            .bind(2, delivery.markerName)
            .bind(3, delivery.version)
            .bind(4, delivery.serverFolder)
            .bind(6, storedMoment(delivery.uploadStarted))
            .bind(7, storedMoment(delivery.uploadEnded))
            .bind(8, qint64(delivery.attempts));
        if (delivery.serverSize >= 0)
            insert.bind(5, delivery.serverSize);
        else
            insert.bindNull(5);
        insert.step();
        const qint64 id = m_connection.lastInsertRowId();
        SqlStatement file(m_connection,
                          QStringLiteral("INSERT INTO EnviadosArquivos (EnviadoId, NomeArquivo, "
                                         "Tamanho, Indice, NomeOriginal, NomeBusca) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"));
        for (DeliveredFile delivered : delivery.files) {
            if (delivered.originalName.isEmpty())
                delivered.originalName = originals.value(delivered.name);
            file.reset();
            file.bind(1, id)
                .bind(2, delivered.name)
                .bind(3, delivered.size)
                .bind(4, qint64(delivered.isIndex ? 1 : 0))
                .bind(6, searchText(delivered));
            if (delivered.originalName.isEmpty())
                file.bindNull(5);
            else
                file.bind(5, delivered.originalName);
            file.step();
        }
        kept.forget(delivery.packageName);
        m_connection.executeBatch(QStringLiteral("COMMIT;"));
    } catch (...) {
        m_connection.rollbackOpenTransaction();
        throw;
    }
    return true;
}

bool DeliveryJournal::contains(const QString &packageName) const
{
    SqlStatement query(m_connection,
                       QStringLiteral("SELECT 1 FROM Enviados WHERE NomePacote = ? LIMIT 1"));
    query.bind(1, packageName);
    return query.step();
}

bool DeliveryJournal::containsStem(const QString &stem) const
{
    // The first name at or after the stem in the name index is the only one that can begin
    // with it: names that do sort right after it.
    SqlStatement query(m_connection,
                       QStringLiteral("SELECT NomePacote FROM Enviados WHERE NomePacote >= ? "
                                      "ORDER BY NomePacote LIMIT 1"));
    query.bind(1, stem);
    return query.step() && query.text(0).startsWith(stem);
}

std::optional<Delivery> DeliveryJournal::find(const QString &packageName) const
{
    std::optional<Delivery> found;
    {
        SqlStatement query(m_connection,
                           QStringLiteral("SELECT ") + deliveryColumns
                               + QStringLiteral(" FROM Enviados e WHERE e.NomePacote = ?"));
        query.bind(1, packageName);
        if (!query.step())
            return std::nullopt;
        found = readDelivery(query);
    }
    SqlStatement files(m_connection,
                       QStringLiteral("SELECT NomeArquivo, Tamanho, Indice, NomeOriginal "
                                      "FROM EnviadosArquivos WHERE EnviadoId = ? ORDER BY Id"));
    files.bind(1, found->id);
    while (files.step())
        found->files.push_back(readFile(files, 0));
    return found;
}

std::optional<QDateTime> DeliveryJournal::lastDelivery() const
{
    SqlStatement query(m_connection, QStringLiteral("SELECT max(FimEnvio) FROM Enviados"));
    if (!query.step() || query.isNull(0))
        return std::nullopt;
    return History::parseStoredDateTime(query.text(0));
}

qint64 DeliveryJournal::count(const DeliveryQuery &query) const
{
    if (query.search.isEmpty())
        return extentOf(m_connection, query).count;
    SqlStatement count(m_connection,
                       QStringLiteral("SELECT count(*) FROM Enviados e "
                                      "WHERE e.FimEnvio BETWEEN ? AND ?")
                           + searchCondition);
    const QString pattern = containsPattern(query.search);
    count.bind(1, lowerBound(query.from))
        .bind(2, upperBound(query.to))
        .bind(3, pattern)
        .bind(4, pattern);
    return count.step() ? count.integer(0) : 0;
}

QList<Delivery> DeliveryJournal::page(const DeliveryQuery &query, qint64 afterId, int limit) const
{
    QList<Delivery> deliveries;
    if (limit <= 0)
        return deliveries;
    const Extent extent = extentOf(m_connection, query);
    if (extent.count == 0 || afterId >= extent.lastId)
        return deliveries;
    const bool searching = !query.search.isEmpty();
    // The unary plus keeps the date index out: the rows are read in row order between the
    // period's first and last row numbers, and the first limit found end the read.
    SqlStatement rows(m_connection,
                      QStringLiteral("SELECT ") + deliveryColumns
                          + QStringLiteral(" FROM Enviados e WHERE e.Id BETWEEN ? AND ? "
                                           "AND +e.FimEnvio BETWEEN ? AND ?")
                          + (searching ? searchCondition : QString())
                          + QStringLiteral(" ORDER BY e.Id LIMIT ?"));
    rows.bind(1, std::max(afterId + 1, extent.firstId))
        .bind(2, extent.lastId)
        .bind(3, lowerBound(query.from))
        .bind(4, upperBound(query.to));
    int next = 5;
    if (searching) {
        const QString pattern = containsPattern(query.search);
        rows.bind(next++, pattern);
        rows.bind(next++, pattern);
    }
    rows.bind(next, qint64(limit));
    while (rows.step())
        deliveries.push_back(readDelivery(rows));
    if (deliveries.isEmpty())
        return deliveries;

    // The files of the page, by the deliveries' row numbers; older SQLite builds bind at most
    // 999 values a statement.
    constexpr qsizetype chunk = 500;
    for (qsizetype first = 0; first < deliveries.size(); first += chunk) {
        const qsizetype end = std::min(first + chunk, deliveries.size());
        QString placeholders = QStringLiteral("?");
        for (qsizetype i = first + 1; i < end; ++i)
            placeholders += QLatin1String(", ?");
        SqlStatement files(m_connection,
                           QStringLiteral("SELECT EnviadoId, NomeArquivo, Tamanho, Indice, "
                                          "NomeOriginal FROM EnviadosArquivos WHERE EnviadoId IN (")
                               + placeholders + QStringLiteral(") ORDER BY EnviadoId, Id"));
        for (qsizetype i = first; i < end; ++i)
            files.bind(int(i - first) + 1, deliveries[i].id);
        qsizetype at = first;
        while (files.step()) {
            const qint64 owner = files.integer(0);
            while (at < end && deliveries[at].id < owner)
                ++at;
            if (at < end && deliveries[at].id == owner)
                deliveries[at].files.push_back(readFile(files, 1));
        }
    }
    return deliveries;
}

} // namespace tramora

/*
 * Gives history tests a DataModule of their own in a temporary application folder under the
 * computer name "CARTORIO-01". It writes rows into the Arquivos table directly with SqlStatement,
 * and builds and records deliveries through the store's DeliveryJournal. The constructor sets the
 * store up once, and every other helper relies on that. insert and insertMany write the table as a
 * validation run would; makeDelivery and record prepare deliveries that tests compare against what
 * the journal reads back. allNames and namesOf reduce rows or records to their NomeArquivo for
 * easy comparison.
 */
#include "HistoryFixture.h"

#include "store/SqlConnection.h"

namespace tramora::test {

// folder, messages and clock are declared before store in the class, so they already exist when
// the store is built from them here.
HistoryFixture::HistoryFixture()
    : store(DataModule::Options{folder.path(), QStringLiteral("CARTORIO-01")}, messages, clock)
{
    store.DataModuleCreate();
}

void HistoryFixture::insert(const QString &NomeArquivo, const QString &when, const QString &Erro)
{
    // An empty when leaves both DataEnvio and StatusEnvio null; a date gives History's stored form
    // of it and StatusEnvio "S".
    std::optional<QString> stored;
    if (!when.isEmpty())
        stored = History::storedDateTime(
            QDateTime::fromString(when, QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    SqlStatement insert(store.connection(),
                        QStringLiteral("INSERT INTO Arquivos (DataEnvio, NomeArquivo, "
                                       "StatusEnvio, Erro) VALUES (?, ?, ?, ?)"));
    insert.bind(1, stored)
        .bind(2, NomeArquivo)
        .bind(3, stored ? std::optional<QString>(QStringLiteral("S")) : std::nullopt)
        .bind(4, Erro);
    insert.step();
}

void HistoryFixture::insertMany(int count, const QDateTime &first)
{
    // BEGIN and COMMIT put all rows in one transaction; the single prepared statement is reset
    // after each step so it can take the next row's values.
    store.connection().executeBatch(QStringLiteral("BEGIN;"));
    SqlStatement insert(store.connection(),
                        QStringLiteral("INSERT INTO Arquivos (DataEnvio, NomeArquivo, "
                                       "StatusEnvio, Erro) VALUES (?, ?, 'S', ?)"));
    for (int i = 0; i < count; ++i) {
        // Row i is dated i minutes after first, for example i = 2 gives first plus 120 seconds;
        // the cast to qint64 comes before the multiplication.
        insert.bind(1, History::storedDateTime(first.addSecs(qint64(i) * 60)))
            .bind(2, QStringLiteral("lote_%1.xml").arg(i))
            .bind(3,
                  appendToErro(QString(), QStringLiteral("OLU"),
                               QStringLiteral("A tag <DataAto> do ato %1 nao pode estar "
                                              "vazia Verifique ! Vide Manual de Integração")
                                   .arg(i)));
        insert.step();
        insert.reset();
    }
    store.connection().executeBatch(QStringLiteral("COMMIT;"));
}

Delivery HistoryFixture::makeDelivery(const QString &stamp, const QDateTime &ended,
                                      const QStringList &acts)
{
    Delivery delivery;
    delivery.packageName = QStringLiteral("123456_%1.zip").arg(stamp);
    delivery.markerName = QStringLiteral("123456_%1-pdf.txt").arg(stamp);
    delivery.version = QStringLiteral("2.3");
    delivery.serverFolder = QStringLiteral("/recebidos/123456");
    // The upload is taken to have started five seconds before it ended.
    delivery.uploadStarted = ended.addSecs(-5);
    delivery.uploadEnded = ended;
    delivery.attempts = 1;
    qint64 total = 0;
    for (qsizetype i = 0; i < acts.size(); ++i) {
        // For act i, the index file "<act>.xml" has size 1000 + i and the document "<act>.pdf" has
        // 20000 + i and is not an index.
        delivery.files.append({acts[i] + QStringLiteral(".xml"), 1000 + i, true});
        delivery.files.append({acts[i] + QStringLiteral(".pdf"), 20000 + i, false});
        // Each act adds 21000 + 2i, and the package is 100 bytes more than its files. With two
        // acts the total is 21000 + 21002 = 42002, so serverSize is 42102.
        total += 21000 + 2 * i;
    }
    delivery.serverSize = total + 100;
    return delivery;
}

Delivery HistoryFixture::record(const Delivery &delivery)
{
    // qFatal ends the whole test run, not just the current test, when the journal refuses the
    // delivery or cannot find it again.
    if (!store.deliveries().record(delivery))
        qFatal("the journal already holds %s", qPrintable(delivery.packageName));
    // The delivery is read back by package name, so callers compare against the stored form,
    // including whatever the journal fills in, such as the id.
    const std::optional<Delivery> stored = store.deliveries().find(delivery.packageName);
    if (!stored)
        qFatal("the journal lost %s", qPrintable(delivery.packageName));
    return *stored;
}

QStringList HistoryFixture::allNames()
{
    // Ordering by Id gives rows in the order they were inserted.
    SqlStatement query(store.connection(),
                       QStringLiteral("SELECT NomeArquivo FROM Arquivos ORDER BY Id"));
    QStringList names;
    while (query.step())
        names << query.text(0);
    return names;
}

QStringList HistoryFixture::namesOf(const std::vector<HistoryRecord> &records)
{
    QStringList names;
    for (const HistoryRecord &record : records)
        names << record.NomeArquivo;
    return names;
}

} // namespace tramora::test

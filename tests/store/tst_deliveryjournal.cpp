/*
 * Tests the delivery journal and the original names kept for packages, both reached through a
 * DataModule opened on a fresh temporary folder for each test. init creates the folder and module.
 * reopen destroys the module and builds a new one on the same folder to stand for a restart, and
 * cleanup drops the module before the folder. deliveryAt builds a Delivery whose names all derive
 * from cns and a stamp, with three files, the first marked as the index. The tests cover recording
 * each package once, rollback on failure, name and stem lookups, period and text searches, paging
 * by record id, names kept before a delivery is recorded, letter folding in searches, and older
 * journal tables.
 */
#include "TestSupport.h"

#include "store/DataLayerError.h"
#include "store/DataModule.h"
#include "store/DeliveryJournal.h"
#include "store/OriginalNames.h"
#include "store/SqlConnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tramora;

namespace {

// The prefix of every package name built here; the searches and lookups below rely on it.
const QString cns = QStringLiteral("123456");

// A package as the batch run names it and as the uploader reports it, ending at ended.
Delivery deliveryAt(const QString &stamp, const QDateTime &ended, const QString &index = QString(),
                    const QString &suffix = QString())
{
    Delivery delivery;
    const QString base = cns + u'_' + stamp + suffix;
    delivery.packageName = base + QStringLiteral(".zip");
    delivery.markerName = base + QStringLiteral("-pdf.txt");
    delivery.version = QStringLiteral("3.0");
    delivery.serverFolder = QStringLiteral("/ftp3/");
    delivery.serverSize = 48213;
    delivery.uploadStarted = ended.addSecs(-40);
    delivery.uploadEnded = ended;
    delivery.attempts = 2;
    // A given index name replaces the default .xml name of the first file. That file is the only
    // one with the flag set, which the searches treat as the index.
    delivery.files = {{index.isEmpty() ? base + QStringLiteral(".xml") : index, 10342, true},
                      {base + QStringLiteral(".pdf"), 61877, false},
                      {base + QStringLiteral("_SINTER.json"), 512, false}};
    return delivery;
}

// Keeps the order of the list, so comparisons also check the order of results.
QStringList packageNames(const QList<Delivery> &deliveries)
{
    QStringList names;
    for (const Delivery &delivery : deliveries)
        names << delivery.packageName;
    return names;
}

// Returns -1 when no row comes back, like the helper of the same name in the module tests.
qint64 scalar(SqlConnection &connection, const QString &sql)
{
    SqlStatement query(connection, sql);
    return query.step() ? query.integer(0) : -1;
}

} // namespace

class TestDeliveryJournal final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deliveryIsKeptWholeAcrossRestarts();
    void aPackageIsRecordedOnce();
    void failedRecordLeavesNothing();
    void namesAndStemsInUse_data();
    void namesAndStemsInUse();
    void periodAndSearchSelect_data();
    void periodAndSearchSelect();
    void pagesReadEveryDeliveryOnceInRecordOrder();
    void historyRebuildLeavesTheJournal();
    void keptNamesGoWithTheDelivery();
    void searchFoldsEveryLetter_data();
    void searchFoldsEveryLetter();
    void journalWithoutOfficeNamesTakesThem();

private:
    // Destroys the current module and starts a new one on the same folder, the way a restart
    // would.
    void reopen();
    // Goes through the current module each time, so it follows reopen instead of keeping a
    // reference to a destroyed journal.
    DeliveryJournal &journal() { return m_module->deliveries(); }

    // Held by pointer, so init can make a fresh folder for every test and cleanup can remove it.
    std::unique_ptr<QTemporaryDir> m_folder;
    test::RecordingMessageBoxes m_messages;
    test::FixedClock m_clock;
    std::unique_ptr<DataModule> m_module;
};

void TestDeliveryJournal::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    reopen();
}

void TestDeliveryJournal::cleanup()
{
    // The module is released first, so its connection is closed before the temporary folder is
    // deleted.
    m_module.reset();
    m_folder.reset();
}

void TestDeliveryJournal::reopen()
{
    // The old module is destroyed before the new one is built, so two modules never have the same
    // file open at once.
    m_module.reset();
    m_module = std::make_unique<DataModule>(
        DataModule::Options{m_folder->path(), QStringLiteral("CARTORIO-01")}, m_messages, m_clock);
    m_module->DataModuleCreate();
    // Each start, the first included, must show no message; on failure the texts are printed.
    QVERIFY2(m_messages.shown().empty(), qPrintable(m_messages.texts().join(u'\n')));
}

void TestDeliveryJournal::deliveryIsKeptWholeAcrossRestarts()
{
    // A new journal has no last delivery.
    QVERIFY(!journal().lastDelivery());
    Delivery delivery = deliveryAt(QStringLiteral("13122021090507042"),
                                   QDateTime(QDate(2021, 12, 13), {9, 6, 1}));
    // -1 is stored and read back unchanged, like any other size.
    delivery.serverSize = -1;
    const Delivery later
        = deliveryAt(QStringLiteral("13122021100000000"), QDateTime(QDate(2021, 12, 13), {10, 0}));
    // The later delivery is recorded first, so lastDelivery has to go by end time and not by
    // record order.
    QVERIFY(journal().record(later));
    QVERIFY(journal().record(delivery));
    reopen();

    // The store is the encrypted one: its first page reads as noise without the key.
    QFile file(m_module->databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.read(16).startsWith("SQLite format 3"));

    const std::optional<Delivery> found = journal().find(delivery.packageName);
    QVERIFY(found);
    QVERIFY(found->id > 0);
    // Only the id is assigned by the store; once it is copied over, every other field must compare
    // equal after the restart.
    delivery.id = found->id;
    QCOMPARE(*found, delivery);
    QCOMPARE(found->uploadEnded, QDateTime(QDate(2021, 12, 13), QTime(9, 6, 1)));
    // The latest end, not the latest record.
    QCOMPARE(journal().lastDelivery(), std::optional(later.uploadEnded));
    // A stamp one millisecond away is a different package and is not found.
    QVERIFY(!journal().find(cns + QStringLiteral("_13122021090507043.zip")));
}

// Recording the same package name a second time returns false and leaves the first record as it
// was: attempts 2 and three files, with one delivery row and three file rows.
void TestDeliveryJournal::aPackageIsRecordedOnce()
{
    const Delivery first
        = deliveryAt(QStringLiteral("13122021090507042"), QDateTime(QDate(2021, 12, 13), {9, 6}));
    QVERIFY(journal().record(first));
    Delivery again = first;
    again.attempts = 5;
    again.files.removeLast();
    QVERIFY(!journal().record(again));

    const std::optional<Delivery> found = journal().find(first.packageName);
    QVERIFY(found);
    QCOMPARE(found->attempts, 2);
    QCOMPARE(found->files, first.files);
    QCOMPARE(scalar(m_module->connection(), QStringLiteral("SELECT count(*) FROM Enviados")), 1);
    QCOMPARE(
        scalar(m_module->connection(), QStringLiteral("SELECT count(*) FROM EnviadosArquivos")), 3);
}

void TestDeliveryJournal::failedRecordLeavesNothing()
{
    Delivery broken
        = deliveryAt(QStringLiteral("13122021090507042"), QDateTime(QDate(2021, 12, 13), {9, 6}));
    const QList<MemberName> kept{{broken.files[0].name, QStringLiteral("Escritura_0042.xml")}};
    // The names are kept before the record, as they are while a package waits to be delivered.
    m_module->originalNames().keep(broken.packageName, kept);
    // A file without a name is refused by the store after the delivery's own row went in.
    broken.files.append(DeliveredFile{QString(), 1, false});
    // The exception comes after the delivery row was written. The checks below show it was rolled
    // back and that no transaction stays open.
    QVERIFY_THROWS_EXCEPTION(DataLayerError, journal().record(broken));
    QVERIFY(!m_module->connection().inTransaction());
    QVERIFY(!journal().contains(broken.packageName));
    QCOMPARE(
        scalar(m_module->connection(), QStringLiteral("SELECT count(*) FROM EnviadosArquivos")), 0);
    // The names wait for the next try.
    QCOMPARE(m_module->originalNames().packages(), QList<QString>{broken.packageName});

    // With the nameless file removed, the same delivery records, and the names kept earlier are
    // attached to it.
    broken.files.removeLast();
    QVERIFY(journal().record(broken));
    QVERIFY(journal().contains(broken.packageName));
    QCOMPARE(journal().find(broken.packageName)->files[0].originalName,
             QStringLiteral("Escritura_0042.xml"));
}

void TestDeliveryJournal::namesAndStemsInUse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("asPackage");
    QTest::addColumn<bool>("asStem");

    // A package name counts for contains. Its stem, the package name without the suffix and
    // extension, counts only for containsStem. Stamps one millisecond either side of a recorded
    // one match neither, so the match is exact and not a range.
    QTest::newRow("a recorded package")
        << cns + QStringLiteral("_13122021090507042.zip") << true << false;
    QTest::newRow("its stem") << cns + QStringLiteral("_13122021090507042") << false << true;
    QTest::newRow("a homologation package's stem")
        << cns + QStringLiteral("_14122021101010000") << false << true;
    QTest::newRow("a homologation package")
        << cns + QStringLiteral("_14122021101010000-Homolog.zip") << true << false;
    QTest::newRow("the next millisecond")
        << cns + QStringLiteral("_13122021090507043") << false << false;
    QTest::newRow("the millisecond before")
        << cns + QStringLiteral("_13122021090507041") << false << false;
    QTest::newRow("another office's stamp")
        << QStringLiteral("654321_13122021090507042") << false << false;
    // A name that sorts after every recorded one matches nothing.
    QTest::newRow("after every name")
        << QStringLiteral("999999_01012030000000000") << false << false;
}

void TestDeliveryJournal::namesAndStemsInUse()
{
    QFETCH(QString, name);
    QFETCH(bool, asPackage);
    QFETCH(bool, asStem);
    const QDateTime when(QDate(2021, 12, 13), QTime(9, 6));
    QVERIFY(journal().record(deliveryAt(QStringLiteral("13122021090507042"), when)));
    QVERIFY(journal().record(
        deliveryAt(QStringLiteral("14122021101010000"), when, {}, QStringLiteral("-Homolog"))));
    // The stamp ending 044 is recorded, so both the 043 and 041 neighbours of 042 lie between or
    // beside recorded stamps.
    QVERIFY(journal().record(deliveryAt(QStringLiteral("13122021090507044"), when)));

    QCOMPARE(journal().contains(name), asPackage);
    // A full package name also counts as a stem in use, hence the OR.
    QCOMPARE(journal().containsStem(name), asStem || asPackage);
}

void TestDeliveryJournal::periodAndSearchSelect_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("stamps");

    const QDate nov30(2021, 11, 30), dec1(2021, 12, 1), dec31(2021, 12, 31), jan1(2022, 1, 1);
    // Both ends of the period are inclusive whole days, so 00:00:00 on Dec 1 and 23:59:59 on Dec
    // 31 fall inside. An invalid QDate leaves that end open.
    QTest::newRow("a month, both ends whole")
        << dec1 << dec31 << QString()
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("e")};
    QTest::newRow("one day") << nov30 << nov30 << QString() << QStringList{QStringLiteral("z")};
    QTest::newRow("a day without deliveries") << jan1 << jan1 << QString() << QStringList{};
    QTest::newRow("open ends") << QDate() << QDate() << QString()
                               << QStringList{QStringLiteral("z"), QStringLiteral("a"),
                                              QStringLiteral("b"), QStringLiteral("c"),
                                              QStringLiteral("e"), QStringLiteral("n")};
    // The search matches part of an index file name in any letter case. Results come in record
    // order: z, a, b, c, e, n.
    QTest::newRow("part of an index name, any letter case")
        << dec1 << dec31 << QStringLiteral("NASC")
        << QStringList{QStringLiteral("a"), QStringLiteral("e")};
    QTest::newRow("the search stays inside the period")
        << dec1 << dec1 << QStringLiteral("nasc") << QStringList{QStringLiteral("a")};
    QTest::newRow("documents are not searched")
        << dec1 << dec31 << QStringLiteral("contrato") << QStringList{};
    // Only c's name holds a literal %, so % is not a wildcard.
    QTest::newRow("pattern characters are plain text")
        << nov30 << jan1 << QStringLiteral("%") << QStringList{QStringLiteral("c")};
    // o_2 matches obito_2.xml and Nascimento_2.xml, but not obito-2.xml, so _ stands for itself.
    QTest::newRow("an underscore is no wildcard")
        << nov30 << QDate() << QStringLiteral("o_2")
        << QStringList{QStringLiteral("a"), QStringLiteral("b")};
}

void TestDeliveryJournal::periodAndSearchSelect()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, search);
    QFETCH(QStringList, stamps);

    struct Row
    {
        QString stamp;
        QDateTime ended;
        QString index;
    };
    // Recorded in this order; "e" ended before "c" was recorded (the clock was set back).
    const std::vector<Row> rows{
        {QStringLiteral("z"), QDateTime(QDate(2021, 11, 30), {23, 59, 59}),
         QStringLiteral("nascimento_1.xml")},
        {QStringLiteral("a"), QDateTime(QDate(2021, 12, 1), {0, 0, 0}),
         QStringLiteral("Nascimento_2.xml")},
        {QStringLiteral("b"), QDateTime(QDate(2021, 12, 15), {12, 0}),
         QStringLiteral("obito_2.xml")},
        {QStringLiteral("c"), QDateTime(QDate(2021, 12, 20), {8, 0}),
         QStringLiteral("casamento 50%_x.xml")},
        {QStringLiteral("e"), QDateTime(QDate(2021, 12, 31), {23, 59, 59}),
         QStringLiteral("NASCIMENTO_3.XML")},
        {QStringLiteral("n"), QDateTime(QDate(2022, 1, 2), {0, 0, 0}),
         QStringLiteral("obito-2.xml")},
    };
    for (const Row &row : rows) {
        Delivery delivery = deliveryAt(row.stamp, row.ended, row.index);
        // The second file of each delivery is named contrato_<stamp>.pdf, so the "contrato" search
        // proves non-index files are not searched.
        delivery.files[1].name = QStringLiteral("contrato_") + row.stamp + QStringLiteral(".pdf");
        QVERIFY(journal().record(delivery));
    }

    QStringList expected;
    for (const QString &stamp : stamps)
        expected << cns + u'_' + stamp + QStringLiteral(".zip");
    // count must agree with the page. A page from 0 with room for 100 holds every match, and each
    // delivery comes with all three of its files.
    const DeliveryQuery query{from, to, search};
    QCOMPARE(journal().count(query), qint64(expected.size()));
    const QList<Delivery> page = journal().page(query, 0, 100);
    QCOMPARE(packageNames(page), expected);
    for (const Delivery &delivery : page)
        QCOMPARE(delivery.files.size(), 3);
}

void TestDeliveryJournal::pagesReadEveryDeliveryOnceInRecordOrder()
{
    // Five days of deliveries, every two hours; the middle three days are asked for.
    QStringList expected;
    // The deliveries start 2024-03-01 01:00, two hours apart, 12 per day. Indexes 12 to 47 fall on
    // March 2 to 4, which makes 36.
    for (int i = 0; i < 60; ++i) {
        const QDateTime ended = QDateTime(QDate(2024, 3, 1), QTime(1, 0)).addSecs(qint64(i) * 7200);
        // The stamps run 000 to 059, so 123456_0NN.zip carries i at positions 8 and 9.
        const QString stamp = QStringLiteral("0%1").arg(i, 2, 10, QLatin1Char('0'));
        Delivery delivery = deliveryAt(stamp, ended);
        // A different number of files each, so a file given to the wrong delivery shows.
        delivery.files = delivery.files.mid(0, 1 + i % 3);
        QVERIFY(journal().record(delivery));
        if (ended.date() >= QDate(2024, 3, 2) && ended.date() <= QDate(2024, 3, 4))
            expected << delivery.packageName;
    }
    const DeliveryQuery query{QDate(2024, 3, 2), QDate(2024, 3, 4), QString()};
    QCOMPARE(journal().count(query), qint64(36));

    QStringList read;
    qint64 after = 0;
    // Each page asks for the records after the last id read. The cap of 10 pages covers six pages
    // of 7 plus the empty one that ends the loop.
    for (int pages = 0; pages < 10; ++pages) {
        const QList<Delivery> page = journal().page(query, after, 7);
        if (page.isEmpty())
            break;
        QVERIFY(page.size() <= 7);
        for (const Delivery &delivery : page) {
            QVERIFY(delivery.id > after);
            const int i = delivery.packageName.mid(8, 2).toInt();
            QCOMPARE(delivery.files.size(), 1 + i % 3);
            // chopped(4) drops ".zip", so the first file must be the delivery's own .xml, never a
            // file of another delivery.
            QCOMPARE(delivery.files.front().name,
                     delivery.packageName.chopped(4) + QStringLiteral(".xml"));
            read << delivery.packageName;
            after = delivery.id;
        }
    }
    // The pages together give every match once, in record order, with no gap and no repeat.
    QCOMPARE(read, expected);
}

// Original names kept before a delivery are attached when it is recorded, and then leave the
// pending list. Searches then also match the kept name of the index file.
void TestDeliveryJournal::keptNamesGoWithTheDelivery()
{
    const QDateTime when(QDate(2021, 12, 13), QTime(9, 6));
    const Delivery kept = deliveryAt(QStringLiteral("13122021090507042"), when);
    const Delivery older = deliveryAt(QStringLiteral("13122021090507043"), when);
    const Delivery again = deliveryAt(QStringLiteral("13122021090507044"), when);
    const auto names = [this]() -> OriginalNames & { return m_module->originalNames(); };
    names().keep(kept.packageName,
                 {{kept.files[0].name, QStringLiteral("Escritura_0042.xml")},
                  {kept.files[1].name, QStringLiteral("Escritura_0042.pdf")},
                  {kept.files[2].name, QStringLiteral("Escritura_0042.json")}});
    // Kept again by a recovery of Temp: the later names replace the earlier ones.
    names().keep(again.packageName, {{again.files[0].name, QStringLiteral("velho.xml")}});
    // Keeping names for the same package again replaces the earlier names, so velho.xml is lost.
    names().keep(again.packageName, {{again.files[0].name, QStringLiteral("Procuracao_7.xml")}});
    // Waiting for days across restarts.
    reopen();
    // The pending packages survive the restart, in the order they were first kept.
    QCOMPARE(m_module->originalNames().packages(),
             (QList<QString>{kept.packageName, again.packageName}));

    QVERIFY(journal().record(kept));
    QVERIFY(journal().record(older));
    QVERIFY(journal().record(again));
    QVERIFY(m_module->originalNames().packages().isEmpty());

    const std::optional<Delivery> found = journal().find(kept.packageName);
    QVERIFY(found);
    QCOMPARE(found->files.size(), 3);
    QCOMPARE(found->files[0].name, kept.files[0].name);
    QCOMPARE(found->files[0].originalName, QStringLiteral("Escritura_0042.xml"));
    QCOMPARE(found->files[1].originalName, QStringLiteral("Escritura_0042.pdf"));
    QCOMPARE(found->files[2].originalName, QStringLiteral("Escritura_0042.json"));
    // Made without keeping them: the package's names only.
    const std::optional<Delivery> withoutNames = journal().find(older.packageName);
    for (const DeliveredFile &file : withoutNames->files)
        QVERIFY2(file.originalName.isEmpty(), qPrintable(file.originalName));
    QCOMPARE(journal().find(again.packageName)->files[0].originalName,
             QStringLiteral("Procuracao_7.xml"));

    const auto foundBy = [&](const QString &search) {
        return packageNames(journal().page({QDate(), QDate(), search}, 0, 10));
    };
    // Both the kept name and the package's own index name are searched, in any letter case.
    QCOMPARE(foundBy(QStringLiteral("escritura_0042")), QStringList{kept.packageName});
    QCOMPARE(foundBy(QStringLiteral("procuracao")), QStringList{again.packageName});
    QCOMPARE(foundBy(QStringLiteral("velho")), QStringList{});
    // The package's own name of the index still finds it.
    QCOMPARE(foundBy(QStringLiteral("090507043.xml")), QStringList{older.packageName});
    // Only the index's names are searched, and the two never run together.
    QCOMPARE(foundBy(QStringLiteral("Escritura_0042.pdf")), QStringList{});
    // An index name and the cns in the same text match nothing.
    QCOMPARE(foundBy(QStringLiteral("0042.xml") + u'/' + cns), QStringList{});
    QCOMPARE(journal().count({QDate(), QDate(), QStringLiteral("ESCRITURA")}), 1);

    // A package delivered once more forgets the names kept for it again.
    names().keep(kept.packageName, {{kept.files[0].name, QStringLiteral("outro.xml")}});
    QVERIFY(!journal().record(kept));
    QVERIFY(m_module->originalNames().packages().isEmpty());
    QCOMPARE(journal().find(kept.packageName)->files[0].originalName,
             QStringLiteral("Escritura_0042.xml"));
}

void TestDeliveryJournal::searchFoldsEveryLetter_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("stamps");

    // The names the office gave the index files of a, b, c and d (see below).
    QTest::newRow("capitals find small accented letters")
        << QStringLiteral("CERTIDÃO") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("small letters find capital accented ones")
        << QStringLiteral("certidão") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("cedilla and acute in mixed case")
        << QStringLiteral("cOnCePçÃo") << QStringList{QStringLiteral("c")};
    QTest::newRow("an accent typed apart from its letter") << QStringLiteral("u") + QChar(0x0301)
            + QStringLiteral("nico") << QStringList{QStringLiteral("d")};
    QTest::newRow("accents still count") << QStringLiteral("certidao") << QStringList{};
    QTest::newRow("a percent sign is plain text")
        << QStringLiteral("ÃO%") << QStringList{QStringLiteral("b")};
    QTest::newRow("an underscore is plain text")
        << QStringLiteral("ÃO_") << QStringList{QStringLiteral("a")};
}

void TestDeliveryJournal::searchFoldsEveryLetter()
{
    QFETCH(QString, search);
    QFETCH(QStringList, stamps);

    const QList<std::pair<QString, QString>> acts{
        {QStringLiteral("a"), QStringLiteral("certidão_1.xml")},
        {QStringLiteral("b"), QStringLiteral("CERTIDÃO%2.XML")},
        {QStringLiteral("c"), QStringLiteral("Concepção ÁGUA.xml")},
        {QStringLiteral("d"), QStringLiteral("ÚNICO.xml")},
    };
    const QDateTime when(QDate(2021, 12, 13), QTime(9, 6));
    for (const auto &[stamp, original] : acts) {
        Delivery delivery = deliveryAt(stamp, when);
        // The original name is set on the delivery itself, without keeping it first.
        delivery.files[0].originalName = original;
        QVERIFY(journal().record(delivery));
    }
    QStringList expected;
    for (const QString &stamp : stamps)
        expected << cns + u'_' + stamp + QStringLiteral(".zip");
    const DeliveryQuery query{QDate(2021, 12, 1), QDate(2021, 12, 31), search};
    QCOMPARE(packageNames(journal().page(query, 0, 10)), expected);
    QCOMPARE(journal().count(query), qint64(expected.size()));
}

// A files table without the original-name column, and without the search index, is brought up to
// date on start. The old row reads back unchanged and is still found by its index name, and a new
// delivery's original name becomes searchable.
void TestDeliveryJournal::journalWithoutOfficeNamesTakesThem()
{
    // The files' table as the first journals made it, with a delivery in it.
    const QDateTime when(QDate(2021, 12, 13), QTime(9, 6));
    const Delivery old = deliveryAt(QStringLiteral("13122021090507042"), when);
    QVERIFY(journal().record(old));
    // Copying only these five columns into a new table, then renaming it, gives the older layout
    // while keeping the recorded row.
    m_module->connection().executeBatch(QStringLiteral(
        "DROP INDEX EnviadosArquivosBusca;"
        "CREATE TABLE Velha AS SELECT Id, EnviadoId, NomeArquivo, Tamanho, Indice "
        "FROM EnviadosArquivos;"
        "DROP TABLE EnviadosArquivos;"
        "ALTER TABLE Velha RENAME TO EnviadosArquivos;"
        "CREATE INDEX EnviadosArquivosEnviado ON EnviadosArquivos (EnviadoId, Indice, "
        "NomeArquivo);"));
    reopen();

    QCOMPARE(journal().find(old.packageName)->files, old.files);
    QCOMPARE(
        packageNames(journal().page({QDate(), QDate(), QStringLiteral("090507042.XML")}, 0, 10)),
        QStringList{old.packageName});
    Delivery renamed = deliveryAt(QStringLiteral("13122021090507043"), when);
    renamed.files[0].originalName = QStringLiteral("Escritura_0042.xml");
    QVERIFY(journal().record(renamed));
    QCOMPARE(packageNames(journal().page({QDate(), QDate(), QStringLiteral("escritura")}, 0, 10)),
             QStringList{renamed.packageName});
}

// Putting Arquivos back in its old layout makes the next start rebuild it. The rebuild must leave
// the journal's deliveries and files as they were.
void TestDeliveryJournal::historyRebuildLeavesTheJournal()
{
    const Delivery delivery
        = deliveryAt(QStringLiteral("13122021090507042"), QDateTime(QDate(2021, 12, 13), {9, 6}));
    QVERIFY(journal().record(delivery));
    // A history of the old layout is rebuilt on the next start.
    m_module->connection().executeBatch(
        QStringLiteral("DROP TABLE Arquivos; CREATE TABLE Arquivos (Id INTEGER PRIMARY KEY "
                       "AUTOINCREMENT NOT NULL, DataEnvio DATETIME, NomeArquivo VARCHAR(253), "
                       "StatusEnvio VARCHAR(1), Erro VARCHAR(2000));"));
    reopen();
    QString erroType;
    // table_info field 1 is the column name and field 2 its declared type; TEXT shows the rebuild
    // ran.
    SqlStatement columns(m_module->connection(), QStringLiteral("PRAGMA table_info(Arquivos)"));
    while (columns.step()) {
        if (columns.text(1) == QLatin1String("Erro"))
            erroType = columns.text(2);
    }
    QCOMPARE(erroType, QStringLiteral("TEXT"));
    const std::optional<Delivery> found = journal().find(delivery.packageName);
    QVERIFY(found);
    QCOMPARE(found->files, delivery.files);
}

QTEST_GUILESS_MAIN(TestDeliveryJournal)
#include "tst_deliveryjournal.moc"

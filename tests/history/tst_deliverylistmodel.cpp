/*
 * Checks DeliveryListModel, a two-level item model over the delivery journal: top-level rows are
 * the packages of a period, read in pages through canFetchMore and fetchMore, and each package's
 * children are its files. Each test records deliveries in a fresh HistoryFixture, builds the model
 * over f.deliveries() and calls reload with a DeliveryQuery before reading any rows. A search text
 * keeps only packages with an index file whose name holds it and marks those files through
 * FoundActRole. close empties the list, and a later reload reads again from its own first page.
 */
#include "HistoryFixture.h"

#include "history/DeliveryListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace tramora;

class TestDeliveryListModel final : public QObject
{
    Q_OBJECT

private slots:
    void readsPageAfterPageUntilTheEnd_data();
    void readsPageAfterPageUntilTheEnd();
    void listsThePeriodsPackagesWithTheirFiles();
    void searchFindsAnActByAnyPartOfItsIndexName_data();
    void searchFindsAnActByAnyPartOfItsIndexName();
    void closeAndReloadStartOver();
};

namespace {

// Reads the Package column of each top-level row in row order; only the rows fetched so far count,
// as rowCount reports no more.
QStringList packageNames(const DeliveryListModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, DeliveryListModel::Package).data().toString();
    return names;
}

// A package's files are its child rows, taken under the package's column-0 index; the Package
// column of a child holds the file's name.
QStringList fileNames(const DeliveryListModel &model, int packageRow)
{
    const QModelIndex package = model.index(packageRow, 0);
    QStringList names;
    for (int row = 0; row < model.rowCount(package); ++row)
        names << model.index(row, DeliveryListModel::Package, package).data().toString();
    return names;
}

// The fields are start day, end day and search text, in that order; both ends are included, as the
// two-day query in closeAndReloadStartOver shows.
DeliveryQuery december(const QString &search = {})
{
    return {QDate(2026, 12, 1), QDate(2026, 12, 31), search};
}

} // namespace

// rowsAfterEachFetch holds the row count expected before each fetchMore, starting right after
// reload; its last entry is the count once canFetchMore has turned false.
void TestDeliveryListModel::readsPageAfterPageUntilTheEnd_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QList<int>>("rowsAfterEachFetch");

    // With nothing in the period, the first read returns an empty page, so canFetchMore is false
    // from the start.
    QTest::newRow("none") << 0 << 3 << QList<int>{0};
    // A page shorter than pageSize ends the list at once, with no further read.
    QTest::newRow("less than a page") << 2 << 3 << QList<int>{2};
    // A full last page cannot tell it was the last: one more read finds nothing.
    QTest::newRow("exactly two pages") << 6 << 3 << QList<int>{3, 6, 6};
    // 7 rows in pages of 3 give 3, then 6, then 7; the short third page ends it.
    QTest::newRow("a page and a bit") << 7 << 3 << QList<int>{3, 6, 7};
}

void TestDeliveryListModel::readsPageAfterPageUntilTheEnd()
{
    QFETCH(int, count);
    QFETCH(int, pageSize);
    QFETCH(QList<int>, rowsAfterEachFetch);

    test::HistoryFixture f;
    // Deliveries of November and January around the month searched are never listed.
    f.recordDelivery(QStringLiteral("20261130235959"),
                     QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59)),
                     {QStringLiteral("novembro")});
    QStringList expected;
    for (int i = 0; i < count; ++i) {
        // The first delivery ends at midnight on the period's first day, so the start bound is
        // tested; the others end at noon on the following days, so listing them by time gives the
        // order they are recorded in here.
        const QDateTime ended(QDate(2026, 12, 1 + i), QTime(i == 0 ? 0 : 12, 0));
        // The key is the month prefix followed by i padded to two digits, so each delivery gets
        // its own package name.
        expected << f.recordDelivery(QStringLiteral("202612%1").arg(i, 2, 10, QLatin1Char('0')),
                                     ended, {QStringLiteral("ato_%1").arg(i)})
                        .packageName;
    }
    // Ends exactly at midnight after the period's last day, so it tests the end bound from
    // outside.
    f.recordDelivery(QStringLiteral("20270101000000"), QDateTime(QDate(2027, 1, 1), QTime(0, 0)),
                     {QStringLiteral("janeiro")});

    // No model tester here: it reads ahead, which is what this test looks at.
    DeliveryListModel model(f.deliveries(), pageSize);
    // reload reads the first page itself, which is why the first expected count is compared before
    // any fetchMore.
    model.reload(december());
    for (qsizetype fetch = 0; fetch < rowsAfterEachFetch.size(); ++fetch) {
        QCOMPARE(model.rowCount(), rowsAfterEachFetch[fetch]);
        // canFetchMore must stay true up to the step holding the last count, even when all rows
        // are in, as in the six-row case; fetchMore is still called on that last step and must add
        // nothing, which the checks after the loop confirm.
        const bool last = fetch + 1 == rowsAfterEachFetch.size();
        QCOMPARE(model.canFetchMore({}), !last);
        model.fetchMore({});
    }
    QCOMPARE(packageNames(model), expected);
    QVERIFY(!model.canFetchMore({}));
}

void TestDeliveryListModel::listsThePeriodsPackagesWithTheirFiles()
{
    test::HistoryFixture f;
    // makeDelivery builds a delivery without recording it, so its fields can be changed first; its
    // two acts give four files, an xml and a pdf for each.
    Delivery retried = test::HistoryFixture::makeDelivery(
        QStringLiteral("20261203101500"), QDateTime(QDate(2026, 12, 3), QTime(10, 15, 30)),
        {QStringLiteral("nascimento_1"), QStringLiteral("obito_2")});
    retried.attempts = 3;
    retried.version = QStringLiteral("2.4");
    retried.serverSize = 1536;
    // Only the first file gets an office's name; the others keep none, which the OfficeName checks
    // at the end rely on.
    retried.files[0].originalName = QStringLiteral("Nascimento 1ª via.xml");
    f.record(retried);
    // An immediately called lambda lets the delivery be changed and recorded while the copy kept
    // here stays const; it has no acts, so no child rows, and a negative serverSize.
    const Delivery without = f.record([] {
        Delivery delivery = test::HistoryFixture::makeDelivery(
            QStringLiteral("20261204080000"), QDateTime(QDate(2026, 12, 4), QTime(8, 0)), {});
        delivery.serverSize = -1;
        return delivery;
    }());

    DeliveryListModel model(f.deliveries());
    // From here the tester checks Qt's model rules on every change, reload included, and reports
    // through QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.reload(december());

    QCOMPARE(model.rowCount(), 2);
    const auto cell = [&](int row, int column) { return model.index(row, column).data(); };
    // The package name is the office code 123456, an underscore, the key passed to makeDelivery
    // and .zip.
    QCOMPARE(cell(0, DeliveryListModel::Package).toString(),
             QStringLiteral("123456_20261203101500.zip"));
    // Shown as day/month/year with seconds, which include the 30 seconds that the key leaves out.
    QCOMPARE(cell(0, DeliveryListModel::UploadEnded).toString(),
             QStringLiteral("03/12/2026 10:15:30"));
    QCOMPARE(cell(0, DeliveryListModel::Version).toString(), QStringLiteral("2.4"));
    QCOMPARE(cell(0, DeliveryListModel::ServerFolder).toString(),
             QStringLiteral("/recebidos/123456"));
    // 1536 / 1024 = 1.5, shown in KB with a decimal comma.
    QCOMPARE(cell(0, DeliveryListModel::Size).toString(), QStringLiteral("1,5 KB"));
    QCOMPARE(cell(0, DeliveryListModel::Attempts).toInt(), 3);
    // A size the server did not report is left blank, not shown as a number.
    QCOMPARE(cell(1, DeliveryListModel::Size).toString(), QString());
    QVERIFY(!model.hasChildren(model.index(1, 0)));

    // Files are listed act by act, each act's xml before its pdf, in the order the acts were
    // given.
    QCOMPARE(fileNames(model, 0),
             (QStringList{QStringLiteral("nascimento_1.xml"), QStringLiteral("nascimento_1.pdf"),
                          QStringLiteral("obito_2.xml"), QStringLiteral("obito_2.pdf")}));
    const QModelIndex package = model.index(0, 0);
    // A child index outside column 0: the Size of the second file, the first act's pdf.
    const QModelIndex document = model.index(1, DeliveryListModel::Size, package);
    QCOMPARE(document.data().toString(), QStringLiteral("19,53 KB"));
    // A child in any column has as parent the package's index in column 0.
    QCOMPARE(model.parent(document), package);
    // deliveryAt on a file row gives the delivery that holds it; on a package row it gives that
    // delivery, and what is read back equals what was recorded.
    QCOMPARE(model.deliveryAt(document)->packageName, retried.packageName);
    QCOMPARE(*model.deliveryAt(model.index(1, 0)), without);
    // A file row has no package fields of its own.
    QCOMPARE(model.index(0, DeliveryListModel::UploadEnded, package).data(), QVariant());
    // The office's name beside the package's, where it was kept.
    QCOMPARE(model.headerData(DeliveryListModel::OfficeName, Qt::Horizontal).toString(),
             QStringLiteral("Arquivo da serventia"));
    // The office's name shows only on the file row it was set on.
    QCOMPARE(model.index(0, DeliveryListModel::OfficeName, package).data().toString(),
             QStringLiteral("Nascimento 1ª via.xml"));
    // The second file had no office's name, so its cell is empty.
    QCOMPARE(model.index(1, DeliveryListModel::OfficeName, package).data().toString(), QString());
    // Package rows leave OfficeName blank.
    QCOMPARE(cell(0, DeliveryListModel::OfficeName).toString(), QString());
}

void TestDeliveryListModel::searchFindsAnActByAnyPartOfItsIndexName_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("packages");
    QTest::addColumn<QStringList>("foundFiles");

    const QString first = QStringLiteral("123456_20261202090000.zip");
    const QString second = QStringLiteral("123456_20261205090000.zip");
    const QString renamed = QStringLiteral("123456_20261208090000.zip");
    // The fixture has three packages in the period: the first with nascimento_7 and obito_100%,
    // the second with casamento_77 and obitoX7, the third with acts named after the package itself
    // and office names set.
    QTest::newRow("whole name") << QStringLiteral("casamento_77.xml") << QStringList{second}
                                << QStringList{QStringLiteral("casamento_77.xml")};
    // casamento_77 holds ento_7 as well as nascimento_7, while obitoX7 holds neither, so two
    // packages are listed.
    QTest::newRow("middle of a name")
        << QStringLiteral("ento_7") << QStringList{first, second}
        << QStringList{QStringLiteral("nascimento_7.xml"), QStringLiteral("casamento_77.xml")};
    // Matching ignores letter case.
    QTest::newRow("other letter case") << QStringLiteral("NASCIMENTO_7") << QStringList{first}
                                       << QStringList{QStringLiteral("nascimento_7.xml")};
    // A document is no act: its name alone finds nothing.
    QTest::newRow("only a document's name")
        << QStringLiteral(".pdf") << QStringList{} << QStringList{};
    // Typed characters are matched as they are, never as a pattern.
    QTest::newRow("underscore is no wildcard")
        << QStringLiteral("o_7_") << QStringList{} << QStringList{};
    // Taken literally, % is found only in obito_100%.xml of the first package.
    QTest::newRow("percent is no wildcard") << QStringLiteral("%") << QStringList{first}
                                            << QStringList{QStringLiteral("obito_100%.xml")};
    // Packed under the package's names, the acts are found by the office's names too.
    QTest::newRow("the office's name")
        << QStringLiteral("escritura_0042") << QStringList{renamed}
        << QStringList{QStringLiteral("123456_20261208090000_2.xml")};
    // Case folding covers accented letters too: capital Ã and Ó match the office's lower-case name
    // of the third package's first xml.
    QTest::newRow("the office's accented name in capitals")
        << QStringLiteral("CERTIDÃO_ÓBITO") << QStringList{renamed}
        << QStringList{QStringLiteral("123456_20261208090000_1.xml")};
    // The search also reaches the file's extension, and only the first act's xml holds this text;
    // its pdf name ends in .pdf instead.
    QTest::newRow("the package's name of an act")
        << QStringLiteral("20261208090000_1.X") << QStringList{renamed}
        << QStringList{QStringLiteral("123456_20261208090000_1.xml")};
}

void TestDeliveryListModel::searchFindsAnActByAnyPartOfItsIndexName()
{
    QFETCH(QString, search);
    QFETCH(QStringList, packages);
    QFETCH(QStringList, foundFiles);

    test::HistoryFixture f;
    f.recordDelivery(QStringLiteral("20261202090000"), QDateTime(QDate(2026, 12, 2), QTime(9, 0)),
                     {QStringLiteral("nascimento_7"), QStringLiteral("obito_100%")});
    f.recordDelivery(QStringLiteral("20261205090000"), QDateTime(QDate(2026, 12, 5), QTime(9, 0)),
                     {QStringLiteral("casamento_77"), QStringLiteral("obitoX7")});
    // Its acts carry the package's own name followed by _1 and _2, so file names and office names
    // can be searched apart.
    Delivery renamed = test::HistoryFixture::makeDelivery(
        QStringLiteral("20261208090000"), QDateTime(QDate(2026, 12, 8), QTime(9, 0)),
        {QStringLiteral("123456_20261208090000_1"), QStringLiteral("123456_20261208090000_2")});
    // Listed in file order, act 1 xml and pdf, then act 2 xml and pdf, so Escritura_0042.xml is
    // the office's name of 123456_20261208090000_2.xml.
    const QStringList offices{
        QStringLiteral("certidão_óbito_9.xml"), QStringLiteral("certidão_óbito_9.pdf"),
        QStringLiteral("Escritura_0042.xml"), QStringLiteral("Escritura_0042.pdf")};
    // Relies on makeDelivery giving four files for the two acts.
    for (qsizetype i = 0; i < offices.size(); ++i)
        renamed.files[i].originalName = offices[i];
    f.record(renamed);
    // The same act delivered outside the period is not found.
    f.recordDelivery(QStringLiteral("20261110090000"), QDateTime(QDate(2026, 11, 10), QTime(9, 0)),
                     {QStringLiteral("nascimento_7")});

    DeliveryListModel model(f.deliveries());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.reload(december(search));
    QCOMPARE(packageNames(model), packages);

    // The whole package is listed, and only the index files that hold the search are marked.
    QStringList found;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex package = model.index(row, 0);
        // Each package here has two acts, so four files, whatever the search.
        QCOMPARE(model.rowCount(package), 4);
        // A package row is never marked itself, even when one of its files is.
        QVERIFY(!package.data(DeliveryListModel::FoundActRole).toBool());
        for (int file = 0; file < model.rowCount(package); ++file) {
            const QModelIndex index = model.index(file, 0, package);
            if (index.data(DeliveryListModel::FoundActRole).toBool())
                found << index.data().toString();
        }
    }
    // Marked files are collected by package row, then by file row.
    QCOMPARE(found, foundFiles);
}

void TestDeliveryListModel::closeAndReloadStartOver()
{
    test::HistoryFixture f;
    // Keys are the month prefix plus a single digit, giving package names like
    // 123456_20261204.zip.
    for (int day = 1; day <= 5; ++day)
        f.recordDelivery(QStringLiteral("2026120%1").arg(day),
                         QDateTime(QDate(2026, 12, day), QTime(9, 0)),
                         {QStringLiteral("ato_%1").arg(day)});

    // Pages of two rows.
    DeliveryListModel model(f.deliveries(), 2);
    model.reload(december());
    // reload reads one page and fetchMore a second: 2 + 2 = 4 of the five rows.
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 4);

    // close drops the rows and leaves nothing more to fetch.
    model.close();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.canFetchMore({}));

    // A new query reads from its own first page, not after the rows of the earlier one.
    model.reload({QDate(2026, 12, 4), QDate(2026, 12, 5), {}});
    QCOMPARE(packageNames(model),
             (QStringList{QStringLiteral("123456_20261204.zip"),
                          QStringLiteral("123456_20261205.zip")}));
    // Two rows fill the page exactly, so the model cannot yet tell the list is complete.
    QVERIFY(model.canFetchMore({}));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // The extra read finds nothing: no rows are added and rowsInserted is not emitted, and only
    // then does canFetchMore turn false.
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(inserted.count(), 0);
    QVERIFY(!model.canFetchMore({}));
}

QTEST_GUILESS_MAIN(TestDeliveryListModel)
#include "tst_deliverylistmodel.moc"

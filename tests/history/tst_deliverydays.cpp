#include "HistoryFixture.h"

#include "history/DeliveryDays.h"

#include <QTest>

using namespace tramora;

class TestDeliveryDays final : public QObject
{
    Q_OBJECT

private slots:
    void countsDeliveredAndRefusedActsOfEachDay();
    void periodWithoutDaysHasNone_data();
    void periodWithoutDaysHasNone();
};

namespace {

QDateTime at(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

// "day delivered refused" for each day, so that a failure shows the days side by side.
QStringList lines(const std::vector<DeliveryDay> &days)
{
    QStringList result;
    for (const DeliveryDay &day : days)
        result << QStringLiteral("%1 %2 %3")
                      .arg(day.day.toString(Qt::ISODate))
                      .arg(day.delivered)
                      .arg(day.refused);
    return result;
}

} // namespace

void TestDeliveryDays::countsDeliveredAndRefusedActsOfEachDay()
{
    test::HistoryFixture f;
    // Delivered: an act is an index file, whatever the package's other files.
    f.recordDelivery(QStringLiteral("a"), at(3, 0, 0, 0),
                     {QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3")});
    f.recordDelivery(QStringLiteral("b"), at(3, 23, 59, 59), {QStringLiteral("n4")});
    f.recordDelivery(QStringLiteral("c"), at(5, 12), {QStringLiteral("n5"), QStringLiteral("n6")});
    // A package of side files only carries no act.
    Delivery sideOnly = test::HistoryFixture::makeDelivery(QStringLiteral("d"), at(5, 13), {});
    sideOnly.files = {{QStringLiteral("leiame.txt"), 10, false}};
    f.record(sideOnly);
    // Just outside the period on both sides.
    f.recordDelivery(QStringLiteral("e"), at(2, 23, 59, 59), {QStringLiteral("fora1")});
    f.recordDelivery(QStringLiteral("f"), at(6, 0, 0, 0), {QStringLiteral("fora2")});

    // Refused: one history record a file, by its date.
    f.insert(QStringLiteral("r1.xml"), QStringLiteral("03/12/2026 00:00:00"));
    f.insert(QStringLiteral("r2.xml"), QStringLiteral("04/12/2026 10:00:00"));
    f.insert(QStringLiteral("r3.xml"), QStringLiteral("04/12/2026 23:59:59"));
    f.insert(QStringLiteral("r4.xml"), QStringLiteral("02/12/2026 23:59:59"));
    f.insert(QStringLiteral("r5.xml"), QStringLiteral("06/12/2026 00:00:00"));
    // A record emptied when its file came back has no day.
    f.insert(QStringLiteral("r6.xml"), QString());

    const auto count = [&](int from, int to) {
        return lines(DeliveryDays::countIn(f.store.connection(), QDate(2026, 12, from),
                                           QDate(2026, 12, to)));
    };
    QCOMPARE(count(3, 5),
             (QStringList{QStringLiteral("2026-12-03 4 1"), QStringLiteral("2026-12-04 0 2"),
                          QStringLiteral("2026-12-05 2 0")}));
    // A single day; a day of nothing is left out.
    QCOMPARE(count(5, 5), QStringList{QStringLiteral("2026-12-05 2 0")});
    QCOMPARE(count(1, 1), QStringList{});
    QCOMPARE(count(1, 4),
             (QStringList{QStringLiteral("2026-12-02 1 1"), QStringLiteral("2026-12-03 4 1"),
                          QStringLiteral("2026-12-04 0 2")}));
}

void TestDeliveryDays::periodWithoutDaysHasNone_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("ends before it begins") << QDate(2026, 12, 5) << QDate(2026, 12, 4);
    QTest::newRow("no beginning") << QDate() << QDate(2026, 12, 4);
    QTest::newRow("no end") << QDate(2026, 12, 4) << QDate();
}

void TestDeliveryDays::periodWithoutDaysHasNone()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    test::HistoryFixture f;
    f.recordDelivery(QStringLiteral("a"), at(4, 12), {QStringLiteral("n1")});
    f.insert(QStringLiteral("r1.xml"), QStringLiteral("04/12/2026 10:00:00"));
    QVERIFY(DeliveryDays::countIn(f.store.connection(), from, to).empty());
}

QTEST_GUILESS_MAIN(TestDeliveryDays)
#include "tst_deliverydays.moc"

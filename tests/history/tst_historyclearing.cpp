/*
 * Checks InconsistencyLog::actLimparLogExecute, which clears the history records of a day range:
 * the number deleted, the progress it reports, the single confirmation it asks, and whether the
 * SQLite store file gets its space back. init fills a fresh fixture with 50000 dated records and
 * one undated record, truncates the write-ahead log so the file size counts only the data, and
 * answers every confirmation with yes. A store set to auto_vacuum NONE through VACUUM is handled
 * as an older one: the clearing must turn it into an incremental store (auto_vacuum 2), but only
 * when it frees a large share of the file. The deliveries journal in the same store must come
 * through any clearing whole.
 */
#include "HistoryFixture.h"

#include "history/InconsistencyLog.h"
#include "store/DeliveryJournal.h"
#include "store/SqlConnection.h"

#include <QFileInfo>
#include <QTest>

using namespace tramora;

namespace {

// Asked on a connection of its own: a pragma's answer is fixed when its statement is
// prepared, and the store's connection keeps its statements prepared.
qint64 pragma(SqlConnection &store, const char *name)
{
    SqlConnection connection;
    connection.openSameStoreAs(store);
    SqlStatement query(connection, QStringLiteral("PRAGMA ") + QLatin1String(name));
    return query.step() ? query.integer(0) : -1;
}

} // namespace

class TestHistoryClearing final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clearingGivesTheSpaceBack_data();
    void clearingGivesTheSpaceBack();
    void olderStoreIsRebuiltOnlyByALargeClearing();
    void stoppedClearingKeepsWholeBatches();
    void clearingLeavesTheDeliveries_data();
    void clearingLeavesTheDeliveries();

private:
    qint64 storeBytes() const;
    qint64 logBytes() const;

    // m_log is built from members of f and from &m_progress, so cleanup resets it before f.
    std::unique_ptr<test::HistoryFixture> f;
    test::RecordingProgress m_progress;
    std::unique_ptr<InconsistencyLog> m_log;
};

void TestHistoryClearing::init()
{
    // QtTest runs every slot on one object, so init rebuilds the fixture, the progress and the log
    // for each test.
    f = std::make_unique<test::HistoryFixture>();
    // Five weeks of a busy office, one record a minute, and one record without a date.
    f->insertMany(50000, QDateTime(QDate(2021, 11, 8), QTime(0, 0)));
    f->insert(QStringLiteral("sem_data.xml"), QString());
    // Writes every page back into the main file and empties the WAL, so storeBytes measures the
    // full store.
    f->store.connection().executeBatch(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    f->messages.answerConfirmationsWith(true);
    m_progress = {};
    m_log = std::make_unique<InconsistencyLog>(f->history(), f->clock, f->messages, f->saveFile,
                                               f->applicationFolder(), &m_progress);
}

void TestHistoryClearing::cleanup()
{
    m_log.reset();
    f.reset();
}

qint64 TestHistoryClearing::storeBytes() const
{
    // Size of the main database file alone, without its WAL.
    return QFileInfo(f->store.databasePath()).size();
}

qint64 TestHistoryClearing::logBytes() const
{
    // SQLite keeps the WAL beside the database under its path plus -wal.
    return QFileInfo(f->store.databasePath() + QStringLiteral("-wal")).size();
}

void TestHistoryClearing::clearingGivesTheSpaceBack_data()
{
    QTest::addColumn<bool>("olderStore");
    QTest::newRow("a store made now") << false;
    // Made before stores freed their pages: the first clearing rebuilds it into one that does.
    QTest::newRow("an older store") << true;
}

void TestHistoryClearing::clearingGivesTheSpaceBack()
{
    QFETCH(bool, olderStore);
    SqlConnection &connection = f->store.connection();
    // Setting auto_vacuum to NONE takes effect only when VACUUM rebuilds the file; the checkpoint
    // then empties the WAL again.
    if (olderStore)
        connection.executeBatch(
            QStringLiteral("PRAGMA auto_vacuum = NONE; VACUUM; PRAGMA wal_checkpoint(TRUNCATE);"));
    // In SQLite, 0 is NONE and 2 is INCREMENTAL.
    QCOMPARE(pragma(connection, "auto_vacuum"), olderStore ? 0 : 2);
    const qint64 full = storeBytes();
    // Over 10 MB, so shrinking to a third can be told apart from noise.
    QVERIFY2(full > 10 * 1024 * 1024, qPrintable(QString::number(full)));

    // All but the last week, and the undated record.
    const test::LongestStall stall;
    // The range starts before the first record and ends before the last week, and the stall is
    // measured over the whole call.
    const auto deleted
        = m_log->actLimparLogExecute(QStringLiteral("01/11/2021"), QStringLiteral("05/12/2021"));
    QVERIFY2(stall.milliseconds() < 250, qPrintable(QString::number(stall.milliseconds())));
    // 8 November to 5 December whole, and the undated record.
    const qint64 expected = 28 * 24 * 60 + 1;
    // On failure the messages shown are printed, which tells why nothing was returned.
    QVERIFY2(deleted, qPrintable(f->messages.texts().join(QLatin1Char('\n'))));
    QCOMPARE(*deleted, expected);
    // One progress label, with total and done both at the full count, means the clearing ran to
    // the end in one go.
    QCOMPARE(m_progress.labels, QStringList{QStringLiteral("Limpar histórico")});
    QCOMPARE(m_progress.lastTotal, expected);
    QCOMPARE(m_progress.lastDone, expected);
    // The confirmation is the only message: no error or notice follows a successful clearing.
    QCOMPARE(f->messages.texts(), QStringList{InconsistencyLog::clearQuestion()});

    QCOMPARE(pragma(connection, "auto_vacuum"), 2);
    // No free pages are left in the file: every freed page was given back.
    QCOMPARE(pragma(connection, "freelist_count"), 0);
    // 50001 − 40321 = 9680 records remain, under a fifth of the records, so the file must end
    // below a third of its size.
    QVERIFY2(storeBytes() < full / 3, qPrintable(QString::number(storeBytes())));
    QVERIFY(logBytes() <= SqlConnection::journalSizeLimit);
    QCOMPARE(qsizetype(f->allNames().size()), qsizetype(50000 + 1 - expected));

    // A range wide enough for any date deletes every record, and the file drops below 1 MB.
    QVERIFY(m_log->actLimparLogExecute(QStringLiteral("01/01/1900"), QStringLiteral("31/12/2999")));
    QVERIFY(f->allNames().isEmpty());
    QVERIFY2(storeBytes() < 1024 * 1024, qPrintable(QString::number(storeBytes())));
}

void TestHistoryClearing::olderStoreIsRebuiltOnlyByALargeClearing()
{
    SqlConnection &connection = f->store.connection();
    connection.executeBatch(
        QStringLiteral("PRAGMA auto_vacuum = NONE; VACUUM; PRAGMA wal_checkpoint(TRUNCATE);"));
    const qint64 full = storeBytes();

    // One day: rebuilding would copy the whole store to give back a thirtieth of it.
    QCOMPARE(m_log->actLimparLogExecute(QStringLiteral("01/12/2021"), QStringLiteral("01/12/2021")),
             std::optional<qint64>(24 * 60 + 1));
    // 1441 of 50001 records is too small a share: the store stays non-incremental and the freed
    // pages stay on the freelist, so the file keeps its size.
    QCOMPARE(pragma(connection, "auto_vacuum"), 0);
    QVERIFY(pragma(connection, "freelist_count") > 0);
    QCOMPARE(storeBytes(), full);
    QVERIFY(logBytes() <= SqlConnection::journalSizeLimit);

    // Records start on the 8th, so this range holds 23 days × 1440 = 33120 of the 48560 records
    // left, about two thirds: enough to rebuild the store as incremental.
    QVERIFY(m_log->actLimparLogExecute(QStringLiteral("01/11/2021"), QStringLiteral("30/11/2021")));
    QCOMPARE(pragma(connection, "auto_vacuum"), 2);
    QVERIFY2(storeBytes() < full / 3, qPrintable(QString::number(storeBytes())));
}

void TestHistoryClearing::stoppedClearingKeepsWholeBatches()
{
    // Asks the progress to stop at its first chance.
    m_progress.cancelAt = 0;
    const auto deleted
        = m_log->actLimparLogExecute(QStringLiteral("01/11/2021"), QStringLiteral("31/12/2021"));
    QVERIFY(deleted);
    // Stopped before the first batch, or after a whole one: never part of one.
    QVERIFY2(*deleted == 0 || *deleted == 2000, qPrintable(QString::number(*deleted)));
    QCOMPARE(qsizetype(f->allNames().size()), qsizetype(50001 - *deleted));
    // Stopping shows no message beyond the confirmation asked first.
    QVERIFY(f->messages.texts().size() == 1);
}

void TestHistoryClearing::clearingLeavesTheDeliveries_data()
{
    QTest::addColumn<bool>("olderStore");
    QTest::newRow("a store made now") << false;
    // The clearing rebuilds such a store whole.
    QTest::newRow("an older store") << true;
}

void TestHistoryClearing::clearingLeavesTheDeliveries()
{
    QFETCH(bool, olderStore);
    SqlConnection &connection = f->store.connection();
    DeliveryJournal &journal = f->store.deliveries();
    // Delivered on the days of the history the office clears.
    QStringList names;
    // One delivery a day at 10:00 over thirty days of the records being cleared, each with a
    // unique name built from its day.
    for (int day = 0; day < 30; ++day) {
        Delivery delivery;
        delivery.packageName = QStringLiteral("123456_%1120211000000000.zip").arg(8 + day);
        delivery.markerName = delivery.packageName.chopped(4) + QStringLiteral("-pdf.txt");
        delivery.version = QStringLiteral("3.0");
        delivery.serverFolder = QStringLiteral("/ftp3/");
        delivery.uploadEnded = QDateTime(QDate(2021, 11, 8).addDays(day), QTime(10, 0));
        delivery.uploadStarted = delivery.uploadEnded.addSecs(-30);
        // One xml file of 900 bytes.
        delivery.files = {{delivery.packageName.chopped(4) + QStringLiteral(".xml"), 900, true}};
        QVERIFY(journal.record(delivery));
        names << delivery.packageName;
    }
    // Rebuilding after recording means the deliveries must also survive the rebuild that the
    // clearing does.
    if (olderStore)
        connection.executeBatch(
            QStringLiteral("PRAGMA auto_vacuum = NONE; VACUUM; PRAGMA wal_checkpoint(TRUNCATE);"));

    QVERIFY(m_log->actLimparLogExecute(QStringLiteral("01/01/1900"), QStringLiteral("31/12/2999")));
    QVERIFY(f->allNames().isEmpty());
    // Either store ends incremental after clearing everything.
    QCOMPARE(pragma(connection, "auto_vacuum"), 2);

    const DeliveryQuery all{QDate(2021, 11, 1), QDate(2021, 12, 31), QString()};
    // All thirty deliveries are still counted, and each still has its one file.
    QCOMPARE(journal.count(all), qint64(30));
    QStringList kept;
    for (const Delivery &delivery : journal.page(all, 0, 100)) {
        kept << delivery.packageName;
        QCOMPARE(delivery.files.size(), 1);
    }
    // Read back in the order they were recorded.
    QCOMPARE(kept, names);
}

QTEST_GUILESS_MAIN(TestHistoryClearing)
#include "tst_historyclearing.moc"

/*
 * Checks HistoryListModel::reload over a period of about 40000 records: the rows must come in
 * steps, with rowsInserted emitted along the way and no stall of 250 ms, match idsIn for the
 * period in row order, and report progress under one label until done. A search stopped through
 * the progress keeps the ids read so far, a prefix of that order, and the next reload lists them
 * all again. init fills 50000 one-minute records and then writes lote_3.xml again through
 * InserirLog.
 */
#include "HistoryFixture.h"

#include "history/HistoryListModel.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace tramora;

class TestHistoryListModel final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void largePeriodFillsWhileEventsFlow();
    void stoppedSearchListsWhatWasRead();

private:
    std::vector<qint64> listedIds(const HistoryListModel &model) const;

    std::unique_ptr<test::HistoryFixture> f;
    // Four weeks, both ends included, starting a week after the first record.
    const HistoryPeriod m_period{QDate(2021, 11, 15), QDate(2021, 12, 13)};
};

void TestHistoryListModel::init()
{
    f = std::make_unique<test::HistoryFixture>();
    // Five weeks of a busy office, one record a minute; the period holds the last four.
    f->insertMany(50000, QDateTime(QDate(2021, 11, 8), QTime(0, 0)));
    // A record made early and written again inside the period keeps its place in row order.
    f->history().InserirLog(QStringLiteral("OLU"), QStringLiteral("de novo"),
                            QStringLiteral("lote_3.xml"));
}

void TestHistoryListModel::cleanup()
{
    f.reset();
}

std::vector<qint64> TestHistoryListModel::listedIds(const HistoryListModel &model) const
{
    std::vector<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.push_back(model.idAt(row));
    return ids;
}

void TestHistoryListModel::largePeriodFillsWhileEventsFlow()
{
    const std::vector<qint64> expected = f->history().idsIn(m_period);
    // The first week, 7 × 24 × 60 = 10080 records, lies before the period; 50000 − 10080 = 39920,
    // plus the one record written again inside it, gives 39921.
    QCOMPARE(expected.size(), size_t(50000 - 7 * 24 * 60 + 1));
    // Id 4 is the rewritten lote_3.xml, listed ahead of the period's first minute because the
    // order follows row id, not date.
    QCOMPARE(expected.front(), qint64(4));
    test::RecordingProgress progress;
    HistoryListModel model(f->history(), &progress);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    const test::LongestStall stall;
    model.reload(m_period);
    QVERIFY2(stall.milliseconds() < 250, qPrintable(QString::number(stall.milliseconds())));

    QVERIFY(listedIds(model) == expected);
    QVERIFY(!inserted.isEmpty());
    QCOMPARE(progress.labels, QStringList{QStringLiteral("Busca Periodo")});
    QCOMPARE(progress.lastTotal, qint64(expected.size()));
    QCOMPARE(progress.lastDone, qint64(expected.size()));
    // The progress is closed once the search is done.
    QVERIFY(!progress.open);
    QCOMPARE(model.data(model.index(0, HistoryListModel::NomeArquivo)).toString(),
             QStringLiteral("lote_3.xml"));
    // Row 1 is the first record dated inside the period, at midnight on its first day.
    QCOMPARE(model.data(model.index(1, HistoryListModel::DataEnvio)).toString(),
             QStringLiteral("15/11/2021 00:00:00"));
}

void TestHistoryListModel::stoppedSearchListsWhatWasRead()
{
    test::RecordingProgress progress;
    progress.cancelAt = 0;
    HistoryListModel model(f->history(), &progress);
    model.reload(m_period);

    const std::vector<qint64> all = f->history().idsIn(m_period);
    const std::vector<qint64> listed = listedIds(model);
    QVERIFY(listed.size() < all.size());
    // What was listed before stopping is exactly the start of the full list, with no gaps.
    QVERIFY(std::equal(listed.begin(), listed.end(), all.begin()));

    // The next search starts over.
    progress.cancelAt.reset();
    model.reload(m_period);
    QVERIFY(listedIds(model) == all);
}

QTEST_GUILESS_MAIN(TestHistoryListModel)
#include "tst_historylistmodel.moc"

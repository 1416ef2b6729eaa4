/*
 * Tests the history that DataModule keeps in the Arquivos table. The tests cover how InserirLog
 * builds and groups the Erro text of each file, which messages it refuses, and how lookups follow
 * exact file names and the period filter. They also cover how HistoryTransaction groups writes
 * into sets that are kept, dropped or committed. Each test gets a fresh module in its own
 * temporary folder with a fixed clock, built in init() and torn down in cleanup(), so no row
 * carries over between tests. Results are checked both through History's lookups and with raw
 * SqlStatement queries.
 */
#include "TestSupport.h"

#include "store/DataLayerError.h"
#include "store/DataModule.h"
#include "store/HistoryTransaction.h"
#include "store/SqlConnection.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tramora;

namespace {

// Builds the section heading the tests expect in Erro: the label, a dashed run, the label again
// and a closing dashed run, so "OLU" gives "OLU ---…--- OLU ---…---".
QString header(const QString &label)
{
    return label + QStringLiteral(" -------------------------------------- ") + label
        + QStringLiteral(" --------------------------------------");
}

// Counts every row, whatever the period filter is, so a test can tell a new row from an updated
// one.
qint64 rowCount(SqlConnection &db)
{
    SqlStatement query(db, QStringLiteral("SELECT count(*) FROM Arquivos"));
    query.step();
    return query.integer(0);
}

} // namespace

class TestHistory final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutOfErro_data();
    void layoutOfErro();
    void lineZeroMessagesAreSkipped();
    void recordIsFoundByExactFileName();
    void dateAndStatusFollowTheLastMessage();
    void periodFilterLimitsTheLookup();
    void periodBoundsAreInclusive_data();
    void periodBoundsAreInclusive();
    void fileSetsShareOneTransaction();
    void otherWritesNeverJoinTheSets();
    void sameStatementTwiceAtOnce();

private:
    void insertRecord(const QString &name, const std::optional<QString> &date);

    // Holds the database files; cleanup() drops it only after the module.
    std::unique_ptr<QTemporaryDir> m_folder;
    test::RecordingMessageBoxes m_messages;
    // Fixed so that every DataEnvio written by InserirLog is known in advance.
    test::FixedClock m_clock;
    std::unique_ptr<DataModule> m_module;
};

void TestHistory::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    // The clock is set before the module is built, so anything the module writes while it is
    // created already sees this time.
    m_clock.set(QDateTime(QDate(2021, 12, 13), QTime(9, 5, 7)));
    m_module = std::make_unique<DataModule>(
        DataModule::Options{m_folder->path(), QStringLiteral("CARTORIO-01")}, m_messages, m_clock);
    m_module->DataModuleCreate();
    // Any message box shown while the module is created means the setup failed, so the test stops
    // here.
    QVERIFY(m_messages.shown().empty());
}

void TestHistory::cleanup()
{
    // The module goes first, so the database is closed before its folder is deleted.
    m_module.reset();
    m_folder.reset();
}

// Writes a row straight into the table, bypassing History, with status 'S' and Erro "OLU old". A
// record found later can then be told apart from one that InserirLog created. An empty optional
// stands for a row with no date.
void TestHistory::insertRecord(const QString &name, const std::optional<QString> &date)
{
    SqlStatement insert(m_module->connection(),
                        QStringLiteral("INSERT INTO Arquivos (DataEnvio, NomeArquivo, "
                                       "StatusEnvio, Erro) VALUES (?, ?, 'S', 'OLU old')"));
    insert.bind(1, date).bind(2, name);
    insert.step();
}

// Each row feeds label and message pairs to InserirLog for one file and gives the whole Erro text
// expected afterwards.
void TestHistory::layoutOfErro_data()
{
    // Label and message alternate in "entries".
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("expected");

    const QString olu = QStringLiteral("OLU");
    const QString pdf = QStringLiteral("PDF");
    const QString m1 = QStringLiteral("Falta a tag <Cns>");
    const QString m2 = QStringLiteral("Data do ato invalida");
    const QString m3 = QStringLiteral("Documento abaixo de 20000 bytes");
    // A second message in the same section follows the first one's "\r\n" with "\r\n   --> " and
    // one space, where the first message had two. The last message gets no trailing "\r\n".
    const QString twoOlu = header(olu) + QStringLiteral("\r\n   -->  ") + m1
        + QStringLiteral("\r\n\r\n   --> ") + m2;

    // First message: heading, "\r\n   -->  ", the message, then "\r\n".
    QTest::newRow("first message of a section")
        << QStringList{olu, m1}
        << header(olu) + QStringLiteral("\r\n   -->  ") + m1 + QStringLiteral("\r\n");
    QTest::newRow("second message joins its section") << QStringList{olu, m1, olu, m2} << twoOlu;
    // The PDF section is put before the whole OLU text, which stays exactly as it was.
    QTest::newRow("new section goes in front")
        << QStringList{olu, m1, olu, m2, pdf, m3}
        << header(pdf) + QStringLiteral("\r\n   -->  ") + m3 + QStringLiteral("\r\n") + twoOlu;
    QTest::newRow("label matched ignoring case")
        << QStringList{olu, m1, QStringLiteral("olu"), m2} << twoOlu;
    // "Falta o arquivo .Pdf do ato" already contains "Pdf", so the PDF message is added the way a
    // second message is added. No PDF heading is written.
    QTest::newRow("label found inside an earlier message")
        << QStringList{olu, QStringLiteral("Falta o arquivo .Pdf do ato"), pdf, m3}
        << header(olu) + QStringLiteral("\r\n   -->  Falta o arquivo .Pdf do ato\r\n")
            + QStringLiteral("\r\n   --> ") + m3;
    // Line breaks inside a message are stored unchanged.
    QTest::newRow("message with its own line breaks")
        << QStringList{olu, QStringLiteral("Falta no XML :\r\nA tag <Cns>")}
        << header(olu) + QStringLiteral("\r\n   -->  Falta no XML :\r\nA tag <Cns>\r\n");
}

void TestHistory::layoutOfErro()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, expected);

    // Walks entries two at a time; a last unpaired entry would be ignored.
    for (qsizetype i = 0; i + 1 < entries.size(); i += 2)
        QVERIFY(m_module->history().InserirLog(entries[i], entries[i + 1],
                                               QStringLiteral("/drop/123456_ato.xml")));
    // The message was logged with a folder but is looked up by the bare name, so only the file
    // name identifies the record.
    const auto record = m_module->history().findVisible(QStringLiteral("123456_ato.xml"));
    QVERIFY(record);
    QCOMPARE(record->Erro, expected);
    // However many messages were logged, they all land in one row.
    QCOMPARE(rowCount(m_module->connection()), 1);
}

void TestHistory::lineZeroMessagesAreSkipped()
{
    History &history = m_module->history();
    // A message holding "Line: 0 " is refused: InserirLog returns false and no row is created.
    QVERIFY(!history.InserirLog(QStringLiteral("OLU"), QStringLiteral("Reason: x Line: 0 Pos: 3"),
                                QStringLiteral("a.xml")));
    QCOMPARE(rowCount(m_module->connection()), 0);

    QVERIFY(
        history.InserirLog(QStringLiteral("OLU"), QStringLiteral("m1"), QStringLiteral("a.xml")));
    const auto before = history.findVisible(QStringLiteral("a.xml"));
    // The clock moves a minute so that any change to DataEnvio would show.
    m_clock.set(m_clock.now().addSecs(60));
    QVERIFY(!history.InserirLog(QStringLiteral("PDF"), QStringLiteral("x Line: 0 "),
                                QStringLiteral("a.xml")));
    const auto after = history.findVisible(QStringLiteral("a.xml"));
    // A refused message leaves an existing record untouched, both its text and its date.
    QCOMPARE(after->Erro, before->Erro);
    QCOMPARE(after->DataEnvio, before->DataEnvio);

    // Only the exact text counts.
    QVERIFY(history.InserirLog(QStringLiteral("OLU"), QStringLiteral("Line: 01"),
                               QStringLiteral("a.xml")));
}

// Four calls give two rows. "/one/Nota.xml", "/two/Nota.xml" and "Nota.xml" share the name
// Nota.xml, so they share one row whatever the folder. "/one/nota.xml" differs in case and gets
// its own row.
void TestHistory::recordIsFoundByExactFileName()
{
    History &history = m_module->history();
    QVERIFY(history.InserirLog(QStringLiteral("OLU"), QStringLiteral("m1"),
                               QStringLiteral("/one/Nota.xml")));
    QVERIFY(history.InserirLog(QStringLiteral("OLU"), QStringLiteral("m2"),
                               QStringLiteral("/two/Nota.xml")));
    QVERIFY(history.InserirLog(QStringLiteral("OLU"), QStringLiteral("m3"),
                               QStringLiteral("Nota.xml")));
    QVERIFY(history.InserirLog(QStringLiteral("OLU"), QStringLiteral("m4"),
                               QStringLiteral("/one/nota.xml")));

    QCOMPARE(rowCount(m_module->connection()), 2);
    // The Nota.xml row ends with the last of its three messages.
    QVERIFY(history.findVisible(QStringLiteral("Nota.xml"))->Erro->endsWith(QLatin1String("m3")));
    // The lowercase name's row holds only m4, as the first message of its section.
    QCOMPARE(history.findVisible(QStringLiteral("nota.xml"))->Erro,
             header(QStringLiteral("OLU")) + QStringLiteral("\r\n   -->  m4\r\n"));
}

// The second message moves the record's date to the clock's time and keeps status "S".
void TestHistory::dateAndStatusFollowTheLastMessage()
{
    History &history = m_module->history();
    history.InserirLog(QStringLiteral("OLU"), QStringLiteral("m1"), QStringLiteral("a.xml"));
    m_clock.set(QDateTime(QDate(2021, 12, 13), QTime(23, 59, 59)));
    history.InserirLog(QStringLiteral("OLU"), QStringLiteral("m2"), QStringLiteral("a.xml"));

    SqlStatement query(m_module->connection(),
                       QStringLiteral("SELECT DataEnvio, StatusEnvio FROM Arquivos"));
    // Both messages went into the one row read here.
    QVERIFY(query.step());
    // Dates are stored as "yyyy-MM-dd HH:mm:ss".
    QCOMPARE(query.text(0), QStringLiteral("2021-12-13 23:59:59"));
    QCOMPARE(query.text(1), QStringLiteral("S"));
}

void TestHistory::periodFilterLimitsTheLookup()
{
    History &history = m_module->history();
    // a.xml is dated the day before the filter's only day, and b.xml has no date at all.
    insertRecord(QStringLiteral("a.xml"), QStringLiteral("2021-12-12 18:00:00"));
    insertRecord(QStringLiteral("b.xml"), std::nullopt);

    history.setPeriodFilter(HistoryPeriod{QDate(2021, 12, 13), QDate(2021, 12, 13)});
    // Neither row is visible under the filter, so the lookup finds nothing.
    QVERIFY(!history.findVisible(QStringLiteral("a.xml")));
    QVERIFY(
        history.InserirLog(QStringLiteral("OLU"), QStringLiteral("m"), QStringLiteral("a.xml")));
    QVERIFY(
        history.InserirLog(QStringLiteral("OLU"), QStringLiteral("m"), QStringLiteral("b.xml")));
    // 2 rows inserted directly plus 2 new rows, because InserirLog only updates a record it can
    // see.
    QCOMPARE(rowCount(m_module->connection()), 4);

    // Without the filter the older record is the one found again.
    history.setPeriodFilter(std::nullopt);
    QCOMPARE(history.findVisible(QStringLiteral("a.xml"))->Erro, QStringLiteral("OLU old"));
}

void TestHistory::periodBoundsAreInclusive_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("visible");

    // The period runs from midnight of the first day through 23:59:59 of the last. One second
    // outside either end is left out.
    QTest::newRow("first day at midnight") << QStringLiteral("2021-12-01 00:00:00") << true;
    QTest::newRow("day before") << QStringLiteral("2021-11-30 23:59:59") << false;
    QTest::newRow("last second of the last day") << QStringLiteral("2021-12-13 23:59:59") << true;
    QTest::newRow("day after") << QStringLiteral("2021-12-14 00:00:00") << false;
}

void TestHistory::periodBoundsAreInclusive()
{
    QFETCH(QString, stored);
    QFETCH(bool, visible);
    insertRecord(QStringLiteral("a.xml"), stored);
    // The filter is set after the insert, so it applies when the record is looked up, not when it
    // is written.
    m_module->history().setPeriodFilter(HistoryPeriod{QDate(2021, 12, 1), QDate(2021, 12, 13)});
    QCOMPARE(m_module->history().findVisible(QStringLiteral("a.xml")).has_value(), visible);
}

void TestHistory::fileSetsShareOneTransaction()
{
    using SetEnd = HistoryTransaction::SetEnd;
    History &history = m_module->history();
    const auto log = [&](const QString &name) {
        history.InserirLog(QStringLiteral("OLU"), QStringLiteral("recusado"), name);
    };
    {
        HistoryTransaction transaction(m_module->connection());
        transaction.beginSet(SetEnd::MayBeDropped);
        log(QStringLiteral("a.xml"));
        QVERIFY(transaction.keepSet());
        // A set that only looked its record up wrote nothing.
        transaction.beginSet(SetEnd::Kept);
        history.resetRecord(QStringLiteral("z.xml"));
        QVERIFY(!transaction.keepSet());
        // A set given up takes only its own writes along.
        transaction.beginSet(SetEnd::MayBeDropped);
        log(QStringLiteral("b.xml"));
        log(QStringLiteral("a.xml"));
        QVERIFY(transaction.dropSet());
        // One that could not be given up goes on, and counts as having written.
        transaction.beginSet(SetEnd::Kept);
        log(QStringLiteral("c.xml"));
        QVERIFY(!transaction.dropSet());
        QVERIFY(transaction.keepSet());
        // A set cut short by a failure: the commit undoes what it can.
        transaction.beginSet(SetEnd::MayBeDropped);
        log(QStringLiteral("e.xml"));
        // The commit comes while a droppable set is still open, so that set's write to e.xml is
        // not kept.
        transaction.commit();
        QVERIFY(!transaction.isOpen());
        QVERIFY(!m_module->connection().inTransaction());

        // Whatever is kept but never committed is gone with the transaction.
        transaction.beginSet(SetEnd::Kept);
        log(QStringLiteral("d.xml"));
        QVERIFY(transaction.keepSet());
    }
    QStringList names;
    for (const HistoryRecord &record : history.visibleRecords())
        names << record.NomeArquivo;
    QCOMPARE(names, QStringList({QStringLiteral("a.xml"), QStringLiteral("c.xml")}));
    // One "-->" shows that the dropped set also undid its message on the already existing a.xml
    // record.
    QCOMPARE(history.findVisible(QStringLiteral("a.xml"))->Erro->count(QStringLiteral("-->")), 1);
}

// Writes made outside any set end the transaction first. A rollback done behind the transaction's
// back is reported on the next commit. The final rows show which sets survived.
void TestHistory::otherWritesNeverJoinTheSets()
{
    using SetEnd = HistoryTransaction::SetEnd;
    History &history = m_module->history();
    SqlConnection &connection = m_module->connection();
    const auto log = [&](const QString &name) {
        history.InserirLog(QStringLiteral("OLU"), QStringLiteral("recusado"), name);
    };
    HistoryTransaction transaction(connection);
    transaction.beginSet(SetEnd::Kept);
    log(QStringLiteral("a.xml"));
    transaction.keepSet();
    // Another writer between two sets commits the sets first and writes on its own.
    log(QStringLiteral("envio.zip"));
    QVERIFY(!transaction.isOpen());
    QVERIFY(!connection.inTransaction());

    // A failed write elsewhere made the library roll everything back: the next commit says
    // so, once, and the sets begun since are committed normally.
    transaction.beginSet(SetEnd::Kept);
    log(QStringLiteral("b.xml"));
    transaction.keepSet();
    // Stands in for the library rolling back on a failed write; b.xml is lost with it.
    connection.rollbackOpenTransaction();
    transaction.beginSet(SetEnd::MayBeDropped);
    log(QStringLiteral("c.xml"));
    transaction.keepSet();
    // The lost set is reported by this commit alone.
    QVERIFY_THROWS_EXCEPTION(DataLayerError, transaction.commit());
    // The second commit succeeds and keeps c.xml.
    transaction.commit();

    QStringList names;
    for (const HistoryRecord &record : history.visibleRecords())
        names << record.NomeArquivo;
    QCOMPARE(names,
             QStringList(
                 {QStringLiteral("a.xml"), QStringLiteral("envio.zip"), QStringLiteral("c.xml")}));
}

// The same SQL text is prepared twice at once on one connection, one statement nested in the
// other. Each outer row walks every inner row: 2 × 2 pairs in each round, 8 over the two rounds.
// The first pair "a.xmla.xml" and the last pair "b.xmlb.xml" show that the inner statement starts
// over each time and the outer one is not disturbed.
void TestHistory::sameStatementTwiceAtOnce()
{
    insertRecord(QStringLiteral("a.xml"), QStringLiteral("2021-12-13 09:00:00"));
    insertRecord(QStringLiteral("b.xml"), QStringLiteral("2021-12-13 09:00:00"));
    const QString sql = QStringLiteral("SELECT NomeArquivo FROM Arquivos ORDER BY Id");
    QStringList pairs;
    // The second round prepares the same text again after the first round's statements are gone.
    for (int round = 0; round < 2; ++round) {
        SqlStatement outer(m_module->connection(), sql);
        while (outer.step()) {
            SqlStatement inner(m_module->connection(), sql);
            while (inner.step())
                pairs << outer.text(0) + inner.text(0);
        }
    }
    QCOMPARE(pairs.size(), 8);
    QCOMPARE(pairs.first(), QStringLiteral("a.xmla.xml"));
    QCOMPARE(pairs.last(), QStringLiteral("b.xmlb.xml"));
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"

/*
 * Exercises the inconsistency log over a fresh HistoryFixture: searching a period of dd/MM/yyyy
 * fields, rejecting invalid fields, exporting the visible records as a Recusado XML report and
 * clearing records. Each test gets a new fixture and log from init, and cleanup tears them down
 * again. Reports are checked in three ways: as raw bytes, as fixture files that must match byte
 * for byte, and through libxml2, which reads the declaration and every Dados element back. A
 * failing device drives RecusadoReport directly. A large history with a recording progress object
 * shows how export behaves while it runs and when it is cancelled.
 */
#include "HistoryFixture.h"

#include "history/InconsistencyLog.h"
#include "history/RecusadoReport.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

using namespace tramora;
using test::RecordingMessageBoxes;

namespace {

// A report an earlier run left where the new one goes.
bool writeEarlierReport(const QString &path)
{
    // Returns true only when the file opens and all three bytes are written; later tests compare
    // the file with "old" to show that a failed or cancelled export left it alone.
    QFile earlier(path);
    return earlier.open(QIODevice::WriteOnly) && earlier.write("old") == 3;
}

// What an XML reader makes of a report: the declaration and, per Dados, its children's
// names and texts in document order.
struct ReadReport
{
    QString version;
    QString encoding;
    QString root;
    // Each entry starts with the Dados element's own name, followed by its children's names, so a
    // full entry reads Dados, Data, Arquivo, Inconsistencia; childTexts holds only the children's
    // texts and is one shorter.
    QList<QStringList> childNames;
    QList<QStringList> childTexts;
};

QString fromXml(const xmlChar *text)
{
    // A null pointer, such as the document's encoding when the declaration names none, becomes a
    // null QString rather than a crash in fromUtf8.
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

std::optional<ReadReport> readReport(const QString &path)
{
    // XML_PARSE_NONET keeps the parser from fetching anything over the network; the unique_ptr
    // frees the document on every return path.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    // A file libxml2 cannot parse yields nullopt, which the callers' QVERIFY(report) turns into a
    // failure.
    if (!doc)
        return std::nullopt;
    ReadReport report;
    report.version = fromXml(doc->version);
    report.encoding = fromXml(doc->encoding);
    const xmlNode *root = xmlDocGetRootElement(doc.get());
    report.root = fromXml(root->name);
    // Only element children of the root count, so whitespace text between Dados elements is
    // skipped.
    for (const xmlNode *dados = root->children; dados; dados = dados->next) {
        if (dados->type != XML_ELEMENT_NODE)
            continue;
        QStringList names{fromXml(dados->name)};
        QStringList texts;
        for (const xmlNode *child = dados->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            names << fromXml(child->name);
            // xmlNodeGetContent concatenates all descendant text into a newly allocated string,
            // which must be released with xmlFree once it has been copied into a QString.
            xmlChar *content = xmlNodeGetContent(child);
            texts << fromXml(content);
            xmlFree(content);
        }
        report.childNames << names;
        report.childTexts << texts;
    }
    return report;
}

// Fails every write once the given number of bytes has been taken.
class FailingDevice final : public QBuffer
{
public:
    explicit FailingDevice(qint64 capacity)
        : m_capacity(capacity)
    { }

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        // A chunk that would cross the capacity is refused whole: with 9990 bytes held and
        // capacity 10000, a 20-byte write fails even though 10 bytes would fit.
        if (size() + length > m_capacity) {
            // Returning -1 after setting the error string is how a QIODevice subclass reports a
            // failed write; the report's errorText can then be non-empty.
            setErrorString(QStringLiteral("disco cheio"));
            return -1;
        }
        return QBuffer::writeData(data, length);
    }

private:
    qint64 m_capacity;
};

// The text of a masked date field the user left empty: slashes in place and blanks for the digits.
const QString emptyField = QStringLiteral("  /  /    ");

} // namespace

class TestInconsistencyLog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void searchKeepsBothDaysWhole_data();
    void searchKeepsBothDaysWhole();
    void invalidFieldChangesNothing_data();
    void invalidFieldChangesNothing();

    void reportReadsBackWithEveryCharacter();
    void reportExportsTheVisibleRecordsAsRecusadoXml();
    void reportWithNothingVisibleWritesNothing();
    void cancelledReportWritesNothing();
    void failedWriteKeepsTheEarlierReport();
    void writerReportsAFailingDevice();
    void reportBytesStayTheSame_data();
    void reportBytesStayTheSame();
    void reportIsWrittenOffTheCallingThread();
    void cancelledReportKeepsTheEarlierOne();

    void clearingRemovesThePeriodAndUndatedRecords_data();
    void clearingRemovesThePeriodAndUndatedRecords();

private:
    InconsistencyLog &log() { return *m_log; }
    // Rebuilt for every test in init, so records, recorded messages and save-dialog answers never
    // carry over between tests.
    std::unique_ptr<test::HistoryFixture> f;
    std::unique_ptr<InconsistencyLog> m_log;
};

void TestInconsistencyLog::init()
{
    // The fixture comes first, because the log is built from its history, clock, message boxes,
    // save dialog and application folder.
    f = std::make_unique<test::HistoryFixture>();
    // Guarantees that the message counts checked later start from zero.
    QVERIFY(f->messages.shown().empty());
    m_log = std::make_unique<InconsistencyLog>(f->history(), f->clock, f->messages, f->saveFile,
                                               f->applicationFolder());
}

void TestInconsistencyLog::cleanup()
{
    // The log goes before the fixture it was built over.
    m_log.reset();
    f.reset();
}

void TestInconsistencyLog::searchKeepsBothDaysWhole_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<QStringList>("visible");

    // a (30/11 23:59:59) falls just before the period, b (01/12 00:00:00) opens it, c (13/12
    // 23:59:59) is the last second of the end day and is kept, and d (14/12 00:00:00) falls
    // outside.
    QTest::newRow("first to thirteenth")
        << QStringLiteral("01/12/2021") << QStringLiteral("13/12/2021")
        << QStringList{QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("one day") << QStringLiteral("13/12/2021") << QStringLiteral("13/12/2021")
                             << QStringList{QStringLiteral("c")};
    // A start after the end is still a valid search and returns true; it simply shows nothing.
    QTest::newRow("inverted period")
        << QStringLiteral("13/12/2021") << QStringLiteral("01/12/2021") << QStringList{};
    // Even bounds that span every dated record leave the undated record out of the list.
    QTest::newRow("undated never match")
        << QStringLiteral("01/01/1900") << QStringLiteral("31/12/2999")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("d")};
}

void TestInconsistencyLog::searchKeepsBothDaysWhole()
{
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(QStringList, visible);

    f->insert(QStringLiteral("a"), QStringLiteral("30/11/2021 23:59:59"));
    f->insert(QStringLiteral("b"), QStringLiteral("01/12/2021 00:00:00"));
    f->insert(QStringLiteral("undated"), QString());
    f->insert(QStringLiteral("c"), QStringLiteral("13/12/2021 23:59:59"));
    f->insert(QStringLiteral("d"), QStringLiteral("14/12/2021 00:00:00"));

    QVERIFY(log().AcBuscaPeriodoExecute(inicio, fim));
    QVERIFY(log().isListOpen());
    QCOMPARE(f->namesOf(f->history().visibleRecords()), visible);
    // The period the log remembers selects exactly as many ids as the list shows.
    QCOMPARE(qsizetype(f->history().idsIn(log().searchedPeriod()).size()), visible.size());
    QVERIFY(f->messages.shown().empty());
}

void TestInconsistencyLog::invalidFieldChangesNothing_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<QString>("field");

    // The labels are quoted as the error messages quote them, and every message must contain the
    // label of the field at fault.
    const QString de = QStringLiteral("\"Periodo de\"");
    const QString ate = QStringLiteral("\"até\"");
    const QString valid = QStringLiteral("13/12/2021");
    QTest::newRow("empty start") << emptyField << valid << de;
    QTest::newRow("empty end") << valid << emptyField << ate;
    QTest::newRow("day 32") << QStringLiteral("32/12/2021") << valid << de;
    QTest::newRow("29 February of a common year") << valid << QStringLiteral("29/02/2021") << ate;
    // The mask's underscores still stand in a digit the user has not typed; in the next row the
    // blanks have been stripped instead, leaving "1/12/2021".
    QTest::newRow("incomplete, mask blanks") << QStringLiteral("1_/12/2021") << valid << de;
    QTest::newRow("incomplete, blanks stripped") << valid << QStringLiteral("1/12/2021") << ate;
    QTest::newRow("two-digit year") << QStringLiteral("13/12/21") << valid << de;
    QTest::newRow("month 13") << valid << QStringLiteral("01/13/2021") << ate;
}

void TestInconsistencyLog::invalidFieldChangesNothing()
{
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(QString, field);

    f->insert(QStringLiteral("today"), QStringLiteral("13/12/2021 09:00:00"));
    f->insert(QStringLiteral("undated"), QString());
    // A valid search first, so there is a filter and an open list that the invalid one must leave
    // as they are.
    QVERIFY(
        log().AcBuscaPeriodoExecute(QStringLiteral("13/12/2021"), QStringLiteral("13/12/2021")));
    const auto filter = f->history().periodFilter();
    // Confirmations would be answered Yes, so if clearing had asked, records would go; this makes
    // the unchanged names below meaningful.
    f->messages.answerConfirmationsWith(true);
    // The save dialog would answer with a usable path, so only the closed list can stop the
    // export.
    f->saveFile.answer = QDir(f->applicationFolder()).filePath(QStringLiteral("Recusado.xml"));

    QVERIFY(!log().AcBuscaPeriodoExecute(inicio, fim));
    QVERIFY(!log().isListOpen());
    // The validation run keeps finding its records under the filter that was in force.
    QCOMPARE(f->history().periodFilter()->inicio, filter->inicio);
    QCOMPARE(f->history().periodFilter()->fim, filter->fim);

    // With the list closed there is nothing to export.
    QVERIFY(!log().actGerarXmlLogExecute());
    QVERIFY(f->saveFile.opened.empty());

    // No question is asked about a period that is not one, and nothing is deleted.
    QVERIFY(!log().actLimparLogExecute(inicio, fim));
    QCOMPARE(f->allNames(), (QStringList{QStringLiteral("today"), QStringLiteral("undated")}));

    // One error each from the failed search, the refused export and the refused clearing.
    QCOMPARE(f->messages.shown().size(), size_t(3));
    for (const RecordingMessageBoxes::Shown &shown : f->messages.shown()) {
        QCOMPARE(shown.kind, RecordingMessageBoxes::Shown::Error);
        QVERIFY2(shown.text.contains(field), qPrintable(shown.text));
    }

    // A valid search opens the list again.
    QVERIFY(
        log().AcBuscaPeriodoExecute(QStringLiteral("13/12/2021"), QStringLiteral("13/12/2021")));
    QVERIFY(log().isListOpen());
}

void TestInconsistencyLog::reportReadsBackWithEveryCharacter()
{
    // Latin-1 letters as bytes, the euro sign and an emoji as references, markup escaped, CR LF
    // kept, and a control character that XML cannot carry replaced so the report still reads.
    const QString erro = QStringLiteral("OLU -------------------------------------- OLU "
                                        "--------------------------------------\r\n"
                                        "   -->  Certidão de óbito: taxa € 10 <a&b> 😀\r\n"
                                        "\r\n   --> linha\tcom\x01"
                                        "controle");
    // U+0001 cannot appear in XML 1.0, so the report writes the replacement character in its
    // place; this is the text expected back.
    const QString readBack = QString(erro).replace(QChar(0x01), QChar(0xFFFD));
    f->insert(QStringLiteral("123456_ação.xml"), QStringLiteral("13/12/2021 09:05:07"), erro);
    // No search runs in this test, so both records are exported, the undated one included.
    f->insert(QStringLiteral("sem_data.xml"), QString(), QStringLiteral("PDF"));

    const QString target = QDir(f->applicationFolder()).filePath(QStringLiteral("Recusado.xml"));
    f->saveFile.answer = target;
    QCOMPARE(log().actGerarXmlLogExecute(), target);

    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The declaration names ISO-8859-1, and the next check finds ã and ó as single Latin-1 bytes.
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"));
    QVERIFY(bytes.contains("Certid\xe3o de \xf3"
                           "bito"));
    // Characters outside Latin-1 become decimal character references: 8364 is the euro sign and
    // 128512 is the emoji.
    QVERIFY(bytes.contains("&#8364;"));
    QVERIFY(bytes.contains("&#128512;"));
    // The bytes C3 A3 are the UTF-8 form of ã; their absence shows nothing was written as UTF-8.
    QVERIFY(!bytes.contains("\xc3\xa3")); // no UTF-8 left

    const auto report = readReport(target);
    QVERIFY(report);
    QCOMPARE(report->version, QStringLiteral("1.0"));
    QCOMPARE(report->encoding, QStringLiteral("iso-8859-1"));
    QCOMPARE(report->root, QStringLiteral("Recusado"));
    const QStringList dados{QStringLiteral("Dados"), QStringLiteral("Data"),
                            QStringLiteral("Arquivo"), QStringLiteral("Inconsistencia")};
    QCOMPARE(report->childNames, (QList<QStringList>{dados, dados}));
    QCOMPARE(report->childTexts[0],
             (QStringList{QStringLiteral("13/12/2021 09:05:07"), QStringLiteral("123456_ação.xml"),
                          readBack}));
    QCOMPARE(report->childTexts[1],
             (QStringList{QString(), QStringLiteral("sem_data.xml"), QStringLiteral("PDF")}));
}

void TestInconsistencyLog::reportExportsTheVisibleRecordsAsRecusadoXml()
{
    f->insert(QStringLiteral("antes.xml"), QStringLiteral("30/11/2021 23:59:59"));
    f->insert(QStringLiteral("primeiro.xml"), QStringLiteral("01/12/2021 10:00:00"));
    f->insert(QStringLiteral("sem_data.xml"), QString());
    f->insert(QStringLiteral("ultimo.xml"), QStringLiteral("13/12/2021 23:59:59"));
    QVERIFY(
        log().AcBuscaPeriodoExecute(QStringLiteral("01/12/2021"), QStringLiteral("13/12/2021")));
    // A file coming back to the validation run drops the store's filter; the report still
    // exports what the search selected.
    f->history().resetRecord(QStringLiteral("antes.xml"));

    // The user picks another folder and types another name; only the folder is used, and an
    // earlier report there is replaced.
    QTemporaryDir chosen;
    const QString target = QDir(chosen.path()).filePath(QStringLiteral("Recusado.xml"));
    // A stale file at the destination, so the test also shows that it is overwritten.
    QVERIFY(writeEarlierReport(target));
    f->saveFile.answer = QDir(chosen.path()).filePath(QStringLiteral("relatorio.xml"));

    QCOMPARE(log().actGerarXmlLogExecute(), target);
    // The typed name relatorio.xml is never created; the report always goes to Recusado.xml in the
    // chosen folder.
    QVERIFY(!QFile::exists(*f->saveFile.answer));
    QCOMPARE(f->saveFile.opened.size(), size_t(1));
    const auto &opened = f->saveFile.opened.front();
    // The dialog opens in a Log folder under the application folder, proposes Recusado.xml and
    // filters on *.xml; that folder exists by the time the dialog is shown.
    QCOMPARE(opened.folder, QDir(f->applicationFolder()).filePath(QStringLiteral("Log")));
    QVERIFY(QFileInfo(opened.folder).isDir());
    QCOMPARE(opened.fileName, QStringLiteral("Recusado.xml"));
    QCOMPARE(opened.pattern, QStringLiteral("*.xml"));

    // The confirmation gives the written path with native separators, so on Windows it shows
    // backslashes.
    QCOMPARE(
        f->messages.texts(),
        QStringList{QStringLiteral("Arquivo gerado no caminho: ")
                    + QDir::toNativeSeparators(chosen.path() + QStringLiteral("/Recusado.xml"))});
    QCOMPARE(f->messages.shown().front().kind, RecordingMessageBoxes::Shown::Information);

    const auto report = readReport(target);
    QVERIFY(report);
    QStringList arquivos;
    for (const QStringList &texts : report->childTexts)
        arquivos << texts.value(1);
    QCOMPARE(arquivos, (QStringList{QStringLiteral("primeiro.xml"), QStringLiteral("ultimo.xml")}));

    // A folder picked as such is the folder itself, not its parent.
    f->saveFile.answer = chosen.path();
    QCOMPARE(log().actGerarXmlLogExecute(), target);
}

void TestInconsistencyLog::reportWithNothingVisibleWritesNothing()
{
    f->insert(QStringLiteral("sem_data.xml"), QString());
    f->insert(QStringLiteral("ontem.xml"), QStringLiteral("12/12/2021 23:59:59"));
    QVERIFY(
        log().AcBuscaPeriodoExecute(QStringLiteral("13/12/2021"), QStringLiteral("13/12/2021")));
    f->saveFile.answer = QDir(f->applicationFolder()).filePath(QStringLiteral("Recusado.xml"));

    QVERIFY(!log().actGerarXmlLogExecute());
    // With nothing to export, the user is told so before any dialog opens, and the Log folder is
    // never created.
    QCOMPARE(f->messages.texts(), QStringList{InconsistencyLog::noRecordsMessage()});
    QCOMPARE(f->messages.shown().front().kind, RecordingMessageBoxes::Shown::Information);
    QVERIFY(f->saveFile.opened.empty());
    QVERIFY(!QFileInfo::exists(log().logFolder()));
}

void TestInconsistencyLog::cancelledReportWritesNothing()
{
    f->insert(QStringLiteral("hoje.xml"), QStringLiteral("13/12/2021 08:00:00"));
    // An empty answer stands for the user cancelling the save dialog.
    f->saveFile.answer.reset();

    QVERIFY(!log().actGerarXmlLogExecute());
    // The dialog was shown once; cancelling it ends the export without any message.
    QCOMPARE(f->saveFile.opened.size(), size_t(1));
    QVERIFY(f->messages.shown().empty());
    // Nothing was written into the Log folder, not even a partial file.
    QCOMPARE(QDir(log().logFolder()).entryList(QDir::Files), QStringList{});
}

void TestInconsistencyLog::failedWriteKeepsTheEarlierReport()
{
    f->insert(QStringLiteral("hoje.xml"), QStringLiteral("13/12/2021 08:00:00"));
    QTemporaryDir chosen;
    // A folder named Recusado.xml stands where the file must go.
    QVERIFY(QDir(chosen.path()).mkdir(QStringLiteral("Recusado.xml")));
    f->saveFile.answer = QDir(chosen.path()).filePath(QStringLiteral("x.xml"));
    // A directory occupying the target name makes the write fail.
    QVERIFY(!log().actGerarXmlLogExecute());

    // A folder that does not exist.
    f->saveFile.answer = QDir(chosen.path()).filePath(QStringLiteral("falta/Recusado.xml"));
    QVERIFY(!log().actGerarXmlLogExecute());

    // Each of the two failures is reported as an error.
    QCOMPARE(f->messages.shown().size(), size_t(2));
    for (const RecordingMessageBoxes::Shown &shown : f->messages.shown())
        QCOMPARE(shown.kind, RecordingMessageBoxes::Shown::Error);
    // Only the blocking folder remains: no partial or temporary file was left in the chosen
    // folder.
    QCOMPARE(test::treeOf(chosen.path()), QStringList{QStringLiteral("Recusado.xml/")});
}

void TestInconsistencyLog::writerReportsAFailingDevice()
{
    HistoryRecord record;
    record.NomeArquivo = QStringLiteral("a.xml");
    // Twenty records of 2000 characters each exceed 40000 bytes, four times the device's
    // 10000-byte capacity, so some write must fail.
    record.Erro = QString(2000, QLatin1Char('x'));

    FailingDevice device(10000);
    QVERIFY(device.open(QIODevice::WriteOnly));
    RecusadoReport report(device);
    for (int i = 0; i < 20; ++i)
        report.add(record);
    // add returns nothing, so a failed write only comes to light when finish reports it, along
    // with an error text.
    QVERIFY(!report.finish());
    QVERIFY(!report.errorText().isEmpty());
}

void TestInconsistencyLog::reportBytesStayTheSame_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<QString>("expected");

    // Offices compare and archive these reports; the files under fixtures/ hold the bytes
    // every earlier version wrote for this history.
    QTest::newRow("a period") << QStringLiteral("01/12/2021") << QStringLiteral("13/12/2021")
                              << QStringLiteral("Recusado-periodo.xml");
    // An empty start skips the search, so the export covers every record, the undated ones
    // included.
    QTest::newRow("before any search")
        << QString() << QString() << QStringLiteral("Recusado-todos.xml");
}

void TestInconsistencyLog::reportBytesStayTheSame()
{
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(QString, expected);

    const QString header = QStringLiteral("OLU -------------------------------------- OLU "
                                          "--------------------------------------\r\n   -->  ");
    f->insert(QStringLiteral("depois.xml"), QStringLiteral("14/12/2021 00:00:00"));
    f->insert(QStringLiteral("123456_ação.xml"), QStringLiteral("13/12/2021 23:59:59"),
              header
                  + QStringLiteral("Certidão de óbito: taxa € 10 <a&b> \"x\" 'y' 😀\r\n\r\n"
                                   "   --> linha\tcom\x01"
                                   "controle"));
    f->insert(QStringLiteral("sem_data.xml"), QString(), QStringLiteral("PDF"));
    // Made later but dated earlier: the report keeps the order the records were made in.
    f->insert(QStringLiteral("cedo.xml"), QStringLiteral("01/12/2021 00:00:00"),
              QStringLiteral("PDF -------------------------------------- PDF "
                             "--------------------------------------\r\n   -->  m3\r\n")
                  + header + QStringLiteral("m1\r\n\r\n   --> m2"));
    f->insert(QStringLiteral("antes.xml"), QStringLiteral("30/11/2021 23:59:59"));
    // The file name holds a CDATA terminator and entity text, and the message mixes lone CR, lone
    // LF and trailing blanks; all of these are pinned by the fixture bytes.
    f->insert(QStringLiteral("]]>&amp;.xml"), QStringLiteral("05/12/2021 12:00:00"),
              QStringLiteral("só CR\rsó LF\nbrancos no fim   "));
    // A dated record with an empty message.
    f->insert(QStringLiteral("vazio.xml"), QStringLiteral("02/12/2021 10:00:00"), QString());
    if (!inicio.isEmpty())
        QVERIFY(log().AcBuscaPeriodoExecute(inicio, fim));

    QTemporaryDir chosen;
    const QString target = QDir(chosen.path()).filePath(QStringLiteral("Recusado.xml"));
    f->saveFile.answer = target;
    QCOMPARE(log().actGerarXmlLogExecute(), target);

    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // TRAMORA_HISTORY_FIXTURES is a string literal naming the fixture directory, pasted in front
    // of "/".
    QFile fixture(QStringLiteral(TRAMORA_HISTORY_FIXTURES "/") + expected);
    QVERIFY2(fixture.open(QIODevice::ReadOnly), qPrintable(fixture.fileName()));
    // The whole file must match byte for byte, including the declaration and line ends.
    QCOMPARE(written.readAll(), fixture.readAll());
}

void TestInconsistencyLog::reportIsWrittenOffTheCallingThread()
{
    // Five weeks of a busy office, one record a minute; the report takes the last four.
    constexpr int records = 50000;
    // 50000 records one minute apart, starting at 08/11/2021 00:00.
    f->insertMany(records, QDateTime(QDate(2021, 11, 8), QTime(0, 0)));
    QVERIFY(
        log().AcBuscaPeriodoExecute(QStringLiteral("15/11/2021"), QStringLiteral("13/12/2021")));
    const qint64 expected = qint64(f->history().idsIn(log().searchedPeriod()).size());
    // The first week before 15/11 holds 7 × 24 × 60 = 10080 records, so 50000 − 10080 = 39920 fall
    // in the period; all later records end before 13/12.
    QCOMPARE(expected, qint64(records - 7 * 24 * 60));
    test::RecordingProgress progress;
    // A second log with a progress object; log() has none and serves only to count the expected
    // records.
    InconsistencyLog followed(f->history(), f->clock, f->messages, f->saveFile,
                              f->applicationFolder(), &progress);
    QVERIFY(
        followed.AcBuscaPeriodoExecute(QStringLiteral("15/11/2021"), QStringLiteral("13/12/2021")));
    const QString target = QDir(f->applicationFolder()).filePath(QStringLiteral("Recusado.xml"));
    f->saveFile.answer = target;

    QElapsedTimer took;
    took.start();
    const test::LongestStall stall;
    QCOMPARE(followed.actGerarXmlLogExecute(), target);
    // The longest stall measured during the export must stay under 250 ms.
    QVERIFY2(stall.milliseconds() < 250, qPrintable(QString::number(stall.milliseconds())));
    // A run shorter than 500 ms would be too fast for the stall check to show anything.
    QVERIFY2(took.elapsed() > 500, "the history is too small to tell a stall from the work");

    QCOMPARE(progress.labels, QStringList{QStringLiteral("Gerar xml do log")});
    QCOMPARE(progress.lastTotal, expected);
    QCOMPARE(progress.lastDone, expected);
    // The progress shows one label, reaches the full count, and is closed by the time the export
    // returns.
    QVERIFY(!progress.open);
    const auto report = readReport(target);
    QVERIFY(report);
    QCOMPARE(report->childTexts.size(), expected);
    QCOMPARE(report->childTexts.front().value(0), QStringLiteral("15/11/2021 00:00:00"));
    // The last record is 49999 minutes after 08/11 00:00, that is 34 days 17 h 19 min later:
    // 12/12/2021 17:19.
    QCOMPARE(report->childTexts.back().value(0), QStringLiteral("12/12/2021 17:19:00"));
    // Only the renamed report is left in the folder.
    QCOMPARE(QDir(f->applicationFolder()).entryList({QStringLiteral("Recusado*")}, QDir::Files),
             QStringList{QStringLiteral("Recusado.xml")});
}

void TestInconsistencyLog::cancelledReportKeepsTheEarlierOne()
{
    f->insertMany(50000, QDateTime(QDate(2021, 11, 8), QTime(0, 0)));
    test::RecordingProgress progress;
    // Cancels at the first progress check.
    progress.cancelAt = 1;
    InconsistencyLog followed(f->history(), f->clock, f->messages, f->saveFile,
                              f->applicationFolder(), &progress);
    QTemporaryDir chosen;
    const QString target = QDir(chosen.path()).filePath(QStringLiteral("Recusado.xml"));
    QVERIFY(writeEarlierReport(target));
    f->saveFile.answer = target;

    // A cancelled export returns nothing, reports nothing and stops before all records are
    // processed.
    QVERIFY(!followed.actGerarXmlLogExecute());
    QVERIFY(progress.lastDone < 50000);
    QVERIFY(f->messages.shown().empty());
    // The folder still holds only the earlier report, and its bytes are still "old", so no file
    // was replaced or left half written.
    QCOMPARE(test::treeOf(chosen.path()), QStringList{QStringLiteral("Recusado.xml")});
    QFile earlier(target);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("old"));
}

void TestInconsistencyLog::clearingRemovesThePeriodAndUndatedRecords_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("remaining");

    // Each name encodes its record's date; the data rows list the names that must survive.
    const QStringList all{QStringLiteral("30/11 23:59:59"), QStringLiteral("01/12 00:00:00"),
                          QStringLiteral("undated 1"),      QStringLiteral("01/12 18:30:00"),
                          QStringLiteral("13/12 00:00:00"), QStringLiteral("13/12 23:59:59"),
                          QStringLiteral("undated 2"),      QStringLiteral("14/12 00:00:00")};
    QTest::newRow("the period, its last day whole")
        << QStringLiteral("01/12/2021") << QStringLiteral("13/12/2021") << true
        << QStringList{QStringLiteral("30/11 23:59:59"), QStringLiteral("14/12 00:00:00")};
    // 05/12 holds no dated record, yet both undated records are removed, so deleted is 2.
    QTest::newRow("a day without records still takes the undated")
        << QStringLiteral("05/12/2021") << QStringLiteral("05/12/2021") << true
        << QStringList{all[0], all[1], all[3], all[4], all[5], all[7]};
    // A No answer deletes nothing and returns no value.
    QTest::newRow("answered No") << QStringLiteral("01/12/2021") << QStringLiteral("13/12/2021")
                                 << false << all;
}

void TestInconsistencyLog::clearingRemovesThePeriodAndUndatedRecords()
{
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(bool, yes);
    QFETCH(QStringList, remaining);

    for (const char *name : {"30/11 23:59:59", "01/12 00:00:00", "undated 1", "01/12 18:30:00",
                             "13/12 00:00:00", "13/12 23:59:59", "undated 2", "14/12 00:00:00"}) {
        const QString text = QString::fromLatin1(name);
        // "30/11 23:59:59" becomes "30/11" + "/2021" + " 23:59:59", a full timestamp; names
        // starting with "undated" get no date.
        f->insert(text,
                  text.startsWith(QLatin1String("undated"))
                      ? QString()
                      : text.left(5) + QStringLiteral("/2021") + text.mid(5));
    }
    // The clearing goes by the fields, not by the last search.
    QVERIFY(
        log().AcBuscaPeriodoExecute(QStringLiteral("14/12/2021"), QStringLiteral("14/12/2021")));
    // The confirmation answer is set before clearing, which asks exactly once.
    f->messages.answerConfirmationsWith(yes);

    const auto deleted = log().actLimparLogExecute(inicio, fim);
    QCOMPARE(deleted.has_value(), yes);
    QCOMPARE(f->allNames(), remaining);
    QCOMPARE(f->messages.texts(), QStringList{InconsistencyLog::clearQuestion()});
    QCOMPARE(f->messages.shown().front().kind, RecordingMessageBoxes::Shown::Confirmation);
    if (yes)
        QCOMPARE(*deleted, qint64(8 - remaining.size()));
}

QTEST_GUILESS_MAIN(TestInconsistencyLog)
#include "tst_inconsistencylog.moc"

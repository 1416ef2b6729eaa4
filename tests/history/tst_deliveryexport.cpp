/*
 * Checks DeliverySearch's export. A search first selects the deliveries of a period, optionally
 * narrowed by text; exportTo then asks the scripted save dialog for a path and writes CSV or XML.
 * It reports the result through the recording message boxes and shows its progress on a recording
 * display. init builds a fresh store, progress and search for every test function and data row,
 * and cleanup releases them. Each written file is read back, with a small CSV reader or with
 * QXmlStreamReader, and compared field by field with the deliveries as the journal returned them.
 * The tests cover exports that succeed and cases that must write nothing: an empty period, a
 * cancelled dialog, a cancelled progress, a missing folder or an invalid period.
 */
#include "HistoryFixture.h"

#include "history/DeliverySearch.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

using namespace tramora;
using Format = DeliveryWriter::Format;

class TestDeliveryExport final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void csvReadsBackAsStored();
    void csvHoldsOnlyWhatTheSearchFound();
    void xmlReadsBackAsStored();
    void longPeriodIsWrittenWhole_data();
    void longPeriodIsWrittenWhole();
    void nothingIsWrittenWithoutAWholeExport_data();
    void nothingIsWrittenWithoutAWholeExport();
    void invalidPeriodIsReportedAndNothingExported_data();
    void invalidPeriodIsReportedAndNothingExported();

private:
    DeliverySearch &search() { return *m_search; }
    void recordSample();

    // Held by pointer so that init can build a new temporary store for each test; the search
    // refers to its journal, connection, clock, messages and dialog.
    std::unique_ptr<test::HistoryFixture> f;
    test::RecordingProgress m_progress;
    // Reset in cleanup before f, since it refers to members of the fixture.
    std::unique_ptr<DeliverySearch> m_search;
    // The December deliveries in recording order, as the journal read them back; the November
    // delivery is left out.
    QList<Delivery> m_sample;
};

namespace {

QDateTime at(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

// The file as a spreadsheet reads it: fields separated by ";", a quoted field taken whole,
// doubled quotes inside it made one. Fails the test on a line not ended by CR LF.
QList<QStringList> readCsv(const QString &text)
{
    QList<QStringList> lines;
    QStringList fields;
    QString current;
    bool quoted = false;
    // Inside quotes, a doubled quote adds one quote and skips the second, a lone quote ends the
    // quoting, and ";" or CR LF are kept as text. For example, the field "a""b;c" reads as a"b;c.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                current += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            fields << current;
            current.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            fields << current;
            current.clear();
            lines << fields;
            fields.clear();
            ++i;
        } else if (c == u'\n' || c == u'\r') {
            // Returning an empty list makes the comparison that follows fail.
            qWarning("a line break outside quotes that is not CR LF at %lld", qlonglong(i));
            return {};
        } else {
            current += c;
        }
    }
    // Text after the last CR LF is only warned about; it is not added to the result.
    if (!current.isEmpty() || !fields.isEmpty())
        qWarning("the last line is not ended");
    return lines;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    // An empty array when the file cannot be opened, so a missing file never matches expected
    // contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines a delivery makes in the spreadsheet, from what the journal holds.
QList<QStringList> csvLinesOf(const Delivery &delivery)
{
    // Dates are written in the same day/month/year form used to type them.
    const auto moment = [](const QDateTime &value) {
        return value.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    };
    // The package's fields are repeated on each of its file lines; a negative serverSize gives an
    // empty field.
    const QStringList package{delivery.packageName,
                              delivery.markerName,
                              delivery.version,
                              delivery.serverFolder,
                              delivery.serverSize < 0 ? QString()
                                                      : QString::number(delivery.serverSize),
                              moment(delivery.uploadStarted),
                              moment(delivery.uploadEnded),
                              QString::number(delivery.attempts)};
    QList<QStringList> lines;
    // One line for each file, in the delivery's file order; the last field is "Sim" for an index
    // file and "Não" otherwise.
    for (const DeliveredFile &file : delivery.files)
        lines << package
                + QStringList{file.name, file.originalName, QString::number(file.size),
                              file.isIndex ? QStringLiteral("Sim") : QStringLiteral("Não")};
    return lines;
}

const QStringList csvTitles{QStringLiteral("Pacote"),
                            QStringLiteral("Marcador"),
                            QStringLiteral("Versão"),
                            QStringLiteral("Pasta no servidor"),
                            QStringLiteral("Tamanho do pacote (bytes)"),
                            QStringLiteral("Início do envio"),
                            QStringLiteral("Fim do envio"),
                            QStringLiteral("Tentativas"),
                            QStringLiteral("Arquivo"),
                            QStringLiteral("Arquivo da serventia"),
                            QStringLiteral("Tamanho do arquivo (bytes)"),
                            QStringLiteral("Arquivo de índice do ato")};

} // namespace

void TestDeliveryExport::init()
{
    f = std::make_unique<test::HistoryFixture>();
    // The progress display belongs to the test object, so it is cleared here rather than rebuilt,
    // and it outlives the search that points at it.
    m_progress = {};
    m_search = std::make_unique<DeliverySearch>(f->deliveries(), f->store.connection(), f->clock,
                                                f->messages, f->saveFile, f->applicationFolder(),
                                                &m_progress);
    m_sample.clear();
}

void TestDeliveryExport::cleanup()
{
    m_search.reset();
    f.reset();
}

// Three deliveries of December, one with every character a spreadsheet line can trip on, and
// one of November that no December export holds.
void TestDeliveryExport::recordSample()
{
    // Recorded so that the period filter has something to exclude, but never added to m_sample.
    f->recordDelivery(QStringLiteral("20261130"), QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59)),
                      {QStringLiteral("novembro")});
    m_sample << f->recordDelivery(QStringLiteral("20261203101530"), at(3, 10, 15, 30),
                                  {QStringLiteral("nascimento_1"), QStringLiteral("obito_2")});
    Delivery awkward
        = test::HistoryFixture::makeDelivery(QStringLiteral("20261207080000"), at(7, 8), {});
    // ";", CR LF and quotes in text fields, a package size of -1 that exports as an empty field,
    // and four attempts.
    awkward.serverFolder = QStringLiteral("recebidos;2026\r\nlote \"A\"");
    awkward.version = QStringLiteral("2.3;b");
    awkward.serverSize = -1;
    awkward.attempts = 4;
    // Under the office's own names, which the export carries beside the package's.
    awkward.files = {{QStringLiteral("123456_20261207080000.xml"), 321, true,
                      QStringLiteral("certidão \"ção\";1.xml")},
                     {QStringLiteral("123456_20261207080000.pdf"), 54321, false,
                      QStringLiteral("certidão \"ção\";1.pdf")}};
    m_sample << f->record(awkward);
    m_sample << f->recordDelivery(QStringLiteral("20261231235959"), at(31, 23, 59, 59),
                                  {QStringLiteral("casamento_3")});
}

void TestDeliveryExport::csvReadsBackAsStored()
{
    recordSample();
    // An empty search text keeps every delivery of the period.
    QVERIFY(search().search(QStringLiteral("01/12/2026"), QStringLiteral("31/12/2026"), {}));
    // The name typed without its extension gets it.
    f->saveFile.answer = QDir(f->applicationFolder()).filePath(QStringLiteral("dezembro"));
    const std::optional<QString> written = search().exportTo(Format::Csv);

    const QString target = QDir(f->applicationFolder()).filePath(QStringLiteral("dezembro.csv"));
    QCOMPARE(written.value_or(QString()), target);
    QCOMPARE(f->saveFile.opened.size(), size_t(1));
    // The dialog opens in the Log subfolder with a name built from the period, with its slashes
    // turned into dashes.
    QCOMPARE(f->saveFile.opened[0].folder,
             QDir(f->applicationFolder()).filePath(QStringLiteral("Log")));
    QCOMPARE(f->saveFile.opened[0].fileName,
             QStringLiteral("Enviados_01-12-2026_a_31-12-2026.csv"));
    QCOMPARE(f->saveFile.opened[0].pattern, QStringLiteral("*.csv"));
    QCOMPARE(f->messages.texts(),
             QStringList{QStringLiteral("Arquivo gerado no caminho: ")
                         + QDir::toNativeSeparators(target)});

    const QByteArray bytes = contentsOf(target);
    // The file starts with the three-byte UTF-8 byte order mark, which mid(3) strips before
    // parsing.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> lines = readCsv(QString::fromUtf8(bytes.mid(3)));
    QList<QStringList> expected{csvTitles};
    for (const Delivery &delivery : std::as_const(m_sample))
        expected << csvLinesOf(delivery);
    QCOMPARE(lines, expected);

    // The first line as it reads, and the awkward fields quoted and nothing else.
    QCOMPARE(
        lines[1],
        (QStringList{QStringLiteral("123456_20261203101530.zip"),
                     QStringLiteral("123456_20261203101530-pdf.txt"), QStringLiteral("2.3"),
                     QStringLiteral("/recebidos/123456"), QStringLiteral("42102"),
                     QStringLiteral("03/12/2026 10:15:25"), QStringLiteral("03/12/2026 10:15:30"),
                     QStringLiteral("1"), QStringLiteral("nascimento_1.xml"), QString(),
                     QStringLiteral("1000"), QStringLiteral("Sim")}));
    QVERIFY(bytes.contains("123456_20261203101530.zip;123456_20261203101530-pdf.txt;2.3;"));
    // In the raw bytes, only fields holding ";", a line break or a quote are quoted, inner quotes
    // are doubled, and the size of -1 leaves nothing between two separators.
    QVERIFY(bytes.contains(";\"2.3;b\";\"recebidos;2026\r\nlote \"\"A\"\"\";;"));
    QVERIFY(bytes.contains(
        QStringLiteral(";123456_20261207080000.xml;\"certidão \"\"ção\"\";1.xml\";321;Sim\r\n")
            .toUtf8()));
}

void TestDeliveryExport::csvHoldsOnlyWhatTheSearchFound()
{
    recordSample();
    // Spaces around the search text are ignored. The export holds the whole package carrying
    // obito_2, including the file of nascimento_1.
    QVERIFY(search().search(QStringLiteral("01/12/2026"), QStringLiteral("31/12/2026"),
                            QStringLiteral("  obito_2 ")));
    // A name already ending in ".CSV" in upper case is written under that exact name, since the
    // file is then read from *answer as given.
    f->saveFile.answer = QDir(f->applicationFolder()).filePath(QStringLiteral("ato.CSV"));
    QVERIFY(search().exportTo(Format::Csv));
    const QList<QStringList> lines
        = readCsv(QString::fromUtf8(contentsOf(*f->saveFile.answer).mid(3)));
    // The package that carried the act, every file of it.
    QCOMPARE(lines, QList<QStringList>{csvTitles} + csvLinesOf(m_sample[0]));
}

void TestDeliveryExport::xmlReadsBackAsStored()
{
    recordSample();
    // "ção" matches only the office's own file names in the awkward delivery, and the period
    // starts on the 2nd.
    QVERIFY(search().search(QStringLiteral("02/12/2026"), QStringLiteral("31/12/2026"),
                            QStringLiteral("ção")));
    f->saveFile.answer = QDir(f->applicationFolder()).filePath(QStringLiteral("achados.xml"));
    QCOMPARE(search().exportTo(Format::Xml).value_or(QString()), *f->saveFile.answer);
    QCOMPARE(f->saveFile.opened[0].fileName,
             QStringLiteral("Enviados_02-12-2026_a_31-12-2026.xml"));
    QCOMPARE(f->saveFile.opened[0].pattern, QStringLiteral("*.xml"));

    QFile document(*f->saveFile.answer);
    QVERIFY(document.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&document);
    QCOMPARE(xml.readNext(), QXmlStreamReader::StartDocument);
    QCOMPARE(xml.documentEncoding(), QStringLiteral("UTF-8"));
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QStringLiteral("Enviados"));
    QCOMPARE(xml.attributes().value(QStringLiteral("de")), QStringLiteral("02/12/2026"));
    QCOMPARE(xml.attributes().value(QStringLiteral("ate")), QStringLiteral("31/12/2026"));
    QCOMPARE(xml.attributes().value(QStringLiteral("busca")), QStringLiteral("ção"));

    QList<Delivery> read;
    while (xml.readNextStartElement()) {
        QCOMPARE(xml.name(), QStringLiteral("Pacote"));
        const QXmlStreamAttributes a = xml.attributes();
        Delivery delivery;
        delivery.packageName = a.value(QStringLiteral("nome")).toString();
        delivery.markerName = a.value(QStringLiteral("marcador")).toString();
        delivery.version = a.value(QStringLiteral("versao")).toString();
        delivery.serverFolder = a.value(QStringLiteral("pasta")).toString();
        // A missing tamanho attribute is read as -1, matching the awkward delivery's size.
        delivery.serverSize = a.hasAttribute(QStringLiteral("tamanho"))
            ? a.value(QStringLiteral("tamanho")).toLongLong()
            : -1;
        delivery.uploadStarted = QDateTime::fromString(a.value(QStringLiteral("inicio")).toString(),
                                                       QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        delivery.uploadEnded = QDateTime::fromString(a.value(QStringLiteral("fim")).toString(),
                                                     QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        delivery.attempts = a.value(QStringLiteral("tentativas")).toInt();
        while (xml.readNextStartElement()) {
            QCOMPARE(xml.name(), QStringLiteral("Arquivo"));
            const QXmlStreamAttributes file = xml.attributes();
            delivery.files.append({file.value(QStringLiteral("nome")).toString(),
                                   file.value(QStringLiteral("tamanho")).toLongLong(),
                                   file.value(QStringLiteral("indice")) == QStringLiteral("sim"),
                                   file.value(QStringLiteral("nomeServentia")).toString()});
            // Skipping to the end of Arquivo lets the inner loop move on to the next file or to
            // the end of Pacote.
            xml.skipCurrentElement();
        }
        // The id is taken from the sample rather than read from the document, so the comparison
        // checks every other field.
        delivery.id = m_sample[1].id;
        read << delivery;
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Only the package with the act found; its line breaks and quotes come back as stored.
    QCOMPARE(read, QList<Delivery>{m_sample[1]});
}

void TestDeliveryExport::longPeriodIsWrittenWhole_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("csv") << int(Format::Csv);
    QTest::newRow("xml") << int(Format::Xml);
}

void TestDeliveryExport::longPeriodIsWrittenWhole()
{
    QFETCH(int, format);
    // More than two of the export's pages, so that page follows page without a gap or a repeat.
    constexpr int count = 1001;
    for (int i = 0; i < count; ++i)
        f->recordDelivery(QStringLiteral("lote%1").arg(i), at(1 + i % 28, 8).addSecs(i),
                          {QStringLiteral("ato_%1").arg(i)});
    QVERIFY(search().search(QStringLiteral("01/12/2026"), QStringLiteral("31/12/2026"), {}));
    f->saveFile.answer = QDir(f->applicationFolder()).filePath(QStringLiteral("todos"));
    const std::optional<QString> written = search().exportTo(Format(format));
    QVERIFY(written);
    // One progress run, which ends with done equal to total equal to the number of deliveries.
    QCOMPARE(m_progress.labels, QStringList{QStringLiteral("Exportar enviados")});
    QCOMPARE(m_progress.lastTotal, qint64(count));
    QCOMPARE(m_progress.lastDone, qint64(count));

    // Every act once, in the order recorded.
    QStringList acts;
    if (Format(format) == Format::Csv) {
        for (const QStringList &line : readCsv(QString::fromUtf8(contentsOf(*written).mid(3))))
            if (line.value(11) == QStringLiteral("Sim"))
                acts << line.value(8);
    } else {
        QFile file(*written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement
                && xml.name() == QStringLiteral("Arquivo")
                && xml.attributes().value(QStringLiteral("indice")) == QStringLiteral("sim"))
                acts << xml.attributes().value(QStringLiteral("nome")).toString();
        }
        QVERIFY(!xml.hasError());
    }
    QStringList expected;
    for (int i = 0; i < count; ++i)
        expected << QStringLiteral("ato_%1.xml").arg(i);
    // Recording order, not date order: ato_1 ends on day 2 yet comes before ato_28, which ends on
    // day 1.
    QCOMPARE(acts, expected);
}

void TestDeliveryExport::nothingIsWrittenWithoutAWholeExport_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("nothing in the period") << QStringLiteral("empty");
    QTest::newRow("dialog cancelled") << QStringLiteral("dialog");
    QTest::newRow("stopped on the progress") << QStringLiteral("cancel");
    QTest::newRow("folder missing") << QStringLiteral("folder");
}

void TestDeliveryExport::nothingIsWrittenWithoutAWholeExport()
{
    QFETCH(QString, situation);
    recordSample();
    const QString target = QDir(f->applicationFolder()).filePath(QStringLiteral("saida.csv"));
    {
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("anterior");
    }
    f->saveFile.answer = target;
    QString from = QStringLiteral("01/12/2026");
    // Each case breaks one step. The period starts after every delivery, or the dialog returns no
    // path, or a cancelAt of 0 makes cancelRequested true from the first check, or the path lies
    // in a folder that does not exist.
    if (situation == QStringLiteral("empty"))
        from = QStringLiteral("01/01/2027");
    else if (situation == QStringLiteral("dialog"))
        f->saveFile.answer.reset();
    else if (situation == QStringLiteral("cancel"))
        m_progress.cancelAt = 0;
    else if (situation == QStringLiteral("folder"))
        f->saveFile.answer
            = QDir(f->applicationFolder()).filePath(QStringLiteral("nao/existe.csv"));
    // The search itself succeeds in every case; only the export is expected to fail.
    QVERIFY(search().search(from, QStringLiteral("31/12/2027"), {}));

    QVERIFY(!search().exportTo(Format::Csv));
    QCOMPARE(contentsOf(target), QByteArray("anterior"));
    // No other file is left in the application folder, not even a partial one.
    QCOMPARE(QDir(f->applicationFolder()).entryList(QDir::Files),
             QStringList{QStringLiteral("saida.csv")});
    if (situation == QStringLiteral("empty")) {
        // Nothing to ask a file name for.
        QVERIFY(f->saveFile.opened.empty());
        QCOMPARE(f->messages.texts(), QStringList{DeliverySearch::noDeliveriesMessage()});
    } else if (situation == QStringLiteral("folder")) {
        QCOMPARE(f->messages.shown().size(), size_t(1));
        QCOMPARE(f->messages.shown()[0].kind, test::RecordingMessageBoxes::Shown::Error);
        // The single error message starts with the path that could not be written.
        QVERIFY2(f->messages.shown()[0].text.startsWith(*f->saveFile.answer),
                 qPrintable(f->messages.shown()[0].text));
    } else {
        QVERIFY(f->messages.shown().empty());
    }
}

void TestDeliveryExport::invalidPeriodIsReportedAndNothingExported_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("from not a date")
        << QStringLiteral("31/02/2026") << QStringLiteral("31/12/2026")
        << QStringLiteral("Período inválido: o campo \"Período de\" contém \"31/02/2026\", que "
                          "não é uma data válida. Informe dia, mês e ano no formato DD/MM/AAAA.");
    QTest::newRow("to left half typed")
        << QStringLiteral("01/12/2026") << QStringLiteral("31/12/2_")
        << QStringLiteral("Período inválido: o campo \"até\" contém \"31/12/2_\", que não é uma "
                          "data válida. Informe dia, mês e ano no formato DD/MM/AAAA.");
    QTest::newRow("ends before it begins")
        << QStringLiteral("02/12/2026") << QStringLiteral("01/12/2026")
        << QStringLiteral("Período inválido: o dia final (01/12/2026) é anterior ao dia inicial "
                          "(02/12/2026).");
}

void TestDeliveryExport::invalidPeriodIsReportedAndNothingExported()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    recordSample();
    QVERIFY(search().search(QStringLiteral("01/12/2026"), QStringLiteral("31/12/2026"), {}));

    // A refused period leaves no query behind, so the later export reports the same message again
    // instead of using the earlier valid search.
    QVERIFY(!search().search(from, to, {}));
    QVERIFY(!search().query());
    // The export does not fall back on the earlier search: it tells what is wrong again.
    QVERIFY(!search().exportTo(Format::Csv));
    QCOMPARE(f->messages.texts(), (QStringList{message, message}));
    // The dialog is never opened, neither after the first valid search nor after the refused one.
    QVERIFY(f->saveFile.opened.empty());
}

QTEST_GUILESS_MAIN(TestDeliveryExport)
#include "tst_deliveryexport.moc"

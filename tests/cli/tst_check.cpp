/*
 * Runs the built checker as a child process and checks its exit code, stdout and stderr for each
 * set of arguments. initTestCase writes one index file meant to be accepted and one meant to be
 * refused, and the tests pass them by path. The JSON tests parse stdout, then look up each set's
 * "accepted" flag and its "history", which maps file names to messages. The exit codes these tests
 * expect are 2 for usage errors (with stdout empty), 1 when any set is refused and 0 when all are
 * accepted.
 */
#include "CivilRegistrySamples.h"
#include "IndexFixture.h"

#include "batch/BatchMessages.h"

#include <QTest>

#include <nlohmann/json.hpp>

using tramora::test::IndexFixture;

namespace {

using Run = tramora::test::ProgramRun;

// Every test goes through this helper, so each case is a fresh process that sees only the
// arguments given; the program path comes from the TRAMORA_CHECK_PATH macro.
Run check(const QStringList &arguments)
{
    return tramora::test::runProgram(QStringLiteral(TRAMORA_CHECK_PATH), arguments);
}

} // namespace

class TestCheck final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void usageErrors_data();
    void usageErrors();
    void reportsEachSetAsJson();
    void plainOutputNamesTheVerdictAndTheHistory();
    void judgesTheDocumentWithoutTouchingIt();
    void reportsCivilRegistryBlocksAsTheBatchRunDoes();

private:
    // Owns the folder the tests write into; its write returns the full path of the file it wrote.
    IndexFixture m_fixture;
    QString m_valid;
    // Refused for two reasons: a seal number outside the pattern and an empty NumeroAto, both
    // checked word for word in reportsEachSetAsJson.
    QString m_faulty;
};

void TestCheck::initTestCase()
{
    // Written once for the whole class, so every later test can reuse these two files.
    m_valid = m_fixture.write(QStringLiteral("123456_bom.xml"), IndexFixture::indexXml({}));
    m_faulty = m_fixture.write(QStringLiteral("123456_ruim.xml"),
                               IndexFixture::indexXml({QStringLiteral("NumeroSelo=ABC1234X"),
                                                       QStringLiteral("NumeroAto=")}));
}

// Each row must stop the program before any judging: exit 2, nothing on stdout, and a message on
// stderr with the program's prefix.
void TestCheck::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no index file") << QStringList{QStringLiteral("--json")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--fast"), m_valid};
    // --cns comes last here, so it has no value after it.
    QTest::newRow("option without its value") << QStringList{m_valid, QStringLiteral("--cns")};
    // The day-first form is refused because --today takes the ISO form used everywhere else, such
    // as 2026-12-11.
    QTest::newRow("date not ISO") << QStringList{QStringLiteral("--today"),
                                                 QStringLiteral("11/12/2026"), m_valid};
    // The valid file comes first, so only the second path can cause the failure.
    QTest::newRow("missing index file")
        << QStringList{m_valid, m_fixture.folder.path() + QStringLiteral("/nao-existe.xml")};
    QTest::newRow("documents folder missing")
        << QStringList{QStringLiteral("--docs"), QStringLiteral("/nao/existe"), m_valid};
}

void TestCheck::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Run run = check(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.startsWith("tramora-check: "));
}

void TestCheck::reportsEachSetAsJson()
{
    // This CNS and date let m_valid pass; the one refused set is enough to make the exit code 1.
    const Run run
        = check({QStringLiteral("--json"), QStringLiteral("--cns"), QStringLiteral("123456"),
                 QStringLiteral("--today"), QStringLiteral("2026-12-11"), m_valid, m_faulty});
    QCOMPARE(run.exitCode, 1);
    const auto document = nlohmann::json::parse(run.out.toStdString());
    const auto &files = document.at("files");
    // One entry per index file, in the order they were given on the command line.
    QCOMPARE(files.size(), std::size_t(2));

    QCOMPARE(QString::fromStdString(files[0].at("index")), m_valid);
    QCOMPARE(files[0].at("accepted").get<bool>(), true);
    QVERIFY(files[0].at("history").empty());

    QCOMPARE(files[1].at("accepted").get<bool>(), false);
    const QString erro
        = QString::fromStdString(files[1].at("history").at("123456_ruim.xml").get<std::string>());
    // All of a file's reasons share one history string: the NumeroAto message, then the NumeroSelo
    // message, then the structure failure, joined in the form expectedOlu produces.
    QCOMPARE(erro,
             IndexFixture::expectedOlu(
                 {QStringLiteral("Para a tag <CodigoServico> = \"1\" e \"4\" até \"6\" e \"8\" "
                                 "até \"11\", o valor Tag <NumeroAto> não pode ser \"NULO\"! "
                                 "Verifique, Vide Manual de Integração OLU"),
                  QStringLiteral("Para a tag <CodigoServico> = \"1\" até \"11\", o valor da tag "
                                 "<NumeroSelo> está fora do padrão \"OLU\"! Ex. \"AAA00000\"! "
                                 "Verifique, Vide Manual de Integração OLU"),
                  tramora::batchmsg::structureFailure()}));

    // Without the office CNS every act is refused; the act dated in the future, too.
    QCOMPARE(check({QStringLiteral("--json"), m_valid}).exitCode, 1);
    QCOMPARE(check({QStringLiteral("--cns"), QStringLiteral("123456"), QStringLiteral("--today"),
                    QStringLiteral("2026-12-09"), m_valid})
                 .exitCode,
             1);
}

void TestCheck::plainOutputNamesTheVerdictAndTheHistory()
{
    const Run accepted = check({QStringLiteral("--cns"), QStringLiteral("123456"),
                                QStringLiteral("--today"), QStringLiteral("2026-12-11"), m_valid});
    QCOMPARE(accepted.exitCode, 0);
    // The whole output for an accepted set is this single line.
    QCOMPARE(accepted.out, (m_valid + QStringLiteral(": aceito\n")).toUtf8());

    const Run refused = check({QStringLiteral("--cns"), QStringLiteral("123456"),
                               QStringLiteral("--today"), QStringLiteral("2026-12-11"), m_faulty});
    QCOMPARE(refused.exitCode, 1);
    // A refused set prints its verdict line and then each history entry's file name, indented; the
    // message text follows the name.
    QVERIFY(refused.out.startsWith(
        (m_faulty + QStringLiteral(": recusado\n  123456_ruim.xml\n")).toUtf8()));
    QVERIFY(refused.out.contains("<NumeroSelo> está fora do padrão"));
}

void TestCheck::judgesTheDocumentWithoutTouchingIt()
{
    // An act of service 2 needs its document in the --docs folder. The 1536-byte file written
    // below is under the size the checker treats as empty, so the PDF gets "Está Vazio" and the
    // index gets the attachments failure.
    const QString index
        = m_fixture.write(QStringLiteral("123456_doc.xml"),
                          IndexFixture::indexXml({QStringLiteral("CodigoServico=2")}));
    const QString document = m_fixture.folder.path() + QStringLiteral("/docs/123456_doc.pdf");
    QFile small(document);
    QVERIFY(small.open(QIODevice::WriteOnly));
    small.write(QByteArray(1536, 'x'));
    small.close();

    const Run run
        = check({QStringLiteral("--json"), QStringLiteral("--cns"), QStringLiteral("123456"),
                 QStringLiteral("--today"), QStringLiteral("2026-12-11"), QStringLiteral("--docs"),
                 m_fixture.folder.path() + QStringLiteral("/docs"), index});
    QCOMPARE(run.exitCode, 1);
    const auto history = nlohmann::json::parse(run.out.toStdString()).at("files")[0].at("history");
    QVERIFY(QString::fromStdString(history.at("123456_doc.pdf").get<std::string>())
                .contains(QStringLiteral("Está Vazio")));
    QVERIFY(QString::fromStdString(history.at("123456_doc.xml").get<std::string>())
                .contains(QStringLiteral("Falha nos Anexos do XMl")));
    // Both files must still exist after the run, so judging a set neither moves nor deletes it.
    QVERIFY(QFile::exists(index));
    QVERIFY(QFile::exists(document));
}

// A faulty SIRC block withholds the block and, with it, the whole set, as in the batch run: the
// schema's reasons stand under "SIRC" and the attachments message names the block alone.
void TestCheck::reportsCivilRegistryBlocksAsTheBatchRunDoes()
{
    // An update announced to SIRC alone travels without the act's document.
    const auto birthWith = [&](const QString &name, const QString &movement) {
        // Builds the same set the corpus program writes: TipoEnvio=A with an OLU protocol, SIRC as
        // the only central, and the movement placed inside the Sirc element.
        return m_fixture.write(
            name,
            IndexFixture::indexXml(
                IndexFixture::actOfService(4)
                    + QStringList{QStringLiteral("TipoEnvio=A"),
                                  QStringLiteral(
                                      "ProtocoloOLU=2026120120261202123456000000012345")},
                IndexFixture::partiesBlock(QStringLiteral("Criança"))
                    + QStringLiteral("<Integracao><Central>SIRC</Central></Integracao>")
                    + IndexFixture::defaultLgpd() + QStringLiteral("<Sirc>") + movement
                    + QStringLiteral("</Sirc>")));
    };
    const QString movement = tramora::test::civil::element(
        tramora::test::civil::sample(QStringLiteral("movimentoNascimentoTO")));
    const QString valid = birthWith(QStringLiteral("123456_sirc.xml"), movement);
    // Only the birth date changes, from 08/03/2025 to 2025-03-08, which breaks the schema's
    // pattern facet for dataNascimento.
    const QString faulty = birthWith(
        QStringLiteral("123456_sirc_ruim.xml"),
        QString(movement).replace(QStringLiteral("08/03/2025"), QStringLiteral("2025-03-08")));

    const Run run
        = check({QStringLiteral("--json"), QStringLiteral("--cns"), QStringLiteral("123456"),
                 QStringLiteral("--today"), QStringLiteral("2026-12-11"), valid, faulty});
    QCOMPARE(run.exitCode, 1);
    const auto files = nlohmann::json::parse(run.out.toStdString()).at("files");
    QCOMPARE(files[0].at("accepted").get<bool>(), true);
    QVERIFY(files[0].at("history").empty());
    QCOMPARE(files[1].at("accepted").get<bool>(), false);
    const QString erro = QString::fromStdString(
        files[1].at("history").at("123456_sirc_ruim.xml").get<std::string>());
    QVERIFY2(erro.contains(QStringLiteral("Element 'dataNascimento': [facet 'pattern'] The value "
                                          "'2025-03-08'")),
             qPrintable(erro));
    // The attachments message uses \r\n line breaks and names only the Sirc block.
    QVERIFY2(erro.contains(QStringLiteral("Falha nos Anexos do XMl da \"OLU\" \r\nSirc\r\n")),
             qPrintable(erro));
}

// Uses a core application without a GUI, since the tests only start processes and read files.
QTEST_GUILESS_MAIN(TestCheck)
#include "tst_check.moc"

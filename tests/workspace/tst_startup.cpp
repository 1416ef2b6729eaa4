/*
 * Tests StartupSequence against a fresh temporary folder. Each test builds a StartupEnvironment, a
 * recording message box and a fixed clock, and calls createDataModule before prepareWorkspace. It
 * then checks the returned outcome, the exact files left on disk, the resulting ProcessValues and
 * every message shown. libxml2 checks that the extracted schemas accept their own root element and
 * reject any other, and isNetworkPath is checked on UNC and local paths.
 */
#include "TestSupport.h"

#include "common/LgpdInformationTypes.h"
#include "workspace/EmbeddedFiles.h"
#include "workspace/NetworkPath.h"
#include "workspace/Startup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <libxml/xmlschemas.h>

#include <memory>

using namespace tramora;

namespace {

StartupEnvironment localEnvironment(const QString &folder)
{
    // The third member answers whether a path is a network path; returning false for every path
    // makes the folder count as local.
    return {folder, QStringLiteral("CARTORIO-01"), [](const QString &) { return false; }};
}

QByteArray contents(const QString &path)
{
    // A file that cannot be opened yields an empty array, so a missing file compares equal to an
    // empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True when the document is valid under the schema file.
bool validates(const QString &schemaPath, const QByteArray &document)
{
    // libxml takes file names as bytes, so the path is converted to the local file name encoding.
    const QByteArray path = QFile::encodeName(schemaPath);
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.constData());
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    // The parser context is freed straight after parsing; only the parsed schema is used from here
    // on.
    xmlSchemaFreeParserCtxt(parser);
    // A schema that is missing or fails to parse counts as not validating, so a broken extraction
    // makes the positive rows fail.
    if (!schema)
        return false;
    // NONET keeps the parser off the network, and the two NO flags keep parse messages quiet;
    // malformed input yields a null document.
    xmlDocPtr doc = xmlReadMemory(document.constData(), int(document.size()), "doc.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
    // Both the plain and the structured error handlers are replaced, so rejected documents print
    // nothing to the test log.
    xmlSchemaSetValidErrors(validator, nullptr, nullptr, nullptr);
    xmlSchemaSetValidStructuredErrors(
        validator, [](void *, xmlErrorPtr) {}, nullptr);
    // A document that failed to parse is treated as invalid without validating;
    // xmlSchemaValidateDoc returns 0 only for a valid document.
    const bool valid = doc && xmlSchemaValidateDoc(validator, doc) == 0;
    xmlSchemaFreeValidCtxt(validator);
    xmlFreeDoc(doc);
    xmlSchemaFree(schema);
    return valid;
}

} // namespace

// QTest runs each private slot as a test function; a slot ending in _data supplies the rows for
// the slot of the same name without the suffix.
class TestStartup final : public QObject
{
    Q_OBJECT

private slots:
    void freshStartCreatesTheWorkspaceAndNothingElse();
    void establishesTheProcessValues();
    void schemaEditedByHandIsRestored();
    void schemasDeclareTheirRootElements_data();
    void schemasDeclareTheirRootElements();
    void networkShareIsRefused();
    void uncPathIsANetworkPath();
    void fileThatCannotBeReplacedIsReportedOnce();
    void downloadBrokenOffIsRemovedAtStart();
};

void TestStartup::freshStartCreatesTheWorkspaceAndNothingElse()
{
    QTemporaryDir folder;
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    auto startup
        = std::make_unique<StartupSequence>(localEnvironment(folder.path()), messages, clock);
    // createDataModule comes before prepareWorkspace in every test here, and it creates
    // Data/Tramora.s3db even when the workspace is later refused.
    startup->createDataModule();
    QCOMPARE(startup->prepareWorkspace(), StartupSequence::Outcome::Proceed);
    // On failure, the texts of any message boxes shown are printed, so an unexpected dialog is
    // visible in the log.
    QVERIFY2(messages.shown().empty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));

    // While the store is open its write-ahead log stands beside it; closing folds it back.
    startup.reset();
    // Folders appear with a trailing slash. The list must match exactly, so any extra file, such
    // as a leftover write-ahead log, fails the test.
    QCOMPARE(test::treeOf(folder.path()),
             (QStringList{
                 QStringLiteral("Data/"), QStringLiteral("Data/Tramora.s3db"),
                 QStringLiteral("PDF/"), QStringLiteral("Preparados/"), QStringLiteral("Recusado/"),
                 QStringLiteral("Schema/"), QStringLiteral("Schema/MovimentoCasamentoTO.xsd"),
                 QStringLiteral("Schema/MovimentoNascimentoTO.xsd"),
                 QStringLiteral("Schema/MovimentoObitoTO.xsd"),
                 QStringLiteral("Schema/cargaRegistrosCompleto.xsd"), QStringLiteral("Temp/"),
                 QStringLiteral("Transmitir/"), QStringLiteral("XML/")}));
}

void TestStartup::establishesTheProcessValues()
{
    QTemporaryDir folder;
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    // The folder is given with a trailing slash, but every path below is compared without it.
    // "/tmp/x/" must become "/tmp/x", and the Schema folder "/tmp/x/Schema".
    StartupSequence startup(localEnvironment(folder.path() + QStringLiteral("/")), messages, clock);
    startup.createDataModule();
    startup.prepareWorkspace();

    const ProcessValues &values = startup.values();
    QCOMPARE(values.vCaminhoDoExecutavel, folder.path());
    QCOMPARE(values.vCaminhoSchema, folder.path() + QStringLiteral("/Schema"));
    QCOMPARE(values.vCaminhoPreparados, folder.path() + QStringLiteral("/Preparados"));
    QCOMPARE(values.vCaminhoRecusado, folder.path() + QStringLiteral("/Recusado"));
    QCOMPARE(values.vCaminhoTransmissao, folder.path() + QStringLiteral("/Transmitir"));
    QCOMPARE(values.vCaminhoTemp, folder.path() + QStringLiteral("/Temp"));
    QCOMPARE(values.vLimiteMaximoPaginaPDF, 0.0);
    QVERIFY(!values.vValidandoArquivo && !values.vEnviandoArquivo && !values.vSelecionandoArquivo);

    // Four numbers; the first three characters are the standard version.
    QCOMPARE(values.appVersion.split(QLatin1Char('.')).size(), 4);
    QVERIFY(values.appVersion.startsWith(QLatin1String("3.0.")));

    // 41 kinds of personal data on four lines of 21, 9, 7 and 4.
    QCOMPARE(values.vLgpdTipoInforcacao.size(), 4);
    const QList<int> perLine{21, 9, 7, 4};
    for (int i = 0; i < 4; ++i) {
        // Each line starts with '|', so splitting "|CPF|e-Mail|" gives an empty first part;
        // SkipEmptyParts leaves only the names to count.
        const QStringList names
            = values.vLgpdTipoInforcacao[i].split(QLatin1Char('|'), Qt::SkipEmptyParts);
        QCOMPARE(names.size(), perLine[i]);
    }
    // The joined text begins with the first line's names and ends with the last name followed by
    // CRLF.
    const QString text = lgpdInformationTypeText(values.vLgpdTipoInforcacao);
    QVERIFY(text.startsWith(QStringLiteral("|CPF|e-Mail|Endereço|")));
    QVERIFY(text.endsWith(QStringLiteral("|CDI - Certificado de Dispensa de Incorporação\r\n")));

    QCOMPARE(values.vDataLimiteVersao13, QDate(2016, 7, 1));
    QCOMPARE(values.vDataLimiteVersao15, QDate(2018, 6, 30));
    QCOMPARE(values.vDataLimiteVersao20, QDate(2021, 1, 24));
    QCOMPARE(values.vDataLimiteVersao30, QDate(2021, 12, 13));
    QCOMPARE(values.vDataLimiteVersaoAtual, values.vDataLimiteVersao30);
}

void TestStartup::schemaEditedByHandIsRestored()
{
    QTemporaryDir folder;
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    StartupSequence first(localEnvironment(folder.path()), messages, clock);
    first.createDataModule();
    first.prepareWorkspace();
    const QString schema = folder.path() + QStringLiteral("/Schema/MovimentoObitoTO.xsd");
    const QByteArray original = contents(schema);
    // The extracted schema is byte for byte the embedded Qt resource.
    QCOMPARE(original, contents(QStringLiteral(":/XSDFILE/RES_MovimentoObitoTO")));
    {
        QFile file(schema);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is replaced with different content of a different length, so the second start
        // must notice that it differs.
        file.write("<edited/>");
    }

    StartupSequence second(localEnvironment(folder.path()), messages, clock);
    second.createDataModule();
    second.prepareWorkspace();
    // The restore happens silently: the shared recorder still holds no message after the second
    // start.
    QVERIFY(messages.shown().empty());
    QCOMPARE(contents(schema), original);
}

void TestStartup::schemasDeclareTheirRootElements_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("smallest");

    // Each row pairs a schema file with the smallest document its root element accepts. The three
    // movement roots also carry a layout version child.
    QTest::newRow("CRC") << QStringLiteral("cargaRegistrosCompleto.xsd")
                         << QByteArray("<CARGAREGISTROS/>");
    QTest::newRow("birth") << QStringLiteral("MovimentoNascimentoTO.xsd")
                           << QByteArray("<movimentoNascimentoTO><versaoLayoutNascimento>5.0"
                                         "</versaoLayoutNascimento></movimentoNascimentoTO>");
    QTest::newRow("marriage") << QStringLiteral("MovimentoCasamentoTO.xsd")
                              << QByteArray("<movimentoCasamentoTO><versaoLayoutCasamento>5.0"
                                            "</versaoLayoutCasamento></movimentoCasamentoTO>");
    QTest::newRow("death") << QStringLiteral("MovimentoObitoTO.xsd")
                           << QByteArray("<movimentoObitoTO><versaoLayoutObito>5.0"
                                         "</versaoLayoutObito></movimentoObitoTO>");
}

void TestStartup::schemasDeclareTheirRootElements()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, smallest);

    QTemporaryDir folder;
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    StartupSequence startup(localEnvironment(folder.path()), messages, clock);
    startup.createDataModule();
    startup.prepareWorkspace();
    // The path is built from vCaminhoSchema, so the test also depends on that value pointing at
    // the extracted files.
    const QString schema = startup.values().vCaminhoSchema + QLatin1Char('/') + file;

    QVERIFY(validates(schema, smallest));
    // A document with a different root must fail, which shows the schema constrains the root
    // element itself.
    QVERIFY(!validates(schema, "<OutraRaiz/>"));
}

void TestStartup::networkShareIsRefused()
{
    QTemporaryDir folder;
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    QString asked;
    StartupEnvironment environment{folder.path(), QStringLiteral("CARTORIO-01"),
                                   [&](const QString &path) {
                                       // The callback records the path it was asked about and
                                       // reports every path as a network path.
                                       asked = path;
                                       return true;
                                   }};
    auto startup = std::make_unique<StartupSequence>(environment, messages, clock);
    startup->createDataModule();
    // Quit is returned. The sequence is then destroyed before the tree is read, so the store is
    // closed when the files are listed.
    QCOMPARE(startup->prepareWorkspace(), StartupSequence::Outcome::Quit);
    startup.reset();

    // The network check is asked about the workspace folder itself.
    QCOMPARE(asked, folder.path());
    QCOMPARE(messages.shown().size(), std::size_t(1));
    QCOMPARE(messages.shown()[0].kind, test::RecordingMessageBoxes::Shown::Error);
    QCOMPARE(messages.shown()[0].text,
             QStringLiteral("O Aplicativo de Envio eOlu esta sendo Executado por Atalho:\r\n"
                            "Exemplo:  \"\\\\Servidor\\eOlu\\eOlu.exe\"\r\n"
                            "Isso não é permitido, por motivos de Segurança de Rede!"));
    // The data module had run; nothing of the workspace was made.
    QCOMPARE(test::treeOf(folder.path()),
             (QStringList{QStringLiteral("Data/"), QStringLiteral("Data/Tramora.s3db")}));
}

void TestStartup::uncPathIsANetworkPath()
{
    QVERIFY(isNetworkPath(QStringLiteral("\\\\Servidor\\eOlu")));
    // As Qt gives the folder of a program started from a share.
    QVERIFY(isNetworkPath(QStringLiteral("//Servidor/eOlu")));
    QTemporaryDir local;
    // A local temporary folder must not count as a network path.
    QVERIFY(!isNetworkPath(local.path()));
}

void TestStartup::fileThatCannotBeReplacedIsReportedOnce()
{
    QTemporaryDir folder;
    // A folder standing where a schema goes cannot be deleted as a file.
    QVERIFY(QDir().mkpath(folder.path() + QStringLiteral("/Schema/MovimentoObitoTO.xsd/inside")));

    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    StartupSequence startup(localEnvironment(folder.path()), messages, clock);
    startup.createDataModule();
    // Startup still proceeds when one embedded file cannot be written.
    QCOMPARE(startup.prepareWorkspace(), StartupSequence::Outcome::Proceed);

    // Exactly one error is shown for the single failed file, with the shared extraction failure
    // text.
    QCOMPARE(messages.shown().size(), std::size_t(1));
    QCOMPARE(messages.shown()[0].kind, test::RecordingMessageBoxes::Shown::Error);
    QCOMPARE(messages.shown()[0].text, EmbeddedFileWriter::extractionFailureMessage());
    QCOMPARE(EmbeddedFileWriter::extractionFailureMessage(),
             QStringLiteral("Falha ao Salvar o schema de Validação, entre em  contato com o "
                            "suporte da Quarel"));
    // Every other embedded file is still written, so one failure does not stop the rest.
    for (const EmbeddedFile &file : embeddedFiles()) {
        if (file.fileName != QLatin1String("MovimentoObitoTO.xsd"))
            QVERIFY(
                QFile::exists(startup.values().vCaminhoSchema + QLatin1Char('/') + file.fileName));
    }
}

// The program was killed while it downloaded its successor: the half file goes, the program
// and the one it replaced last time stay.
void TestStartup::downloadBrokenOffIsRemovedAtStart()
{
    QTemporaryDir folder;
    const QStringList program{QStringLiteral("tramora"), QStringLiteral("tramora.old")};
    // Besides the program and its .old copy, a .new file stands in the folder as a broken-off
    // download would.
    for (const QString &name : program + QStringList{QStringLiteral("tramora.new")}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }

    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    StartupEnvironment environment = localEnvironment(folder.path());
    // The executable path points at the program inside the folder, and the .new and .old files are
    // named after it.
    environment.executablePath = folder.filePath(QStringLiteral("tramora"));
    StartupSequence startup(environment, messages, clock);
    startup.createDataModule();
    QCOMPARE(startup.prepareWorkspace(), StartupSequence::Outcome::Proceed);

    // Only the .new file is removed; the program and the .old file keep their exact contents.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("tramora.new"))));
    for (const QString &name : program)
        QCOMPARE(contents(folder.filePath(name)), name.toUtf8());
}

// The test runs with a QCoreApplication and no GUI. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

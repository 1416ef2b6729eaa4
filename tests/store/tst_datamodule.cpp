/*
 * Tests how the data module starts against a temporary folder. Each test builds a DataModule from
 * a folder and a computer name, a message recorder and a fixed clock, and calls DataModuleCreate.
 * It then checks which messages were shown and reads the resulting file through a separate
 * SqlConnection. The helpers in the anonymous namespace read raw bytes, table names, column types,
 * single integers and history rows. writeLegacyStore prepares an older store for a test to start
 * from. Tests that restart let the first module go out of scope before a second one opens the same
 * folder.
 */
#include "TestSupport.h"

#include "store/DataLayerError.h"
#include "store/DataModule.h"
#include "store/DatabasePassword.h"
#include "store/SqlConnection.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

using namespace tramora;

namespace {

// The key expected on office computers. passwordRule checks that databaseKeyFor returns exactly
// these bytes, and the other tests use it to open the store directly.
const QByteArray officeKey("zRua+");
// A name that is not a developer name, so modules built with it are expected to encrypt the store.
const QString officeComputer = QStringLiteral("CARTORIO-01");

// Returns an empty array when the file cannot be opened. Otherwise it returns at most count bytes,
// and fewer if the file is shorter. Tests compare the result with the plain SQLite header to tell
// a plain file from an encrypted one.
QByteArray firstBytes(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(count);
}

// Names starting with sqlite_, such as the sequence table that AUTOINCREMENT creates, are left
// out. Sorting by name keeps the list comparable from run to run.
QStringList tableNames(SqlConnection &db)
{
    SqlStatement query(db,
                       QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                      "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    QStringList names;
    while (query.step())
        names << query.text(0);
    return names;
}

// In table_info rows, field 1 is the column name and field 2 its declared type. An empty string
// comes back when the column does not exist. The table name is put into the SQL text as it stands,
// and only test constants are passed here.
QString columnType(SqlConnection &db, const QString &table, const QString &column)
{
    SqlStatement query(db, QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'));
    while (query.step()) {
        if (query.text(1) == column)
            return query.text(2);
    }
    return {};
}

// Returns -1 when the query yields no row, so a missing row can never pass for a count of zero.
qint64 scalar(SqlConnection &db, const QString &sql)
{
    SqlStatement query(db, sql);
    return query.step() ? query.integer(0) : -1;
}

// Mirrors one Arquivos row. The optionals keep SQL NULL apart from empty text, so a rebuild that
// turned NULL into '' fails the defaulted == comparison on all five fields.
struct Row
{
    qint64 id;
    std::optional<QString> date, name, status, erro;
    friend bool operator==(const Row &, const Row &) = default;
};

// Ordered by Id, so two snapshots of the same table can be compared element by element.
std::vector<Row> historyRows(SqlConnection &db)
{
    SqlStatement query(db,
                       QStringLiteral("SELECT Id, DataEnvio, NomeArquivo, StatusEnvio, Erro "
                                      "FROM Arquivos ORDER BY Id"));
    std::vector<Row> rows;
    while (query.step())
        rows.push_back({query.integer(0), query.optionalText(1), query.optionalText(2),
                        query.optionalText(3), query.optionalText(4)});
    return rows;
}

// A store as older versions left it in Data/fileName: the message column still VARCHAR(2000),
// row numbers with gaps. Returns its history rows.
std::vector<Row> writeLegacyStore(const QString &folder, const QString &fileName,
                                  const QString &extraSql = QString())
{
    // mkpath also creates the folder itself when it is missing, and does nothing if Data already
    // exists.
    QDir().mkpath(folder + QStringLiteral("/Data"));
    SqlConnection db;
    // The legacy file is encrypted with the office key, as office stores are. Its Ids 1, 2 and 7
    // leave a gap, and row 2 is mostly NULL, so a rebuild has to keep explicit Ids and NULLs.
    db.open(folder + QStringLiteral("/Data/") + fileName, officeKey);
    db.executeBatch(
        QStringLiteral(
            "CREATE TABLE Arquivos (Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, DataEnvio "
            "DATETIME, NomeArquivo VARCHAR(253), StatusEnvio VARCHAR(1), Erro VARCHAR(2000));"
            "INSERT INTO Arquivos VALUES (1, '2021-12-01 10:00:00', 'a.xml', 'S', 'OLU one');"
            "INSERT INTO Arquivos VALUES (2, NULL, 'b.xml', NULL, NULL);"
            "INSERT INTO Arquivos VALUES (7, '2021-12-13 23:59:59', 'c.xml', 'S', 'PDF seven');")
        + extraSql);
    // The rows are read back from the file rather than built in code, so tests compare against
    // exactly what was stored.
    return historyRows(db);
}

} // namespace

// Each slot makes its own QTemporaryDir, so no test depends on files left by another.
class TestDataModule final : public QObject
{
    Q_OBJECT

private slots:
    void firstStartCreatesAnEncryptedStoreWithDefaults();
    // Supplies the rows for passwordRule: a computer name, and whether a key is expected for it.
    void passwordRule_data();
    void passwordRule();
    void developerComputerKeepsAPlainFile();
    void storeOpensWhateverTheLibraryDefaults();
    void legacyFileIsRenamed();
    void legacyFileStaysWhenBothExist();
    void olderHistoryIsRebuiltWithRowsIntact();
    void upToDateStoreIsLeftAsItIs();
    void failedRebuildLeavesTheHistoryWhole();
    void unreadableFileIsReportedAndKept();
    void parametersAreStoredWhenPosted();
    void preferencesOutliveARestartOfAnOlderStore();
    void writeWaitsForAnotherProgramHoldingTheStore();
};

// A first start in an empty folder must create the encrypted store with every table and a default
// parameter row, and show no message.
void TestDataModule::firstStartCreatesAnEncryptedStoreWithDefaults()
{
    QTemporaryDir folder;
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    // The options are the base folder and the computer name; the store goes under Data inside the
    // folder.
    DataModule module({folder.path(), officeComputer}, messages, clock);
    module.DataModuleCreate();

    QVERIFY(messages.shown().empty());
    const QString path = folder.path() + QStringLiteral("/Data/Tramora.s3db");
    QCOMPARE(module.databasePath(), path);
    QVERIFY(QFile::exists(path));

    // Nothing in the raw file gives it away as a database.
    QVERIFY(firstBytes(path, 16) != QByteArray("SQLite format 3\0", 16));
    // Opening without a key, or with a key that differs in its last character, must throw
    // DataLayerError. This shows the content is really keyed and that the key is checked when the
    // file opens.
    SqlConnection withoutKey;
    QVERIFY_THROWS_EXCEPTION(DataLayerError, withoutKey.open(path, std::nullopt));
    SqlConnection wrongKey;
    QVERIFY_THROWS_EXCEPTION(DataLayerError, wrongKey.open(path, QByteArray("zRua-")));

    SqlConnection db;
    db.open(path, officeKey);
    // Exactly these seven user tables, in name order as tableNames returns them.
    QCOMPARE(tableNames(db),
             (QStringList{QStringLiteral("Arquivos"), QStringLiteral("Enviados"),
                          QStringLiteral("EnviadosArquivos"), QStringLiteral("LgpdTipoInforcacao"),
                          QStringLiteral("PacotesNomesOriginais"), QStringLiteral("Parametros"),
                          QStringLiteral("Preferencias")}));
    // A new store declares Erro as TEXT, the same type an older store gets after its rebuild.
    QCOMPARE(columnType(db, QStringLiteral("Arquivos"), QStringLiteral("Erro")),
             QStringLiteral("TEXT"));
    // Exactly one parameter row, not zero and not two.
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Parametros")), 1);

    // The row is read straight from the table, so the final comparison shows the module caches
    // what is actually stored.
    ParametrosTable table(db);
    const Parametros stored = *table.load();
    QCOMPARE(stored.CaminhoPdf, QStringLiteral("C:\\QuarelVR\\eOLU\\pdf"));
    QCOMPARE(stored.CaminhoXml, QStringLiteral("C:\\QuarelVR\\eOLU\\xml"));
    QCOMPARE(stored.QuantUpLoad, 3);
    QCOMPARE(stored.Homolog, QStringLiteral("N"));
    QCOMPARE(stored.Processo, false);
    // The connection and identity fields stay unset on a first start.
    QVERIFY(!stored.Cns && !stored.Host && !stored.Porta && !stored.Usuario && !stored.Senha
            && !stored.Tipo);
    // The module's cached parameters must equal the row just read from the table.
    QCOMPARE(module.parametros(), stored);
}

void TestDataModule::passwordRule_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<bool>("encrypted");

    // Only exact developer names, in any letter case, lead to a plain file. Every other name gets
    // the office key, including an empty one.
    QTest::newRow("office workstation") << QStringLiteral("CARTORIO-01") << true;
    QTest::newRow("empty name") << QString() << true;
    QTest::newRow("developer") << QStringLiteral("TRAMORA-DEV01") << false;
    QTest::newRow("developer, lower case") << QStringLiteral("tramora-dev02") << false;
    // Names that occur inside a developer name are office names all the same.
    QTest::newRow("DEV") << QStringLiteral("DEV") << true;
    QTest::newRow("DEV01") << QStringLiteral("DEV01") << true;
    QTest::newRow("TRAMORA") << QStringLiteral("TRAMORA") << true;
    QTest::newRow("RA, lower case") << QStringLiteral("ra") << true;
    // Two parts of a developer name joined by a bar still count as an office name.
    QTest::newRow("across the bar") << QStringLiteral("DEV01|TRAMORA") << true;
    // A developer name with one extra digit is no longer a developer name.
    QTest::newRow("developer name with a suffix") << QStringLiteral("TRAMORA-DEV011") << true;
}

void TestDataModule::passwordRule()
{
    QFETCH(QString, computer);
    QFETCH(bool, encrypted);
    // nullopt means the store is kept unencrypted; a present key must equal officeKey exactly.
    const std::optional<QByteArray> key = databaseKeyFor(computer);
    QCOMPARE(key.has_value(), encrypted);
    if (key)
        QCOMPARE(*key, officeKey);
}

// On a developer computer the store starts with the plain SQLite header, so outside tools can open
// it.
void TestDataModule::developerComputerKeepsAPlainFile()
{
    QTemporaryDir folder;
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    DataModule module({folder.path(), QStringLiteral("TRAMORA-DEV01")}, messages, clock);
    module.DataModuleCreate();

    QVERIFY(messages.shown().empty());
    QCOMPARE(firstBytes(module.databasePath(), 16), QByteArray("SQLite format 3\0", 16));
}

void TestDataModule::storeOpensWhateverTheLibraryDefaults()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Tramora.s3db"));
    // The library's defaults live for the whole process; a plain in-memory connection changes
    // them as a newer library version would, and puts them back at the end.
    SqlConnection defaults;
    // This plain in-memory connection serves only to change the process-wide cipher defaults and
    // to attach the test file; it holds no data of its own.
    defaults.open(QStringLiteral(":memory:"), std::nullopt);
    // The arguments are the key derivation iterations, the HMAC setting as ON/OFF, and the page
    // size; each call changes the defaults for every later open in the process.
    const auto setDefaults = [&](int kdfIter, const char *hmac, int pageSize) {
        defaults.executeBatch(QStringLiteral("PRAGMA cipher_default_kdf_iter = %1;"
                                             "PRAGMA cipher_default_use_hmac = %2;"
                                             "PRAGMA cipher_default_page_size = %3;")
                                  .arg(kdfIter)
                                  .arg(QLatin1String(hmac))
                                  .arg(pageSize));
    };
    // The guard puts the defaults back when the function leaves, also when a failed QCOMPARE
    // returns early, so later tests open files under the usual settings.
    const auto restore = qScopeGuard([&] { setDefaults(64000, "ON", 1024); });

    // A store as the application has always written it: the library's defaults of today and
    // 4 KB pages.
    setDefaults(64000, "ON", 4096);
    {
        // Attaching with KEY creates the file encrypted under the defaults set just before: 64000
        // iterations, HMAC on and 4096-byte pages. The block finishes the statement before the
        // batch below detaches the file.
        SqlStatement attach(defaults, QStringLiteral("ATTACH DATABASE ? AS written KEY ?"));
        attach.bind(1, path).bind(2, QString::fromLatin1(officeKey));
        attach.step();
    }
    defaults.executeBatch(QStringLiteral("CREATE TABLE written.Marca (Valor INTEGER);"
                                         "INSERT INTO written.Marca VALUES (42);"
                                         "DETACH DATABASE written;"));
    // The file must hold at least six bytes, and they must not be the plain header, which shows
    // the attach wrote an encrypted page.
    QCOMPARE(firstBytes(path, 6).size(), 6);
    QVERIFY(firstBytes(path, 6) != QByteArray("SQLite"));

    // A library whose defaults differ in key derivation, HMAC and page size.
    setDefaults(4000, "OFF", 1024);
    SqlConnection store;
    store.open(path, officeKey);
    QCOMPARE(scalar(store, QStringLiteral("SELECT Valor FROM Marca")), qint64(42));
    QCOMPARE(scalar(store, QStringLiteral("PRAGMA kdf_iter")), qint64(64000));
    QCOMPARE(scalar(store, QStringLiteral("PRAGMA cipher_page_size")), qint64(4096));
    QCOMPARE(scalar(store, QStringLiteral("PRAGMA cipher_use_hmac")), qint64(1));

    // What the store writes under those defaults opens again.
    store.executeBatch(QStringLiteral("INSERT INTO Marca VALUES (43);"));
    store.close();
    setDefaults(64000, "ON", 1024);
    store.open(path, officeKey);
    QCOMPARE(scalar(store, QStringLiteral("SELECT max(Valor) FROM Marca")), qint64(43));
}

// When only the old file name exists, start-up renames it. Afterwards a single .s3db file remains,
// and its three rows are readable through the module.
void TestDataModule::legacyFileIsRenamed()
{
    QTemporaryDir folder;
    writeLegacyStore(folder.path(), QStringLiteral("eOlu.s3db"));

    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    DataModule module({folder.path(), officeComputer}, messages, clock);
    module.DataModuleCreate();

    QVERIFY(messages.shown().empty());
    QCOMPARE(QDir(folder.path() + QStringLiteral("/Data"))
                 .entryList({QStringLiteral("*.s3db")}, QDir::Files),
             QStringList{QStringLiteral("Tramora.s3db")});
    // Three rows are the ones writeLegacyStore put in; none were lost in the rename.
    QCOMPARE(historyRows(module.connection()).size(), std::size_t(3));
}

// When both the old and the current file exist, the old one is left byte for byte and the module
// works on the current file.
void TestDataModule::legacyFileStaysWhenBothExist()
{
    QTemporaryDir folder;
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    {
        DataModule module({folder.path(), officeComputer}, messages, clock);
        module.DataModuleCreate();
        module.history().InserirLog(QStringLiteral("OLU"), QStringLiteral("m"),
                                    QStringLiteral("current.xml"));
    }
    const QString legacy = folder.path() + QStringLiteral("/Data/eOlu.s3db");
    writeLegacyStore(folder.path(), QStringLiteral("eOlu.s3db"));
    // Reading up to 1 MiB takes in the whole of this small file, so any change to it would show in
    // the comparison.
    const QByteArray legacyBytes = firstBytes(legacy, 1 << 20);

    DataModule module({folder.path(), officeComputer}, messages, clock);
    module.DataModuleCreate();

    QVERIFY(messages.shown().empty());
    QCOMPARE(firstBytes(legacy, 1 << 20), legacyBytes);
    const std::vector<Row> rows = historyRows(module.connection());
    // The single row is the one written through the first module, which proves the current file
    // was opened and not the old one.
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows[0].name, QStringLiteral("current.xml"));
}

// An older store gets rebuilt on its first start. Preferences set afterwards must survive a
// restart without any message.
void TestDataModule::preferencesOutliveARestartOfAnOlderStore()
{
    QTemporaryDir folder;
    writeLegacyStore(folder.path(), QStringLiteral("Tramora.s3db"));
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    // Returns a unique_ptr, so the first module is destroyed at the end of the block before the
    // second opens the file.
    const auto start = [&] {
        auto module = std::make_unique<DataModule>(
            DataModule::Options{folder.path(), officeComputer}, messages, clock);
        module->DataModuleCreate();
        return module;
    };
    const QString pause = QStringLiteral("PausaEnvio");
    const QString answer = QStringLiteral("FecharParaBandeja");
    {
        std::unique_ptr<DataModule> module = start();
        const Parametros parametros = module->parametros();
        Preferencias &store = module->preferencias();
        // A key that was never set reads as nullopt, not as an empty string.
        QCOMPARE(store.value(pause), std::nullopt);
        store.setValue(pause, QStringLiteral("ate-retomar"));
        // The second setValue on the same key replaces the first value.
        store.setValue(pause, QStringLiteral("2026-12-11T13:00:00"));
        store.setValue(answer, QStringLiteral("S"));
        store.remove(answer);
        // Removing a key that is already gone is accepted without an exception.
        store.remove(answer);
        // Reloading after preference writes gives the same parameters; the writes did not touch
        // the parameter row.
        QCOMPARE(module->reloadParametros(), parametros);
    }
    std::unique_ptr<DataModule> module = start();
    // On failure the recorded message texts are printed, one per line.
    QVERIFY2(messages.shown().empty(), qPrintable(messages.texts().join(u'\n')));
    QCOMPARE(module->preferencias().value(pause), QStringLiteral("2026-12-11T13:00:00"));
    QCOMPARE(module->preferencias().value(answer), std::nullopt);
}

// An older history is rebuilt with Erro as TEXT. It keeps every row exactly, including NULLs and
// the gap in Ids, leaves no temporary table behind, and has one index on Arquivos over
// NomeArquivo.
void TestDataModule::olderHistoryIsRebuiltWithRowsIntact()
{
    QTemporaryDir folder;
    const std::vector<Row> before = writeLegacyStore(folder.path(), QStringLiteral("Tramora.s3db"));

    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    DataModule module({folder.path(), officeComputer}, messages, clock);
    module.DataModuleCreate();

    QVERIFY(messages.shown().empty());
    SqlConnection &db = module.connection();
    QCOMPARE(columnType(db, QStringLiteral("Arquivos"), QStringLiteral("Erro")),
             QStringLiteral("TEXT"));
    QVERIFY(historyRows(db) == before);
    QCOMPARE(tableNames(db).contains(QStringLiteral("sqlitestudio_temp_table")), false);
    QCOMPARE(scalar(db,
                    QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                   "AND tbl_name = 'Arquivos' AND sql LIKE '%NomeArquivo%'")),
             1);
    // New records go on after the highest row number that was kept.
    QVERIFY(module.history().InserirLog(QStringLiteral("OLU"), QStringLiteral("m"),
                                        QStringLiteral("d.xml")));
    // The kept Ids are 1, 2 and 7, so the next insert gets 8 and not 3 or 4.
    QCOMPARE(scalar(db, QStringLiteral("SELECT Id FROM Arquivos WHERE NomeArquivo = 'd.xml'")), 8);
}

// A second start on a store that is already current changes nothing in its layout and adds no
// parameter row.
void TestDataModule::upToDateStoreIsLeftAsItIs()
{
    QTemporaryDir folder;
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    qint64 schemaVersion = 0;
    {
        DataModule module({folder.path(), officeComputer}, messages, clock);
        module.DataModuleCreate();
        module.history().InserirLog(QStringLiteral("OLU"), QStringLiteral("m"),
                                    QStringLiteral("a.xml"));
        // schema_version changes with every change to the schema, so the same value after the
        // restart shows the second start altered no table or index. It is read before the first
        // module goes out of scope.
        schemaVersion = scalar(module.connection(), QStringLiteral("PRAGMA schema_version"));
    }
    DataModule module({folder.path(), officeComputer}, messages, clock);
    module.DataModuleCreate();

    QVERIFY(messages.shown().empty());
    QCOMPARE(scalar(module.connection(), QStringLiteral("PRAGMA schema_version")), schemaVersion);
    QCOMPARE(scalar(module.connection(), QStringLiteral("SELECT count(*) FROM Parametros")), 1);
    QCOMPARE(historyRows(module.connection()).size(), std::size_t(1));
}

void TestDataModule::failedRebuildLeavesTheHistoryWhole()
{
    QTemporaryDir folder;
    // A leftover of an earlier, interrupted copy makes the rebuild fail half-way.
    const std::vector<Row> before
        = writeLegacyStore(folder.path(), QStringLiteral("Tramora.s3db"),
                           QStringLiteral("CREATE TABLE sqlitestudio_temp_table (x);"));

    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    DataModule module({folder.path(), officeComputer}, messages, clock);
    module.DataModuleCreate();

    // Exactly one Information message. It starts with the heading, CR and LF, and names the table
    // that got in the way.
    QCOMPARE(messages.shown().size(), std::size_t(1));
    QCOMPARE(messages.shown()[0].kind, test::RecordingMessageBoxes::Shown::Information);
    QVERIFY2(
        messages.shown()[0].text.startsWith(QStringLiteral("Erro Criacao da Base de Dados !\r\n")),
        qPrintable(messages.shown()[0].text));
    QVERIFY(messages.shown()[0].text.contains(QLatin1String("sqlitestudio_temp_table")));
    // The history is unchanged after the failed rebuild, so none of its partial work stayed
    // behind.
    QVERIFY(historyRows(module.connection()) == before);
    // The parameters record is ensured all the same.
    QCOMPARE(module.parametros().QuantUpLoad, 3);
}

void TestDataModule::unreadableFileIsReportedAndKept()
{
    QTemporaryDir folder;
    QDir().mkpath(folder.path() + QStringLiteral("/Data"));
    const QString path = folder.path() + QStringLiteral("/Data/Tramora.s3db");
    // 8192 bytes of one repeated value, which is neither a plain SQLite file nor something the
    // office key can decrypt.
    QByteArray foreign(8192, '\x5a');
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(foreign);
    }

    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    DataModule module({folder.path(), officeComputer}, messages, clock);
    module.DataModuleCreate();

    // Start-up leaves the module closed instead of replacing the file.
    QVERIFY(!module.isOpen());
    const QStringList texts = messages.texts();
    // Two messages, in this order: the settings update failure, then the database creation
    // failure.
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[0].startsWith(QStringLiteral("Erro ao atualizar as definições !\r\n")),
             qPrintable(texts[0]));
    // The first message carries details after its heading, not just the heading.
    QVERIFY(texts[0].size() > QStringLiteral("Erro ao atualizar as definições !\r\n").size());
    QVERIFY(texts[1].startsWith(QStringLiteral("Erro Criacao da Base de Dados !\r\n")));
    // The office's file is never overwritten by a failed start.
    QCOMPARE(firstBytes(path, 1 << 20), foreign);
    // With no open store, history writes throw DataLayerError rather than succeed quietly.
    QVERIFY_THROWS_EXCEPTION(DataLayerError,
                             module.history().InserirLog(QStringLiteral("OLU"), QStringLiteral("m"),
                                                         QStringLiteral("a.xml")));
}

// Parameters passed to postParametros are stored and come back unchanged after a restart.
void TestDataModule::parametersAreStoredWhenPosted()
{
    QTemporaryDir folder;
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    Parametros edited;
    {
        DataModule module({folder.path(), officeComputer}, messages, clock);
        module.DataModuleCreate();
        edited = module.parametros();
        edited.Cns = QStringLiteral("123456");
        edited.Homolog = QStringLiteral("S");
        edited.Processo = true;
        edited.QuantUpLoad = 10;
        edited.Host = QStringLiteral("proxy.local");
        edited.Porta = QStringLiteral("3128");
        // The quote and the SQL text must come back as plain text, with the parameter table still
        // in place after the restart.
        edited.Senha = QStringLiteral("p'; DROP TABLE Parametros; --");
        edited.Tipo = QStringLiteral("9");
        module.postParametros(edited);
    }
    DataModule module({folder.path(), officeComputer}, messages, clock);
    module.DataModuleCreate();
    QVERIFY(messages.shown().empty());
    QCOMPARE(module.parametros(), edited);

    // Clearing an optional field stores it as unset, so a reload gives nullopt and not the old or
    // an empty value.
    edited.Host.reset();
    module.postParametros(edited);
    QCOMPARE(module.reloadParametros().Host, std::nullopt);
}

// A history write must wait for another connection's write lock rather than fail at once.
void TestDataModule::writeWaitsForAnotherProgramHoldingTheStore()
{
    QTemporaryDir folder;
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    DataModule module({folder.path(), officeComputer}, messages, clock);
    module.DataModuleCreate();

    // A backup program holds the store's write lock for a moment.
    SqlConnection other;
    other.open(folder.path() + QStringLiteral("/Data/Tramora.s3db"), officeKey);
    // BEGIN IMMEDIATE takes the write lock right away. The thread commits after 600 ms, so
    // InserirLog can only succeed if it waits at least that long.
    other.executeBatch(QStringLiteral("BEGIN IMMEDIATE;"));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        other.executeBatch(QStringLiteral("COMMIT;"));
    });
    // The error text is kept so a failure prints what the data layer reported.
    QString failure;
    try {
        module.history().InserirLog(QStringLiteral("OLU"), QStringLiteral("m"),
                                    QStringLiteral("a.xml"));
    } catch (const DataLayerError &error) {
        failure = error.text();
    }
    // Joined before checking, so the other connection has committed before the history is read.
    release.join();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(historyRows(module.connection()).size(), std::size_t(1));
}

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"

/*
 * Runs the demo program and the checker as separate processes against a temporary folder, then
 * opens that same folder in-process through StartupSequence to read back the stored parameters.
 * The first test has the demo write six index sets into the XML subfolder. It then runs the
 * checker on each set with the office number 123456 and the PDF subfolder. Exactly three sets
 * pass, a second demo run adds nothing, and the store's parameters name that office and folder.
 * The second test builds a workspace from a copy of another's store file and expects it to get XML
 * and PDF folders of its own.
 */
#include "TestSupport.h"

#include "store/DataModule.h"
#include "workspace/ComputerNames.h"
#include "workspace/Startup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tramora;

namespace {

// Only the exit code of the finished process is kept; anything it printed is discarded.
int run(const QString &program, const QStringList &arguments)
{
    return test::runProgram(program, arguments).exitCode;
}

} // namespace

class DemoWorkspaceTest : public QObject
{
    Q_OBJECT

private slots:
    void dropsSetsThatTheCheckerJudgesAsPlanned();
    void copiedWorkspaceGetsItsOwnFolders();
};

void DemoWorkspaceTest::dropsSetsThatTheCheckerJudgesAsPlanned()
{
    QTemporaryDir folder;
    const QString demo = QStringLiteral(TRAMORA_DEMO_PATH);
    // The demo takes the workspace folder as its only argument and must exit with 0 before any
    // file is looked at.
    QCOMPARE(run(demo, {folder.path()}), 0);

    const QString xml = folder.filePath(QStringLiteral("XML"));
    const QStringList indexes = QDir(xml).entryList({QStringLiteral("*.xml")}, QDir::Files);
    QCOMPARE(indexes.size(), 6);
    QStringList accepted;
    for (const QString &index : indexes) {
        const int status
            = run(QStringLiteral(TRAMORA_CHECK_PATH),
                  {QStringLiteral("--cns"), QStringLiteral("123456"), QStringLiteral("--docs"),
                   folder.filePath(QStringLiteral("PDF")), xml + QLatin1Char('/') + index});
        // The checker exits with 0 when it accepts a set and 1 when it refuses one; any other
        // code, such as a crash or a usage error, fails the test rather than counting as a
        // refusal.
        QVERIFY(status == 0 || status == 1);
        if (status == 0)
            accepted << index;
    }
    QCOMPARE(
        accepted,
        QStringList({QStringLiteral("123456_firma_001.xml"), QStringLiteral("123456_firma_002.xml"),
                     QStringLiteral("123456_firma_003.xml")}));

    // The office the application opens is the demo one; a second run drops nothing more.
    QCOMPARE(run(demo, {folder.path()}), 0);
    // Still six sets after the second run, so the demo does not drop the sets again into a
    // workspace that already has them.
    QCOMPARE(QDir(xml).entryList({QStringLiteral("*.xml")}, QDir::Files).size(), 6);
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    // Started with this computer's name, recording message boxes and a fixed clock, so no dialog
    // is shown and the test reads the store exactly as the application would open it.
    StartupSequence startup({folder.path(), NomeComputador()}, messages, clock);
    const Parametros &parametros = startup.createDataModule().parametros();
    QCOMPARE(parametros.Cns, std::optional<QString>(QStringLiteral("123456")));
    // The path is stored with the platform's separators, so the expected value goes through
    // toNativeSeparators too.
    QCOMPARE(parametros.CaminhoXml, std::optional<QString>(QDir::toNativeSeparators(xml)));
}

void DemoWorkspaceTest::copiedWorkspaceGetsItsOwnFolders()
{
    const QString demo = QStringLiteral(TRAMORA_DEMO_PATH);
    QTemporaryDir first;
    QCOMPARE(run(demo, {first.path()}), 0);

    // A second office made from a copy of the first one's store, whose folders still exist.
    QTemporaryDir second;
    // The leading slash lets both paths be appended directly to a temporary folder path.
    const QString data = QStringLiteral("/") + DataModule::dataFolderName();
    const QString store = data + QStringLiteral("/") + DataModule::databaseFileName();
    QVERIFY(QDir().mkpath(second.path() + data));
    // Only the database file is copied, so the second workspace starts with no XML or PDF folder
    // while the first one's folders, named in the copied store, still exist.
    QVERIFY(QFile::copy(first.path() + store, second.path() + store));
    QCOMPARE(run(demo, {second.path()}), 0);

    const QStringList sets = QDir(first.filePath(QStringLiteral("XML")))
                                 .entryList({QStringLiteral("*.xml")}, QDir::Files);
    QCOMPARE(sets.size(), 6);
    // The same six set names appear in the second workspace's own XML folder.
    QCOMPARE(QDir(second.filePath(QStringLiteral("XML")))
                 .entryList({QStringLiteral("*.xml")}, QDir::Files),
             sets);
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    StartupSequence startup({second.path(), NomeComputador()}, messages, clock);
    const Parametros &parametros = startup.createDataModule().parametros();
    // Both paths must point under the second folder, not at the first workspace's folders recorded
    // in the copied store.
    QCOMPARE(
        parametros.CaminhoXml,
        std::optional<QString>(QDir::toNativeSeparators(second.filePath(QStringLiteral("XML")))));
    QCOMPARE(
        parametros.CaminhoPdf,
        std::optional<QString>(QDir::toNativeSeparators(second.filePath(QStringLiteral("PDF")))));
}

QTEST_GUILESS_MAIN(DemoWorkspaceTest)
#include "tst_demoworkspace.moc"

/*
 * Exercises TVersionUpdate against a local HTTPS test server. The tests cover which address each
 * update question goes to, how an answer's bytes come back, that a failed question answers an
 * empty string, and how Download either swaps in the new program or leaves the installation
 * exactly as it was. Installation gives each test a temporary folder holding a placeholder running
 * program, recording message boxes, and settings that trust the test authority file.
 * pointExecutablesAt changes process-wide embedded version information, including the base
 * address. For that reason cleanup restores this build's information and unsets the hang flag, and
 * init exports the version the candidate program prints.
 */
#include "HttpsTestServer.h"
#include "TestSupport.h"

#include "update/TVersionInfo.h"
#include "update/TVersionUpdate.h"
#include "workspace/AppVersion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace tramora;

namespace {

// A missing or unreadable file yields an empty array, so comparisons treat it like an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The published new version: a small program that prints the version it is told to carry.
QByteArray newProgram()
{
    // The candidate's path comes from the build as the TRAMORA_UPDATE_CANDIDATE macro.
    return readAll(QStringLiteral(TRAMORA_UPDATE_CANDIDATE));
}

// The program with its header naming another processor: ARM for an x86-64 program, else
// x86-64. An ELF program names it at byte 18; a Windows program in the two bytes after the
// "PE\0\0" its DOS header points to.
QByteArray forAnotherMachine(QByteArray program)
{
    constexpr char elfArm = 40;
    constexpr char elfX86_64 = 62;
    constexpr quint16 peAmd64 = 0x8664;
    constexpr quint16 peArm64 = 0xaa64;
    // The size check guarantees that bytes 18 and 19 both exist. Byte 19 is cleared because the
    // machine field spans two bytes and both codes fit in the low one.
    if (program.startsWith("\177ELF") && program.size() > 19) {
        program[18] = program[18] == elfArm ? elfX86_64 : elfArm;
        program[19] = 0;
    } else if (program.startsWith("MZ") && program.size() >= 0x40) {
        // The four bytes at 0x3c hold the offset of the PE signature, and the machine field
        // follows that signature's four bytes. For example, an offset of 0x80 puts the machine
        // field at 0x84.
        const qsizetype machine = qFromLittleEndian<quint32>(program.constData() + 0x3c) + 4;
        // A program too short to reach the machine field is returned unchanged.
        if (program.size() >= machine + 2) {
            // Any machine other than ARM64, including AMD64, becomes ARM64, and ARM64 becomes
            // AMD64.
            const bool arm = qFromLittleEndian<quint16>(program.constData() + machine) == peArm64;
            qToLittleEndian<quint16>(arm ? peAmd64 : peArm64, program.data() + machine);
        }
    }
    return program;
}

// init exports this value, so the candidate prints exactly the version the download tests ask
// Download for.
const QString published = QStringLiteral("3.0.2.2");

// The folder of an office's installation, with its running program.
struct Installation
{
    // folder must stay declared before executable, because executable's initializer calls
    // folder.filePath and members are built in declaration order.
    QTemporaryDir folder;
    QString executable = folder.filePath(QStringLiteral("tramora"));
    test::RecordingMessageBoxes messages;

    // The placeholder content and these permissions (owner read, write and execute; group read and
    // execute) let the tests check that a swap keeps the permissions and moves this exact content
    // to tramora.old.
    Installation()
    {
        QFile program(executable);
        if (program.open(QIODevice::WriteOnly))
            program.write("the running program");
        program.close();
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                               | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                               | QFileDevice::ExeGroup);
    }

    // Every file of the folder with its content, and the program's permissions.
    QMap<QString, QByteArray> contents() const
    {
        // A list of every file plus a permissions entry means a single map comparison catches any
        // added, removed or changed file, and any change of the program's mode.
        QMap<QString, QByteArray> files;
        for (const QString &name : test::treeOf(folder.path()))
            files.insert(name, readAll(folder.filePath(name)));
        files.insert(QStringLiteral("permissions"),
                     QByteArray::number(static_cast<int>(QFile::permissions(executable))));
        return files;
    }

    // Cns and localVersion reappear as the cns and versao query parameters of every question. The
    // 20000 ms probe timeout is lowered to 1000 only in the row whose candidate never finishes.
    VersionUpdateSettings settings() const
    {
        VersionUpdateSettings values;
        values.Cns = QStringLiteral("123456");
        values.localVersion = QStringLiteral("3.0.2.1");
        values.extraCaFile = test::testAuthorityFile();
        values.downloadPauseMs = 0;
        values.versionProbeTimeoutMs = 20000;
        return values;
    }
};

// Keeps this build's version strings and replaces only the base address. An empty base stands for
// a build without one.
void pointExecutablesAt(const QString &base)
{
    TVersionInfo::setEmbeddedInformation({EmbeddedVersionInformation::ofThisBuild().strings, base});
}

// answer starts as "stale", so an expected empty string proves that CheckUpdates cleared it rather
// than leaving it untouched.
QString ask(TVersionUpdate &update, const QString &executable, bool aBarraApp, bool aManut)
{
    QString answer = QStringLiteral("stale");
    update.CheckUpdates(executable, aBarraApp, answer, aManut);
    return answer;
}

} // namespace

class TestVersionUpdate final : public QObject
{
    Q_OBJECT

private slots:
    // The candidate reads UPDATE_CANDIDATE_VERSION when asked with --version, so every test's
    // candidate reports the published version unless a test changes it.
    void init() { qputenv("UPDATE_CANDIDATE_VERSION", published.toUtf8()); }
    // Without this reset, one test's base address or hang flag would carry over to the next test.
    void cleanup()
    {
        TVersionInfo::setEmbeddedInformation(EmbeddedVersionInformation::ofThisBuild());
        qunsetenv("UPDATE_CANDIDATE_HANG");
    }

    void versionInformationOfTheExecutable_data();
    void versionInformationOfTheExecutable();
    void versionInformationIsOneInstance();
    void questionsGoToTheirAddresses();
    void answersArriveAsTheyAre_data();
    void answersArriveAsTheyAre();
    void failedQuestionsAnswerNothing_data();
    void failedQuestionsAnswerNothing();
    void withoutBaseAddressNothingIsAsked();
    void downloadSwapsInTheNewProgram_data();
    void downloadSwapsInTheNewProgram();
    void unusableDownloadChangesNothing_data();
    void unusableDownloadChangesNothing();
};

void TestVersionUpdate::versionInformationOfTheExecutable_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("updateUrl");

    QTest::newRow("program with base") << true << QStringLiteral(" https://central.example ")
                                       << QStringLiteral("https://central.example");
    QTest::newRow("no such program")
        << false << QStringLiteral("https://central.example") << QString();
    QTest::newRow("built without base") << true << QString() << QString();
}

void TestVersionUpdate::versionInformationOfTheExecutable()
{
    QFETCH(bool, exists);
    QFETCH(QString, base);
    QFETCH(QString, updateUrl);

    Installation installation;
    pointExecutablesAt(base);
    const QString path = exists ? installation.executable
                                : installation.folder.filePath(QStringLiteral("missing"));
    TVersionUpdate update(installation.settings(), installation.messages);
    QCOMPARE(update.GetUpdateURL(path), updateUrl);
    // GetUpdateURL also records the path as the application name, even for a file that does not
    // exist.
    QCOMPARE(TVersionInfo::appName(), path);

    const QMap<QString, QString> values = TVersionInfo::getInstance()->values();
    // For an existing program, the values come from this build's embedded strings. An empty string
    // such as CompanyName is left out, and a missing file gives no values at all.
    if (exists) {
        QCOMPARE(values.value(QStringLiteral("FileVersion")), applicationVersion());
        QVERIFY(!values.contains(QStringLiteral("CompanyName"))); // empty, not stored
    } else {
        QVERIFY(values.isEmpty());
    }
}

void TestVersionUpdate::versionInformationIsOneInstance()
{
    Installation installation;
    TVersionInfo::SetAppName(installation.executable);
    // Repeated calls return the same instance. Information set later through pointExecutablesAt is
    // still visible through it, as the check on updateURL shows.
    TVersionInfo *first = TVersionInfo::getInstance();
    QCOMPARE(TVersionInfo::getInstance(), first);
    pointExecutablesAt(QStringLiteral("https://other.example"));
    QCOMPARE(TVersionInfo::getInstance()->getPropertyValue(QStringLiteral("updateURL")),
             QStringLiteral("https://other.example"));
}

void TestVersionUpdate::questionsGoToTheirAddresses()
{
    test::HttpsTestServer server;
    QVERIFY(server.isRunning());
    pointExecutablesAt(server.baseUrl());
    Installation installation;
    TVersionUpdate update(installation.settings(), installation.messages);

    // The four flag combinations map to three addresses: aManut wins over aBarraApp. Both flags
    // false asks eOluEnvioVersao.txt, aBarraApp alone asks the refused list named by the Cns, and
    // any call with aManut asks eOluManutencao.txt. The server records these requests even though
    // nothing is published for them.
    ask(update, installation.executable, false, false);
    ask(update, installation.executable, true, false);
    ask(update, installation.executable, false, true);
    ask(update, installation.executable, true, true);
    QCOMPARE(
        server.requests(),
        QStringList({QStringLiteral("/atualizacao/eOluEnvioVersao.txt?cns=123456&versao=3.0.2.1"),
                     QStringLiteral("/atualizacao/Recusados/123456.txt?cns=123456&versao=3.0.2.1"),
                     QStringLiteral("/atualizacao/eOluManutencao.txt?cns=123456&versao=3.0.2.1"),
                     QStringLiteral("/atualizacao/eOluManutencao.txt?cns=123456&versao=3.0.2.1")}));
}

void TestVersionUpdate::answersArriveAsTheyAre_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("answer");

    // The body reaches the caller untouched, with no trimming of blanks or line breaks. Valid
    // UTF-8 is decoded as UTF-8; the Latin-1 row's bytes are not valid UTF-8 and come back as
    // Latin-1.
    QTest::newRow("version") << QByteArray("3.0.2.2") << QStringLiteral("3.0.2.2");
    QTest::newRow("version and line break")
        << QByteArray("3.0.2.1\r\n") << QStringLiteral("3.0.2.1\r\n");
    QTest::newRow("single blank") << QByteArray(" ") << QStringLiteral(" ");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("UTF-8 text") << QByteArray("Manuten\xc3\xa7\xc3\xa3o\r\nat\xc3\xa9 18h")
                                << QStringLiteral("Manutenção\r\naté 18h");
    QTest::newRow("Latin-1 text") << QByteArray("Manuten\xe7\xe3o") << QStringLiteral("Manutenção");
}

void TestVersionUpdate::answersArriveAsTheyAre()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, answer);

    test::HttpsTestServer server;
    QVERIFY(server.isRunning());
    server.publish(QStringLiteral("eOluManutencao.txt"), body);
    pointExecutablesAt(server.baseUrl());
    Installation installation;
    TVersionUpdate update(installation.settings(), installation.messages);
    QCOMPARE(ask(update, installation.executable, false, true), answer);
}

void TestVersionUpdate::failedQuestionsAnswerNothing_data()
{
    QTest::addColumn<QString>("service");
    // Each service is a different way for the version question to fail: a file not published, a
    // certificate whose authority is not trusted, a port where nothing listens, and a listener
    // that never answers.
    QTest::newRow("not published") << QStringLiteral("not published");
    QTest::newRow("untrusted certificate") << QStringLiteral("untrusted");
    QTest::newRow("nothing listens") << QStringLiteral("down");
    QTest::newRow("never answers") << QStringLiteral("hung");
}

void TestVersionUpdate::failedQuestionsAnswerNothing()
{
    QFETCH(QString, service);

    test::HttpsTestServer server;
    QVERIFY(server.isRunning());
    // The silent listener is created up front, so its port stays open for the whole test whichever
    // row runs.
    const test::SilentListener silent;
    Installation installation;
    VersionUpdateSettings settings = installation.settings();
    if (service == QLatin1String("not published")) {
        pointExecutablesAt(server.baseUrl());
    } else {
        server.publish(QStringLiteral("eOluEnvioVersao.txt"), "3.0.2.2");
        pointExecutablesAt(server.baseUrl());
        // Clearing the extra authority file leaves the test server's certificate with nothing that
        // trusts it.
        if (service == QLatin1String("untrusted"))
            settings.extraCaFile.clear();
        else if (service == QLatin1String("down"))
            pointExecutablesAt(
                QStringLiteral("https://127.0.0.1:%1").arg(test::freeLoopbackPort()));
        else
            pointExecutablesAt(QStringLiteral("https://127.0.0.1:%1").arg(silent.port()));
    }
    TVersionUpdate update(settings, installation.messages);
    // Every one of these failures must answer an empty string, replacing the "stale" that ask
    // starts with.
    QCOMPARE(ask(update, installation.executable, false, false), QString());
}

void TestVersionUpdate::withoutBaseAddressNothingIsAsked()
{
    test::HttpsTestServer server;
    QVERIFY(server.isRunning());
    server.publish(QStringLiteral("eOluEnvioVersao.txt"), "3.0.2.2");
    // An empty base address must stop CheckUpdates before any request; the server's empty request
    // list proves it.
    pointExecutablesAt(QString());
    Installation installation;
    TVersionUpdate update(installation.settings(), installation.messages);
    QCOMPARE(ask(update, installation.executable, false, false), QString());
    QCOMPARE(ask(update, installation.executable, true, false), QString());
    QCOMPARE(ask(update, installation.executable, false, true), QString());
    QVERIFY(server.requests().isEmpty());
}

void TestVersionUpdate::downloadSwapsInTheNewProgram_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("olderOld");
    // The no-length fault makes the server send the program without announcing its length. The
    // olderOld row puts an earlier tramora.old in the folder first, so the swap must replace it.
    QTest::newRow("length announced") << QString() << false;
    QTest::newRow("no length announced") << QStringLiteral("no-length") << false;
    QTest::newRow("older .old replaced") << QString() << true;
}

void TestVersionUpdate::downloadSwapsInTheNewProgram()
{
    QFETCH(QString, fault);
    QFETCH(bool, olderOld);

    test::HttpsTestServer server(fault);
    QVERIFY(server.isRunning());
    server.publish(QStringLiteral("tramora"), newProgram());
    pointExecutablesAt(server.baseUrl());
    Installation installation;
    const QString old = installation.folder.filePath(QStringLiteral("tramora.old"));
    if (olderOld) {
        QFile older(old);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("an older program");
    }
    const QFile::Permissions permissions = QFile::permissions(installation.executable);

    TVersionUpdate update(installation.settings(), installation.messages);
    // The version check passes because init made the candidate print the published version that
    // Download is given here.
    QCOMPARE(update.Download(installation.executable, published),
             TVersionUpdate::DownloadResult::Swapped);
    // Only the two names remain afterwards, so the download leaves no temporary file in the
    // folder.
    QCOMPARE(test::treeOf(installation.folder.path()),
             QStringList({QStringLiteral("tramora"), QStringLiteral("tramora.old")}));
    QCOMPARE(readAll(installation.executable), newProgram());
    // The new program takes over the permissions the running program had before the swap.
    QCOMPARE(QFile::permissions(installation.executable), permissions);
    QCOMPARE(readAll(old), QByteArray("the running program"));
    QVERIFY(installation.messages.texts().isEmpty());
    // Download asks only for the program itself and never requests the version file.
    QCOMPARE(server.requests(), QStringList{QStringLiteral("/atualizacao/tramora")});
}

void TestVersionUpdate::unusableDownloadChangesNothing_data()
{
    QTest::addColumn<QString>("fault");
    // The "-" marker is needed because an empty array already has its own row, the empty download.
    QTest::addColumn<QByteArray>("program"); // "-": nothing
    QTest::addColumn<QString>("version"); // the one the central publishes
    QTest::addColumn<bool>("oldIsFolder");

    const QByteArray program = newProgram();
    // Computed once, the other-machine copy is the candidate with its header's processor swapped.
    const QByteArray otherMachine = forAnotherMachine(program);

    QTest::newRow("not published") << QString() << QByteArray("-") << published << false;
    QTest::newRow("cut short in transit")
        << QStringLiteral("truncate") << program << published << false;
    QTest::newRow("cut short, its length announced")
        << QString() << program.left(program.size() / 2) << published << false;
    QTest::newRow("empty") << QString() << QByteArray() << published << false;
    QTest::newRow("not a program") << QStringLiteral("no-length")
                                   << QByteArray("<html>Bem-vindo</html>") << published << false;
    QTest::newRow("program of another machine") << QString() << otherMachine << published << false;
    QTest::newRow("another program")
        << QString() << readAll(QStringLiteral("/usr/bin/true")) << published << false;
    QTest::newRow("this program, another version")
        << QString() << program << QStringLiteral("3.0.2.3") << false;
    // This row is recognised by its tag in the test function, which sets the hang flag and
    // shortens the probe timeout.
    QTest::newRow("never ends when asked its version")
        << QString() << program << published << false;
    // The row makes tramora.old a folder that holds a file, so the running program cannot be moved
    // to that name.
    QTest::newRow(".old cannot be made") << QString() << program << published << true;
}

void TestVersionUpdate::unusableDownloadChangesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, program);
    QFETCH(QString, version);
    QFETCH(bool, oldIsFolder);

    test::HttpsTestServer server(fault);
    QVERIFY(server.isRunning());
    // For the not-published row nothing is served under tramora, so the download request itself
    // fails.
    if (program != "-")
        server.publish(QStringLiteral("tramora"), program);
    server.publish(QStringLiteral("eOluEnvioVersao.txt"), version.toUtf8());
    pointExecutablesAt(server.baseUrl());
    Installation installation;
    if (oldIsFolder)
        QVERIFY(QDir(installation.folder.path()).mkpath(QStringLiteral("tramora.old/kept")));
    // This snapshot includes the program's permissions, so afterwards even a chmod on the running
    // program would show up as a change.
    const QMap<QString, QByteArray> before = installation.contents();
    VersionUpdateSettings settings = installation.settings();
    if (QLatin1String(QTest::currentDataTag())
        == QLatin1String("never ends when asked its version")) {
        // The candidate sleeps for two minutes when this is set, so the 1000 ms probe timeout must
        // end the check long before then.
        qputenv("UPDATE_CANDIDATE_HANG", "1");
        settings.versionProbeTimeoutMs = 1000;
    }

    TVersionUpdate update(settings, installation.messages);
    QCOMPARE(update.Download(installation.executable, version),
             TVersionUpdate::DownloadResult::Failed);
    QCOMPARE(installation.contents(), before);
    // Exactly one message is shown, and it ends with the version Download was asked for.
    QCOMPARE(
        installation.messages.texts(),
        QStringList{QStringLiteral("Erro ao fazer o download do novo Aplicativo: tramora Versão: ")
                    + version});
}

QTEST_GUILESS_MAIN(TestVersionUpdate)
#include "tst_versionupdate.moc"

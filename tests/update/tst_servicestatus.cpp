/*
 * Drives CentralServiceStatus::checkAtStart against a local HTTPS server that publishes the
 * version answer, the refused-files list, the maintenance text and the program. Each test checks
 * the verdict, what the message window and the message boxes showed, the notes in the history, and
 * what is left in the program's folder. Start builds a throwaway installation around a fake
 * running program and points the embedded version information at the server. When openStore is
 * called, Start also opens a DataModule whose history receives the notes. init and cleanup set the
 * candidate's version and restore this build's embedded information around every test.
 */
#include "HttpsTestServer.h"
#include "PermissionOverride.h"
#include "TestSupport.h"

#include "store/DataModule.h"
#include "update/CentralServiceStatus.h"
#include "update/ProgramRestart.h"
#include "update/ServiceMessageWindow.h"
#include "update/TVersionInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tramora;

namespace {

// Writes down what the start-up shows in the message window, in order.
class RecordingMessageWindow final : public ServiceMessageWindow
{
public:
    void setCode(const QString &code) override { events << QStringLiteral("code ") + code; }
    void setMessage(const QString &message) override
    {
        events << QStringLiteral("message ") + message;
    }
    void setVersions(const QString &local, const QString &web) override
    {
        events << QStringLiteral("versions %1 | %2").arg(local, web);
    }
    void setProgress(qint64 position, qint64 maximum) override
    {
        events << QStringLiteral("progress %1/%2").arg(position).arg(maximum);
    }
    void showWithoutBlocking() override { events << QStringLiteral("show"); }
    void showModally() override { events << QStringLiteral("modal"); }
    void hideWindow() override { events << QStringLiteral("hide"); }

    QStringList events;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which fails any comparison with expected
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The version the tests claim is running. The published answers are compared with it: equal means
// no update.
const QString running = QStringLiteral("3.0.2.1");

QByteArray candidateProgram()
{
    // The same bytes are both what the server publishes and what a successful swap must leave as
    // the executable.
    return readAll(QStringLiteral(TRAMORA_UPDATE_CANDIDATE));
}

// An office's installation started online against the test's central.
struct Start
{
    QTemporaryDir folder;
    // Default member initialisers run in declaration order, so folder already exists when
    // executable takes a path inside it.
    QString executable = folder.filePath(QStringLiteral("tramora"));
    test::RecordingMessageBoxes messages;
    RecordingMessageWindow window;
    // "stale" only shows whether checkAtStart wrote the value. Each test compares it with the
    // trimmed published version, or with an empty string when no version was learned.
    QString lVersion = QStringLiteral("stale");
    bool restartRequested = false;
    test::FixedClock clock;
    test::RecordingMessageBoxes storeMessages;
    // Stays null unless openStore is called. run then passes a null history, and no notes can be
    // read.
    std::unique_ptr<DataModule> store;

    explicit Start(const QString &base)
    {
        QFile program(executable);
        if (program.open(QIODevice::WriteOnly))
            program.write("the running program");
        program.close();
        // Owner-only read, write and execute.
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                               | QFileDevice::ExeOwner);
        // Keeps this build's strings but replaces the rest with base, so the status asks the test
        // server. cleanup puts the build's own information back.
        TVersionInfo::setEmbeddedInformation(
            {EmbeddedVersionInformation::ofThisBuild().strings, base});
    }

    // The office's store in Data, whose history takes what nobody is there to read in a box.
    void openStore()
    {
        store = std::make_unique<DataModule>(
            DataModule::Options{folder.path(), QStringLiteral("CARTORIO-01")}, storeMessages,
            clock);
        store->DataModuleCreate();
    }

    ServiceVerdict run(const QString &extraCaFile = test::testAuthorityFile(),
                       bool Processo = false)
    {
        // Derived from the fake executable's path. The download pause is set to zero and the
        // version probe gets 20 s for every test that calls run.
        CentralServiceSettings settings = CentralServiceSettings::forExecutable(executable);
        settings.extraCaFile = extraCaFile;
        settings.downloadPauseMs = 0;
        settings.versionProbeTimeoutMs = 20000;
        // The status lives only for this call, so restartRequested has to be read before it goes
        // out of scope.
        CentralServiceStatus status(settings, messages, store ? &store->history() : nullptr);
        status.setMessageWindow(&window);
        const ServiceVerdict verdict
            = status.checkAtStart(QStringLiteral("123456"), running, Processo, lVersion);
        restartRequested = status.restartRequested();
        return verdict;
    }

    // The messages the history holds for the program, in order.
    QStringList notes() const
    {
        QStringList found;
        // Only records filed under "tramora" count, and within their Erro text only the lines
        // starting with "   -->". mid(6) drops that six-character prefix, so "   --> text" gives
        // "text".
        for (const HistoryRecord &record : store->history().visibleRecords()) {
            if (record.NomeArquivo != QLatin1String("tramora"))
                continue;
            for (const QString &line :
                 record.Erro.value_or(QString()).split(QStringLiteral("\r\n")))
                if (line.startsWith(QLatin1String("   -->")))
                    found << line.mid(6).trimmed();
        }
        return found;
    }

    // The program's folder without the office's store.
    QStringList programFiles() const
    {
        // Anything under "Data/", where openStore puts the store, is removed so that only the
        // program's own files are compared.
        QStringList files = test::treeOf(folder.path());
        files.removeIf([](const QString &name) { return name.startsWith(QLatin1String("Data/")); });
        return files;
    }
};

int downloadsAt(const test::HttpsTestServer &server)
{
    // Counts request targets exactly equal to "/atualizacao/tramora", one per download attempt, in
    // the server's log.
    return static_cast<int>(server.requests().count(QStringLiteral("/atualizacao/tramora")));
}

QString downloadError(const QString &version)
{
    return QStringLiteral("Erro ao fazer o download do novo Aplicativo: tramora Versão: ")
        + version;
}

QString refusedFilesNotice()
{
    return QStringLiteral(
        "message Existem inconsistências no(s) arquivo(s) enviados, entre em contado com a OLU, e "
        "informe o Código acima! Verifique, Vide Manual de Integração OLU:");
}

} // namespace

class TestServiceStatus final : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts with UPDATE_CANDIDATE_VERSION at 3.0.2.2. Tests that publish another
    // version set it to that version before their run.
    void init() { qputenv("UPDATE_CANDIDATE_VERSION", "3.0.2.2"); }
    void cleanup()
    {
        // Undoes the embedded information that Start replaced, so the next test starts from this
        // build's own.
        TVersionInfo::setEmbeddedInformation(EmbeddedVersionInformation::ofThisBuild());
    }

    void answersDecideTheStart_data();
    void answersDecideTheStart();
    void newerVersionIsSwappedIn_data();
    void newerVersionIsSwappedIn();
    void failedDownloadEndsWithTheProgramUnchanged();
    void updateAtStart_data();
    void updateAtStart();
    void versionSwappedInOnceIsNotSwappedAgain();
    void unreachableServiceLetsTheStartGoOn_data();
    void unreachableServiceLetsTheStartGoOn();
};

void TestServiceStatus::answersDecideTheStart_data()
{
    // "-" leaves the file unpublished. This differs from an empty answer, which is published but
    // has no content.
    QTest::addColumn<QByteArray>("published"); // "-": nothing
    QTest::addColumn<QByteArray>("refused");
    QTest::addColumn<QByteArray>("maintenance");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("lVersion");
    QTest::addColumn<QStringList>("shown");

    const QString versions = QStringLiteral("versions 3.0.2.1 | 3.0.2.1");
    // Same version and nothing refused: the start proceeds, nothing is shown, and lVersion becomes
    // the running version.
    QTest::newRow("same version, nothing refused, no maintenance")
        << QByteArray("3.0.2.1") << QByteArray("-") << QByteArray() << false << running
        << QStringList();
    // With no version answer at all, lVersion is set to empty and the start still proceeds.
    QTest::newRow("nothing published") << QByteArray("-") << QByteArray("-") << QByteArray("-")
                                       << false << QString() << QStringList();
    QTest::newRow("empty version answer") << QByteArray() << QByteArray("-") << QByteArray("-")
                                          << false << QString() << QStringList();
    // A refused list holding only a blank still counts as refused. Code #001 is shown modally and
    // the start ends.
    QTest::newRow("refused files: a single blank")
        << QByteArray("3.0.2.1") << QByteArray(" ") << QByteArray("-") << true << running
        << QStringList({refusedFilesNotice(), QStringLiteral("code Código: #001"),
                        QStringLiteral("progress 0/0"), versions, QStringLiteral("modal")});
    // Refused files and maintenance together show only the refused notice (#001). Maintenance is
    // never reported in that case.
    QTest::newRow("refused files come before maintenance")
        << QByteArray("3.0.2.1") << QByteArray("123456_2021.zip") << QByteArray("Parado") << true
        << running
        << QStringList({refusedFilesNotice(), QStringLiteral("code Código: #001"),
                        QStringLiteral("progress 0/0"), versions, QStringLiteral("modal")});
    // The maintenance text is appended verbatim below the notice, including its CR LF and trailing
    // blank, under code #002.
    QTest::newRow("maintenance: its text in full below")
        << QByteArray("3.0.2.1") << QByteArray("-")
        << QByteArray("Manuten\xc3\xa7\xc3\xa3o programada\r\nat\xc3\xa9 as 18h ") << true
        << running
        << QStringList(
               {QStringLiteral(
                    "message Serviço de einvio de arquivos em manutenção, Código acima! Verifique, "
                    "Vide Manual de Integração OLU:\r\nManutenção programada\r\naté as 18h "),
                QStringLiteral("code Código: #002"), QStringLiteral("progress 0/0"), versions,
                QStringLiteral("modal")});
}

void TestServiceStatus::answersDecideTheStart()
{
    QFETCH(QByteArray, published);
    QFETCH(QByteArray, refused);
    QFETCH(QByteArray, maintenance);
    QFETCH(bool, ends);
    QFETCH(QString, lVersion);
    QFETCH(QStringList, shown);

    test::HttpsTestServer server;
    QVERIFY(server.isRunning());
    if (published != "-")
        server.publish(QStringLiteral("eOluEnvioVersao.txt"), published);
    if (refused != "-")
        server.publish(QStringLiteral("Recusados/123456.txt"), refused);
    if (maintenance != "-")
        server.publish(QStringLiteral("eOluManutencao.txt"), maintenance);
    Start start(server.baseUrl());

    // Every row also checks that the running program was not touched, because none of these
    // answers triggers an update.
    QCOMPARE(start.run(), ends ? ServiceVerdict::EndApplication : ServiceVerdict::Proceed);
    QCOMPARE(start.lVersion, lVersion);
    QCOMPARE(start.window.events, shown);
    // No row opens a message box: these answers speak only through the window.
    QVERIFY(start.messages.texts().isEmpty());
    QCOMPARE(readAll(start.executable), QByteArray("the running program"));
}

void TestServiceStatus::newerVersionIsSwappedIn_data()
{
    QTest::addColumn<QByteArray>("published");
    QTest::newRow("newer") << QByteArray("3.0.2.2");
    // An older published version is swapped in as well, so any version other than the running one
    // is taken.
    QTest::newRow("older") << QByteArray("3.0.2.0");
}

void TestServiceStatus::newerVersionIsSwappedIn()
{
    QFETCH(QByteArray, published);

    test::HttpsTestServer server;
    QVERIFY(server.isRunning());
    const QByteArray program = candidateProgram();
    // Set to the published version for both rows.
    qputenv("UPDATE_CANDIDATE_VERSION", published);
    server.publish(QStringLiteral("eOluEnvioVersao.txt"), published);
    server.publish(QStringLiteral("tramora"), program);
    // Published but never requested: an update ends the start before maintenance is asked, which
    // the request count below confirms.
    server.publish(QStringLiteral("eOluManutencao.txt"), "Parado");
    Start start(server.baseUrl());

    QCOMPARE(start.run(), ServiceVerdict::EndApplication);
    QCOMPARE(start.lVersion, QString::fromUtf8(published));
    QCOMPARE(readAll(start.executable), program);
    // The replaced program is kept as tramora.old, and no tramora.new is left behind.
    QCOMPARE(readAll(start.folder.filePath(QStringLiteral("tramora.old"))),
             QByteArray("the running program"));
    QVERIFY(!QFile::exists(start.folder.filePath(QStringLiteral("tramora.new"))));
    QCOMPARE(
        start.messages.texts(),
        QStringList{QStringLiteral("Favor reiniciar para executar nova aplicação. Obrigado!")});
    // Only the version question and the download: an update ends the start by itself.
    QCOMPARE(server.requests().size(), 2);

    const QStringList &events = start.window.events;
    // Progress is counted in the program's bytes. The window goes from "progress 0/<size>" to
    // "progress <size>/<size>".
    const QString size = QString::number(program.size());
    // Only the first eight and the last three events are compared. The progress lines between them
    // depend on how the bytes arrive.
    QCOMPARE(
        events.mid(0, 8),
        QStringList({QStringLiteral("message Atualizando o aplicativo de envio, Código acima! "
                                    "Verifique, Vide Manual de Integração OLU"),
                     QStringLiteral("code Código: #000"), QStringLiteral("progress 0/0"),
                     QStringLiteral("versions 3.0.2.1 | ") + QString::fromUtf8(published),
                     QStringLiteral("show"), QStringLiteral("progress 0/") + size,
                     QStringLiteral("message Atualizando o aplicativo de envio, código acima!"),
                     QStringLiteral("code Código: #003")}));
    QCOMPARE(events.mid(events.size() - 3),
             QStringList({QStringLiteral("progress %1/%1").arg(size),
                          QStringLiteral("message Download concluído!"), QStringLiteral("hide")}));
}

void TestServiceStatus::failedDownloadEndsWithTheProgramUnchanged()
{
    // "truncate" announces the whole program's length but sends half of it.
    test::HttpsTestServer server(QStringLiteral("truncate"));
    QVERIFY(server.isRunning());
    server.publish(QStringLiteral("eOluEnvioVersao.txt"), "3.0.2.2");
    server.publish(QStringLiteral("tramora"), candidateProgram());
    Start start(server.baseUrl());

    QCOMPARE(start.run(), ServiceVerdict::EndApplication);
    // Only tramora remains: neither tramora.old nor tramora.new is left from the failed attempt.
    QCOMPARE(test::treeOf(start.folder.path()), QStringList{QStringLiteral("tramora")});
    QCOMPARE(readAll(start.executable), QByteArray("the running program"));
    QCOMPARE(start.messages.texts(),
             QStringList{QStringLiteral(
                 "Erro ao fazer o download do novo Aplicativo: tramora Versão: 3.0.2.2")});
    // The window is hidden even when the download fails.
    QCOMPARE(start.window.events.constLast(), QStringLiteral("hide"));
}

void TestServiceStatus::updateAtStart_data()
{
    QTest::addColumn<QByteArray>("published");
    QTest::addColumn<QString>("program"); // "candidate", "cut" (its length announced), "other"
    QTest::addColumn<bool>("Processo");
    QTest::addColumn<bool>("readOnly"); // the program's folder
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("swapped");
    QTest::addColumn<int>("downloads");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("notes"); // in the history

    const QString readOnlyMessage
        = QStringLiteral("Não foi possível atualizar o aplicativo de envio para a versão 3.0.2.2: "
                         "o Tramora não tem permissão para gravar na pasta \"%1\". Libere a "
                         "gravação nesta pasta ou procure o suporte.");
    // Blanks and CR LF around the answer are trimmed, so it equals the running version: nothing is
    // downloaded, and lVersion is trimmed too.
    QTest::newRow("published with blanks and CR LF: the same version, nothing downloaded")
        << QByteArray(" 3.0.2.1 \r\n") << QStringLiteral("candidate") << false << false << false
        << false << 0 << QStringList() << QStringList();
    // The server announces the half's own length, so the download completes as far as HTTP goes,
    // yet the program is still refused with a box.
    QTest::newRow("cut short, its length announced: refused")
        << QByteArray("3.0.2.2") << QStringLiteral("cut") << false << false << true << false << 1
        << QStringList{downloadError(QStringLiteral("3.0.2.2"))} << QStringList();
    QTest::newRow("another program: refused")
        << QByteArray("3.0.2.2") << QStringLiteral("other") << false << false << true << false << 1
        << QStringList{downloadError(QStringLiteral("3.0.2.2"))} << QStringList();
    // With Processo the swap happens without a box, a note goes to the history, and a restart is
    // requested.
    QTest::newRow("automatic mode: swapped in and restarted without a box")
        << QByteArray("3.0.2.2\r\n") << QStringLiteral("candidate") << true << false << true << true
        << 1 << QStringList()
        << QStringList{QStringLiteral("Aplicativo de envio atualizado da versão 3.0.2.1 para a "
                                      "versão 3.0.2.2; o Tramora foi reiniciado automaticamente.")};
    // With Processo a refused download is noted instead of shown in a box, and the start proceeds.
    QTest::newRow("automatic mode: refused download noted, the office goes on")
        << QByteArray("3.0.2.2") << QStringLiteral("cut") << true << false << false << false << 1
        << QStringList() << QStringList{downloadError(QStringLiteral("3.0.2.2"))};
    // A read-only folder is detected before any download (zero requests). The start proceeds with
    // its own message.
    QTest::newRow("read-only folder: its own message, the office goes on")
        << QByteArray("3.0.2.2") << QStringLiteral("candidate") << false << true << false << false
        << 0 << QStringList{readOnlyMessage} << QStringList();
    QTest::newRow("read-only folder in automatic mode: noted")
        << QByteArray("3.0.2.2") << QStringLiteral("candidate") << true << true << false << false
        << 0 << QStringList() << QStringList{readOnlyMessage};
}

void TestServiceStatus::updateAtStart()
{
    QFETCH(QByteArray, published);
    QFETCH(QString, program);
    QFETCH(bool, Processo);
    QFETCH(bool, readOnly);
    QFETCH(bool, ends);
    QFETCH(bool, swapped);
    QFETCH(int, downloads);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, notes);
    if (readOnly && !test::WithoutPermissionOverride::foldersCanRefuseTheTest())
        QSKIP("no folder refuses the test's writes here: Wine enforces no read-only folder");

    test::HttpsTestServer server;
    QVERIFY(server.isRunning());
    const QByteArray candidate = candidateProgram();
    QByteArray served = candidate;
    // Both wrong programs arrive whole as far as HTTP goes, so their refusal cannot come from a
    // broken transfer.
    if (program == QLatin1String("cut"))
        served = candidate.left(candidate.size() / 2);
    else if (program == QLatin1String("other"))
        served = readAll(QStringLiteral("/usr/bin/true"));
    server.publish(QStringLiteral("eOluEnvioVersao.txt"), published);
    server.publish(QStringLiteral("tramora"), served);
    Start start(server.baseUrl());
    start.openStore();
    if (readOnly) {
        // Native separators, as the message shows the folder. The "%1" in the expected texts gets
        // this path.
        const QString folder = QDir::toNativeSeparators(start.folder.path());
        for (QString &box : boxes)
            box = box.arg(folder);
        for (QString &note : notes)
            note = note.arg(folder);
    }

    ServiceVerdict verdict = ServiceVerdict::Proceed;
    if (readOnly) {
        // The folder's original permissions are restored after the run, so the temporary directory
        // can still be removed.
        const QFile::Permissions open = QFile::permissions(start.folder.path());
        // Owner read and traverse only, with no write.
        QVERIFY(QFile::setPermissions(start.folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        {
            // Without it a run as root would still write into the folder, and the read-only rows
            // would not see their refusal.
            const test::WithoutPermissionOverride asOffice;
            verdict = start.run(test::testAuthorityFile(), Processo);
        }
        QVERIFY(QFile::setPermissions(start.folder.path(), open));
    } else {
        verdict = start.run(test::testAuthorityFile(), Processo);
    }

    QCOMPARE(verdict, ends ? ServiceVerdict::EndApplication : ServiceVerdict::Proceed);
    QCOMPARE(start.lVersion, QString::fromUtf8(published).trimmed());
    QCOMPARE(downloadsAt(server), downloads);
    QCOMPARE(start.messages.texts(), boxes);
    QCOMPARE(start.notes(), notes);
    if (swapped) {
        QCOMPARE(start.programFiles(),
                 QStringList({QStringLiteral("tramora"), QStringLiteral("tramora.old")}));
        QCOMPARE(readAll(start.executable), candidate);
    } else {
        QCOMPARE(start.programFiles(), QStringList{QStringLiteral("tramora")});
        QCOMPARE(readAll(start.executable), QByteArray("the running program"));
    }

    // The program swapped in starts by itself once the old one has let go of the workspace.
    QCOMPARE(start.restartRequested, swapped && Processo);
    if (start.restartRequested) {
        // Polls until a "started" file with that exact text appears beside the executable, written
        // by the program that was started.
        QVERIFY(startInPlace(start.executable));
        QTRY_COMPARE(readAll(start.folder.filePath(QStringLiteral("started"))),
                     QByteArray("tramora 0\n"));
    }
}

// The office put the previous program back after an update: the central still publishing
// that version must not swap it in at every start.
void TestServiceStatus::versionSwappedInOnceIsNotSwappedAgain()
{
    test::HttpsTestServer server;
    QVERIFY(server.isRunning());
    server.publish(QStringLiteral("eOluEnvioVersao.txt"), "3.0.2.2");
    server.publish(QStringLiteral("tramora"), candidateProgram());
    Start start(server.baseUrl());
    start.openStore();
    const auto putTheOldProgramBack = [&start] {
        QVERIFY(QFile::remove(start.executable));
        QVERIFY(
            QFile::rename(start.folder.filePath(QStringLiteral("tramora.old")), start.executable));
    };

    QCOMPARE(start.run(), ServiceVerdict::EndApplication);
    QCOMPARE(readAll(start.executable), candidateProgram());
    putTheOldProgramBack();
    // Clears the restart box from the first start, so the later starts can show none.
    start.messages.clear();

    const QString notTaken = QStringLiteral(
        "A OLU publica a versão 3.0.2.2 do aplicativo de envio, que já foi instalada uma vez, mas "
        "o aplicativo em uso é a versão 3.0.2.1. A atualização não será repetida; procure o "
        "suporte da Quarel.");
    // With the old program back, both starts proceed without a second download; the count stays at
    // the first start's one.
    for (int start_ = 0; start_ < 2; ++start_) {
        QCOMPARE(start.run(), ServiceVerdict::Proceed);
        QCOMPARE(readAll(start.executable), QByteArray("the running program"));
        QCOMPARE(downloadsAt(server), 1);
        QVERIFY(start.messages.texts().isEmpty());
        QCOMPARE(start.notes(), QStringList{notTaken}); // told once
    }

    // A version published later is swapped in as any other.
    server.publish(QStringLiteral("eOluEnvioVersao.txt"), "3.0.2.3");
    // Matched to the newly published version, as the swap needs.
    qputenv("UPDATE_CANDIDATE_VERSION", "3.0.2.3");
    QCOMPARE(start.run(), ServiceVerdict::EndApplication);
    // A new version makes exactly one more download.
    QCOMPARE(downloadsAt(server), 2);
    QCOMPARE(readAll(start.executable), candidateProgram());
}

void TestServiceStatus::unreachableServiceLetsTheStartGoOn_data()
{
    QTest::addColumn<QString>("service");
    QTest::newRow("nothing listens") << QStringLiteral("down");
    QTest::newRow("never answers") << QStringLiteral("hung");
    QTest::newRow("untrusted certificate") << QStringLiteral("untrusted");
}

// With the default bounds: a service that never answers must not hold the start for long.
void TestServiceStatus::unreachableServiceLetsTheStartGoOn()
{
    QFETCH(QString, service);

    test::HttpsTestServer server;
    QVERIFY(server.isRunning());
    server.publish(QStringLiteral("eOluEnvioVersao.txt"), "3.0.2.2");
    server.publish(QStringLiteral("Recusados/123456.txt"), " ");
    // Created for every row but used only by "hung", whose base points at its port.
    const test::SilentListener silent;
    QString base = server.baseUrl();
    if (service == QLatin1String("down"))
        base = QStringLiteral("https://127.0.0.1:%1").arg(test::freeLoopbackPort());
    else if (service == QLatin1String("hung"))
        base = QStringLiteral("https://127.0.0.1:%1").arg(silent.port());
    Start start(base);

    // An empty authority file for "untrusted", so the real server's certificate cannot be
    // verified.
    QCOMPARE(
        start.run(service == QLatin1String("untrusted") ? QString() : test::testAuthorityFile()),
        ServiceVerdict::Proceed);
    // In every case the start learns no version, shows nothing and leaves the folder with only the
    // running program.
    QCOMPARE(start.lVersion, QString());
    QVERIFY(start.window.events.isEmpty());
    QVERIFY(start.messages.texts().isEmpty());
    QCOMPARE(test::treeOf(start.folder.path()), QStringList{QStringLiteral("tramora")});
}

QTEST_GUILESS_MAIN(TestServiceStatus)
#include "tst_servicestatus.moc"

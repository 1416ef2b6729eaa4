#include "HttpsTestServer.h"
#include "TestSupport.h"

#include "update/CentralServiceStatus.h"
#include "update/ServiceMessageWindow.h"
#include "update/TVersionInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString running = QStringLiteral("3.0.2.1");

// An office's installation started online against the test's central.
struct Start
{
    QTemporaryDir folder;
    QString executable = folder.filePath(QStringLiteral("tramora"));
    test::RecordingMessageBoxes messages;
    RecordingMessageWindow window;
    QString lVersion = QStringLiteral("stale");

    explicit Start(const QString &base)
    {
        QFile program(executable);
        if (program.open(QIODevice::WriteOnly))
            program.write("the running program");
        program.close();
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                               | QFileDevice::ExeOwner);
        TVersionInfo::setEmbeddedInformation(
            {EmbeddedVersionInformation::ofThisBuild().strings, base});
    }

    ServiceVerdict run(const QString &extraCaFile = test::testAuthorityFile())
    {
        CentralServiceSettings settings = CentralServiceSettings::forExecutable(executable);
        settings.extraCaFile = extraCaFile;
        settings.downloadPauseMs = 0;
        CentralServiceStatus status(settings, messages);
        status.setMessageWindow(&window);
        return status.checkAtStart(QStringLiteral("123456"), running, lVersion);
    }
};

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
    void cleanup()
    {
        TVersionInfo::setEmbeddedInformation(EmbeddedVersionInformation::ofThisBuild());
    }

    void answersDecideTheStart_data();
    void answersDecideTheStart();
    void newerVersionIsSwappedIn_data();
    void newerVersionIsSwappedIn();
    void failedDownloadEndsWithTheProgramUnchanged();
    void unreachableServiceLetsTheStartGoOn_data();
    void unreachableServiceLetsTheStartGoOn();
};

void TestServiceStatus::answersDecideTheStart_data()
{
    QTest::addColumn<QByteArray>("published"); // "-": nothing
    QTest::addColumn<QByteArray>("refused");
    QTest::addColumn<QByteArray>("maintenance");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("lVersion");
    QTest::addColumn<QStringList>("shown");

    const QString versions = QStringLiteral("versions 3.0.2.1 | 3.0.2.1");
    QTest::newRow("same version, nothing refused, no maintenance")
        << QByteArray("3.0.2.1") << QByteArray("-") << QByteArray() << false << running
        << QStringList();
    QTest::newRow("nothing published") << QByteArray("-") << QByteArray("-") << QByteArray("-")
                                       << false << QString() << QStringList();
    QTest::newRow("empty version answer") << QByteArray() << QByteArray("-") << QByteArray("-")
                                          << false << QString() << QStringList();
    QTest::newRow("refused files: a single blank")
        << QByteArray("3.0.2.1") << QByteArray(" ") << QByteArray("-") << true << running
        << QStringList({refusedFilesNotice(), QStringLiteral("code Código: #001"),
                        QStringLiteral("progress 0/0"), versions, QStringLiteral("modal")});
    QTest::newRow("refused files come before maintenance")
        << QByteArray("3.0.2.1") << QByteArray("123456_2021.zip") << QByteArray("Parado") << true
        << running
        << QStringList({refusedFilesNotice(), QStringLiteral("code Código: #001"),
                        QStringLiteral("progress 0/0"), versions, QStringLiteral("modal")});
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

    QCOMPARE(start.run(), ends ? ServiceVerdict::EndApplication : ServiceVerdict::Proceed);
    QCOMPARE(start.lVersion, lVersion);
    QCOMPARE(start.window.events, shown);
    QVERIFY(start.messages.texts().isEmpty());
    QCOMPARE(readAll(start.executable), QByteArray("the running program"));
}

void TestServiceStatus::newerVersionIsSwappedIn_data()
{
    QTest::addColumn<QByteArray>("published");
    QTest::newRow("newer") << QByteArray("3.0.2.2");
    QTest::newRow("older") << QByteArray("3.0.2.0");
    QTest::newRow("same with a line break") << QByteArray("3.0.2.1\n");
}

void TestServiceStatus::newerVersionIsSwappedIn()
{
    QFETCH(QByteArray, published);

    test::HttpsTestServer server;
    QVERIFY(server.isRunning());
    const QByteArray program = readAll(QStringLiteral("/usr/bin/true"));
    server.publish(QStringLiteral("eOluEnvioVersao.txt"), published);
    server.publish(QStringLiteral("tramora"), program);
    server.publish(QStringLiteral("eOluManutencao.txt"), "Parado");
    Start start(server.baseUrl());

    QCOMPARE(start.run(), ServiceVerdict::EndApplication);
    QCOMPARE(start.lVersion, QString::fromUtf8(published));
    QCOMPARE(readAll(start.executable), program);
    QCOMPARE(readAll(start.folder.filePath(QStringLiteral("tramora.old"))),
             QByteArray("the running program"));
    QVERIFY(!QFile::exists(start.folder.filePath(QStringLiteral("tramora.new"))));
    QCOMPARE(
        start.messages.texts(),
        QStringList{QStringLiteral("Favor reiniciar para executar nova aplicação. Obrigado!")});
    // Only the version question and the download: an update ends the start by itself.
    QCOMPARE(server.requests().size(), 2);

    const QStringList &events = start.window.events;
    const QString size = QString::number(program.size());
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
    test::HttpsTestServer server(QStringLiteral("truncate"));
    QVERIFY(server.isRunning());
    server.publish(QStringLiteral("eOluEnvioVersao.txt"), "3.0.2.2");
    server.publish(QStringLiteral("tramora"), readAll(QStringLiteral("/usr/bin/true")));
    Start start(server.baseUrl());

    QCOMPARE(start.run(), ServiceVerdict::EndApplication);
    QCOMPARE(test::treeOf(start.folder.path()), QStringList{QStringLiteral("tramora")});
    QCOMPARE(readAll(start.executable), QByteArray("the running program"));
    QCOMPARE(start.messages.texts(),
             QStringList{QStringLiteral(
                 "Erro ao fazer o download do novo Aplicativo: tramora Versão: 3.0.2.2")});
    QCOMPARE(start.window.events.constLast(), QStringLiteral("hide"));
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
    const test::SilentListener silent;
    QString base = server.baseUrl();
    if (service == QLatin1String("down"))
        base = QStringLiteral("https://127.0.0.1:%1").arg(test::freeLoopbackPort());
    else if (service == QLatin1String("hung"))
        base = QStringLiteral("https://127.0.0.1:%1").arg(silent.port());
    Start start(base);

    QCOMPARE(
        start.run(service == QLatin1String("untrusted") ? QString() : test::testAuthorityFile()),
        ServiceVerdict::Proceed);
    QCOMPARE(start.lVersion, QString());
    QVERIFY(start.window.events.isEmpty());
    QVERIFY(start.messages.texts().isEmpty());
    QCOMPARE(test::treeOf(start.folder.path()), QStringList{QStringLiteral("tramora")});
}

QTEST_GUILESS_MAIN(TestServiceStatus)
#include "tst_servicestatus.moc"

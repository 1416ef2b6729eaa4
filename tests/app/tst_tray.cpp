/*
 * Drives the program's window, tray icon and activity state in-process, with every outside answer
 * injected: clock, connection probe, message boxes, dialogs and desktop notices. `Office` prepares
 * a workspace with its drop folders and opens an `ApplicationRoot` on it; calling `open` again
 * rebuilds everything on the same store, which stands for a restart. Uploads go to a local FTPS
 * test server, and the zips it receives are counted to know what was delivered. Tests move the
 * injected clock, take folders away or switch the probe off to drive states and notices. Because
 * the work runs on the event loop, results are awaited with the `QTRY` macros.
 */
#include "ApplicationRoot.h"
#include "CnsPrompt.h"
#include "ConnectionProbe.h"
#include "FtpsTestServer.h"
#include "IndexFixture.h"
#include "TestSupport.h"
#include "TrayIcon.h"
#include "TrayPicture.h"
#include "UnansweredDialogs.h"
#include "ValidationTab.h"

#include "batch/ValidationRun.h"
#include "common/FolderDialog.h"
#include "common/SaveFileDialog.h"
#include "store/DataModule.h"
#include "transmission/ActivityStatus.h"
#include "transmission/PackageNames.h"
#include "transmission/SendPause.h"
#include "transmission/SendQueue.h"
#include "update/ServiceStatus.h"
#include "workspace/AppVersion.h"
#include "workspace/CloseToTray.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tramora;
using tramora::test::FtpsTestServer;
using tramora::test::IndexFixture;
using tramora::test::NoCnsPrompt;
using tramora::test::NoFolderDialog;
using tramora::test::NoSaveFileDialog;
using Topic = DesktopNotices::Topic;
using State = ActivityStatus::State;

namespace {

// What the desktop was asked to show.
class RecordingNotices final : public DesktopNotices
{
public:
    // One notice as the desktop was asked to show it; the title is not kept.
    struct Shown
    {
        Topic topic;
        QString text;
    };

    // The title argument is ignored, so tests check only the topic and the text.
    void notify(Topic topic, const QString &, const QString &text) override
    {
        m_shown.push_back({topic, text});
    }
    // Texts of one topic, in the order they were shown.
    QStringList texts(Topic topic) const
    {
        QStringList found;
        for (const Shown &shown : m_shown) {
            if (shown.topic == topic)
                found << shown.text;
        }
        return found;
    }
    // Counts notices of all topics together, so a notice of an unexpected topic also changes the
    // count.
    int count() const { return static_cast<int>(m_shown.size()); }

private:
    std::vector<Shown> m_shown;
};

// Counts the zip files under the server's `ftp3` folder, which is where the tests expect uploaded
// packages to land.
int packagesAt(const FtpsTestServer &server)
{
    return static_cast<int>(
        QDir(server.root() + QStringLiteral("/ftp3")).entryList({QStringLiteral("*.zip")}).size());
}

// An office in a folder of its own: its workspace with the drop folders, its store, and the
// program's window built on them as a start builds it, with the world's answers injected.
class Office final
{
public:
    // `workspace` is taken from `m_folder`, which is declared above it and therefore built first.
    // The constructor creates XML, PDF and Data, and copies the test CA file into Data as
    // `CentralCA.pem`.
    Office()
        : workspace(m_folder.path())
    {
        for (const char *folder : {"XML", "PDF", "Data"})
            QDir().mkpath(workspace + u'/' + QLatin1String(folder));
        QFile::copy(test::TestCertificates::shared().caFile(),
                    workspace + QStringLiteral("/Data/CentralCA.pem"));
    }

    // A start of the program: the store opened again and a new window on it.
    void open(int centralPort = 1, bool automatic = true)
    {
        shut();
        m_startup = std::make_unique<StartupSequence>(
            StartupEnvironment{workspace, QStringLiteral("CARTORIO-01"),
                               [](const QString &) { return false; }, executable},
            messages, clock);
        m_startup->createDataModule();
        Parametros record = m_startup->dataModule().parametros();
        record.Cns = QStringLiteral("123456");
        record.CaminhoXml = workspace + QStringLiteral("/XML");
        record.CaminhoPdf = workspace + QStringLiteral("/PDF");
        record.QuantUpLoad = 3;
        record.Processo = automatic;
        m_startup->dataModule().postParametros(record);

        UploadConnection central
            = UploadConnection::forCentral({QStringLiteral("127.0.0.1"), centralPort, {}});
        // Ten-second limits let a stopped server be noticed well within the tests' 60 s waits.
        central.responseTimeoutSeconds = 10;
        central.stallTimeoutSeconds = 10;
        m_root = std::make_unique<ApplicationRoot>(
            *m_startup,
            ApplicationServices{MainWindowServices{&messages, &clock, &connection, &m_status,
                                                   &m_cnsPrompt, [] { return QStringLiteral("x"); },
                                                   [](const QUrl &) { return true; }},
                                &m_folders, &m_saveFile, central, nullptr, trayAvailable,
                                &notices});
        QCOMPARE(m_root->create(), StartupSequence::Outcome::Proceed);
        // Short settling and no document wait keep each pass quick.
        m_root->validation().setSettlingTime(200);
        m_root->validation().setDocumentWait(0);
        // Boxes raised during startup are dropped, so tests see only what follows.
        messages.clear();
    }

    // The program ends: the window, the run, the queue and the store go.
    void shut()
    {
        m_root.reset();
        m_startup.reset();
    }

    ApplicationRoot &root() { return *m_root; }
    DataModule &data() { return m_startup->dataModule(); }
    MainWindow &window() { return m_root->window(); }
    TrayIcon &tray() { return m_root->tray(); }
    ActivityStatus &activity() { return m_root->activity(); }

    // Each document holds its base name, so no two documents are identical.
    void drop(const QString &base, const QString &override)
    {
        QFile index(workspace + QStringLiteral("/XML/") + base + QStringLiteral(".xml"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write(IndexFixture::indexXml({override}).toUtf8());
        QFile document(workspace + QStringLiteral("/PDF/") + base + QStringLiteral(".pdf"));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write(QByteArray("%PDF-1.4\n%") + base.toLatin1() + QByteArray(30000, 'x'));
    }

    // Counts package markers in the named folder through `markersIn`.
    int waiting(const char *folder) const
    {
        return static_cast<int>(markersIn(workspace + u'/' + QLatin1String(folder)).size());
    }

    QStringList filesIn(const char *folder) const
    {
        return QDir(workspace + u'/' + QLatin1String(folder)).entryList(QDir::Files);
    }

    // Takes a drop folder away, as a share that went offline, or brings it back.
    bool takeAway(const char *folder)
    {
        return QDir(workspace).rename(QLatin1String(folder), QLatin1String(folder) + u'~');
    }
    bool bringBack(const char *folder)
    {
        return QDir(workspace).rename(QLatin1String(folder) + u'~', QLatin1String(folder));
    }

    // Moves only the injected clock; real timers still run at their own pace.
    void advanceClock(int seconds) { clock.set(clock.now().addSecs(seconds)); }

private:
    // Declared before the store and the root, so it is destroyed after them, once nothing holds
    // the folder's files.
    QTemporaryDir m_folder;

public:
    const QString workspace;
    // Empty unless a test sets it before `open`; the update test points it into the workspace.
    QString executable;
    // Read only by `open`, so it must be set before the first `open`.
    bool trayAvailable = false;
    test::RecordingMessageBoxes messages;
    // 12:00 on the test clock, which makes the hour's pause end at 13:00.
    test::FixedClock clock{QDateTime(QDate(2026, 12, 11), QTime(12, 0))};
    FixedConnectionProbe connection{true};
    RecordingNotices notices;

private:
    NoServiceStatus m_status;
    NoCnsPrompt m_cnsPrompt;
    NoFolderDialog m_folders;
    NoSaveFileDialog m_saveFile;
    std::unique_ptr<StartupSequence> m_startup;
    std::unique_ptr<ApplicationRoot> m_root;
};

} // namespace

// Each test builds its own `Office` and, where uploads matter, its own server, so no state passes
// from one test to the next.
class TrayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stateFollowsTheDropFoldersAndTheCentral();
    void outageIsToldOnceWhenItLastsFiveMinutes_data();
    void outageIsToldOnceWhenItLastsFiveMinutes();
    void passWithSeveralRefusalsIsToldOnce();
    void pauseHoldsUploadsAcrossARestartWhilePackingGoesOn();
    void hourlongPauseLetsRunningUploadsFinishAndEndsWithTheClock();
    void closingAsksOnceAndKeepsTheAnswer_data();
    void closingAsksOnceAndKeepsTheAnswer();
    void quitFromTheTrayEndsWithoutAsking();
    void startIntoTheTrayRunsTheFirstShowingOnce();
    void installedUpdateIsAnnouncedOnce();
    void everyStateHasAPictureOfItsOwn();
};

void TrayTest::initTestCase()
{
    // Windows closed by the tests must not end the test program's event loops.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Before the window is shown, sending is off and the state is `Stopped`; showing the window starts
// it.
void TrayTest::stateFollowsTheDropFoldersAndTheCentral()
{
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    Office office;
    office.open(server.port());
    QCOMPARE(office.activity().state(), State::Stopped);
    QVERIFY(
        office.tray().toolTip().startsWith(QStringLiteral("Tramora - Processo de envio parado")));
    office.window().show();
    QVERIFY(office.root().sending().isRunning());
    QTRY_COMPARE(office.activity().state(), State::Idle);
    QCOMPARE(office.tray().toolTip(),
             QStringLiteral("Tramora - Aguardando arquivos\nPreparados: 0   Transmitir: 0\n"
                            "Último envio: nenhum"));

    office.drop(QStringLiteral("a1"), QStringLiteral("NumeroAto=1"));
    QTRY_COMPARE_WITH_TIMEOUT(packagesAt(server), 1, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(office.activity().state(), State::Idle, 15000);
    // The uploads keep the world's time, not the office's test clock: the journal tells it.
    const std::optional<QDateTime> delivered = office.data().deliveries().lastDelivery();
    QVERIFY(delivered);
    QVERIFY2(office.tray().toolTip().endsWith(QStringLiteral("Último envio: ")
                                              + delivered->toString(u"dd/MM/yyyy HH:mm")),
             qPrintable(office.tray().toolTip()));

    // Each folder is taken away and brought back in turn; either one missing gives the same state
    // and tooltip.
    for (const char *folder : {"XML", "PDF"}) {
        QVERIFY(office.takeAway(folder));
        QTRY_COMPARE_WITH_TIMEOUT(office.activity().state(), State::WaitingForFolder, 15000);
        QVERIFY(office.tray().toolTip().startsWith(
            QStringLiteral("Tramora - Aguardando a pasta XML ou PDF")));
        QVERIFY(office.bringBack(folder));
        QTRY_COMPARE_WITH_TIMEOUT(office.activity().state(), State::Idle, 15000);
    }

    // The central goes away while a package waits for it, and comes back.
    server.stop();
    office.drop(QStringLiteral("a2"), QStringLiteral("NumeroAto=2"));
    QTRY_COMPARE_WITH_TIMEOUT(office.activity().state(), State::WaitingForCentral, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(
        office.tray().toolTip().contains(QStringLiteral("Preparados: 0   Transmitir: 1")), 15000);
    QVERIFY(office.tray().toolTip().startsWith(QStringLiteral("Tramora - Aguardando a Central")));
    QVERIFY(server.startAgain());
    QTRY_COMPARE_WITH_TIMEOUT(packagesAt(server), 2, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(office.activity().state(), State::Idle, 15000);

    // The workstation loses the internet altogether.
    office.connection.set(false);
    QTRY_COMPARE_WITH_TIMEOUT(office.activity().state(), State::WaitingForCentral, 15000);
    office.connection.set(true);
    QTRY_COMPARE_WITH_TIMEOUT(office.activity().state(), State::Idle, 15000);

    // Switched off by the office: stopped, whatever the folders say.
    office.root().sending().actIniciarEnvioExecute();
    QTRY_COMPARE(office.activity().state(), State::Stopped);
    // No message box was raised anywhere in this run.
    QVERIFY2(office.messages.shown().empty(), qPrintable(office.messages.texts().join(u'\n')));
}

// An empty `away` means the internet goes away instead of a folder. The expected state is carried
// as an int and compared as one.
void TrayTest::outageIsToldOnceWhenItLastsFiveMinutes_data()
{
    QTest::addColumn<QString>("away");
    QTest::addColumn<int>("state");
    QTest::newRow("no internet") << QString() << int(State::WaitingForCentral);
    QTest::newRow("index folder") << QStringLiteral("XML") << int(State::WaitingForFolder);
    QTest::newRow("document folder") << QStringLiteral("PDF") << int(State::WaitingForFolder);
}

void TrayTest::outageIsToldOnceWhenItLastsFiveMinutes()
{
    QFETCH(QString, away);
    QFETCH(int, state);
    Office office;
    office.open();
    office.window().show();
    QTRY_COMPARE(office.activity().state(), State::Idle);

    const QByteArray folder = away.toLatin1();
    const auto goAway = [&] {
        if (away.isEmpty())
            office.connection.set(false);
        else
            QVERIFY(office.takeAway(folder.constData()));
    };
    const auto comeBack = [&] {
        if (away.isEmpty())
            office.connection.set(true);
        else
            QVERIFY(office.bringBack(folder.constData()));
    };

    goAway();
    QTRY_COMPARE_WITH_TIMEOUT(int(office.activity().state()), state, 15000);
    // 290 s on the clock plus 4 s of real waiting must bring no notice. The next 10 s make 300 s,
    // the five minutes that bring exactly one notice.
    office.advanceClock(4 * 60 + 50);
    QTest::qWait(4000);
    QCOMPARE(office.notices.count(), 0);
    office.advanceClock(10);
    QTRY_COMPARE_WITH_TIMEOUT(office.notices.count(), 1, 15000);
    QCOMPARE(office.notices.texts(Topic::Outage).size(), 1);
    // The outage goes on for hours: told once.
    office.advanceClock(3 * 60 * 60);
    QTest::qWait(4000);
    QCOMPARE(office.notices.count(), 1);

    // A click on it opens the window on the tab that shows the connection and the folders.
    office.window().hide();
    // The window is put on another tab first, so the click is what moves it to `Validation`.
    office.window().pgcControle()->setCurrentIndex(MainWindow::Presentation);
    office.tray().noticeClicked();
    QVERIFY(office.window().isVisible());
    QCOMPARE(office.window().pgcControle()->currentIndex(), int(MainWindow::Validation));

    // Over, and a new one later: told again.
    comeBack();
    QTRY_COMPARE_WITH_TIMEOUT(office.activity().state(), State::Idle, 15000);
    goAway();
    QTRY_COMPARE_WITH_TIMEOUT(int(office.activity().state()), state, 15000);
    // The second outage reaches five minutes in one step and gives the second notice.
    office.advanceClock(5 * 60);
    QTRY_COMPARE_WITH_TIMEOUT(office.notices.count(), 2, 15000);
    office.messages.clear(); // the error boxes of a tab opened on a missing folder
}

// Three sets name other offices and are refused; `a1` is accepted. Six files in `Recusado` are the
// three refused pairs.
void TrayTest::passWithSeveralRefusalsIsToldOnce()
{
    Office office;
    office.drop(QStringLiteral("r1"), QStringLiteral("CnjCartorio=654321"));
    office.drop(QStringLiteral("r2"), QStringLiteral("CnjCartorio=654322"));
    office.drop(QStringLiteral("r3"), QStringLiteral("CnjCartorio=654323"));
    office.drop(QStringLiteral("a1"), QStringLiteral("NumeroAto=1"));
    office.open();
    QSignalSpy passes(&office.root().validation(), &ValidationRun::passFinished);
    office.window().show();
    QTRY_COMPARE_WITH_TIMEOUT(office.filesIn("Recusado").size(), 6, 60000);
    QTRY_VERIFY(passes.count() >= 1);
    // The extra 5 s would let a second notice for the same pass show up before the count is
    // checked.
    QTest::qWait(5000);

    QCOMPARE(office.notices.count(), 1);
    QCOMPARE(office.notices.texts(Topic::Refusals),
             QStringList{QStringLiteral("3 conjuntos de arquivos foram recusados. Veja os motivos "
                                        "na aba 05 - Inconsistência(s).")});

    // One more refused set in a later pass: one more notice, in the singular.
    office.drop(QStringLiteral("r4"), QStringLiteral("CnjCartorio=654324"));
    // Eight files: the fourth refused pair joins the first three.
    QTRY_COMPARE_WITH_TIMEOUT(office.filesIn("Recusado").size(), 8, 60000);
    QTRY_COMPARE(office.notices.count(), 2);
    QCOMPARE(office.notices.texts(Topic::Refusals).last(),
             QStringLiteral("1 conjunto de arquivos foi recusado. Veja os motivos na aba 05 - "
                            "Inconsistência(s)."));

    office.window().hide();
    office.tray().noticeClicked();
    QVERIFY(office.window().isVisible());
    // A refusal notice opens the window on the `History` tab.
    QCOMPARE(office.window().pgcControle()->currentIndex(), int(MainWindow::History));
}

void TrayTest::pauseHoldsUploadsAcrossARestartWhilePackingGoesOn()
{
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    Office office;
    office.open(server.port());
    office.window().show();
    QLabel *label = office.window().validationTab()->pauseNotice();
    QVERIFY(label->isHidden());
    // Before any pause, only the pause actions can be used and resume cannot.
    QVERIFY(!office.tray().resumeAction()->isEnabled());

    office.tray().pauseUntilResumedAction()->trigger();
    const QString paused = QStringLiteral("Envio pausado até ser retomado");
    QCOMPARE(label->text(), paused);
    QVERIFY(!label->isHidden());
    QVERIFY(!office.tray().pauseForAnHourAction()->isEnabled());
    QVERIFY(!office.tray().pauseUntilResumedAction()->isEnabled());
    QVERIFY(office.tray().resumeAction()->isEnabled());
    QTRY_COMPARE(office.activity().state(), State::Paused);
    QVERIFY(office.tray().toolTip().startsWith(QStringLiteral("Tramora - ") + paused));

    // The set is judged and packed; the package stays in Preparados.
    office.drop(QStringLiteral("a1"), QStringLiteral("NumeroAto=1"));
    // While paused, packing still runs: the set is judged and its package marker appears in
    // `Preparados`.
    QTRY_COMPARE_WITH_TIMEOUT(office.waiting("Preparados"), 1, 60000);
    // Seven seconds with nothing uploaded shows the pause holds the package back.
    QTest::qWait(7000);
    QCOMPARE(packagesAt(server), 0);
    QCOMPARE(office.waiting("Preparados"), 1);
    QTRY_VERIFY(office.tray().toolTip().contains(QStringLiteral("Preparados: 1   Transmitir: 0")));

    // A restart keeps the pause.
    office.open(server.port());
    office.window().show();
    QVERIFY(office.root().sending().isRunning());
    QVERIFY(office.root().pause().isPaused());
    QCOMPARE(office.window().validationTab()->pauseNotice()->text(), paused);
    QVERIFY(office.tray().resumeAction()->isEnabled());
    // An outage meanwhile comes first; the pause is still told.
    office.connection.set(false);
    QTRY_COMPARE_WITH_TIMEOUT(office.activity().state(), State::WaitingForCentral, 15000);
    // During an outage, the tooltip names the outage first and the pause on the next line.
    QVERIFY2(office.tray().toolTip().startsWith(
                 QStringLiteral("Tramora - Aguardando a Central\nEnvio pausado\n")),
             qPrintable(office.tray().toolTip()));
    office.connection.set(true);
    QTRY_COMPARE_WITH_TIMEOUT(office.activity().state(), State::Paused, 15000);
    QCOMPARE(packagesAt(server), 0);

    office.tray().resumeAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(packagesAt(server), 1, 60000);
    QVERIFY(office.window().validationTab()->pauseNotice()->isHidden());
    QVERIFY(office.tray().pauseForAnHourAction()->isEnabled());

    // Resumed is kept too.
    office.open(server.port());
    QVERIFY(!office.root().pause().isPaused());
    QVERIFY2(office.messages.shown().empty(), qPrintable(office.messages.texts().join(u'\n')));
}

void TrayTest::hourlongPauseLetsRunningUploadsFinishAndEndsWithTheClock()
{
    // A 4-second delay before the server takes the marker keeps the first upload running when the
    // pause starts.
    FtpsTestServer::Options slow;
    slow.markerDelaySeconds = 4;
    FtpsTestServer server(slow);
    QVERIFY(server.isRunning());
    Office office;
    office.open(server.port());
    office.window().show();

    office.drop(QStringLiteral("a1"), QStringLiteral("NumeroAto=1"));
    // The pause is triggered only once a worker is busy, so the upload under way is what this
    // checks.
    QTRY_VERIFY_WITH_TIMEOUT(office.root().sending().activeWorkers() > 0, 60000);
    office.tray().pauseForAnHourAction()->trigger();
    QCOMPARE(office.window().validationTab()->pauseNotice()->text(),
             QStringLiteral("Envio pausado até 13:00"));
    // The upload under way finishes.
    QTRY_COMPARE_WITH_TIMEOUT(packagesAt(server), 1, 30000);

    office.drop(QStringLiteral("a2"), QStringLiteral("NumeroAto=2"));
    QTRY_COMPARE_WITH_TIMEOUT(office.waiting("Preparados"), 1, 60000);
    // 59 minutes on from 12:00, the pause still holds the second package.
    office.advanceClock(59 * 60);
    QTest::qWait(7000);
    QCOMPARE(packagesAt(server), 1);
    QVERIFY(office.root().pause().isPaused());

    // One more minute reaches 13:00; the pause ends by itself and the second package goes up.
    office.advanceClock(60);
    QTRY_VERIFY_WITH_TIMEOUT(!office.root().pause().isPaused(), 5000);
    QTRY_VERIFY(office.window().validationTab()->pauseNotice()->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(packagesAt(server), 2, 60000);
    office.open(server.port());
    QVERIFY(!office.root().pause().isPaused());
}

// Columns: whether a tray exists, whether sending is automatic, the answer given to the question,
// and whether the question is expected and the window kept. The question comes only with a tray
// and automatic sending, and then `kept` follows the answer.
void TrayTest::closingAsksOnceAndKeepsTheAnswer_data()
{
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("kept");
    QTest::newRow("tray, automatic, keep") << true << true << true << true << true;
    QTest::newRow("tray, automatic, close") << true << true << false << true << false;
    QTest::newRow("tray, manual") << true << false << true << false << false;
    QTest::newRow("no tray, automatic") << false << true << true << false << false;
}

void TrayTest::closingAsksOnceAndKeepsTheAnswer()
{
    QFETCH(bool, tray);
    QFETCH(bool, automatic);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, kept);
    Office office;
    office.trayAvailable = tray;
    office.messages.answerConfirmationsWith(answer);

    // Closed three times: twice in one run of the program, once after a restart.
    for (int close = 0; close < 3; ++close) {
        if (close != 1)
            office.open(1, automatic);
        office.window().show();
        QSignalSpy closed(&office.window(), &MainWindow::closedForGood);
        office.messages.clear();
        // A window kept in the tray refuses the close, so `close` returns false.
        QCOMPARE(office.window().close(), !kept);
        QVERIFY(!office.window().isVisible());
        QCOMPARE(closed.count(), kept ? 0 : 1);
        const bool askedNow = !office.messages.shown().empty();
        QCOMPARE(askedNow, asked && close == 0);
        if (askedNow) {
            QCOMPARE(office.messages.shown().size(), std::size_t(1));
            QCOMPARE(office.messages.shown().front().kind,
                     test::RecordingMessageBoxes::Shown::Confirmation);
            QCOMPARE(office.messages.shown().front().text, CloseToTray::question());
        }
        // Kept in the tray, everything goes on.
        if (kept)
            QVERIFY(office.root().sending().isRunning());
    }
}

// Quitting from the tray raises no question and stores no close-to-tray preference.
void TrayTest::quitFromTheTrayEndsWithoutAsking()
{
    Office office;
    office.trayAvailable = true;
    office.messages.answerConfirmationsWith(true);
    office.open(1, true);
    office.window().show();
    QSignalSpy closed(&office.window(), &MainWindow::closedForGood);
    office.messages.clear();
    office.tray().quitAction()->trigger();
    // What the application's quit does to its windows.
    QVERIFY(office.window().close());
    QCOMPARE(closed.count(), 1);
    QVERIFY(office.messages.shown().empty());
    QVERIFY(!office.data().preferencias().value(CloseToTray::storeKey()));
}

void TrayTest::startIntoTheTrayRunsTheFirstShowingOnce()
{
    Office office;
    office.trayAvailable = true;
    office.open();
    // Starting hidden still starts sending, and the state settles to `Idle` without the window
    // being shown.
    QCOMPARE(office.window().startHidden(), StartupSequence::Outcome::Proceed);
    QVERIFY(!office.window().isVisible());
    QVERIFY(office.root().sending().isRunning());
    QTRY_COMPARE(office.activity().state(), State::Idle);

    // Opened from the tray later: the first showing's steps do not run again (they would
    // switch the process off).
    office.tray().openAction()->trigger();
    QVERIFY(office.window().isVisible());
    QVERIFY(office.root().sending().isRunning());
    QVERIFY(office.messages.shown().empty());

    // Quitting from the tray emits `quitRequested` exactly once.
    QSignalSpy quit(&office.window(), &MainWindow::quitRequested);
    office.tray().quitAction()->trigger();
    QCOMPARE(quit.count(), 1);
}

// The journal in `Data/Atualizacao.txt` names the version an update put in place. `executable` is
// set before the first `open`.
void TrayTest::installedUpdateIsAnnouncedOnce()
{
    Office office;
    office.executable = office.workspace + QStringLiteral("/tramora");
    const auto journal = [&](const QString &version) {
        QFile file(office.workspace + QStringLiteral("/Data/Atualizacao.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(version.toUtf8() + '\n');
    };

    office.open();
    QCOMPARE(office.notices.count(), 0);
    // An update that did not take: the program running is not the one it put in place.
    journal(QStringLiteral("9.9.9.9"));
    office.open();
    QCOMPARE(office.notices.count(), 0);

    // A journal naming the running version brings one Update notice, which opens the window on the
    // `About` tab.
    journal(applicationVersion());
    office.open();
    QCOMPARE(office.notices.texts(Topic::Update),
             QStringList{QStringLiteral("O Tramora foi atualizado para a versão %1.")
                             .arg(applicationVersion())});
    office.tray().noticeClicked();
    QVERIFY(office.window().isVisible());
    QCOMPARE(office.window().pgcControle()->currentIndex(), int(MainWindow::About));

    // Two more starts add no notice, so the update is announced once.
    office.open();
    office.open();
    QCOMPARE(office.notices.count(), 1);
}

void TrayTest::everyStateHasAPictureOfItsOwn()
{
    const QList<State> states{State::Stopped,
                              State::Failed,
                              State::WaitingForFolder,
                              State::WaitingForCentral,
                              State::Paused,
                              State::Sending,
                              State::Idle};
    // Each state's 16×16 picture must exist and differ from those of the states before it. On
    // failure, the message is the state's number.
    QList<QImage> pictures;
    for (const State state : states) {
        const QImage picture = trayPicture(state).pixmap(16, 16).toImage();
        QVERIFY(!picture.isNull());
        QVERIFY2(!pictures.contains(picture), qPrintable(QString::number(int(state))));
        pictures << picture;
    }
}

QTEST_MAIN(TrayTest)
#include "tst_tray.moc"

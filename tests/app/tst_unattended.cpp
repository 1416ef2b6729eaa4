/*
 * End-to-end test that starts the whole application against a local FTPS test server and checks
 * that automatic sending runs with nobody at the window. Every dialog, prompt and message box is
 * replaced by a refusing or recording double. The connection probe is a switchable double, and the
 * clock is fixed. The test builds a workspace in a temporary folder, posts the office's parameters
 * and creates the application root. It then drops two waves of index/document pairs and waits for
 * the server to hold the packages. Last, it checks the drained folders, the refused pair,
 * deliveries-tab searches and the connection indicator.
 */
#include "ApplicationRoot.h"
#include "CnsPrompt.h"
#include "ConnectionIndicator.h"
#include "ConnectionProbe.h"
#include "DeliveriesTab.h"
#include "DeliveryChart.h"
#include "FtpsTestServer.h"
#include "IndexFixture.h"
#include "TestSupport.h"
#include "UnansweredDialogs.h"
#include "ValidationTab.h"

#include "common/FolderDialog.h"
#include "common/SaveFileDialog.h"
#include "history/DeliveryListModel.h"
#include "history/PeriodFields.h"
#include "transmission/SendQueue.h"
#include "update/ServiceStatus.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace tramora;
using tramora::test::FtpsTestServer;
using tramora::test::IndexFixture;
using tramora::test::NoCnsPrompt;
using tramora::test::NoFolderDialog;
using tramora::test::NoSaveFileDialog;

namespace {

// Sorted names of the regular files in a folder. A folder that does not exist gives an empty list,
// which the drain checks below treat as empty.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Counts the zip packages the server holds under its ftp3 folder. It is polled repeatedly by the
// QTRY macros, so it only reads the directory.
int packagesAt(const FtpsTestServer &server)
{
    return static_cast<int>(
        QDir(server.root() + QStringLiteral("/ftp3")).entryList({QStringLiteral("*.zip")}).size());
}

} // namespace

class UnattendedTest : public QObject
{
    Q_OBJECT

private slots:
    void automaticModeSendsEveryWaveWithNobodyThere();

private:
    void drop(const QString &workspace, const QString &base, const QStringList &overrides);
};

// Writes base.xml into XML and base.pdf into PDF. The index comes from the fixture with the given
// field overrides.
void UnattendedTest::drop(const QString &workspace, const QString &base,
                          const QStringList &overrides)
{
    QFile index(workspace + QStringLiteral("/XML/") + base + QStringLiteral(".xml"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(IndexFixture::indexXml(overrides).toUtf8());
    QFile document(workspace + QStringLiteral("/PDF/") + base + QStringLiteral(".pdf"));
    QVERIFY(document.open(QIODevice::WriteOnly));
    // The document carries its base name before 30000 'x' bytes, so each document's bytes differ:
    // "a1" gives "%PDF-1.4\n%a1" followed by the padding.
    document.write(QByteArray("%PDF-1.4\n%") + base.toLatin1() + QByteArray(30000, 'x'));
}

void UnattendedTest::automaticModeSendsEveryWaveWithNobodyThere()
{
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    QTemporaryDir folder;
    const QString workspace = folder.path();
    QVERIFY(QDir().mkpath(workspace + QStringLiteral("/XML")));
    QVERIFY(QDir().mkpath(workspace + QStringLiteral("/PDF")));
    QVERIFY(QDir().mkpath(workspace + QStringLiteral("/Data")));
    // The shared test CA file is copied into the workspace's Data folder before startup, under the
    // name CentralCA.pem.
    QVERIFY(QFile::copy(test::TestCertificates::shared().caFile(),
                        workspace + QStringLiteral("/Data/CentralCA.pem")));

    test::RecordingMessageBoxes messages;
    // With the clock fixed, time-derived values stay repeatable. The deliveries search below uses
    // the real date instead.
    test::FixedClock clock(QDateTime(QDate(2026, 12, 11), QTime(12, 0)));
    FixedConnectionProbe connection(true);
    NoServiceStatus status;
    NoCnsPrompt cnsPrompt;
    NoFolderDialog folders;
    NoSaveFileDialog saveFile;
    StartupSequence startup(
        {workspace, QStringLiteral("CARTORIO-01"), [](const QString &) { return false; }}, messages,
        clock);
    startup.createDataModule();
    Parametros record = startup.dataModule().parametros();
    record.Cns = QStringLiteral("123456");
    record.CaminhoXml = workspace + QStringLiteral("/XML");
    record.CaminhoPdf = workspace + QStringLiteral("/PDF");
    record.QuantUpLoad = 3;
    record.Processo = true;
    // The parameters are posted before the root is created, so the application starts with this
    // office, these drop folders and the process switched on.
    startup.dataModule().postParametros(record);

    UploadConnection central
        = UploadConnection::forCentral({QStringLiteral("127.0.0.1"), server.port(), {}});
    // Both timeouts stay well under the 90-second waits below, so a stalled transfer cannot use up
    // a whole wave's wait.
    central.responseTimeoutSeconds = 10;
    central.stallTimeoutSeconds = 10;
    ApplicationRoot root(
        startup,
        ApplicationServices{MainWindowServices{&messages, &clock, &connection, &status, &cnsPrompt,
                                               [] { return QStringLiteral("x"); },
                                               [](const QUrl &) { return true; }},
                            &folders, &saveFile, central});
    // The root must report Proceed before a window exists to show. The sending check below needs
    // no user action after this.
    QCOMPARE(root.create(), StartupSequence::Outcome::Proceed);
    // The failed version question at start says nothing; everything after must say nothing.
    messages.clear();
    root.window().show();
    QVERIFY(root.sending().isRunning());

    drop(workspace, QStringLiteral("a1"), {QStringLiteral("NumeroAto=1")});
    drop(workspace, QStringLiteral("a2"), {QStringLiteral("NumeroAto=2")});
    drop(workspace, QStringLiteral("a3"), {QStringLiteral("NumeroAto=3")});
    // r1 names another office, so only three of the four pairs can become packages; the wait
    // therefore expects three.
    drop(workspace, QStringLiteral("r1"), {QStringLiteral("CnjCartorio=654321")});
    QTRY_COMPARE_WITH_TIMEOUT(packagesAt(server), 3, 90000);

    // Later in the day, with nobody at the window: the process is still on and sends again.
    QTest::qWait(15000);
    QVERIFY(root.sending().isRunning());
    drop(workspace, QStringLiteral("b1"), {QStringLiteral("NumeroAto=11")});
    drop(workspace, QStringLiteral("Escritura_0042"), {QStringLiteral("NumeroAto=12")});
    drop(workspace, QStringLiteral("b3"), {QStringLiteral("NumeroAto=13")});
    QTRY_COMPARE_WITH_TIMEOUT(packagesAt(server), 6, 90000);
    // The Transmitir folder can still hold files after the server count is reached, so it gets its
    // own wait.
    QTRY_VERIFY_WITH_TIMEOUT(filesIn(workspace + QStringLiteral("/Transmitir")).isEmpty(), 30000);

    QVERIFY2(messages.shown().empty(), qPrintable(messages.texts().join(u'\n')));
    // Each waiting folder is checked on its own, and its name is the failure message.
    for (const char *waiting : {"XML", "PDF", "Temp", "Preparados", "Transmitir"})
        QVERIFY2(filesIn(workspace + u'/' + QLatin1String(waiting)).isEmpty(), waiting);
    QCOMPARE(filesIn(workspace + QStringLiteral("/Recusado")),
             (QStringList{QStringLiteral("r1.pdf"), QStringLiteral("r1.xml")}));

    // Every package the central confirmed is in the deliveries tab, each act found by its name.
    // Its upload ended by the workstation's own clock, which the window's does not fix.
    QTabWidget *tabs = root.window().pgcControle();
    tabs->setCurrentIndex(MainWindow::Deliveries);
    auto *deliveries = qobject_cast<DeliveriesTab *>(tabs->currentWidget());
    QVERIFY(deliveries);
    // The period runs from yesterday to tomorrow by the real date. That one-day margin on each
    // side covers a run that crosses midnight.
    const QDate today = QDate::currentDate();
    deliveries->periodoDe()->setText(PeriodFields::text(today.addDays(-1)));
    deliveries->periodoAte()->setText(PeriodFields::text(today.addDays(1)));
    deliveries->search();
    const QAbstractItemModel *listed = deliveries->list()->model();
    // Six rows match the six packages sent. The refused r1 pair is not listed.
    QCOMPARE(listed->rowCount(), 6);
    QCOMPARE(deliveries->chart()->totalDelivered(), 6);
    QString act;
    const QModelIndex first = listed->index(0, 0);
    // This walks the first row's children; the last child whose name ends in .xml is kept as the
    // act to search for.
    for (int row = 0; row < listed->rowCount(first); ++row) {
        const QString name = listed->index(row, 0, first).data().toString();
        if (name.endsWith(QStringLiteral(".xml")))
            act = name;
    }
    QVERIFY(!act.isEmpty());
    deliveries->busca()->setText(act);
    deliveries->search();
    // A search matching one act leaves one row and makes it current, so currentIndex holds the
    // found act.
    QCOMPARE(listed->rowCount(), 1);
    QCOMPARE(deliveries->list()->currentIndex().data().toString(), act);
    // Packed under the package's names, an act is found by the name the office dropped it as.
    deliveries->busca()->setText(QStringLiteral("escritura_0042"));
    deliveries->search();
    QCOMPARE(listed->rowCount(), 1);
    const QModelIndex found = deliveries->list()->currentIndex();
    // The lower-case search still finds the act. The row is shown under a package name starting
    // with the office number 123456_, while the OfficeName column keeps the dropped name.
    QVERIFY(found.data().toString().startsWith(QStringLiteral("123456_")));
    QCOMPARE(found.siblingAtColumn(DeliveryListModel::OfficeName).data().toString(),
             QStringLiteral("Escritura_0042.xml"));
    QVERIFY2(messages.shown().empty(), qPrintable(messages.texts().join(u'\n')));
    // Delivered, the packages leave no names waiting behind them.
    QVERIFY(startup.dataModule().originalNames().packages().isEmpty());

    // The indicator follows the connection on every send tick, not only at start.
    ConnectionIndicator *indicator = root.window().validationTab()->indicator();
    QVERIFY(indicator->isOnline());
    // Each switch of the probe must reach the indicator within 10 seconds, in both directions.
    connection.set(false);
    QTRY_VERIFY_WITH_TIMEOUT(!indicator->isOnline(), 10000);
    connection.set(true);
    QTRY_VERIFY_WITH_TIMEOUT(indicator->isOnline(), 10000);
}

QTEST_MAIN(UnattendedTest)
#include "tst_unattended.moc"

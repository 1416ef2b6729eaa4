/*
 * Qt Test suite for the main window, driven from outside through scripted services. Each test
 * builds a Fixture, which creates a startup sequence over a temporary folder, posts a parameter
 * record, and builds the window with recording message boxes, a fixed clock, a switchable
 * connection probe, a scripted central status and a scripted CNS prompt. The window's send,
 * history and deliveries hooks are wired to plain counters. FormCreate runs before any test body.
 * Tests then switch tabs, call FormShow, press keys or click, and check the recorded messages, the
 * counters, the status panels and the files left on disk.
 */
#include "AboutTab.h"
#include "CnsDialog.h"
#include "ConnectionIndicator.h"
#include "ConnectionProbe.h"
#include "FileListBox.h"
#include "FileNameAlignment.h"
#include "FilesTab.h"
#include "HangingShare.h"
#include "HoverLink.h"
#include "MainWindow.h"
#include "OfficeTab.h"
#include "PresentationTab.h"
#include "StatusLogin.h"
#include "SvgPicture.h"
#include "TestSupport.h"
#include "ValidationTab.h"

#include "update/ServiceStatus.h"
#include "workspace/NetworkPath.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tramora;

namespace {

// Answers the central's questions as the test sets them and counts what was asked.
class ScriptedServiceStatus final : public ServiceStatus
{
public:
    ServiceVerdict checkAtStart(const QString &cns, const QString &appVersion, bool Processo,
                                QString &lVersion) override
    {
        ++asked;
        askedCns = cns;
        askedInAutomaticMode = Processo;
        // value_or replaces only a disengaged optional. An engaged empty string is passed out as
        // empty, which the "version unknown" row relies on.
        lVersion = published.value_or(appVersion);
        return verdict;
    }

    std::optional<QString> published; // none: the running version
    // Proceed by default, so tests that never set a verdict let startup carry on.
    ServiceVerdict verdict = ServiceVerdict::Proceed;
    QString askedCns;
    bool askedInAutomaticMode = false;
    // Tests expect 0 when FormShow runs offline and 1 after a single FormShow or first showing.
    int asked = 0;
};

// Stands in for the dialog that asks for a missing CNS. A disengaged answer plays the user
// cancelling.
class ScriptedCnsPrompt final : public CnsPrompt
{
public:
    // Counts every question, so tests can prove the prompt stays silent when a CNS is already
    // stored.
    std::optional<QString> askCns() override
    {
        ++asked;
        return answer;
    }
    std::optional<QString> answer;
    int asked = 0;
};

// Creates the parent folders first, so nested paths such as a file inside a folder named like the
// help file can be made in one call. The file gets one byte and is closed when the QFile leaves
// scope.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A workspace in a temporary folder and the window over it, with every outside service
// replaced by one the test drives.
struct Fixture
{
    // All workspace paths live under this folder, and it is removed on destruction. Being declared
    // first, it is destroyed last, after the window and startup that use it.
    QTemporaryDir folder;
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    // Starts online. Tests call set(false) to take the machine offline between checks.
    FixedConnectionProbe connection{true};
    ScriptedServiceStatus status;
    ScriptedCnsPrompt cnsPrompt;
    // Returned by the user-name service on each call. Clearing it makes the user panel show its
    // "not identified" text.
    QString userName = QStringLiteral("escrevente");
    QList<QUrl> opened;
    // Return value of the URL-opening service. Tests only read the recorded URLs.
    bool openSucceeds = true;
    int sendPresses = 0;
    int sendingListCleared = 0;
    QList<QDate> historyPeriods;
    int historySearches = 0;
    int deliveriesEntered = 0;
    // Declared after every service it is given, so it is destroyed before them.
    std::unique_ptr<StartupSequence> startup;
    // Holds raw pointers to the services above. Since it is declared last, it is destroyed first
    // and never outlives them.
    std::unique_ptr<MainWindow> window;

    // `edit` runs on the record after the default CNS and folders are set and before the record is
    // posted. Tests can therefore override Cns, Homolog, Processo or CaminhoXml, and the window
    // sees those values from its creation. The third StartupEnvironment member is a predicate that
    // answers false for every string.
    explicit Fixture(const std::function<void(Parametros &)> &edit = {})
    {
        startup = std::make_unique<StartupSequence>(
            StartupEnvironment{folder.path(), QStringLiteral("CARTORIO-01"),
                               [](const QString &) { return false; }},
            messages, clock);
        // Must come before dataModule() is read below.
        startup->createDataModule();
        Parametros record = startup->dataModule().parametros();
        record.Cns = QStringLiteral("123456");
        // Both lists point inside the temporary folder. The tab-change test expects no complaint
        // when nothing is removed, so these folders and "Preparados" exist once the fixture is
        // built.
        record.CaminhoXml = path(QStringLiteral("XML"));
        record.CaminhoPdf = path(QStringLiteral("PDF"));
        if (edit)
            edit(record);
        // Posted before the window is constructed, so FormCreate reads the edited record.
        startup->dataModule().postParametros(record);

        // The URL opener records every URL it gets, so tests check which help file or manual
        // address was opened without launching anything.
        window = std::make_unique<MainWindow>(*startup,
                                              MainWindowServices{&messages, &clock, &connection,
                                                                 &status, &cnsPrompt,
                                                                 [this] { return userName; },
                                                                 [this](const QUrl &url) {
                                                                     opened << url;
                                                                     return openSucceeds;
                                                                 }});
        // The first hook counts send presses and the second counts clears of the sending list.
        // Automatic mode online is expected to fire each once.
        window->setSendControls({[this] { ++sendPresses; }, [this] { ++sendingListCleared; }});
        // The history hooks record each period day handed to the tab and count each search it is
        // asked to run.
        window->setHistoryTab(
            new QWidget,
            {[this](const QDate &day) { historyPeriods << day; }, [this] { ++historySearches; }});
        // Counts each entry into the deliveries tab.
        window->setDeliveriesTab(new QWidget, [this] { ++deliveriesEntered; });
        // A failure here stops the fixture, and so the test, before its body runs.
        QCOMPARE(window->FormCreate(), StartupSequence::Outcome::Proceed);
    }

    QString path(const QString &relative) const { return folder.filePath(relative); }
    // Reads the text of one status-bar panel, including its trailing padding.
    QString panel(StatusLogin::Panel which) const { return window->statusLogin()->text(which); }
};

// Collects the texts of the selected items. The tests compare the result with either no name or
// exactly one.
QStringList selectedNames(const FileListBox *list)
{
    QStringList names;
    for (const QListWidgetItem *item : list->selectedItems())
        names << item->text();
    return names;
}

} // namespace

// Each private slot runs as one test. A slot ending in _data supplies rows to the slot of the same
// stem, which reads them with QFETCH.
class TestMainWindow final : public QObject
{
    Q_OBJECT

private slots:
    void showsTheFrameTabsAndDesignTexts();
    void homologationNoticeFollowsTheStore_data();
    void homologationNoticeFollowsTheStore();

    void formShowOnlineFillsTheStatusAndStartsAutomaticMode();
    void formShowOfflineShowsTheMessageAndStartsNothing();
    void firstShowingRunsFormShowOnce();
    void formShowFollowsTheCentralAnswers_data();
    void formShowFollowsTheCentralAnswers();
    void countdown_data();
    void countdown();

    void tabChangeReadsTheFoldersOrComplains_data();
    void tabChangeReadsTheFoldersOrComplains();
    void slowFolderIsNoMissingFolder();
    void listsShowTheirMasksOnly();
    void refreshButtonRereadsTheLists();
    void listsFollowEachOther_data();
    void listsFollowEachOther();
    void partnerSearchStartsAtTheSecondEntry();
    void enteringTheHistoryTabSearchesToday();
    void enteringTheDeliveriesTabEveryTimeTellsIt();
    void diagramTabsFollowTheMarkerFile();

    void cnsDialogTakesSixDigitsTypedTwice();
    void missingCnsIsAskedOnceAndStored_data();
    void missingCnsIsAskedOnceAndStored();

    void helpMovesTheLegacyFile_data();
    void helpMovesTheLegacyFile();

    void manualLinkHighlightsWhileHovered();
    void indicatorFollowsTheConnection();
    void centralOnLoopbackCountsAsOnline();
};

// Checks the window as built, before any FormShow: title, tab captions and order, banner,
// status-panel design texts, pictures, the About list and the read-only CNS field.
void TestMainWindow::showsTheFrameTabsAndDesignTexts()
{
    Fixture fixture;
    MainWindow &window = *fixture.window;
    // Compared exactly, the double space included.
    QCOMPARE(window.windowTitle(),
             QStringLiteral("Tramora - Aplicativo de envio  de Documentos das Serventias para "
                            "a Central de Informações da QuarelVR"));
    QTabWidget *tabs = window.pgcControle();
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    // "Sobre" comes before "06 - Enviados", so the deliveries tab is the last index.
    QCOMPARE(
        captions,
        (QStringList{QStringLiteral("Apresentação"), QStringLiteral("01 - Serventia"),
                     QStringLiteral("02 - Configuração"), QStringLiteral("03 - Arquivos"),
                     QStringLiteral("04 - Validação"), QStringLiteral("05 - Inconsistência(s)"),
                     QStringLiteral("Sobre"), QStringLiteral("06 - Enviados")}));
    // The presentation tab is current after creation.
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(window.Panel_PrincipalTopo()->height(), 105);
    QVERIFY(window.bannerText().startsWith(
        QStringLiteral("Central Eletrônica de Integração e Informações dos Serviços Notariais e "
                       "Registrais do Estado de ")));

    // Before the window is shown the panels hold their design texts.
    QCOMPARE(fixture.panel(StatusLogin::Date), QStringLiteral("Data: dd/mm/aaaa"));
    QCOMPARE(fixture.panel(StatusLogin::Version), QStringLiteral("Versão: xx.xx.xx.xx      "));
    QCOMPARE(fixture.panel(StatusLogin::WebVersion),
             QStringLiteral("Versão Web: xx.xx.xx.xx     "));
    QCOMPARE(fixture.panel(StatusLogin::User), QStringLiteral("Usuário:"));

    // Every picture comes from the program's resources.
    const QList<SvgPicture *> pictures = window.findChildren<SvgPicture *>();
    // Exactly four pictures must exist, and each must have loaded from resources.
    QCOMPARE(pictures.size(), 4);
    for (const SvgPicture *picture : pictures)
        QVERIFY(picture->isValid());

    // The About tab names nineteen approved integrations, each on its numbered line.
    QStringList approved;
    // The list is found by its group title. If no group matches, `approved` stays empty and the
    // size check below fails.
    for (const QGroupBox *group : window.aboutTab()->findChildren<QGroupBox *>()) {
        if (group->title() == QStringLiteral("Integração ja homologadas:"))
            approved = group->findChild<QLabel *>()->text().split(QLatin1Char('\n'));
    }
    QCOMPARE(approved.size(), 19);
    for (int line = 0; line < approved.size(); ++line)
        QVERIFY2(approved[line].startsWith(QString::number(line + 1) + QStringLiteral(" - ")),
                 qPrintable(approved[line]));
    QVERIFY(approved.contains(QStringLiteral("14 - SIRC - Sistema Nacional de Informação de ")));
    QCOMPARE(approved.last(), QStringLiteral("19 - SINTER - Sistema Nacional de Gestão de "));

    // The office's number is shown and cannot be edited there.
    QCOMPARE(window.officeTab()->cnsField()->text(), QStringLiteral("123456"));
    QVERIFY(window.officeTab()->cnsField()->isReadOnly());
}

// Rows show that "S" gives the red homologation notice, while both "N" and an absent value give
// the green production notice.
void TestMainWindow::homologationNoticeFollowsTheStore_data()
{
    QTest::addColumn<std::optional<QString>>("homolog");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("style");
    QTest::newRow("S") << std::optional<QString>(QStringLiteral("S"))
                       << QStringLiteral("Você está enviando arquivos de homologação!")
                       << QStringLiteral("color: red");
    QTest::newRow("N") << std::optional<QString>(QStringLiteral("N"))
                       << QStringLiteral("Você está enviando arquivos de produção!")
                       << QStringLiteral("color: green");
    QTest::newRow("NULL") << std::optional<QString>()
                          << QStringLiteral("Você está enviando arquivos de produção!")
                          << QStringLiteral("color: green");
}

void TestMainWindow::homologationNoticeFollowsTheStore()
{
    QFETCH(std::optional<QString>, homolog);
    QFETCH(QString, notice);
    QFETCH(QString, style);
    // No FormShow is called, so the notice is already set once FormCreate has returned.
    Fixture fixture([&](Parametros &record) { record.Homolog = homolog; });
    const QLabel *label = fixture.window->validationTab()->homologationNotice();
    QCOMPARE(label->text(), notice);
    QCOMPARE(label->styleSheet(), style);
}

// Online FormShow in automatic mode. It fills the four panels, presses send once, sets today's
// history period, returns to the first tab and clears the validating flag.
void TestMainWindow::formShowOnlineFillsTheStatusAndStartsAutomaticMode()
{
    // A machine set up in another language still shows the date as day/month/year.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The guard restores the system locale when the function returns, including the early return
    // of a failed check, so later tests are not affected.
    const auto restoreLocale = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    // Processo true is the automatic mode that FormShow passes to the central and acts on.
    Fixture fixture([](Parametros &record) { record.Processo = true; });
    fixture.clock.set(QDateTime(QDate(2021, 12, 10), QTime(15, 0)));
    // Set beforehand so the test proves FormShow clears it.
    fixture.startup->values().vValidandoArquivo = true;
    // Moved away from the first tab so the test proves FormShow returns there.
    fixture.window->pgcControle()->setCurrentIndex(MainWindow::About);
    // Clears what FormCreate recorded, so only FormShow's effects are checked.
    fixture.messages.clear();
    fixture.historyPeriods.clear();

    QCOMPARE(fixture.window->FormShow(), StartupSequence::Outcome::Proceed);
    const ProcessValues &values = fixture.startup->values();
    // On failure, every message shown is printed to explain why.
    QVERIFY2(fixture.messages.shown().empty(),
             qPrintable(fixture.messages.texts().join(QLatin1Char('\n'))));
    QCOMPARE(fixture.sendPresses, 1);
    QCOMPARE(fixture.sendingListCleared, 1);
    QCOMPARE(fixture.historyPeriods, QList<QDate>{QDate(2021, 12, 10)});
    QCOMPARE(fixture.window->pgcControle()->currentIndex(), 0);
    QVERIFY(!values.vValidandoArquivo);

    // `published` is unset, so the scripted status echoes the running version and the web-version
    // panel must show that same string.
    const QString running = values.appVersion;
    // Day comes before month even under the English default locale, followed by three padding
    // spaces.
    QCOMPARE(fixture.panel(StatusLogin::Date), QStringLiteral("Data: 10/12/2021   "));
    QCOMPARE(fixture.panel(StatusLogin::Version),
             QStringLiteral("Versão: ") + running + QStringLiteral("   "));
    QCOMPARE(fixture.panel(StatusLogin::WebVersion),
             QStringLiteral("Versão OLU: ") + running + QStringLiteral("   "));
    QCOMPARE(fixture.panel(StatusLogin::User), QStringLiteral("Usuário: escrevente   "));

    // The About tab: the central's version after the application's name, the eight dates.
    QVERIFY(fixture.window->aboutTab()->applicationText()->text().endsWith(
        QStringLiteral("para OLU.Versão OLU: ") + running + QStringLiteral("      ")));
    // Eight lines, each quoted and separated by a newline, with no trailing newline.
    QCOMPARE(fixture.window->aboutTab()->versionTable()->text(),
             QStringLiteral("Versão 1.3 = \"01/07/2016\"\nVersão 1.4 = \"30/05/2017\"\n"
                            "Versão 1.5 = \"30/06/2018\"\nVersão 1.6 = \"30/08/2019\"\n"
                            "Versão 1.7 = \"03/03/2020\"\nVersão 1.8 = \"30/06/2020\"\n"
                            "Versão 2.0 = \"24/01/2021\"\nVersão 3.0 = \"13/12/2021\""));
}

// Offline FormShow still returns Proceed. It shows one error text, never asks the central, sends
// nothing, and leaves the date and version panels at their design texts. The user and countdown
// panels are still filled.
void TestMainWindow::formShowOfflineShowsTheMessageAndStartsNothing()
{
    Fixture fixture([](Parametros &record) { record.Processo = true; });
    fixture.connection.set(false);
    fixture.userName.clear();
    fixture.messages.clear();
    fixture.historyPeriods.clear();

    QCOMPARE(fixture.window->FormShow(), StartupSequence::Outcome::Proceed);
    QCOMPARE(fixture.messages.texts(),
             QStringList{QStringLiteral("Falha na conexao com a internet, Verifique, pois não será "
                                        "possivel o envio dos arquivos para OLU ")});
    // Zero shows that the connection check happens before the central is asked.
    QCOMPARE(fixture.status.asked, 0);
    QCOMPARE(fixture.sendPresses, 0);
    QVERIFY(fixture.historyPeriods.isEmpty());
    QCOMPARE(fixture.panel(StatusLogin::Date), QStringLiteral("Data: dd/mm/aaaa"));
    QCOMPARE(fixture.panel(StatusLogin::Version), QStringLiteral("Versão: xx.xx.xx.xx      "));
    QCOMPARE(fixture.panel(StatusLogin::WebVersion),
             QStringLiteral("Versão Web: xx.xx.xx.xx     "));
    QCOMPARE(fixture.panel(StatusLogin::User), QStringLiteral("Usuário: não foi identificado   "));
    QVERIFY(
        fixture.panel(StatusLogin::Countdown).startsWith(QStringLiteral("ATENÇÃO - Falta(m) ")));
}

// Showing, hiding and showing again must run FormShow only on the first showing. The
// EndApplication verdict makes that run emit quitRequested once.
void TestMainWindow::firstShowingRunsFormShowOnce()
{
    Fixture fixture;
    fixture.status.verdict = ServiceVerdict::EndApplication;
    QSignalSpy quit(fixture.window.get(), &MainWindow::quitRequested);
    fixture.window->show();
    fixture.window->hide();
    fixture.window->show();
    QCOMPARE(fixture.status.asked, 1);
    QCOMPARE(quit.count(), 1);
}

// An empty `webVersionPanel` means the panel is not checked for that row.
void TestMainWindow::formShowFollowsTheCentralAnswers_data()
{
    QTest::addColumn<std::optional<QString>>("published");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("webVersionPanel");

    QTest::newRow("same version") << std::optional<QString>() << false << QString();
    // A newer published version together with EndApplication stands for every central answer that
    // ends the program.
    QTest::newRow("update, refused files or maintenance")
        << std::optional<QString>(QStringLiteral("9.9.9.9")) << true << QString();
    // An unknown published version leaves the running one, which the engine judges by.
    QTest::newRow("version unknown")
        << std::optional<QString>(QString()) << false << QStringLiteral("Versão OLU: 0.0.0.0   ");
}

// The verdict alone decides Quit or Proceed. The published version only feeds the web-version
// panel.
void TestMainWindow::formShowFollowsTheCentralAnswers()
{
    QFETCH(std::optional<QString>, published);
    QFETCH(bool, ends);
    QFETCH(QString, webVersionPanel);

    Fixture fixture([](Parametros &record) { record.Processo = true; });
    fixture.status.published = published;
    // Tying the verdict to `ends` keeps each row's version and verdict consistent.
    fixture.status.verdict = ends ? ServiceVerdict::EndApplication : ServiceVerdict::Proceed;
    QCOMPARE(fixture.window->FormShow(),
             ends ? StartupSequence::Outcome::Quit : StartupSequence::Outcome::Proceed);
    // The central is asked once, with the CNS posted by the fixture.
    QCOMPARE(fixture.status.asked, 1);
    QCOMPARE(fixture.status.askedCns, QStringLiteral("123456"));
    // An update in automatic mode must not wait for a click.
    QVERIFY(fixture.status.askedInAutomaticMode);
    // Automatic mode presses send only when startup proceeds.
    QCOMPARE(fixture.sendPresses, ends ? 0 : 1);
    // Checked by prefix only, so build numbers may vary.
    QVERIFY(fixture.startup->values().appVersion.startsWith(QLatin1String("3.0.")));
    if (!webVersionPanel.isEmpty())
        QCOMPARE(fixture.panel(StatusLogin::WebVersion), webVersionPanel);
}

// The expected texts show a count of 2 in the afternoon three calendar days ahead, 0 at any hour
// of the effective day, and the "in force" text from midnight of the next day. Each text is
// followed by eight blanks.
void TestMainWindow::countdown_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("expected");
    const QString blanks(8, QLatin1Char(' '));
    QTest::newRow("afternoon three days before")
        << QDateTime(QDate(2021, 12, 10), QTime(15, 0))
        << QStringLiteral("ATENÇÃO - Falta(m) 2 dias para adequação da VERSÃO 3.0") + blanks;
    QTest::newRow("on the effective day")
        << QDateTime(QDate(2021, 12, 13), QTime(9, 5, 7))
        << QStringLiteral("ATENÇÃO - Falta(m) 0 dias para adequação da VERSÃO 3.0") + blanks;
    QTest::newRow("the day after") << QDateTime(QDate(2021, 12, 14), QTime(0, 0))
                                   << QStringLiteral("Já está em vigor a VERSÃO 3.0") + blanks;
}

// FormShow's outcome is ignored. Only the countdown panel, computed from the fixed clock, is
// checked.
void TestMainWindow::countdown()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, expected);
    Fixture fixture;
    fixture.clock.set(now);
    fixture.window->FormShow();
    QCOMPARE(fixture.panel(StatusLogin::Countdown), expected);
}

// Entering Files or Validation checks the folders. A missing XML or PDF folder gives the same
// folders message, a missing "Preparados" gives the prepared message, and all three missing give
// both in that order. Office never checks.
void TestMainWindow::tabChangeReadsTheFoldersOrComplains_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("messages");
    const QString folders
        = QStringLiteral("A(s) Pasta(s) dos Arquivos XML e PDF nao foram Encontradas?");
    const QString prepared = QStringLiteral("A Pasta dos Arquivos Prepadados nao foi Encontrado?");
    QTest::newRow("files, all there") << int(MainWindow::Files) << QStringList() << QStringList();
    QTest::newRow("validation, all there")
        << int(MainWindow::Validation) << QStringList() << QStringList();
    QTest::newRow("no index folder")
        << int(MainWindow::Files) << QStringList{QStringLiteral("XML")} << QStringList{folders};
    QTest::newRow("no document folder")
        << int(MainWindow::Validation) << QStringList{QStringLiteral("PDF")}
        << QStringList{folders};
    QTest::newRow("no prepared folder")
        << int(MainWindow::Files) << QStringList{QStringLiteral("Preparados")}
        << QStringList{prepared};
    QTest::newRow("nothing there")
        << int(MainWindow::Files)
        << QStringList{QStringLiteral("XML"), QStringLiteral("PDF"), QStringLiteral("Preparados")}
        << QStringList{folders, prepared};
    QTest::newRow("other tab, nothing there")
        << int(MainWindow::Office)
        << QStringList{QStringLiteral("XML"), QStringLiteral("PDF"), QStringLiteral("Preparados")}
        << QStringList();
}

// Folders are removed after the fixture is built, and messages are cleared, so only the tab
// change's complaints are compared.
void TestMainWindow::tabChangeReadsTheFoldersOrComplains()
{
    QFETCH(int, tab);
    QFETCH(QStringList, missing);
    QFETCH(QStringList, messages);
    Fixture fixture;
    for (const QString &name : missing)
        QVERIFY(QDir(fixture.path(name)).removeRecursively());
    fixture.messages.clear();
    fixture.window->pgcControle()->setCurrentIndex(tab);
    QCOMPARE(fixture.messages.texts(), messages);
    // Every complaint must be shown as an error box.
    for (const auto &shown : fixture.messages.shown())
        QCOMPARE(shown.kind, test::RecordingMessageBoxes::Shown::Error);
}

// A busy computer or a share slow to answer gives no "folder not found" box: the list fills
// when the folder answers.
void TestMainWindow::slowFolderIsNoMissingFolder()
{
    // Skips with the helper's reason where a hanging share cannot be set up.
    test::HangingShare share;
    if (!share.isValid())
        QSKIP(test::HangingShare::whyInvalid());
    // Written through the backing store, so the file is visible at the mount point.
    touch(share.backing() + QStringLiteral("/slow.xml"));
    Fixture fixture([&](Parametros &record) { record.CaminhoXml = share.mountPoint(); });
    // The share stalls only after the fixture is built, so only the tab change meets it.
    share.hang();
    fixture.messages.clear();
    // The tab change must return while the share hangs, with no complaint and an empty list.
    fixture.window->pgcControle()->setCurrentIndex(MainWindow::Files);
    QVERIFY2(fixture.messages.texts().isEmpty(),
             qPrintable(fixture.messages.texts().join(QLatin1Char('\n'))));
    const FileListBox *list = fixture.window->filesTab()->FileListBox_XML();
    QVERIFY(list->fileNames().isEmpty());

    // Asked again while the first look still waits: one look, then the fresh one.
    touch(share.backing() + QStringLiteral("/later.xml"));
    // A second read is requested while the first still waits.
    fixture.window->refreshFileLists();
    share.answer();
    // QTRY_COMPARE keeps the event loop running until the list matches or its timeout passes. The
    // list must end with both names, including the file added after the first read began.
    QTRY_COMPARE(list->fileNames(),
                 (QStringList{QStringLiteral("later.xml"), QStringLiteral("slow.xml")}));
    QVERIFY(fixture.messages.texts().isEmpty());
}

// Shows each list's name filter. The XML list takes JSON, xml and txt in any case and skips hidden
// files, PDFs and a folder named like an index. The PDF list takes .pdf and .p7s. Prepared files
// are limited to the txt name shown.
void TestMainWindow::listsShowTheirMasksOnly()
{
    Fixture fixture;
    for (const char *name :
         {"XML/b.xml", "XML/a.JSON", "XML/c.txt", "XML/d.pdf", "XML/.e.xml", "PDF/b.pdf",
          "PDF/a.pdf.p7s", "PDF/c.xml", "Preparados/p.zip", "Preparados/p-pdf.txt"})
        touch(fixture.path(QString::fromLatin1(name)));
    // A folder with an index-like name must not be listed.
    QDir().mkpath(fixture.path(QStringLiteral("XML/folder.xml")));
    // Entering Validation fills the Files tab's lists as well as its own.
    fixture.window->pgcControle()->setCurrentIndex(MainWindow::Validation);

    QCOMPARE(
        fixture.window->filesTab()->FileListBox_XML()->fileNames(),
        (QStringList{QStringLiteral("a.JSON"), QStringLiteral("b.xml"), QStringLiteral("c.txt")}));
    QCOMPARE(fixture.window->filesTab()->FileListBox_PDF()->fileNames(),
             (QStringList{QStringLiteral("a.pdf.p7s"), QStringLiteral("b.pdf")}));
    QCOMPARE(fixture.window->validationTab()->FileListBox_Preparados()->fileNames(),
             QStringList{QStringLiteral("p-pdf.txt")});
    // Several index files can be selected at once, but only one document.
    QCOMPARE(fixture.window->filesTab()->FileListBox_XML()->selectionMode(),
             QAbstractItemView::ExtendedSelection);
    QCOMPARE(fixture.window->filesTab()->FileListBox_PDF()->selectionMode(),
             QAbstractItemView::SingleSelection);
}

// The refresh button rereads the folders without a tab change: a file added after entry shows up
// after one click.
void TestMainWindow::refreshButtonRereadsTheLists()
{
    Fixture fixture;
    fixture.window->pgcControle()->setCurrentIndex(MainWindow::Files);
    QVERIFY(fixture.window->filesTab()->FileListBox_XML()->fileNames().isEmpty());
    touch(fixture.path(QStringLiteral("XML/Ato1.xml")));
    QTest::mouseClick(fixture.window->filesTab()->refreshButton(), Qt::LeftButton);
    QCOMPARE(fixture.window->filesTab()->FileListBox_XML()->fileNames(),
             QStringList{QStringLiteral("Ato1.xml")});
}

// `fromDocument` picks the clicked list. Partners are matched by base name without regard to case.
// Ato10.pdf finds Ato10.xml, not the shorter Ato1.xml. An index with no document leaves the other
// list empty.
void TestMainWindow::listsFollowEachOther_data()
{
    QTest::addColumn<bool>("fromDocument");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("partner");
    QTest::newRow("signed document")
        << true << QStringLiteral("Ato1.pdf.p7s") << QStringList{QStringLiteral("Ato1.xml")};
    QTest::newRow("plain document")
        << true << QStringLiteral("ato2.PDF") << QStringList{QStringLiteral("Ato2.xml")};
    QTest::newRow("longer name is not a partner")
        << true << QStringLiteral("Ato10.pdf") << QStringList{QStringLiteral("Ato10.xml")};
    QTest::newRow("index") << false << QStringLiteral("Ato1.xml")
                           << QStringList{QStringLiteral("Ato1.pdf.p7s")};
    QTest::newRow("index without document") << false << QStringLiteral("Ato3.xml") << QStringList();
}

void TestMainWindow::listsFollowEachOther()
{
    QFETCH(bool, fromDocument);
    QFETCH(QString, chosen);
    QFETCH(QStringList, partner);
    Fixture fixture;
    // Names are created out of order, so rows are located by name below rather than by position.
    for (const char *name : {"XML/Ato1.xml", "XML/Ato10.xml", "XML/Ato2.xml", "XML/Ato3.xml",
                             "PDF/Ato10.pdf", "PDF/Ato1.pdf.p7s", "PDF/ato2.PDF"})
        touch(fixture.path(QString::fromLatin1(name)));
    fixture.window->pgcControle()->setCurrentIndex(MainWindow::Files);
    FileListBox *xml = fixture.window->filesTab()->FileListBox_XML();
    FileListBox *pdf = fixture.window->filesTab()->FileListBox_PDF();
    // A stale choice in the other list must go when no partner is found.
    xml->selectOnly(1);
    pdf->selectOnly(0);

    FileListBox *from = fromDocument ? pdf : xml;
    FileListBox *to = fromDocument ? xml : pdf;
    const int row = int(from->fileNames().indexOf(chosen));
    QVERIFY(row >= 0);
    // A real click in the viewport goes through the list's own selection handling, which is what
    // moves the partner selection.
    QTest::mouseClick(from->viewport(), Qt::LeftButton, {},
                      from->visualItemRect(from->item(row)).center());
    // The current path is the configured folder joined with the chosen name.
    QCOMPARE(
        from->currentFilePath(),
        fixture.path((fromDocument ? QStringLiteral("PDF/") : QStringLiteral("XML/")) + chosen));
    // An exact compare, so the stale selection made earlier must be gone.
    QCOMPARE(selectedNames(to), partner);
}

// The helpers are checked directly. With two candidates that both start "Ato1", the result is
// index 1. When only the first entry matches, it is still found, ignoring case. An empty list
// gives -1.
void TestMainWindow::partnerSearchStartsAtTheSecondEntry()
{
    const QStringList names{QStringLiteral("Ato1.pdf"), QStringLiteral("Ato1.pdf.p7s")};
    QCOMPARE(findPartner(names, QStringLiteral("Ato1")), 1);
    QCOMPARE(findPartner({QStringLiteral("Ato1.pdf"), QStringLiteral("Ato2.pdf")},
                         QStringLiteral("ATO1")),
             0);
    QCOMPARE(findPartner({}, QStringLiteral("Ato1")), -1);
    // A document's base name drops the folder and both ".pdf.p7s" parts.
    QCOMPARE(documentBaseName(QStringLiteral("/x/Ato1.pdf.p7s")), QStringLiteral("Ato1"));
    // An index's base name drops only the last extension, keeping ".pdf".
    QCOMPARE(indexBaseName(QStringLiteral("/x/Ato1.pdf.xml")), QStringLiteral("Ato1.pdf"));
}

// Entering History hands the clock's current date to the tab once and runs one search.
void TestMainWindow::enteringTheHistoryTabSearchesToday()
{
    Fixture fixture;
    fixture.clock.set(QDateTime(QDate(2024, 2, 29), QTime(8, 0)));
    fixture.window->pgcControle()->setCurrentIndex(MainWindow::History);
    QCOMPARE(fixture.historyPeriods, QList<QDate>{QDate(2024, 2, 29)});
    QCOMPARE(fixture.historySearches, 1);
    QCOMPARE(fixture.window->pgcControle()->tabText(MainWindow::History),
             QStringLiteral("05 - Inconsistência(s)"));
}

// Deliveries is the last tab. Its hook fires on every entry, re-entries included, and entering it
// starts no history search.
void TestMainWindow::enteringTheDeliveriesTabEveryTimeTellsIt()
{
    Fixture fixture;
    QTabWidget *tabs = fixture.window->pgcControle();
    QCOMPARE(tabs->tabText(MainWindow::Deliveries), QStringLiteral("06 - Enviados"));
    QCOMPARE(MainWindow::Deliveries, tabs->count() - 1);
    QCOMPARE(fixture.deliveriesEntered, 0);

    tabs->setCurrentIndex(MainWindow::Deliveries);
    QCOMPARE(fixture.deliveriesEntered, 1);
    tabs->setCurrentIndex(MainWindow::About);
    tabs->setCurrentIndex(MainWindow::Deliveries);
    QCOMPARE(fixture.deliveriesEntered, 2);
    // The history's search belongs to its own tab only.
    QCOMPARE(fixture.historySearches, 0);
}

// The diagram tabs' visibility is decided on entering About, from whether the marker file under
// Data exists.
void TestMainWindow::diagramTabsFollowTheMarkerFile()
{
    Fixture fixture;
    QTabWidget *tabs = fixture.window->pgcControle();
    AboutTab *about = fixture.window->aboutTab();
    const QString marker = fixture.path(QStringLiteral("Data/Quarel.ini"));

    tabs->setCurrentIndex(MainWindow::About);
    QVERIFY(!about->diagramTabsVisible());

    // Created while another tab is current. The change shows only after About is entered again.
    touch(marker);
    tabs->setCurrentIndex(MainWindow::Presentation);
    tabs->setCurrentIndex(MainWindow::About);
    QVERIFY(about->diagramTabsVisible());
    // Selects a diagram tab, so the reset on leaving can be seen.
    about->innerTabs()->setCurrentIndex(3);

    QVERIFY(QFile::remove(marker));
    // Leaving About resets the inner tabs to the first. The diagram tabs stay visible until About
    // is entered again.
    tabs->setCurrentIndex(MainWindow::Presentation);
    QCOMPARE(about->innerTabs()->currentIndex(), 0);
    QVERIFY(about->diagramTabsVisible());
    tabs->setCurrentIndex(MainWindow::About);
    QVERIFY(!about->diagramTabsVisible());
    // The caption stays set while the tab is hidden.
    QCOMPARE(about->innerTabs()->tabText(3), QStringLiteral("Vigência das Verões"));
}

// OK is found by its accept role and starts disabled. Typing keeps digits only, up to six, so
// "12a3-45 678" becomes "123456". OK turns on, and cns() is filled, only when the confirmation
// matches exactly.
void TestMainWindow::cnsDialogTakesSixDigitsTypedTwice()
{
    CnsDialog dialog;
    QPushButton *ok = nullptr;
    for (QAbstractButton *button : dialog.buttons()->buttons())
        if (dialog.buttons()->buttonRole(button) == QDialogButtonBox::AcceptRole)
            ok = qobject_cast<QPushButton *>(button);
    QVERIFY(ok);
    QVERIFY(!ok->isEnabled());

    QTest::keyClicks(dialog.cnsField(), QStringLiteral("12a3-45 678"));
    QCOMPARE(dialog.cnsField()->text(), QStringLiteral("123456"));
    QVERIFY(!ok->isEnabled());

    QTest::keyClicks(dialog.confirmationField(), QStringLiteral("123465"));
    QVERIFY(!ok->isEnabled());
    QVERIFY(dialog.cns().isEmpty());

    dialog.confirmationField()->clear();
    QTest::keyClicks(dialog.confirmationField(), QStringLiteral("123456"));
    QVERIFY(ok->isEnabled());
    QCOMPARE(dialog.cns(), QStringLiteral("123456"));

    // Fewer than six digits is a CNS too: the index files write it as it stands.
    dialog.cnsField()->setText(QStringLiteral("4521"));
    dialog.confirmationField()->setText(QStringLiteral("4521"));
    QVERIFY(ok->isEnabled());
}

// A CNS that is disengaged or blank is asked for once. The answer is stored, and a cancel leaves
// it disengaged. A stored CNS is never asked for, even when the prompt would answer differently.
void TestMainWindow::missingCnsIsAskedOnceAndStored_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<int>("asked");
    QTest::addColumn<std::optional<QString>>("afterwards");
    using Text = std::optional<QString>;
    QTest::newRow("missing, given")
        << Text() << Text(QStringLiteral("004521")) << 1 << Text(QStringLiteral("004521"));
    QTest::newRow("missing, cancelled") << Text() << Text() << 1 << Text();
    QTest::newRow("blank, given") << Text(QString()) << Text(QStringLiteral("7")) << 1
                                  << Text(QStringLiteral("7"));
    QTest::newRow("present") << Text(QStringLiteral("123456")) << Text(QStringLiteral("999999"))
                             << 0 << Text(QStringLiteral("123456"));
}

void TestMainWindow::missingCnsIsAskedOnceAndStored()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(std::optional<QString>, answer);
    QFETCH(int, asked);
    QFETCH(std::optional<QString>, afterwards);
    Fixture fixture([&](Parametros &record) { record.Cns = stored; });
    fixture.cnsPrompt.answer = answer;
    fixture.window->FormShow();
    QCOMPARE(fixture.cnsPrompt.asked, asked);
    // Read back from the store, so the answer must have been persisted, not only kept in memory.
    QCOMPARE(fixture.startup->dataModule().reloadParametros().Cns, afterwards);
    // An absent CNS shows as an empty field.
    QCOMPARE(fixture.window->officeTab()->cnsField()->text(), afterwards.value_or(QString()));
}

// F1 opens the current help file, first moving the legacy file to the current name if needed. When
// both files exist, the legacy one is removed. If a folder blocks the move, the legacy file stays
// and opens. With neither file present, an error text is shown.
void TestMainWindow::helpMovesTheLegacyFile_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("left");
    const QString current = QStringLiteral("Ajuda/Tramora.html");
    const QString legacy = QStringLiteral("Ajuda/eOlu.html");
    QTest::newRow("legacy only") << QStringList{legacy} << current << QStringList{current};
    QTest::newRow("both") << QStringList{legacy, current} << current << QStringList{current};
    QTest::newRow("current only") << QStringList{current} << current << QStringList{current};
    // A folder in the way of the newer name: the move fails and the legacy file opens.
    QTest::newRow("move fails") << QStringList{legacy, current + QStringLiteral("/inside")}
                                << legacy
                                << QStringList{current + QStringLiteral("/inside"), legacy};
    QTest::newRow("none") << QStringList() << QString() << QStringList();
}

void TestMainWindow::helpMovesTheLegacyFile()
{
    QFETCH(QStringList, present);
    QFETCH(QString, opened);
    QFETCH(QStringList, left);
    Fixture fixture;
    for (const QString &name : present)
        touch(fixture.path(name));
    fixture.messages.clear();

    // Sent to the window itself, which handles F1.
    QTest::keyClick(fixture.window.get(), Qt::Key_F1);

    const QDir help(fixture.path(QStringLiteral("Ajuda")));
    // Folder entries end in a slash. The folder standing in the current name's place is dropped,
    // so only its inner file remains in the list.
    QStringList remaining = test::treeOf(help.path());
    remaining.removeAll(QStringLiteral("Tramora.html/"));
    // Prefixed so the entries match the data column's form.
    for (QString &name : remaining)
        name.prepend(QStringLiteral("Ajuda/"));
    QCOMPARE(remaining, left);
    // An empty `opened` column marks the row with no help file.
    if (opened.isEmpty()) {
        QVERIFY(fixture.opened.isEmpty());
        QCOMPARE(fixture.messages.texts(),
                 QStringList{QStringLiteral("Não Existe Ajuda para este Módulo")});
    } else {
        // The opened URL is a local-file URL of the full path.
        QCOMPARE(fixture.opened, QList<QUrl>{QUrl::fromLocalFile(fixture.path(opened))});
        QVERIFY(fixture.messages.shown().empty());
    }
}

// Hovering turns the link blue, underlined and with a pointing hand. Leaving restores black, no
// underline and the arrow cursor. A click hands the manual's address to the URL-opening service.
void TestMainWindow::manualLinkHighlightsWhileHovered()
{
    Fixture fixture;
    HoverLink *link = fixture.window->presentationTab()->manualLink();
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(!link->font().underline());

    // Local, scene and global positions all lie inside the link.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(link, &enter);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QVERIFY(link->font().underline());
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(!link->font().underline());
    QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);

    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(fixture.opened, QList<QUrl>{QUrl(PresentationTab::manualAddress())});
}

// The indicator is 30 by 30. Its colour follows the probe's last answer: pure green when online,
// pure red after going offline. Each colour is checked after a fresh CONECTADO query.
void TestMainWindow::indicatorFollowsTheConnection()
{
    Fixture fixture;
    const ConnectionIndicator *indicator = fixture.window->validationTab()->indicator();
    QCOMPARE(indicator->size(), QSize(30, 30));
    QVERIFY(fixture.window->CONECTADO());
    QCOMPARE(indicator->color(), QColor(0, 255, 0));
    fixture.connection.set(false);
    QVERIFY(!fixture.window->CONECTADO());
    QCOMPARE(indicator->color(), QColor(255, 0, 0));
}

// Host names for IPv4 and IPv6 loopback, and "localhost", count as loopback. A private address and
// a domain name do not.
void TestMainWindow::centralOnLoopbackCountsAsOnline()
{
    QVERIFY(SystemConnectionProbe::isLoopbackHost(QStringLiteral("127.0.0.1")));
    QVERIFY(SystemConnectionProbe::isLoopbackHost(QStringLiteral("localhost")));
    QVERIFY(SystemConnectionProbe::isLoopbackHost(QStringLiteral("::1")));
    QVERIFY(!SystemConnectionProbe::isLoopbackHost(QStringLiteral("10.0.0.1")));
    QVERIFY(!SystemConnectionProbe::isLoopbackHost(QStringLiteral("olu.example")));
    // A probe of the loopback central must answer online within five seconds.
    QElapsedTimer timer;
    timer.start();
    SystemConnectionProbe probe(QStringLiteral("127.0.0.1"));
    QVERIFY(probe.isOnline());
    QVERIFY(timer.elapsed() < 5000);
}

// Creates the application object and runs every private slot. The moc include is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

/*
 * Builds and wires the whole application. The constructor makes only the main window and the
 * adapter that answers the send timer's connection test. create() runs the window's own creation
 * and then makes the message window and the validation run. It then calls wireSettingsAndHistory,
 * wireSending and wireTray in that order, because each later step uses objects an earlier one
 * made: the send queue takes the run's timer, and the activity status reads the queue, the run and
 * the pause. terminate tells the run and the queue to stop before asking the program to end.
 */
#include "ApplicationRoot.h"

#include "DeliveriesTab.h"
#include "HistoryTab.h"
#include "MessageWindow.h"
#include "OfficeTab.h"
#include "ProgramEnding.h"
#include "ProxyActions.h"
#include "SendingList.h"
#include "SettingsTab.h"
#include "TrayIcon.h"
#include "ValidationTab.h"

#include "batch/ValidationRun.h"
#include "store/DataModule.h"
#include "transmission/ActivityStatus.h"
#include "transmission/SendPause.h"
#include "transmission/SendQueue.h"
#include "update/InstalledUpdate.h"
#include "update/UpdateJournal.h"
#include "workspace/AppVersion.h"
#include "workspace/CloseToTray.h"

#include <QPushButton>
#include <QScrollArea>

namespace tramora {

// Only the window and the connection adapter exist after this. The accessors other than window()
// dereference pointers that stay empty until create() has returned Proceed.
ApplicationRoot::ApplicationRoot(StartupSequence &startup, ApplicationServices services)
    : m_startup(startup)
    , m_services(std::move(services))
    , m_window(std::make_unique<MainWindow>(startup, m_services.window))
    , m_connection(std::make_unique<WindowConnection>(*m_window))
{ }

ApplicationRoot::~ApplicationRoot()
{
    // Workers are let go before the window their notices would reach.
    m_tray.reset();
    // The order of release matters. The tray goes first because the activity status was given it
    // as its notice target. The activity status goes before the queue and the run it reads from,
    // and the queue goes before the run whose timer it was given.
    m_activity.reset();
    m_sending.reset();
    m_validation.reset();
}

StartupSequence::Outcome ApplicationRoot::create()
{
    // On Quit nothing else is made, so every pointer after m_connection stays empty.
    if (m_window->FormCreate() == StartupSequence::Outcome::Quit)
        return StartupSequence::Outcome::Quit;

    m_messageWindow = std::make_unique<MessageWindow>(m_window.get());

    MainWindowServices &services = m_services.window;
    m_validation = std::make_unique<ValidationRun>(m_startup.dataModule(), m_startup.values(),
                                                   *services.clock, *services.messages);
    // recoverTemp runs before any of the connections below, so anything it emits during recovery
    // does not reach the window or the tab.
    m_validation->recoverTemp();
    QObject::connect(m_validation.get(), &ValidationRun::fileListsChanged, m_window.get(),
                     &MainWindow::refreshFileLists);
    // The refused sets of a pass may leave the index folder only as it ends.
    QObject::connect(m_validation.get(), &ValidationRun::passFinished, m_window.get(),
                     &MainWindow::refreshFileLists);
    ValidationTab *tab = m_window->validationTab();
    QObject::connect(m_validation.get(), &ValidationRun::noticeChanged, tab,
                     &ValidationTab::setRunNotice);

    // The order is required: wireSending uses m_validation, and wireTray uses m_sending and
    // m_pause, which wireSending makes.
    wireSettingsAndHistory();
    wireSending();
    wireTray();
    return StartupSequence::Outcome::Proceed;
}

void ApplicationRoot::wireSettingsAndHistory()
{
    MainWindowServices &services = m_services.window;
    MainWindow *window = m_window.get();
    // The settings page is taller than small office screens; it scrolls instead of
    // stretching the window.
    auto *settings = new QScrollArea;
    // A resizable widget follows the area's width, while extra height scrolls.
    settings->setWidgetResizable(true);
    settings->setFrameShape(QFrame::NoFrame);
    settings->setWidget(
        new SettingsTab({&m_startup.dataModule(), services.messages, m_services.folders,
                         [window] { window->updateHomologationNotice(); }, m_services.loginStart}));
    window->setSettingsTab(settings);

    // The root owns the proxy actions, not the window. The button lambdas capture the raw pointer
    // and use the window as the connection's context object.
    m_proxy = std::make_unique<ProxyActions>(m_startup.dataModule(), *services.messages, window);
    ProxyActions *proxy = m_proxy.get();
    QObject::connect(window->officeTab()->configureProxyButton(), &QPushButton::clicked, window,
                     [proxy] { proxy->actConfigProxyExecute(); });
    QObject::connect(window->officeTab()->clearProxyButton(), &QPushButton::clicked, window,
                     [proxy] { proxy->actResetProxyExecute(); });

    auto *history
        = new HistoryTab(m_startup.dataModule().history(), *services.clock, *services.messages,
                         *m_services.saveFile, m_startup.values().vCaminhoDoExecutavel);
    // The window gets two callbacks: one sets the history period to a given day, and one runs the
    // period search.
    window->setHistoryTab(history,
                          {[history](const QDate &day) { history->setPeriod(day); },
                           [history] { history->AcBuscaPeriodoExecute(); }});

    DataModule &data = m_startup.dataModule();
    auto *deliveries = new DeliveriesTab(data.deliveries(), data.connection(), *services.clock,
                                         *services.messages, *m_services.saveFile,
                                         m_startup.values().vCaminhoDoExecutavel);
    // The window is handed the tab together with a callback that runs the tab's enterTab.
    window->setDeliveriesTab(deliveries, [deliveries] { deliveries->enterTab(); });
}

void ApplicationRoot::wireSending()
{
    MainWindow *window = m_window.get();
    // The pause is built from the stored preferences and the clock. The same object goes to the
    // queue, the activity status and the tray.
    m_pause = std::make_unique<SendPause>(m_startup.dataModule().preferencias(),
                                          *m_services.window.clock);
    m_sending = std::make_unique<SendQueue>(
        m_startup.values(), m_startup.dataModule(), *m_services.window.messages, *m_connection,
        m_validation->TimerValidaArquivos(), m_services.central);
    SendQueue *sending = m_sending.get();
    sending->setPause(m_pause.get());
    // Half-moved pairs are completed before the list view is bound and before any send can be
    // started.
    sending->completeHalfMovedPairs();
    showSendingList(*window->validationTab()->ListView_Envio(), *sending);
    // Only the start action is given; the second member of SendControls is left empty.
    window->setSendControls(SendControls{[sending] { sending->actIniciarEnvioExecute(); }, {}});
    QObject::connect(sending, &SendQueue::actionCaptionChanged, window,
                     &MainWindow::setSendCaption);
    QObject::connect(sending, &SendQueue::preparedFilesChanged, window,
                     &MainWindow::refreshFileLists);
    // When the queue stops processing, the validation run is told to stop after its current file.
    QObject::connect(sending, &SendQueue::processingStopped, m_validation.get(),
                     &ValidationRun::stopAfterCurrentFile);
}

void ApplicationRoot::wireTray()
{
    MainWindow *window = m_window.get();
    MainWindowServices &services = m_services.window;
    m_activity = std::make_unique<ActivityStatus>(
        ActivityStatus::Sources{*m_sending, *m_validation, *m_pause, m_startup.values(),
                                *services.clock, m_startup.dataModule().deliveries()},
        nullptr);
    m_tray = std::make_unique<TrayIcon>(*m_activity, *m_pause, m_services.notices);
    // The tray is built from the activity status, and the status needs the tray for its notices.
    // The link can only be made after both exist.
    m_activity->setNotices(m_tray.get());
    QObject::connect(m_tray.get(), &TrayIcon::openRequested, window, &MainWindow::openOnTab);
    QObject::connect(m_tray.get(), &TrayIcon::quitRequested, window, &MainWindow::quitRequested);

    SendPause *pause = m_pause.get();
    ValidationTab *tab = window->validationTab();
    // The notice is set once now, then again on every change of the pause.
    tab->setPauseNotice(pause->description());
    QObject::connect(pause, &SendPause::changed, tab,
                     [tab, pause] { tab->setPauseNotice(pause->description()); });

    m_closeToTray = std::make_unique<CloseToTray>(m_startup.dataModule(), *services.messages,
                                                  m_services.trayAvailable);
    CloseToTray *closing = m_closeToTray.get();
    // When the window closes it calls this hook, whose answer comes from CloseToTray::keepRunning.
    window->setCloseHook([closing] { return closing->keepRunning(); });

    const QString &executable = m_startup.environment().executablePath;
    // The update announcement needs two things: the executable path, because the journal file sits
    // beside the executable, and an open data module for the preferences. Without either, the
    // check is skipped.
    if (!executable.isEmpty() && m_startup.dataModule().isOpen()) {
        const QString version
            = installedUpdateToAnnounce(UpdateJournal::fileBeside(executable), applicationVersion(),
                                        m_startup.dataModule().preferencias());
        // An empty version means there is no installed update to announce.
        if (!version.isEmpty())
            m_activity->announceInstalledUpdate(version);
    }
}

void ApplicationRoot::terminate()
{
    // Both null checks let terminate run even when create() returned Quit before the run and the
    // queue were made.
    if (m_validation)
        m_validation->stopAfterCurrentFile();
    if (m_sending && m_sending->isRunning())
        m_sending->actIniciarEnvioExecute();
    // The end of the program is requested only after the run and the queue have been told.
    ProgramEnding::request();
}

} // namespace tramora

/*
 * Builds the tray's menu and ties its actions to the send pause and to the window's open and quit
 * signals. The system icon is made only where the desktop has a tray, and every later use checks
 * for it. follow() runs on each change of activity state or pause. It repaints the picture and
 * tooltip and enables either the two pause actions or resume. notify() records the topic of each
 * notification, so a click on it opens the tab that topic maps to.
 */
#include "TrayIcon.h"

#include "MainWindow.h"
#include "TrayPicture.h"

#include "transmission/SendPause.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tramora {

TrayIcon::TrayIcon(ActivityStatus &status, SendPause &pause, DesktopNotices *display,
                   QObject *parent)
    : QObject(parent)
    , m_status(status)
    , m_pause(pause)
    , m_display(display)
    , m_menu(std::make_unique<QMenu>())
{
    m_open = m_menu->addAction(QStringLiteral("Abrir o Tramora"));
    m_menu->addSeparator();
    m_pauseHour = m_menu->addAction(QStringLiteral("Pausar o envio por uma hora"));
    m_pauseUntilResumed = m_menu->addAction(QStringLiteral("Pausar o envio até retomar"));
    m_resume = m_menu->addAction(QStringLiteral("Retomar o envio"));
    m_menu->addSeparator();
    m_quit = m_menu->addAction(QStringLiteral("Sair"));
    // -1 asks for the tab that was shown last.
    connect(m_open, &QAction::triggered, this, [this] { emit openRequested(-1); });
    // The argument is 3600, the span the menu text calls one hour.
    connect(m_pauseHour, &QAction::triggered, this, [this] { m_pause.pauseFor(60 * 60); });
    connect(m_pauseUntilResumed, &QAction::triggered, this,
            [this] { m_pause.pauseUntilResumed(); });
    connect(m_resume, &QAction::triggered, this, [this] { m_pause.resume(); });
    connect(m_quit, &QAction::triggered, this, &TrayIcon::quitRequested);

    // Without a tray, the menu, actions, icon and tooltip are all still built and kept up to date,
    // so the accessors work the same.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(this);
        m_tray->setContextMenu(m_menu.get());
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, &TrayIcon::noticeClicked);
        connect(m_tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // Only a plain click or a double click opens the window; the context click is
                    // left to show the menu.
                    if (reason == QSystemTrayIcon::Trigger
                        || reason == QSystemTrayIcon::DoubleClick)
                        emit openRequested(-1);
                });
    }
    connect(&m_status, &ActivityStatus::changed, this, &TrayIcon::follow);
    connect(&m_pause, &SendPause::changed, this, &TrayIcon::follow);
    // Run once here, so the picture and the enabled actions are right before the first change
    // signal arrives.
    follow();
    if (m_tray)
        m_tray->show();
}

// Deleting the tray explicitly is needed because the QObject base would delete its child only
// after the members, m_menu included, were already destroyed.
TrayIcon::~TrayIcon()
{
    // The icon goes before the menu it shows.
    delete m_tray;
}

void TrayIcon::follow()
{
    m_icon = trayPicture(m_status.state());
    m_toolTip = m_status.toolTip();
    const bool paused = m_pause.isPaused();
    // Paused or not, exactly one side is clickable: the two pause actions, or resume.
    m_pauseHour->setEnabled(!paused);
    m_pauseUntilResumed->setEnabled(!paused);
    m_resume->setEnabled(paused);
    if (m_tray) {
        m_tray->setIcon(m_icon);
        m_tray->setToolTip(m_toolTip);
    }
}

void TrayIcon::notify(Topic topic, const QString &title, const QString &text)
{
    // Recorded even when an outside display shows the notice, so a later noticeClicked maps the
    // latest topic.
    m_lastTopic = topic;
    if (m_display)
        m_display->notify(topic, title, text);
    else if (m_tray)
        m_tray->showMessage(title, text, m_icon);
}

void TrayIcon::noticeClicked()
{
    emit openRequested(tabOf(m_lastTopic));
}

int TrayIcon::tabOf(Topic topic)
{
    switch (topic) {
    case Topic::Refusals:
        return MainWindow::History;
    case Topic::Outage:
        return MainWindow::Validation;
    case Topic::Update:
        return MainWindow::About;
    }
    // Reached only for a Topic value outside the listed cases; -1 then brings back the tab shown
    // last.
    return -1;
}

} // namespace tramora

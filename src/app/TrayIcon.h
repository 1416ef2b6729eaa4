#pragma once

#include "transmission/ActivityStatus.h"
#include "transmission/DesktopNotices.h"

#include <QIcon>
#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace tramora {

class SendPause;

// The program's icon in the tray: its picture and tooltip follow the activity's state, its
// menu opens the window, pauses and resumes the uploads and ends the program, and it shows the
// desktop notifications. A click on one opens the window where its matter is shown. Where the
// desktop has no tray, everything but the icon itself is there all the same.
class TrayIcon final : public QObject, public DesktopNotices
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayIcon)

public:
    // display shows the notifications; without one the tray's own balloons do.
    TrayIcon(ActivityStatus &status, SendPause &pause, DesktopNotices *display = nullptr,
             QObject *parent = nullptr);
    ~TrayIcon() override;

    QMenu *menu() const { return m_menu.get(); }
    QAction *openAction() const { return m_open; }
    QAction *pauseForAnHourAction() const { return m_pauseHour; }
    QAction *pauseUntilResumedAction() const { return m_pauseUntilResumed; }
    QAction *resumeAction() const { return m_resume; }
    QAction *quitAction() const { return m_quit; }
    QIcon icon() const { return m_icon; }
    QString toolTip() const { return m_toolTip; }
    // Whether the desktop shows the icon.
    bool inSystemTray() const { return m_tray != nullptr; }

    void notify(Topic topic, const QString &title, const QString &text) override;
    // The office clicked the notification last shown.
    void noticeClicked();
    // The window's tab that shows a notification's matter.
    static int tabOf(Topic topic);

signals:
    // The window is to come up on the tab (negative: the tab shown last).
    void openRequested(int tab);
    void quitRequested();

private:
    void follow();

    ActivityStatus &m_status;
    SendPause &m_pause;
    DesktopNotices *m_display;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_open = nullptr;
    QAction *m_pauseHour = nullptr;
    QAction *m_pauseUntilResumed = nullptr;
    QAction *m_resume = nullptr;
    QAction *m_quit = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QIcon m_icon;
    QString m_toolTip;
    Topic m_lastTopic = Topic::Refusals;
};

} // namespace tramora

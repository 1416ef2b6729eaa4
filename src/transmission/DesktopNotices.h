#pragma once

#include <QString>

namespace tramora {

// The desktop's notifications, for an office that keeps the program in the tray and would
// otherwise learn of trouble only by opening the window. The tray shows them; tests record
// them.
class DesktopNotices
{
public:
    // What a notification is about; a click on it opens the window where that is shown.
    enum class Topic { Refusals, Outage, Update };

    virtual ~DesktopNotices() = default;
    virtual void notify(Topic topic, const QString &title, const QString &text) = 0;
};

} // namespace tramora

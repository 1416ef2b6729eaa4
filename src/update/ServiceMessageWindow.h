#pragma once

#include <QString>

namespace tramora {

// The message window as the service checks see it: a code panel, a message, the local and
// the central's version, and a progress bar.
class ServiceMessageWindow
{
public:
    virtual ~ServiceMessageWindow() = default;

    virtual void setCode(const QString &code) = 0;
    virtual void setMessage(const QString &message) = 0;
    virtual void setVersions(const QString &local, const QString &web) = 0;
    // Moves the bar and redraws the window, letting pending events run.
    virtual void setProgress(qint64 position, qint64 maximum) = 0;
    virtual void showWithoutBlocking() = 0;
    // Returns once the user has closed the window.
    virtual void showModally() = 0;
    virtual void hideWindow() = 0;
};

} // namespace tramora

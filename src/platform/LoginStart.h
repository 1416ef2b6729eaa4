#pragma once

#include <QString>
#include <QStringList>

namespace tramora {

// The entry by which the system starts the program when the user logs in: an autostart desktop
// entry in the user's configuration folder ($XDG_CONFIG_HOME/autostart, by default
// ~/.config/autostart) on POSIX desktops, a value of the user's Run key on Windows. The entry
// passes loginArgument(), so that the program knows nobody started it by hand.
class LoginStart final
{
public:
    // name: the desktop file's base name or the Run value's name. program: the full path of
    // the running program, the one the entry is to start.
    LoginStart(QString name, QString program);

    // The entry is there and the system will follow it.
    bool isEnabled() const;
    // The program the entry starts; empty when there is no entry or it cannot be read.
    QString startedProgram() const;

    // Writes the entry for this program, replacing what was there. False when the system
    // refused; errorString() tells why.
    bool enable();
    // Removes the entry; no entry is no failure.
    bool disable();
    // The unpacked folder may have been moved since the entry was written: an entry that
    // starts another path is written again for this program. No entry stays no entry.
    bool followProgram();

    // Where the entry lives, for the office's technician: the file, or the key and value.
    QString location() const;
    QString errorString() const { return m_error; }

private:
    QString m_name;
    QString m_program;
    QString m_error;
};

// The argument the entry adds to the program's command line.
QString loginArgument();
// The program's arguments (the program itself first, as QCoreApplication::arguments() gives
// them) hold loginArgument().
bool startedAtLogin(const QStringList &arguments);

} // namespace tramora

/*
 * Rewrites the login entry when it starts another path, and detects a start made through that
 * entry.
 */
#include "platform/LoginStart.h"

#include <QDir>

namespace tramora {

LoginStart::LoginStart(QString name, QString program)
    : m_name(std::move(name))
    , m_program(QDir::toNativeSeparators(program))
{ }

bool LoginStart::followProgram()
{
    if (!isEnabled() || startedProgram() == m_program)
        return true;
    return enable();
}

QString loginArgument()
{
    return QStringLiteral("--login");
}

bool startedAtLogin(const QStringList &arguments)
{
    // The search starts at index 1, past the program's path.
    return arguments.indexOf(loginArgument(), 1) >= 0;
}

} // namespace tramora

#include "platform/LoginStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace tramora {

namespace {

constexpr QLatin1StringView entryGroup("[Desktop Entry]");

QString autostartFolder()
{
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString config = QDir::isAbsolutePath(configured)
        ? configured
        : QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

// A desktop entry's value of type string escapes what a line cannot hold.
QString escapeValue(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    if (escaped.startsWith(QLatin1Char(' ')))
        escaped.replace(0, 1, QStringLiteral("\\s"));
    return escaped;
}

QString unescapeValue(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) != QLatin1Char('\\') || i + 1 == value.size()) {
            text += value.at(i);
            continue;
        }
        switch (value.at(++i).unicode()) {
        case 's':
            text += QLatin1Char(' ');
            break;
        case 'n':
            text += QLatin1Char('\n');
            break;
        case 't':
            text += QLatin1Char('\t');
            break;
        case 'r':
            text += QLatin1Char('\r');
            break;
        case '\\':
            text += QLatin1Char('\\');
            break;
        default:
            text += QLatin1Char('\\') + value.at(i);
        }
    }
    return text;
}

// One argument of Exec, quoted whatever it holds: inside the quotes the four characters the
// launcher's shell-like parser would read are escaped, and a literal percent sign is doubled
// so that it is not taken for a field code.
QString quotedArgument(const QString &argument)
{
    QString quoted(QLatin1Char('"'));
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
    }
    return quoted + QLatin1Char('"');
}

// The first argument of an Exec value already unescaped as a string.
QString firstArgument(const QString &exec)
{
    QString argument;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (!argument.isEmpty())
                break;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted && c == QLatin1Char('\\') && i + 1 < exec.size()) {
            argument += exec.at(++i);
        } else if (c == QLatin1Char('%') && i + 1 < exec.size()
                   && exec.at(i + 1) == QLatin1Char('%')) {
            argument += exec.at(++i);
        } else {
            argument += c;
        }
    }
    return argument;
}

// The value of a key of the entry's main group, unescaped; nothing when the file cannot be
// read or has no such key.
std::optional<QString> entryValue(const QString &file, QLatin1StringView key)
{
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool inEntryGroup = false;
    const QList<QByteArray> lines = entry.readAll().split('\n');
    for (const QByteArray &bytes : lines) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntryGroup = line == entryGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inEntryGroup && equals > 0 && QStringView(line).left(equals).trimmed() == key)
            return unescapeValue(line.mid(equals + 1).trimmed());
    }
    return std::nullopt;
}

} // namespace

QString LoginStart::location() const
{
    return autostartFolder() + QLatin1Char('/') + m_name + QStringLiteral(".desktop");
}

bool LoginStart::isEnabled() const
{
    // A desktop's own settings switch an entry off by hiding it rather than removing it.
    const std::optional<QString> hidden = entryValue(location(), QLatin1StringView("Hidden"));
    return QFileInfo(location()).isFile() && hidden != QStringLiteral("true");
}

QString LoginStart::startedProgram() const
{
    return firstArgument(entryValue(location(), QLatin1StringView("Exec")).value_or(QString()));
}

bool LoginStart::enable()
{
    m_error.clear();
    if (!QDir().mkpath(autostartFolder())) {
        m_error = QStringLiteral("a pasta \"%1\" não pôde ser criada").arg(autostartFolder());
        return false;
    }
    const QString text = QString(entryGroup) + QStringLiteral("\nType=Application\n")
        + QStringLiteral("Name=") + escapeValue(m_name) + QLatin1Char('\n')
        + QStringLiteral("Exec=")
        + escapeValue(quotedArgument(m_program) + QLatin1Char(' ') + loginArgument())
        + QLatin1Char('\n') + QStringLiteral("Terminal=false\n");
    QSaveFile entry(location());
    if (!entry.open(QIODevice::WriteOnly) || entry.write(text.toUtf8()) < 0 || !entry.commit()) {
        m_error = entry.errorString();
        return false;
    }
    return true;
}

bool LoginStart::disable()
{
    m_error.clear();
    QFile entry(location());
    if (!entry.exists() || entry.remove())
        return true;
    m_error = entry.errorString();
    return false;
}

} // namespace tramora

#include "update/HistoryNotices.h"

#include "store/History.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcHistoryNotices, "tramora.update.notices")

namespace tramora {

HistoryNotices::HistoryNotices(History &history, QString programName)
    : m_history(history)
    , m_programName(std::move(programName))
{ }

void HistoryNotices::error(const QString &text)
{
    note(text);
}

void HistoryNotices::information(const QString &text)
{
    note(text);
}

bool HistoryNotices::confirmation(const QString &text)
{
    note(text);
    return false;
}

void HistoryNotices::note(const QString &text)
{
    try {
        m_history.InserirLog(QStringLiteral("OLU"), text, m_programName);
    } catch (const std::exception &failure) {
        // A store that cannot be written must not stop the start; the log keeps the notice.
        qCWarning(lcHistoryNotices) << text << failure.what();
    }
}

} // namespace tramora

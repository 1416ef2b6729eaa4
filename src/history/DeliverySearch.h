#pragma once

#include "history/DeliveryWriter.h"
#include "store/DeliveryJournal.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tramora {

class Clock;
class MessageBoxes;
class ProgressDisplay;
class SaveFileDialog;
class SqlConnection;

// The actions of the deliveries tab: the search of a period (and of an act by a part of its
// index file's name) and the export of what it found. Field texts come in as typed; every
// outcome the office must see is shown through the message boxes.
class DeliverySearch final
{
public:
    // journal is kept on store. The export runs off the calling thread on a connection of its
    // own to store, followed on progress when there is one.
    DeliverySearch(DeliveryJournal &journal, const SqlConnection &store, const Clock &clock,
                   MessageBoxes &messages, SaveFileDialog &saveFile, QString applicationFolder,
                   ProgressDisplay *progress = nullptr);
    DeliverySearch(const DeliverySearch &) = delete;
    DeliverySearch &operator=(const DeliverySearch &) = delete;

    // The period the tab opens on: the current month up to today.
    DeliveryQuery currentMonth() const;

    // True when the fields make a query, which query() then holds. A field that is not a date,
    // or a period that ends before it begins, is reported and leaves no query until the next
    // valid search.
    bool search(const QString &from, const QString &to, const QString &text);
    const std::optional<DeliveryQuery> &query() const { return m_query; }

    // The deliveries of the last search into the file chosen in the save dialog, proposed in
    // the application's Log folder; nothing is asked when the search found none. The path written,
    // or nothing (also when the office stopped it on the progress display: an earlier file there is
    // then left as it was).
    std::optional<QString> exportTo(DeliveryWriter::Format format);

    QString exportFolder() const;
    // The name the save dialog proposes for the query.
    static QString proposedFileName(const DeliveryQuery &query, DeliveryWriter::Format format);

    static QString noDeliveriesMessage()
    {
        return QStringLiteral("Nenhum pacote enviado foi encontrado no período pesquisado.");
    }

private:
    DeliveryJournal &m_journal;
    const SqlConnection &m_store;
    const Clock &m_clock;
    MessageBoxes &m_messages;
    SaveFileDialog &m_saveFile;
    QString m_applicationFolder;
    ProgressDisplay *m_progress;
    std::optional<DeliveryQuery> m_query;
    QString m_searchError;
};

} // namespace tramora

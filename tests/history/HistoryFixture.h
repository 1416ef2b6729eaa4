#pragma once

#include "TestSupport.h"

#include "common/ProgressDisplay.h"
#include "common/SaveFileDialog.h"
#include "store/DataModule.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace tramora::test {

// A save dialog that answers with the path the test chose and remembers how it was opened.
class ScriptedSaveFileDialog final : public SaveFileDialog
{
public:
    struct Opened
    {
        QString folder;
        QString fileName;
        QString pattern;
    };

    std::optional<QString> getSaveFileName(const QString &folder, const QString &fileName,
                                           const QString &pattern) override
    {
        opened.push_back({folder, fileName, pattern});
        return answer;
    }

    std::optional<QString> answer;
    std::vector<Opened> opened;
};

// Records what a progress display was shown and presses its button once the bar has reached
// cancelAt steps.
class RecordingProgress final : public ProgressDisplay
{
public:
    void begin(const QString &label, qint64 total) override
    {
        labels << label;
        lastTotal = total;
        lastDone = 0;
        open = true;
    }
    void advance(qint64 done, qint64 total) override
    {
        lastDone = done;
        lastTotal = total;
    }
    bool cancelRequested() const override { return cancelAt && lastDone >= *cancelAt; }
    void end() override { open = false; }

    std::optional<qint64> cancelAt;
    QStringList labels;
    qint64 lastTotal = 0;
    qint64 lastDone = 0;
    bool open = false;
};

// A store of its own in a temporary application folder, with records written directly.
class HistoryFixture
{
public:
    HistoryFixture();

    // Date and time as day/month/year hh:mm:ss, or an empty text for a record without a date.
    void insert(const QString &NomeArquivo, const QString &when,
                const QString &Erro = QStringLiteral("OLU"));

    // count records named lote_N.xml, one a minute from first, as a validation run writes
    // them, in one transaction.
    void insertMany(int count, const QDateTime &first);

    // A package of the office 123456 whose upload ended at ended, carrying for each act its
    // index file "<act>.xml" and its document "<act>.pdf".
    static Delivery makeDelivery(const QString &stamp, const QDateTime &ended,
                                 const QStringList &acts);
    // Records the delivery through the journal and returns it as the journal reads it back.
    Delivery record(const Delivery &delivery);
    Delivery recordDelivery(const QString &stamp, const QDateTime &ended, const QStringList &acts)
    {
        return record(makeDelivery(stamp, ended, acts));
    }

    // NomeArquivo of every record left in the table, in row order.
    QStringList allNames();
    static QStringList namesOf(const std::vector<HistoryRecord> &records);

    History &history() { return store.history(); }
    DeliveryJournal &deliveries() { return store.deliveries(); }
    QString applicationFolder() const { return folder.path(); }

    QTemporaryDir folder;
    RecordingMessageBoxes messages;
    FixedClock clock;
    DataModule store;
    ScriptedSaveFileDialog saveFile;
};

} // namespace tramora::test

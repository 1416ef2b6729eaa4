/*
 * Stores a PackingJournal as a JSON object and reads it back. write names the phase by one of two
 * strings, lists each member as an object of its original and working paths, and hands the bytes
 * to writeWholeFile, synced or cached as the durability asks. read returns a journal only when the
 * phase is one of those two strings, every member has both paths, and zip and marker are set; any
 * other file yields no journal at all.
 */
#include "batch/PackingJournal.h"

#include "batch/PackageWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tramora {

namespace {

const QString phaseKey = QStringLiteral("phase");
const QString indexKey = QStringLiteral("index");
const QString membersKey = QStringLiteral("members");
const QString originalKey = QStringLiteral("original");
const QString workingKey = QStringLiteral("working");
const QString zipKey = QStringLiteral("zip");
const QString markerKey = QStringLiteral("marker");
const QString movingPhase = QStringLiteral("moving");
const QString packedPhase = QStringLiteral("packed");

} // namespace

bool PackingJournal::write(const QString &path, Durability durability) const
{
    QJsonArray list;
    // Members are written in the vector's order, and read reads them back in that same order.
    for (const Member &member : members)
        list.append(QJsonObject{{originalKey, member.original}, {workingKey, member.working}});
    const QJsonObject object{
        {phaseKey, phase == Phase::Packed ? packedPhase : movingPhase},
        {indexKey, indexName},
        {membersKey, list},
        {zipKey, zip},
        {markerKey, marker},
    };
    return writeWholeFile(path, QJsonDocument(object).toJson(),
                          durability == Durability::Synced ? WriteMode::Synced : WriteMode::Cached);
}

std::optional<PackingJournal> PackingJournal::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QString phase = object.value(phaseKey).toString();
    if (phase != movingPhase && phase != packedPhase)
        return std::nullopt;

    PackingJournal journal;
    journal.phase = phase == packedPhase ? Phase::Packed : Phase::Moving;
    journal.indexName = object.value(indexKey).toString();
    journal.zip = object.value(zipKey).toString();
    journal.marker = object.value(markerKey).toString();
    // A missing members key reads as an empty array, so a journal with no members is accepted. An
    // entry that is not an object reads as an empty object, and its empty paths fail the check
    // below.
    for (const QJsonValue &value : object.value(membersKey).toArray()) {
        const QJsonObject member = value.toObject();
        const QString original = member.value(originalKey).toString();
        const QString working = member.value(workingKey).toString();
        if (original.isEmpty() || working.isEmpty())
            return std::nullopt;
        journal.members.push_back({original, working});
    }
    // An empty indexName is still accepted. Only the package and marker names must be present.
    if (journal.zip.isEmpty() || journal.marker.isEmpty())
        return std::nullopt;
    return journal;
}

} // namespace tramora

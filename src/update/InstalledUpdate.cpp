#include "update/InstalledUpdate.h"

#include "store/DataLayerError.h"
#include "store/Preferencias.h"
#include "update/UpdateJournal.h"

namespace tramora {

namespace {

const QString announcedKey = QStringLiteral("AtualizacaoAnunciada");

} // namespace

QString installedUpdateToAnnounce(const QString &journalFile, const QString &runningVersion,
                                  Preferencias &store)
{
    const QString installed = UpdateJournal(journalFile).installedVersion();
    // A journal naming another version tells of an update that did not take (or of one
    // before the program was put back by hand): nothing to announce.
    if (installed.isEmpty() || installed != runningVersion.trimmed())
        return {};
    try {
        if (store.value(announcedKey) == installed)
            return {};
        store.setValue(announcedKey, installed);
    } catch (const DataLayerError &) {
        // Unremembered, it would be announced at every start.
        return {};
    }
    return installed;
}

} // namespace tramora

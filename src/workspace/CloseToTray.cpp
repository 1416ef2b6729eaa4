/*
 * Decides whether closing the window only hides it. That happens only when a tray exists, the
 * store is open and automatic processing is on. An answer already kept under storeKey is reused:
 * only "S" means keep running, so "N" or any other text means end. Otherwise the office is asked
 * and its answer is stored. A store failure while reading or while writing both lead to asking
 * again, now or at the next close.
 */
#include "workspace/CloseToTray.h"

#include "common/MessageBoxes.h"
#include "store/DataLayerError.h"
#include "store/DataModule.h"

namespace tramora {

CloseToTray::CloseToTray(DataModule &data, MessageBoxes &messages, bool trayAvailable)
    : m_data(data)
    , m_messages(messages)
    , m_trayAvailable(trayAvailable)
{ }

QString CloseToTray::question()
{
    return QStringLiteral("O processo automático está ligado. Deseja continuar enviando os "
                          "arquivos com o Tramora na bandeja do sistema ao fechar a janela?");
}

bool CloseToTray::keepRunning()
{
    // If any of these is missing, the store is neither read nor written and nobody is asked.
    if (!m_trayAvailable || !m_data.isOpen() || !m_data.parametros().Processo)
        return false;
    Preferencias &store = m_data.preferencias();
    try {
        if (const std::optional<QString> answer = store.value(storeKey()))
            return *answer == QStringLiteral("S");
    } catch (const DataLayerError &) {
        // Asked again, as if never asked.
    }
    const bool keep = m_messages.confirmation(question());
    try {
        store.setValue(storeKey(), keep ? QStringLiteral("S") : QStringLiteral("N"));
    } catch (const DataLayerError &) {
        // Asked again on the next close.
    }
    return keep;
}

} // namespace tramora

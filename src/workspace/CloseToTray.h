#pragma once

#include <QString>

namespace tramora {

class DataModule;
class MessageBoxes;

// Whether closing the window leaves the program sending from the tray. Only automatic mode
// keeps working unattended, and only a desktop with a tray has somewhere to keep it; there the
// office is asked once, and its answer is kept in the store.
class CloseToTray final
{
public:
    CloseToTray(DataModule &data, MessageBoxes &messages, bool trayAvailable);

    // True when the window is to hide instead of ending the program; asks the first time.
    bool keepRunning();

    static QString question();
    static QString storeKey() { return QStringLiteral("FecharParaBandeja"); }

private:
    DataModule &m_data;
    MessageBoxes &m_messages;
    bool m_trayAvailable;
};

} // namespace tramora

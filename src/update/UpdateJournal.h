#pragma once

#include <QString>

namespace tramora {

// Which published version was last put in place of the program, and whether the office has
// been told that it did not take (the previous program put back by hand, say): a version
// is swapped in once, not at every start for as long as the central publishes it.
class UpdateJournal final
{
public:
    explicit UpdateJournal(QString file);

    // The journal of the program at executable, in its workspace's Data folder.
    static QString fileBeside(const QString &executable);

    // Empty when no update was recorded.
    QString installedVersion() const { return m_installed; }
    bool officeTold() const { return m_told; }

    // False when the journal could not be written.
    bool recordInstalled(const QString &version);
    bool recordOfficeTold();

private:
    bool save() const;

    QString m_file;
    QString m_installed;
    bool m_told = false;
};

} // namespace tramora

#pragma once

#include <QHash>
#include <QString>

#include <map>
#include <optional>

namespace tramora {

// What folders held when they were first asked about, kept until forget(): a name that
// differs from the wanted one only in letter case is found with one listing per folder, not
// one per file, so a pass over a large folder stays linear. The run forgets at every pass.
class FolderListings final
{
public:
    // The name in folder that equals name ignoring case, if the listing had one.
    std::optional<QString> caseVariant(const QString &folder, const QString &name);
    void forget() { m_folders.clear(); }

private:
    std::map<QString, QHash<QString, QString>> m_folders;
};

// The files of one folder, looked up by name the way the office's file system answers: the
// exact name first, otherwise a name that differs only in letter case ("Ato.PDF" for
// "Ato.pdf"), so the path found is the one that opens on any system.
class FolderFiles final
{
public:
    // Without listings, the folder is listed at most once for this object.
    explicit FolderFiles(const QString &folder, FolderListings *listings = nullptr)
        : m_folder(folder)
        , m_listings(listings ? listings : &m_own)
    { }

    QString pathOf(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    std::optional<QString> find(const QString &name);
    // The file found for the name, or the path it would have.
    QString resolve(const QString &name) { return find(name).value_or(pathOf(name)); }

private:
    QString m_folder;
    FolderListings m_own;
    FolderListings *m_listings;
};

} // namespace tramora

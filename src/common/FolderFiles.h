#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tramora {

// The files of one folder, looked up by name the way the office's file system answers: the
// exact name first, otherwise a name that differs only in letter case ("Ato.PDF" for
// "Ato.pdf"), so the path found is the one that opens on any system. The folder is listed
// only when an exact name is missing, and then once.
class FolderFiles final
{
public:
    explicit FolderFiles(const QString &folder)
        : m_folder(folder)
    { }

    QString pathOf(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    std::optional<QString> find(const QString &name);

    // The file found for the name, or the path it would have.
    QString resolve(const QString &name) { return find(name).value_or(pathOf(name)); }

private:
    QString m_folder;
    std::optional<QStringList> m_names;
};

} // namespace tramora

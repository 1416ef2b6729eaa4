#include "common/FolderFiles.h"

#include <QDir>
#include <QFileInfo>

namespace tramora {

std::optional<QString> FolderFiles::find(const QString &name)
{
    if (QFileInfo::exists(pathOf(name)))
        return pathOf(name);
    if (!m_names && !m_folder.isEmpty())
        m_names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &present : m_names.value_or(QStringList())) {
        if (present.compare(name, Qt::CaseInsensitive) == 0)
            return pathOf(present);
    }
    return std::nullopt;
}

} // namespace tramora

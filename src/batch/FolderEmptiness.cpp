#include "batch/FolderEmptiness.h"

#include "batch/FileOperations.h"

#include <memory>

namespace tramora {

std::optional<bool> FolderEmptiness::isEmpty(const QString &folder)
{
    if (folder != m_folder) {
        m_folder = folder;
        m_last.reset();
    }
    auto empty = std::make_shared<bool>(false);
    // A look at a folder on a local disk or a share that answers takes far less.
    if (m_look.run([empty, folder] { *empty = isFolderEmpty(folder); },
                   std::chrono::milliseconds(50)))
        m_last = *empty;
    return m_last;
}

} // namespace tramora

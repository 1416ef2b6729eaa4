#pragma once

#include "common/BoundedWork.h"

#include <QString>

#include <optional>

namespace tramora {

// Whether a drop folder holds files, looked at on a thread of its own: a share whose server
// stopped answering holds that thread, never the caller's. Past a moment's wait the caller
// gets the answer of the last look that ended.
class FolderEmptiness final
{
public:
    // None while no look at folder has ended yet.
    std::optional<bool> isEmpty(const QString &folder);

private:
    BoundedWork m_look;
    QString m_folder;
    std::optional<bool> m_last;
};

} // namespace tramora

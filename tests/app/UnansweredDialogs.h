#pragma once

#include "CnsPrompt.h"

#include "common/FolderDialog.h"
#include "common/SaveFileDialog.h"

namespace tramora::test {

// The dialogs of a whole application run unattended: each is cancelled, as a box nobody
// answers would be, so that a test sees any step that wrongly waits on somebody.
class NoFolderDialog final : public FolderDialog
{
public:
    std::optional<QString> chooseFolder(const QString &) override { return std::nullopt; }
};

class NoSaveFileDialog final : public SaveFileDialog
{
public:
    std::optional<QString> getSaveFileName(const QString &, const QString &,
                                           const QString &) override
    {
        return std::nullopt;
    }
};

class NoCnsPrompt final : public CnsPrompt
{
public:
    std::optional<QString> askCns() override { return std::nullopt; }
};

} // namespace tramora::test

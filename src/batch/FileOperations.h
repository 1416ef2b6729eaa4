#pragma once

// TamanhoArquivo lives with the shared helpers, where the document rules reach it too.
#include "common/FileSize.h"

#include <QString>

namespace tramora {

// Moves srcFile to destFile, replacing whatever destFile holds, also onto another volume.
// The replacement is atomic: destFile is either the old file or the whole new one, never
// missing and never partial, and srcFile is removed only once its bytes are safely in place.
// False (with both files as they were) when srcFile is missing or the move fails.
bool MoveFileWithReplace(const QString &srcFile, const QString &destFile);

// True when the folder holds no file (subfolders do not count), also when it does not exist.
bool isFolderEmpty(const QString &szPath);

// The number of files of Pasta whose names match the wildcard pattern Nome ("*.TXT", with or
// without a leading separator), ignoring case as the office's file systems do.
int ContaArquivo(const QString &Pasta, const QString &Nome);

} // namespace tramora

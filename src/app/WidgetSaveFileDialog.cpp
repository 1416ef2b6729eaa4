/*
 * Asks for the path to save a file under. The save dialog opens on folder with fileName filled in
 * and its choices filtered by pattern, and gives none when the dialog is not accepted.
 */
#include "WidgetSaveFileDialog.h"

#include "ProgramEnding.h"

#include <QDir>
#include <QFileDialog>

namespace tramora {

std::optional<QString> WidgetSaveFileDialog::getSaveFileName(const QString &folder,
                                                             const QString &fileName,
                                                             const QString &pattern)
{
    QFileDialog dialog(m_parent, QString(), folder, pattern);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(QDir(folder).filePath(fileName));
    // The report is always written as its fixed name; replacing it needs no question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A dialog that is not accepted, or one with an empty selection, gives none, so the caller
    // writes nothing.
    if (ProgramEnding::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace tramora

#include "ProgramEnding.h"

#include <QApplication>
#include <QDialog>

namespace tramora {

namespace {

// Set once on the window's thread and never cleared: the process is on its way out.
bool ending = false;

} // namespace

void ProgramEnding::request()
{
    ending = true;
    // A dialog that refused to close would otherwise be met again and again.
    for (int open = 0; open < 64; ++open) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
    }
    // Ends the loops of the dialogs, of the work waiting with events flowing and the main
    // one, each as control comes back to it.
    QCoreApplication::exit(0);
}

bool ProgramEnding::isRequested()
{
    return ending;
}

int ProgramEnding::exec(QDialog &dialog)
{
    if (ending)
        return QDialog::Rejected;
    const int result = dialog.exec();
    return ending ? int(QDialog::Rejected) : result;
}

} // namespace tramora

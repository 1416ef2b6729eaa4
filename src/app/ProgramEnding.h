#pragma once

class QDialog;

namespace tramora {

// A termination request (a logout, a service manager) ends the program in whatever state it
// is, a box or a dialog open included. Every dialog is shown through exec() here, so that one
// closed by the request is taken as cancelled and none opens once the program is ending; the
// code that acts on a dialog's answer asks isRequested() before it goes on.
class ProgramEnding final
{
public:
    ProgramEnding() = delete;

    // Closes every open modal dialog as cancelled, topmost first, and ends every event loop
    // of the window's thread, the main one included; one that has not started yet is not to
    // be started. Work under way finishes the step it is in as its loop returns.
    static void request();
    static bool isRequested();

    // The dialog's result, or Rejected without showing it once the program is ending; also
    // Rejected when the program began ending while it was open.
    static int exec(QDialog &dialog);
};

} // namespace tramora

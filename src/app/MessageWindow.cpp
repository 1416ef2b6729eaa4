/*
 * Builds and drives the dialog that shows a service code in red, a message, the local and remote
 * versions, a progress bar and a support box, for the ServiceMessageWindow interface. The setters
 * only fill widgets, but setProgress also repaints and pumps events while the window is visible,
 * so progress appears while the caller keeps working on the same thread. The dialog is either
 * shown without blocking and later hidden with hideWindow, or run modally through ProgramEnding.
 */
#include "MessageWindow.h"

#include "ProgramEnding.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <limits>

namespace tramora {

MessageWindow::MessageWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_code(new QLabel(this))
    , m_message(new QPlainTextEdit(this))
    , m_local(new QLabel(this))
    , m_web(new QLabel(this))
    , m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmMensagem"));
    setWindowTitle(QStringLiteral("OLU - Envio"));

    m_code->setObjectName(QStringLiteral("panCodigo"));
    m_code->setAlignment(Qt::AlignCenter);
    QFont bold = m_code->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_code->setFont(bold);
    QPalette red = m_code->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_code->setPalette(red);

    m_message->setObjectName(QStringLiteral("memMensagem"));
    m_message->setReadOnly(true);
    m_local->setObjectName(QStringLiteral("lblVErsaoLocal"));
    m_web->setObjectName(QStringLiteral("lblVersaoWeb"));
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // Equal minimum and maximum make a busy bar, which stays until the first setProgress call sets
    // a range.
    m_progress->setRange(0, 0);
    m_progress->setValue(0);

    auto *versions = new QFormLayout;
    versions->addRow(QStringLiteral("Versao Local:"), m_local);
    versions->addRow(QStringLiteral("Versao Web:"), m_web);

    auto *support = new QGroupBox(QStringLiteral("Suporte"), this);
    auto *contacts = new QFormLayout(support);
    contacts->addRow(QStringLiteral("e-mail:"),
                     new QLabel(QStringLiteral("suporte@quarelvr.example"), support));
    contacts->addRow(QStringLiteral("Fone:"),
                     new QLabel(QStringLiteral("(00) 0000-0000"), support));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_code);
    layout->addWidget(m_message, 1);
    layout->addLayout(versions);
    layout->addWidget(m_progress);
    layout->addWidget(support);
    resize(520, 340);
    // Created hidden; one of the show methods brings it up.
    hide();
}

void MessageWindow::setCode(const QString &code)
{
    m_code->setText(code);
}

void MessageWindow::setMessage(const QString &message)
{
    // The central's texts break lines with CR LF; the editor breaks on LF alone.
    QString shown = message;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_message->setPlainText(shown);
}

void MessageWindow::setVersions(const QString &local, const QString &web)
{
    m_local->setText(local);
    m_web->setText(web);
}

// Example: maximum 3,000,000,000 exceeds the int limit of 2,147,483,647, so scale becomes 1024 and
// the range is 0 to 2,929,687. Position 1,500,000,000 then shows as 1,464,843. Position is clamped
// to 0..maximum before scaling.
void MessageWindow::setProgress(qint64 position, qint64 maximum)
{
    if (maximum <= 0) {
        // Nothing expected yet: an empty bar; bytes of an unknown total: a busy bar.
        m_progress->setRange(0, position > 0 ? 0 : 1);
        m_progress->setValue(0);
    } else {
        // The bar counts in int; large downloads are shown in kibibytes.
        qint64 scale = 1;
        while (maximum / scale > std::numeric_limits<int>::max())
            scale *= 1024;
        m_progress->setRange(0, static_cast<int>(maximum / scale));
        m_progress->setValue(static_cast<int>(qBound(qint64(0), position, maximum) / scale));
    }
    // Only while visible, so the bar moves even when the download runs on the window's thread; a
    // hidden window skips the repaint.
    if (isVisible()) {
        repaint();
        QCoreApplication::processEvents();
    }
}

void MessageWindow::centreOnScreen()
{
    // Puts the dialog's centre on the centre of its screen's available area; with no screen it
    // stays where it is.
    if (const QScreen *shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}

void MessageWindow::showWithoutBlocking()
{
    // Non-modal, so the caller goes on; processing events lets the window appear before that work
    // starts.
    setModal(false);
    centreOnScreen();
    show();
    raise();
    QCoreApplication::processEvents();
}

void MessageWindow::showModally()
{
    centreOnScreen();
    // Once the program is ending the dialog is not shown at all, and its result is not used here.
    ProgramEnding::exec(*this);
}

void MessageWindow::hideWindow()
{
    hide();
}

} // namespace tramora

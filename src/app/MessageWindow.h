#pragma once

#include "update/ServiceMessageWindow.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace tramora {

// The window in which the central's service codes are shown at start, with the local and
// the central's version, a message, the download's progress and the support contacts.
// Created hidden at start.
class MessageWindow final : public QDialog, public ServiceMessageWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageWindow)

public:
    explicit MessageWindow(QWidget *parent = nullptr);

    void setCode(const QString &code) override;
    void setMessage(const QString &message) override;
    void setVersions(const QString &local, const QString &web) override;
    void setProgress(qint64 position, qint64 maximum) override;
    void showWithoutBlocking() override;
    void showModally() override;
    void hideWindow() override;

    QLabel *panCodigo() const { return m_code; }
    QPlainTextEdit *memMensagem() const { return m_message; }
    QLabel *lblVErsaoLocal() const { return m_local; }
    QLabel *lblVersaoWeb() const { return m_web; }
    QProgressBar *ProgressBar1() const { return m_progress; }

private:
    void centreOnScreen();

    QLabel *m_code;
    QPlainTextEdit *m_message;
    QLabel *m_local;
    QLabel *m_web;
    QProgressBar *m_progress;
};

} // namespace tramora

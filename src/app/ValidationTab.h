#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace tramora {

class ConnectionIndicator;
class FileListBox;

// Tab 4: the connection indicator, the homologation notice, the button that starts and
// stops processing, the prepared packages and the transmission list.
class ValidationTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ValidationTab)

public:
    explicit ValidationTab(QWidget *parent = nullptr);

    void setHomologation(bool homologation);

    ConnectionIndicator *indicator() const { return m_indicator; }
    QLabel *homologationNotice() const { return m_homologation; }
    // Why the run cannot work now (a drop folder away, a folder that refuses files).
    QLabel *runNotice() const { return m_runNotice; }
    void setRunNotice(const QString &text);
    QPushButton *sendButton() const { return m_send; }
    // The office's pause of the uploads, beside the send button; hidden when there is none.
    QLabel *pauseNotice() const { return m_pauseNotice; }
    void setPauseNotice(const QString &text);
    FileListBox *FileListBox_Preparados() const { return m_prepared; }
    // The sending list; its model and the delegate drawing the progress come from the send
    // queue.
    QTableView *ListView_Envio() const { return m_sending; }

private:
    ConnectionIndicator *m_indicator = nullptr;
    QLabel *m_homologation = nullptr;
    QLabel *m_runNotice = nullptr;
    QPushButton *m_send = nullptr;
    QLabel *m_pauseNotice = nullptr;
    FileListBox *m_prepared = nullptr;
    QTableView *m_sending = nullptr;
};

} // namespace tramora

#pragma once

#include "common/BoundedWork.h"

#include <QElapsedTimer>
#include <QFileIconProvider>
#include <QListWidget>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace tramora {

// The entries of one folder that match its masks, with their icons, sorted by name.
class FileListBox final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileListBox)

public:
    FileListBox(QStringList masks, QAbstractItemView::SelectionMode selection,
                QWidget *parent = nullptr);

    // Points the list at folder and reads it; false when the folder answered that it cannot be
    // opened, and the list is then empty. A folder slow to answer is no missing folder: the
    // list fills when it answers.
    bool setDirectory(const QString &folder);
    bool refresh();
    const QString &directory() const { return m_directory; }
    const QStringList &masks() const { return m_masks; }

    QStringList fileNames() const;
    // The current entry's full path; empty when there is none.
    QString currentFilePath() const;
    // Makes row the only selected and the current entry, -1 clearing the selection, without
    // reporting it as the person's choice.
    void selectOnly(int row);

signals:
    // The person picked another entry.
    void fileChosen(const QString &path);

private:
    struct Listing;
    void show(const Listing &listing);
    void lateAnswer();

    QString m_directory;
    QStringList m_masks;
    QFileIconProvider m_icons;
    BoundedWork m_look;
    std::shared_ptr<Listing> m_listing; // what the last look found, or finds
    QTimer m_lateLook; // waits for a look that did not answer at once
    QElapsedTimer m_lookStarted;
    bool m_refreshWanted = false; // asked for while a look was still under way
};

} // namespace tramora

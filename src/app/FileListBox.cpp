#include "FileListBox.h"

#include <QDir>
#include <QSignalBlocker>

#include <memory>

namespace tramora {

FileListBox::FileListBox(QStringList masks, QAbstractItemView::SelectionMode selection,
                         QWidget *parent)
    : QListWidget(parent)
    , m_masks(std::move(masks))
{
    setSelectionMode(selection);
    m_lateLook.setInterval(50);
    connect(&m_lateLook, &QTimer::timeout, this, &FileListBox::lateAnswer);
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        if (current)
            emit fileChosen(currentFilePath());
    });
    // Clicking the entry that is already current chooses it again: the other list may have
    // moved on since.
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *clicked) {
        if (clicked == currentItem())
            emit fileChosen(currentFilePath());
    });
}

bool FileListBox::setDirectory(const QString &folder)
{
    m_directory = folder;
    return refresh();
}

struct FileListBox::Listing
{
    bool readable = false;
    QFileInfoList entries;
};

bool FileListBox::refresh()
{
    // Read away from the window's thread: a share that stopped answering never freezes the
    // window, and a folder that is only slow (a busy computer) is not taken for a missing one.
    if (!m_look.finished()) {
        m_refreshWanted = true;
        m_lateLook.start();
        return true;
    }
    m_refreshWanted = false;
    m_listing = std::make_shared<Listing>();
    m_lookStarted.start();
    m_look.start([listing = m_listing, directory = m_directory, masks = m_masks] {
        const QDir folder(directory);
        if (directory.isEmpty() || !folder.exists() || !folder.isReadable())
            return;
        // Without QDir::CaseSensitive the masks match as the office's file systems do;
        // hidden and system entries stay out, as only normal and read-only files are listed.
        listing->entries = folder.entryInfoList(masks, QDir::Files, QDir::Name | QDir::IgnoreCase);
        listing->readable = true;
    });
    if (!m_look.waitFor(std::chrono::milliseconds(80))) {
        m_lateLook.start();
        return true;
    }
    show(*m_listing);
    return m_listing->readable;
}

void FileListBox::lateAnswer()
{
    if (!m_look.finished()) {
        // A folder that keeps silent is shown as one that cannot be opened, not as it was.
        if (m_lookStarted.elapsed() >= 2000 && count() > 0) {
            const QSignalBlocker blocker(this);
            clear();
        }
        return;
    }
    m_lateLook.stop();
    show(*m_listing);
    if (m_refreshWanted)
        refresh();
}

void FileListBox::show(const Listing &listing)
{
    const QSignalBlocker blocker(this);
    clear();
    for (const QFileInfo &entry : listing.entries)
        addItem(new QListWidgetItem(m_icons.icon(entry), entry.fileName()));
}

QStringList FileListBox::fileNames() const
{
    QStringList names;
    names.reserve(count());
    for (int i = 0; i < count(); ++i)
        names << item(i)->text();
    return names;
}

QString FileListBox::currentFilePath() const
{
    const QListWidgetItem *current = currentItem();
    return current ? QDir(m_directory).filePath(current->text()) : QString();
}

void FileListBox::selectOnly(int row)
{
    const QSignalBlocker blocker(this);
    clearSelection();
    if (row < 0 || row >= count()) {
        setCurrentRow(-1, QItemSelectionModel::Clear);
        return;
    }
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    scrollToItem(item(row));
}

} // namespace tramora

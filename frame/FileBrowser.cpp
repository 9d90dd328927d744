/*
 * Keeps three lists on one place by passing moves through directoryChosen, which sets the file
 * list and then records the folder for its volume. A drive choice runs driveChosen, setPath and
 * directoryChosen in turn; a choice in the tree enters at directoryChosen, since the tree has
 * moved already. The file list's path is the last folder that was accepted, so a refused drive is
 * undone by going back to it.
 */
#include "FileBrowser.h"

#include "FileLists.h"
#include "MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace tolvane {

namespace {

// Why the folder cannot be listed; empty when it can.
QString unreadableReason(const QString& directory)
{
    const QFileInfo info(directory);
    if (!info.exists()) return QStringLiteral("It does not exist.");
    if (!info.isDir()) return QStringLiteral("It is not a folder.");
    // Listing a folder takes read permission, entering it execute permission.
    if (!info.isReadable() || !info.isExecutable())
        return QStringLiteral("You do not have permission to open it.");
    return {};
}

}   // namespace

FileBrowser::FileBrowser(const QString& pattern, MessageService& messages, QWidget* parent)
    : QObject(parent), messages_(messages)
{
    createLists(pattern, parent);
    connectSignals();
    setPath(QDir::currentPath());
}

bool FileBrowser::setPath(const QString& directory)
{
    if (!canRead(directory)) return false;
    {
        // Unblocked, the tree's signal would run directoryChosen a second time. The direct call
        // below cannot be left to that signal, because the tree stays silent when the path is the
        // one it reported last.
        const QSignalBlocker quiet(directoryList_);
        directoryList_->setPath(directory);
    }
    directoryChosen(QDir::cleanPath(QFileInfo(directory).absoluteFilePath()));
    return true;
}

void FileBrowser::createLists(const QString& pattern, QWidget* parent)
{
    driveList_ = new DriveList(parent);
    directoryList_ = new DirectoryList(parent);
    fileList_ = new FileList(parent);
    fileList_->setPattern(pattern);
}

void FileBrowser::connectSignals()
{
    connect(driveList_, &DriveList::driveChanged, this, &FileBrowser::driveChosen);
    connect(directoryList_, &DirectoryList::pathChanged, this, &FileBrowser::directoryChosen);
}

void FileBrowser::driveChosen(const QString& rootPath)
{
    const QStorageInfo volume(rootPath);
    if (!volume.isValid() || !volume.isReady()) {
        messages_.messageBox(QStringLiteral("The drive cannot be read:\r%1\rIt is not ready.").arg(rootPath),
                             MessageIcon::Exclamation);
        showDriveOf(fileList_->path());
        return;
    }
    const QString remembered = lastDirectoryOnDrive_.value(rootPath);
    // A remembered folder may have been deleted since; the drive then opens at its root.
    const bool rememberedStillThere = !remembered.isEmpty() && QFileInfo(remembered).isDir();
    if (!setPath(rememberedStillThere ? remembered : rootPath)) showDriveOf(fileList_->path());
}

void FileBrowser::directoryChosen(const QString& directory)
{
    // canRead has shown the message by the time it returns false, so leaving here is enough.
    // Nothing is recorded for a refused folder.
    if (!canRead(directory) || !fileList_->setPath(directory)) return;
    lastDirectoryOnDrive_.insert(QStorageInfo(directory).rootPath(), fileList_->path());
    showDriveOf(directory);
}

bool FileBrowser::canRead(const QString& directory)
{
    const QString reason = unreadableReason(directory);
    if (reason.isEmpty()) return true;
    messages_.messageBox(
        QStringLiteral("The folder cannot be read:\r%1\r%2").arg(QDir::toNativeSeparators(directory), reason),
        MessageIcon::Exclamation);
    return false;
}

// Follows a move into another volume without raising a drive change.
void FileBrowser::showDriveOf(const QString& directory)
{
    const QSignalBlocker quiet(driveList_);
    driveList_->setDrive(directory);
}

}   // namespace tolvane

#pragma once
// Links a drive list, a directory list and a file list the way a file-choosing
// page links them: choosing a drive moves the directory list to the directory
// last shown on that drive (its root the first time), and choosing a directory
// moves the file list there. The lists start at the process's current
// directory.
//
// A drive or folder that cannot be read gets a message naming it and the
// reason; the file list keeps showing the last folder that could be read, the
// drive list goes back to its drive, and every list stays usable.
//
// The page owns the three lists (they are children of the parent given) and
// names and places them itself.

#include <QHash>
#include <QObject>

class QWidget;

namespace tolvane {

class DirectoryList;
class DriveList;
class FileList;
class MessageService;

class FileBrowser : public QObject {
    Q_OBJECT

public:
    FileBrowser(const QString& pattern, MessageService& messages, QWidget* parent);

    DriveList* driveList() const { return driveList_; }
    DirectoryList* directoryList() const { return directoryList_; }
    FileList* fileList() const { return fileList_; }

    // Moves all three lists to the directory; false, after a message, when it
    // cannot be read.
    bool setPath(const QString& directory);

private:
    void createLists(const QString& pattern, QWidget* parent);
    void connectSignals();
    void driveChosen(const QString& rootPath);
    void directoryChosen(const QString& directory);
    bool canRead(const QString& directory);
    void showDriveOf(const QString& directory);

    MessageService& messages_;
    DriveList* driveList_ = nullptr;
    DirectoryList* directoryList_ = nullptr;
    FileList* fileList_ = nullptr;
    QHash<QString, QString> lastDirectoryOnDrive_;
};

}   // namespace tolvane

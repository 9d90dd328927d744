#pragma once
// The drive, directory and file lists of a file-choosing page. Each is a plain
// view of the file system that reports what the user chooses; FileBrowser
// links the three and answers folders that cannot be read.
//
// The directory and file lists read the disk in the background
// (QFileSystemModel): right after a path is set a list may still be empty, and
// FileList::loaded() says when its files are in.

#include <QComboBox>
#include <QListView>
#include <QTreeView>

class QFileSystemModel;

namespace tolvane {

// The mounted volumes, each shown by its mount point (and its label, if any).
class DriveList : public QComboBox {
    Q_OBJECT

public:
    explicit DriveList(QWidget* parent = nullptr);

    // Root path of the chosen volume.
    QString drive() const;
    // Chooses the volume that holds path; false when no volume does.
    bool setDrive(const QString& path);
    // Reads the mounted volumes again (also each time the list opens).
    void refresh();

    void showPopup() override;

signals:
    void driveChanged(const QString& rootPath);
};

// The directory tree from the file system's root, opened down to the current
// directory. Choosing a directory, by mouse or keys, changes the path.
class DirectoryList : public QTreeView {
    Q_OBJECT

public:
    explicit DirectoryList(QWidget* parent = nullptr);

    QString path() const;
    // Opens the tree down to path and chooses it; false when the tree cannot
    // show it (it does not exist).
    bool setPath(const QString& path);

signals:
    void pathChanged(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void connectSignals();
    void reportPath();
    void keepPathInView();

    QFileSystemModel* model_ = nullptr;
    QString reportedPath_;
    // Set by setPath until the user takes over: the directories above the
    // path arrive one by one, and each arrival would push it out of view.
    bool followPath_ = false;
};

// The files of one directory that match the pattern, "*.net" for example
// (several patterns are separated by ";"; letter case does not matter).
// Clicking a file or moving to it with the keys selects it; double-clicking it
// or pressing Enter on it chooses it.
class FileList : public QListView {
    Q_OBJECT

public:
    explicit FileList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Shows the files of the directory; false when it does not exist.
    bool setPath(const QString& path);
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);

    // The selected file's name, without directory; empty when none is selected.
    QString fileName() const;
    // The selected file's path (the list's path, a separator and the name).
    QString filePath() const;
    // Selects the listed file of that name; false when it is not (yet) listed.
    bool selectFile(const QString& name);

    // The files listed so far, in the order shown.
    int fileCount() const;
    QStringList fileNames() const;

signals:
    void pathChanged(const QString& path);
    void fileSelected(const QString& name);
    void fileDoubleClicked(const QString& name);
    // The files of path() have been read.
    void loaded();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void connectSignals();
    QModelIndex selectedFile() const;

    QFileSystemModel* model_ = nullptr;
    QString path_;
    QString pattern_;
};

}   // namespace tolvane

/*
 * Shows volumes, directories and files in three Qt views that turn Qt's index changes into signals
 * carrying paths or names. The directory and file lists each own a file system model that fills in
 * the background, so setPath can return before the rows are there. The directory list therefore
 * scrolls again as rows arrive, until the user takes over, and the file list passes on the model's
 * notice once its own directory is read. Both connect their signals only after setModel, because
 * that call creates the selection model they listen to.
 */
#include "FileLists.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStorageInfo>

namespace tolvane {

namespace {

// Gives one spelling per path, so paths can be compared as strings: "/a/b/../c/" becomes "/a/c". A
// relative path is taken from the process's current directory.
QString absoluteDirectory(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// A volume at "/data" labelled "Nets" reads "/data [Nets]"; without a label it reads "/data".
QString volumeText(const QStorageInfo& volume)
{
    const QString name = volume.name();
    return name.isEmpty() ? volume.rootPath() : QStringLiteral("%1 [%2]").arg(volume.rootPath(), name);
}

}   // namespace

// --- DriveList ---------------------------------------------------------------

DriveList::DriveList(QWidget* parent) : QComboBox(parent)
{
    refresh();
    // This fires for changes made by code as well as by the user; a caller that wants silence must
    // block the list's signals.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit driveChanged(drive()); });
}

QString DriveList::drive() const { return currentData().toString(); }

bool DriveList::setDrive(const QString& path)
{
    const QString root = QStorageInfo(path).rootPath();
    if (root.isEmpty()) return false;
    int index = findData(root);
    // A volume missing from the list, such as one mounted since the last refresh, is added under
    // its bare root path so that it can be chosen.
    if (index < 0) {
        addItem(root, root);
        index = count() - 1;
    }
    setCurrentIndex(index);
    return true;
}

void DriveList::refresh()
{
    // Must be read before clear(), which leaves no current item to ask.
    const QString chosen = drive();
    // Clearing and refilling move the current index, which would otherwise be reported as drives
    // nobody chose.
    const QSignalBlocker quiet(this);
    clear();
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid()) addItem(volumeText(volume), volume.rootPath());
    }
    if (!chosen.isEmpty()) setDrive(chosen);
}

void DriveList::showPopup()
{
    refresh();
    QComboBox::showPopup();
}

// --- DirectoryList -----------------------------------------------------------

DirectoryList::DirectoryList(QWidget* parent) : QTreeView(parent), model_(new QFileSystemModel(this))
{
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QDir::rootPath());
    setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column) hideColumn(column);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connectSignals();
}

QString DirectoryList::path() const
{
    return currentIndex().isValid() ? model_->filePath(currentIndex()) : QString();
}

bool DirectoryList::setPath(const QString& path)
{
    const QModelIndex index = model_->index(absoluteDirectory(path));
    if (!index.isValid() || !model_->isDir(index)) return false;
    setCurrentIndex(index);
    expand(index);
    // Set before the call below, which does nothing while the flag is off.
    followPath_ = true;
    keepPathInView();
    return true;
}

// Any key, mouse press or wheel turn ends the following, before the base class acts on it, so that
// rows still arriving do not pull the view back from where the user went.
void DirectoryList::keyPressEvent(QKeyEvent* event)
{
    followPath_ = false;
    QTreeView::keyPressEvent(event);
}

void DirectoryList::mousePressEvent(QMouseEvent* event)
{
    followPath_ = false;
    QTreeView::mousePressEvent(event);
}

void DirectoryList::wheelEvent(QWheelEvent* event)
{
    followPath_ = false;
    QTreeView::wheelEvent(event);
}

void DirectoryList::connectSignals()
{
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &DirectoryList::reportPath);
    // actionTriggered comes from use of the scroll bar, not from scrollTo, so the list's own
    // scrolling does not end the following.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { followPath_ = false; });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DirectoryList::keepPathInView);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &DirectoryList::keepPathInView);
}

void DirectoryList::keepPathInView()
{
    if (followPath_ && currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}

void DirectoryList::reportPath()
{
    const QString current = path();
    // reportedPath_ is updated even while signals are blocked, so a path set silently is not
    // reported later when it is chosen again.
    if (current.isEmpty() || current == reportedPath_) return;
    reportedPath_ = current;
    emit pathChanged(current);
}

// --- FileList ----------------------------------------------------------------

FileList::FileList(QWidget* parent) : QListView(parent), model_(new QFileSystemModel(this))
{
    model_->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    // Files that do not match are left out, not shown greyed.
    model_->setNameFilterDisables(false);
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connectSignals();
}

bool FileList::setPath(const QString& path)
{
    const QString directory = absoluteDirectory(path);
    // Setting the same directory again keeps the selection and emits nothing.
    if (directory == path_) return true;
    if (!QFileInfo(directory).isDir()) return false;
    const QModelIndex root = model_->setRootPath(directory);
    if (!root.isValid()) return false;
    // A file chosen in the old directory is no file of the new one.
    selectionModel()->clear();
    setRootIndex(root);
    // Stored before the signal, so a slot that asks for path() gets the new directory.
    path_ = directory;
    emit pathChanged(path_);
    return true;
}

void FileList::setPattern(const QString& pattern)
{
    pattern_ = pattern;
    // "*.net;*.txt" gives two filters, and the empty part after a trailing ";" is dropped. An
    // empty pattern gives no filters, which lets all files through.
    model_->setNameFilters(pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts));
}

QString FileList::fileName() const
{
    const QModelIndex file = selectedFile();
    return file.isValid() ? model_->fileName(file) : QString();
}

QString FileList::filePath() const
{
    const QString name = fileName();
    return name.isEmpty() ? QString() : QDir(path_).filePath(name);
}

bool FileList::selectFile(const QString& name)
{
    const QModelIndex file = model_->index(QDir(path_).filePath(name));
    // A name such as "../other.net" can lead to a real file outside this directory; its parent is
    // not the root index, so it is refused.
    if (!file.isValid() || file.parent() != rootIndex()) return false;
    setCurrentIndex(file);
    return true;
}

// Before the first setPath the root index is invalid, and rowCount would count the model's top
// level instead of a directory's files.
int FileList::fileCount() const { return path_.isEmpty() ? 0 : model_->rowCount(rootIndex()); }

QStringList FileList::fileNames() const
{
    QStringList names;
    for (int row = 0; row < fileCount(); ++row)
        names.append(model_->fileName(model_->index(row, 0, rootIndex())));
    return names;
}

void FileList::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && currentIndex().isValid()) {
        // The current file need not be selected, and fileName() reads the selection; selecting it
        // first keeps the emitted name from being empty.
        setCurrentIndex(currentIndex());
        emit fileDoubleClicked(fileName());
        return;
    }
    QListView::keyPressEvent(event);
}

void FileList::connectSignals()
{
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit fileDoubleClicked(model_->fileName(index));
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QString name = fileName();
        // Clearing the selection, as setPath does, also ends up here, with no name to report.
        if (!name.isEmpty()) emit fileSelected(name);
    });
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& directory) {
        // The model reports each directory it reads, possibly a former one that finishes late;
        // only the one shown now counts.
        if (QDir::cleanPath(directory) == path_) emit loaded();
    });
}

QModelIndex FileList::selectedFile() const
{
    // Single selection in a one-column list leaves at most one index here.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

}   // namespace tolvane

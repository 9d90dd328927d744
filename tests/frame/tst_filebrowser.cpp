// The linked drive, directory and file lists, on a temporary directory of
// pattern files and others.

#include "FileBrowser.h"
#include "FileLists.h"
#include "ScriptedMessageService.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tolvane;

namespace {

// As listed once the lists have read and sorted the directory.
const QStringList AllDirectories{"dir.net", "empty", "sub"};
// The order ignores letter case; by character code "C.NET" would come first. The keyboard test
// relies on it being last.
const QStringList PatternFiles{"a.net", "b.net", "C.NET"};

}   // namespace

// Every test gets its own temporary directory, message service and shown page from init, and
// cleanup takes them down again. The directory and file lists sit on file system models that read
// in the background, so tests wait with the QTRY macros before they compare names or ask where a
// row is drawn.
class tst_FileBrowser : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsAtTheCurrentDirectory();
    void fileListShowsOnlyThePattern();
    void singleClickSelectsAFile();
    void doubleClickChoosesAFile();
    void enterChoosesAFile();
    void keyboardAloneChoosesAFile();
    void choosingADirectoryMovesTheFileList();
    void keysMoveThroughTheDirectories();
    void aFolderThatCannotBeReadGivesAMessage_data();
    void aFolderThatCannotBeReadGivesAMessage();
    void aChosenFolderThatCannotBeReadGivesAMessage();
    void aDriveThatIsNotReadyGivesAMessage();
    void choosingADriveReturnsToItsLastDirectory();

private:
    QString path(const QString& name) const { return QDir(root_->path()).filePath(name); }
    // Also makes the folders on the way to the file, so "sub/inner.net" is enough to create "sub".
    void makeFile(const QString& name) const;
    QModelIndex directoryIndex(const QString& directory) const;
    QModelIndex fileIndex(const QString& name) const;
    QStringList directoriesListedIn(const QString& directory) const;
    void verifyStillShowingTheRoot() const;

    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<QWidget> page_;
    // The browser is given a reference to this service, so the service must outlive it. Cleanup
    // destroys the page, and the browser with it, before the next init replaces the service.
    std::unique_ptr<ScriptedMessageService> messages_;
    // Owned by page_, which is passed as its parent, so the pointer is stale from cleanup until
    // the next init.
    FileBrowser* browser_ = nullptr;
    QString startDirectory_;
};

// The order matters: the files and folders come first, then the current directory is moved there,
// and only then is the browser built, because it starts at whatever directory is current.
void tst_FileBrowser::init()
{
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    // Several names only nearly match "*.net": "net" has no dot, "a.net.bak" goes on after the
    // ending and "C.NET" differs in letter case. Only the last of these is to be listed.
    for (const char* name :
         {"a.net", "b.net", "C.NET", "notes.txt", "net", "a.net.bak", "sub/inner.net", "sub/other.txt"})
        makeFile(name);
    // A directory that matches the pattern, which the file list must leave out and the directory
    // list must show.
    QVERIFY(QDir(root_->path()).mkpath("dir.net"));
    QVERIFY(QDir(root_->path()).mkpath("empty"));

    // Kept so that cleanup can put it back; the current directory belongs to the whole process.
    startDirectory_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root_->path()));
    messages_ = std::make_unique<ScriptedMessageService>();
    page_ = std::make_unique<QWidget>();
    browser_ = new FileBrowser(QStringLiteral("*.net"), *messages_, page_.get());
    // No layout places the lists, so they are given fixed places inside the 540 by 350 page. The
    // mouse tests need rows with a real area to click on.
    browser_->driveList()->setGeometry(10, 10, 300, 24);
    browser_->directoryList()->setGeometry(10, 40, 300, 300);
    browser_->fileList()->setGeometry(320, 40, 200, 300);
    page_->resize(540, 350);
    page_->show();
    QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
}

// The page goes first, so that no model is still watching the directory when it is deleted. The
// current directory is moved back before the deletion too, or the process would be left standing
// in a folder that is gone.
void tst_FileBrowser::cleanup()
{
    page_.reset();
    QDir::setCurrent(startDirectory_);
    root_.reset();
}

void tst_FileBrowser::makeFile(const QString& name) const
{
    QFile file(path(name));
    QDir().mkpath(QFileInfo(file).absolutePath());
    // A failed check returns from this helper only: the failure is recorded, but the loop in init
    // goes on to the next file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1 2 1 1\n0\n1\n");
}

QModelIndex tst_FileBrowser::directoryIndex(const QString& directory) const
{
    // Works only while the list shows the file system model directly; with a proxy model in
    // between the cast would give null.
    auto* model = qobject_cast<QFileSystemModel*>(browser_->directoryList()->model());
    return model->index(directory);
}

QModelIndex tst_FileBrowser::fileIndex(const QString& name) const
{
    auto* model = qobject_cast<QFileSystemModel*>(browser_->fileList()->model());
    return model->index(path(name));
}

// Lists just the rows the model has read so far, in their present order, so callers repeat it with
// QTRY_COMPARE until the listing is complete and sorted.
QStringList tst_FileBrowser::directoriesListedIn(const QString& directory) const
{
    const QModelIndex parent = directoryIndex(directory);
    const QAbstractItemModel* model = browser_->directoryList()->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row)
        names.append(model->index(row, 0, parent).data().toString());
    return names;
}

// Shared by the tests of refused moves: neither the file list nor the drive may have changed. The
// checks return from this helper alone, so a caller carries on after a failure here.
void tst_FileBrowser::verifyStillShowingTheRoot() const
{
    QCOMPARE(browser_->fileList()->path(), root_->path());
    // The drive is the root of the volume that holds the directory, not the directory itself.
    QCOMPARE(browser_->driveList()->drive(), QStorageInfo(root_->path()).rootPath());
    QTRY_COMPARE(browser_->fileList()->fileNames(), PatternFiles);
}

void tst_FileBrowser::startsAtTheCurrentDirectory()
{
    QCOMPARE(browser_->directoryList()->path(), root_->path());
    QCOMPARE(browser_->fileList()->path(), root_->path());
    QCOMPARE(browser_->driveList()->drive(), QStorageInfo(root_->path()).rootPath());
    QVERIFY(messages_->messages().isEmpty());
}

// Letter case does not matter, as on the desktop the pattern files come from;
// a directory whose name matches is no file.
void tst_FileBrowser::fileListShowsOnlyThePattern()
{
    // Waits for the background reading to finish; after that the count can be compared without
    // waiting.
    QTRY_COMPARE(browser_->fileList()->fileNames(), PatternFiles);
    QCOMPARE(browser_->fileList()->fileCount(), 3);
    QCOMPARE(browser_->fileList()->pattern(), QStringLiteral("*.net"));
}

void tst_FileBrowser::singleClickSelectsAFile()
{
    FileList* files = browser_->fileList();
    QSignalSpy selected(files, &FileList::fileSelected);
    QSignalSpy chosen(files, &FileList::fileDoubleClicked);
    // Rows move while the directory is still being read and sorted, so the click position is
    // worked out only once the list is final.
    QTRY_COMPARE(files->fileNames(), PatternFiles);

    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(fileIndex("b.net")).center());

    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("b.net"));
    // A single click selects but must not choose.
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(files->fileName(), QStringLiteral("b.net"));
    QCOMPARE(files->filePath(), path("b.net"));
}

void tst_FileBrowser::doubleClickChoosesAFile()
{
    FileList* files = browser_->fileList();
    QSignalSpy chosen(files, &FileList::fileDoubleClicked);
    QTRY_COMPARE(files->fileNames(), PatternFiles);
    // Taken once, so that both the click and the double click land on the same row.
    const QPoint where = files->visualRect(fileIndex("C.NET")).center();

    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, where);

    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("C.NET"));
    QCOMPARE(files->fileName(), QStringLiteral("C.NET"));
}

void tst_FileBrowser::enterChoosesAFile()
{
    FileList* files = browser_->fileList();
    QSignalSpy chosen(files, &FileList::fileDoubleClicked);
    // The call is repeated until it reports success, which also waits for the file to be listed.
    QTRY_VERIFY(files->selectFile("a.net"));

    QTest::keyClick(files, Qt::Key_Return);

    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("a.net"));
}

void tst_FileBrowser::keyboardAloneChoosesAFile()
{
    FileList* files = browser_->fileList();
    QSignalSpy selected(files, &FileList::fileSelected);
    QSignalSpy chosen(files, &FileList::fileDoubleClicked);
    QTRY_COMPARE(files->fileNames(), PatternFiles);
    // Without an active window there is no focus widget, and the Tab keys below would have nowhere
    // to go.
    page_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page_.get()));
    browser_->driveList()->setFocus();

    // Each Tab goes to whichever widget has the focus at that moment. Two of them lead from the
    // drive list to the file list, with one stop between.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), files);
    // End moves to the last row, "C.NET". Since only one selection is counted below, arriving by
    // Tab must not select a file by itself.
    QTest::keyClick(files, Qt::Key_End);
    QTest::keyClick(files, Qt::Key_Enter);

    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("C.NET"));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("C.NET"));
}

void tst_FileBrowser::choosingADirectoryMovesTheFileList()
{
    DirectoryList* directories = browser_->directoryList();
    QSignalSpy moved(browser_->fileList(), &FileList::pathChanged);
    QSignalSpy loaded(browser_->fileList(), &FileList::loaded);
    // A file is selected first so that the test can show the selection being dropped by the move.
    QTRY_VERIFY(browser_->fileList()->selectFile("a.net"));
    QTRY_COMPARE(directoriesListedIn(root_->path()), AllDirectories);
    const QModelIndex sub = directoryIndex(path("sub"));
    directories->scrollTo(sub);
    // A row that is not laid out has an empty rectangle, and a click at its centre would miss it.
    QVERIFY(!directories->visualRect(sub).isEmpty());

    QTest::mouseClick(directories->viewport(), Qt::LeftButton, {}, directories->visualRect(sub).center());

    QCOMPARE(directories->path(), path("sub"));
    QCOMPARE(browser_->fileList()->path(), path("sub"));
    // One click must announce one move, not one for each list involved.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(browser_->fileList()->fileName(), QString());   // a.net is not in sub
    // Waits for a signal that arrives from here on. The path has changed already, while the files
    // of the new directory are read later.
    QVERIFY(loaded.wait());
    QCOMPARE(browser_->fileList()->fileCount(), 1);
    QTRY_COMPARE(browser_->fileList()->fileNames(), QStringList{"inner.net"});
}

// Directories are listed by name, so from the root's own entry Down goes to
// "dir.net", then "empty", then "sub".
void tst_FileBrowser::keysMoveThroughTheDirectories()
{
    DirectoryList* directories = browser_->directoryList();
    // The keys go by row order, so the directories must be fully read and sorted before the first
    // one is pressed.
    QTRY_COMPARE(directoriesListedIn(root_->path()), AllDirectories);

    QTest::keyClick(directories, Qt::Key_Down);
    // Compared without waiting: the file list must follow each key press at once, and only its
    // names may come later.
    QCOMPARE(browser_->fileList()->path(), path("dir.net"));
    QTest::keyClick(directories, Qt::Key_Down);
    QTest::keyClick(directories, Qt::Key_Down);
    QCOMPARE(browser_->fileList()->path(), path("sub"));
    QTRY_COMPARE(browser_->fileList()->fileNames(), QStringList{"inner.net"});
}

void tst_FileBrowser::aFolderThatCannotBeReadGivesAMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "no such folder"
                             << "It does not exist.";
    QTest::newRow("a file") << "notes.txt"
                            << "It is not a folder.";
}

void tst_FileBrowser::aFolderThatCannotBeReadGivesAMessage()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QVERIFY(!browser_->setPath(path(name)));

    // Exactly one message, so the linked lists must not each report the same refusal.
    QCOMPARE(messages_->messages().size(), 1);
    const Message message = messages_->messages().at(0);
    // A carriage return parts the three lines: what failed, the full path and the reason.
    QCOMPARE(message.text, "The folder cannot be read:\r" + path(name) + "\r" + reason);
    QCOMPARE(message.icon, MessageIcon::Exclamation);
    QCOMPARE(message.buttons, MessageButtons::Ok);
    QCOMPARE(message.title, QStringLiteral("Tolvane"));
    verifyStillShowingTheRoot();
    // After a refusal the browser must still accept a folder that can be read.
    QVERIFY(browser_->setPath(path("sub")));
    QTRY_COMPARE(browser_->fileList()->fileNames(), QStringList{"inner.net"});
}

// The tree may still show a folder that has gone since it was read.
void tst_FileBrowser::aChosenFolderThatCannotBeReadGivesAMessage()
{
    // The list's signal is sent by hand in place of a click, with a folder that was never made, so
    // the browser meets a path the tree could not offer here.
    emit browser_->directoryList()->pathChanged(path("gone"));

    QCOMPARE(messages_->messages().size(), 1);
    QVERIFY(messages_->messages().at(0).text.startsWith("The folder cannot be read:\r" + path("gone")));
    verifyStillShowingTheRoot();
}

void tst_FileBrowser::aDriveThatIsNotReadyGivesAMessage()
{
    // Sent by hand as well, since a drive that is not ready cannot be counted on to be in the
    // list.
    emit browser_->driveList()->driveChanged(QStringLiteral("/no/such/drive"));

    QCOMPARE(messages_->messages().size(), 1);
    QCOMPARE(messages_->messages().at(0).text,
             QStringLiteral("The drive cannot be read:\r/no/such/drive\rIt is not ready."));
    verifyStillShowingTheRoot();
}

// Each drive keeps the directory last shown on it, as each drive of the old
// desktop kept a current directory; choosing the drive goes back there rather
// than to its root.
void tst_FileBrowser::choosingADriveReturnsToItsLastDirectory()
{
    // This move is what the drive has to remember.
    QVERIFY(browser_->setPath(path("sub")));

    // Chooses the drive already shown. Without the remembered directory the lists would jump to
    // the root of the volume instead of staying at "sub".
    emit browser_->driveList()->driveChanged(browser_->driveList()->drive());

    QCOMPARE(browser_->directoryList()->path(), path("sub"));
    QCOMPARE(browser_->fileList()->path(), path("sub"));
    QVERIFY(messages_->messages().isEmpty());
}

QTEST_MAIN(tst_FileBrowser)
#include "tst_filebrowser.moc"

#include "SystemPlatform.h"

#include "InstallNames.h"
#include "TreeSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <utility>

namespace tolvane::uninstall {

namespace {

QString folderFrom(const QString& base, const char* relative)
{
    return QDir::cleanPath(QDir(base).filePath(QString::fromUtf8(relative)));
}

// The window keeps painting while the search runs; clicks wait, so no
// handler runs in the middle of the search.
void keepWindowAlive() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}   // namespace

SystemPlatform::SystemPlatform(PlatformFolders folders) : folders_(std::move(folders)) {}

PlatformFolders SystemPlatform::foldersOfInstalledProgram()
{
    const QString program = QCoreApplication::applicationDirPath();
    return {program, folderFrom(program, ToolDirectoryFromProgram), folderFrom(program, PrefixFromProgram)};
}

QString SystemPlatform::searchTree(const QString& root, const QString& fileName)
{
    const auto found = SearchTreeForFile(QFile::encodeName(root).toStdString(),
                                         QFile::encodeName(fileName).toStdString(), keepWindowAlive);
    return found ? QFile::decodeName(QByteArray::fromStdString(found->string())) : QString();
}

bool SystemPlatform::fileExists(const QString& path) const { return QFileInfo(path).isFile(); }

// The tool removes folders, so it should not hold one of them as its
// working folder.
bool SystemPlatform::startDetached(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QDir::rootPath());
    return process.startDetached();
}

}   // namespace tolvane::uninstall

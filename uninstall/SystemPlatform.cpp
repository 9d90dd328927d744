#include "SystemPlatform.h"

#include "InstallNames.h"
#include "ToolRun.h"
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
// working folder. Its output and errors come as one stream, in the order
// written; it reads nothing.
std::unique_ptr<ToolRun> SystemPlatform::startTool(const QString& program, const QStringList& arguments)
{
    auto run = std::make_unique<ToolRun>();
    auto* process = new QProcess(run.get());
    process->setProgram(program);
    process->setArguments(arguments);
    process->setWorkingDirectory(QDir::rootPath());
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    ToolRun* heard = run.get();
    QObject::connect(process, &QProcess::readyReadStandardOutput, heard,
                     [heard, process] { heard->receive(process->readAllStandardOutput()); });
    QObject::connect(
        process, &QProcess::finished, heard, [heard, process](int exitCode, QProcess::ExitStatus status) {
            heard->receive(process->readAllStandardOutput());
            heard->end(status == QProcess::NormalExit ? std::optional<int>(exitCode) : std::nullopt);
        });
    process->start();
    if (!process->waitForStarted()) return nullptr;
    return run;
}

}   // namespace tolvane::uninstall

#pragma once
// What the uninstaller asks of the system, behind one small interface so tests
// can point it at a temporary tree and record what would be started.

#include <QString>
#include <QStringList>

#include <memory>

namespace tolvane::uninstall {

class ToolRun;

class UninstallPlatform {
public:
    UninstallPlatform() = default;
    virtual ~UninstallPlatform() = default;
    UninstallPlatform(const UninstallPlatform&) = delete;
    UninstallPlatform& operator=(const UninstallPlatform&) = delete;

    // The uninstaller's own folder, where the installation log lies.
    virtual QString programDirectory() const = 0;
    // The folder the removal tool is installed to.
    virtual QString toolDirectory() const = 0;
    // The prefix this uninstaller was installed under: where the wide search
    // for the tool starts, and the only prefix the tool may take from the log.
    virtual QString installationPrefix() const = 0;

    // The path of a file named exactly fileName somewhere below root; empty
    // when there is none or the search fails.
    virtual QString searchTree(const QString& root, const QString& fileName) = 0;
    virtual bool fileExists(const QString& path) const = 0;
    // Starts the program with these arguments, no shell between, and returns
    // at once with the run that reports its output and its end; none when it
    // cannot be started.
    virtual std::unique_ptr<ToolRun> startTool(const QString& program, const QStringList& arguments) = 0;
};

}   // namespace tolvane::uninstall

#pragma once
// The uninstaller's platform on this system: real files, a real search and
// real programs started and heard. Its folders are given, so a test can aim it at a
// temporary tree; forInstalledProgram() finds them from where the uninstaller
// was installed.

#include "UninstallPlatform.h"

namespace tolvane::uninstall {

struct PlatformFolders {
    QString program;   // the uninstaller's folder
    QString tool;      // the removal tool's folder
    QString prefix;    // the installation prefix
};

class SystemPlatform : public UninstallPlatform {
public:
    explicit SystemPlatform(PlatformFolders folders);

    // The folders of the installation this uninstaller belongs to.
    static PlatformFolders foldersOfInstalledProgram();

    QString programDirectory() const override { return folders_.program; }
    QString toolDirectory() const override { return folders_.tool; }
    QString installationPrefix() const override { return folders_.prefix; }

    QString searchTree(const QString& root, const QString& fileName) override;
    bool fileExists(const QString& path) const override;
    std::unique_ptr<ToolRun> startTool(const QString& program, const QStringList& arguments) override;

private:
    PlatformFolders folders_;
};

}   // namespace tolvane::uninstall

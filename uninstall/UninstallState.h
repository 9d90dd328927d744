#pragma once
// What the uninstaller's pages share: one record, made by main (or a test)
// and handed to every page.

#include <QString>

namespace tolvane::uninstall {

struct UninstallState {
    QString ToolName;               // the removal tool's file name; the locate page's file pattern
    QString LogPath;                // the installation log beside the uninstaller
    QString ToolPath;               // the tool as the user located it on the locate page
    bool ToolFound = false;         // the locate page found the tool (false: the user gave up)
    bool LocatePageShown = false;   // the locate page has been shown
};

}   // namespace tolvane::uninstall

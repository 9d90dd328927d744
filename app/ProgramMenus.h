#pragma once
// The menus every page of the trainer carries above its frame, in Qt's
// standard keys: File (open a pattern file or a saved network, save the
// network, save the report, print where the page prints, quit), Training
// (the setup page's start, continue, stop and test-recall buttons) and Help
// (the README, About). A menu item does what the control it stands for does,
// and only when that control could be used: while a run goes on, only
// "Stop Training" acts.

namespace tolvane {

class Page;
class ProgramRoutes;
struct NetworkState;

void InstallProgramMenus(Page& page, ProgramRoutes& routes, NetworkState& state);

}   // namespace tolvane

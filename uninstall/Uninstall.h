#pragma once
// The working page. When loaded it checks that the installation log lies
// beside the uninstaller, looks for the removal tool in the tool's folder and
// then below the installation prefix, starts it on the log and hands over to
// the page that shows the tool's report (RemovalReport). When the tool is
// nowhere to be found it hands over to the locate page (NotFound), and acts on
// its outcome when it becomes active again.

#include "Page.h"

class QLabel;

namespace tolvane::uninstall {

struct UninstallState;
class UninstallPlatform;

class Uninstall : public Page {
    Q_OBJECT

public:
    Uninstall(const PageServices& services, UninstallState& state, UninstallPlatform& platform);

protected:
    void onLoad() override;
    void onActivate() override;

private:
    void createControls();
    void createLayout();

    void runSteps();
    void actOnLocatePage();
    void startTool(const QString& toolPath);
    void cannotRun();
    void setStatus(const QString& text);

    UninstallState& state_;
    UninstallPlatform& platform_;

    QLabel* heading_ = nullptr;
    QLabel* status_ = nullptr;
};

}   // namespace tolvane::uninstall

#pragma once
// The locate page: the removal tool was not found, so the user browses to the
// folder that holds it. Choosing a folder whose first listed file is named
// exactly as the tool (letter case counts) takes that file and returns to the
// Uninstall page; "Continue" gives up and returns as well. Closing the window
// counts as giving up, so the hidden Uninstall page never stays behind alone.

#include "Page.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvane {
class FileBrowser;
}

namespace tolvane::uninstall {

struct UninstallState;
class UninstallPlatform;

class NotFound : public Page {
    Q_OBJECT

public:
    NotFound(const PageServices& services, UninstallState& state, UninstallPlatform& platform);

protected:
    void onLoad() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createLayout();
    void connectSignals();

    void directoryChanged();
    void filesRead();
    void takeFirstFile();
    void giveUp();
    void returnToUninstall();

    UninstallState& state_;
    UninstallPlatform& platform_;
    // A folder was chosen and its files are awaited.
    bool awaitingFiles_ = false;
    bool returning_ = false;

    QLabel* request_ = nullptr;
    FileBrowser* browser_ = nullptr;
    QLineEdit* executableText_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* continue_ = nullptr;
};

}   // namespace tolvane::uninstall

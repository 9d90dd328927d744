#pragma once
// The first page: asks whether to uninstall Tolvane. "Yes" opens the
// Uninstall page, which does the work, and closes this one; "Cancel" ends the
// program.

#include "Page.h"

class QLabel;
class QPushButton;

namespace tolvane::uninstall {

struct UninstallState;
class UninstallPlatform;

class Start : public Page {
    Q_OBJECT

public:
    Start(const PageServices& services, UninstallState& state, UninstallPlatform& platform);

protected:
    void onLoad() override;

private:
    void createControls();
    void createLayout();
    void connectSignals();

    void uninstall();

    UninstallState& state_;
    UninstallPlatform& platform_;

    QLabel* question_ = nullptr;
    QPushButton* yes_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}   // namespace tolvane::uninstall

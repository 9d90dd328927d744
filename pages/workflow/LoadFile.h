#pragma once
// The load page, the page the program opens with. The user browses drives and
// directories and double-clicks a pattern file (or presses Enter on it); the
// page reads it into the network state and shows its name and counts. Only
// then does the button to the setup page appear. A file the reader refuses
// gets a message with the reader's reason, and the problem read before, with
// its information, stays as it was. "Open A Saved Network" opens a network
// saved earlier instead, with the pattern file it was trained on.

#include "FileChoice.h"
#include "Page.h"

class QLabel;
class QPushButton;

namespace tolvane {

class FileBrowser;
struct NetworkState;

class LoadFile : public Page {
    Q_OBJECT

public:
    LoadFile(const PageServices& services, NetworkState& state);

    // Moves the lists to the file's folder and reads it, as a double-click on it does.
    void openFile(const QString& path);

private:
    void createControls();
    void createLayout();
    void connectSignals();

    void readFile(const QString& fileName);
    void showFileInformation(const QString& fileName);
    void goToNextPage();

    NetworkState& state_;

    QLabel* heading_ = nullptr;
    QLabel* instruction_ = nullptr;
    FileBrowser* browser_ = nullptr;
    FileInformation information_;   // Label8(0..5), OutputText(0..4)
    QPushButton* nextPage_ = nullptr;
    QPushButton* exit_ = nullptr;
    QPushButton* openNetwork_ = nullptr;
};

}   // namespace tolvane

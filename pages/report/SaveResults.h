#pragma once
// The text-report page, opened from the post-training page. The user picks a
// file in the drive, directory and file lists or types a new name, ticks the
// sections to include and saves; the report is built by WriteReport and put
// in place only once complete, so a failed save never costs an earlier file.
// The page changes nothing in the state but ResultsFileName. It reports on
// the network and problem it was opened for only (ExaminedNetwork.h).

#include "NetworkState.h"
#include "Page.h"

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tolvane {

class FileBrowser;
struct ReportSections;

class SaveResults : public Page {
    Q_OBJECT

public:
    SaveResults(const PageServices& services, NetworkState& state);

    // The problem and network the page reports on.
    StateGeneration openedFor() const { return openedFor_; }

private:
    void createControls();
    void createLayout();
    void connectSignals();

    void fileClicked(const QString& fileName);
    void nameNewFile();
    void makeNewDirectory();
    void saveFile();
    bool refusedName(const QString& name);
    bool mayReport();
    ReportSections chosenSections() const;
    void showProgress(const QString& caption, const QColor& background);

    NetworkState& state_;
    const StateGeneration openedFor_;

    QLabel* title_ = nullptr;
    QLabel* fileHeading_ = nullptr;
    FileBrowser* browser_ = nullptr;
    QPushButton* fileButton_ = nullptr;
    QPushButton* dirButton_ = nullptr;
    QLabel* propertyLabel_ = nullptr;
    std::array<QCheckBox*, 7> sections_{};   // Check1(0..6)
    QLabel* fileLabel_ = nullptr;
    QLabel* fileNameLabel_ = nullptr;
    QPushButton* saveFile_ = nullptr;
    QPushButton* close_ = nullptr;
};

}   // namespace tolvane

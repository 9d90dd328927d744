#pragma once
// The generalisation page: replaces the patterns in memory by those of a
// second pattern file with the network's numbers of inputs and outputs, and
// keeps the network (weights, thresholds, hidden layer). Opened from the
// post-training page, which stays beneath it and measures the network on the
// new patterns when it comes back on top.
//
// Every file is checked on its header before it is read, whether it was
// chosen by a double-click or only selected: a file of another shape, or one
// whose header cannot be read, is refused and the old patterns stay.

#include "FileChoice.h"
#include "Page.h"

#include <optional>

class QLabel;
class QPushButton;

namespace tolvane {

class FileBrowser;
struct NetworkState;
struct PatternFileHeader;

class Generalize : public Page {
    Q_OBJECT

public:
    Generalize(const PageServices& services, NetworkState& state);

private:
    void createControls();
    void createLayout();
    void connectSignals();

    void checkChosenFile(const QString& fileName);
    std::optional<PatternFileHeader> checkHeader(const QString& fileName);
    void showFileInformation(const QString& fileName, const PatternFileHeader& header);
    void readNewFile();
    void showMessage(const QString& text);
    QString pathOf(const QString& fileName) const;

    NetworkState& state_;

    QLabel* explanation_ = nullptr;
    QLabel* warning_ = nullptr;
    QLabel* instruction_ = nullptr;
    FileBrowser* browser_ = nullptr;
    FileInformation information_;   // Label8(0..4), OutputText(0..3)
    QPushButton* readNewFile_ = nullptr;
    QPushButton* exit_ = nullptr;
};

}   // namespace tolvane

#pragma once
// The removal tool's report, on a page of its own: the Uninstall page starts
// the tool and hands its run over. The tool's lines appear as it writes them;
// its closing line, which says what happened on the whole, stands beneath
// them once it has ended. The window stays until the user closes it, and it
// cannot be closed while the tool is still at work, as closing would stop the
// removal half way.

#include "Page.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tolvane::uninstall {

class ToolRun;

class RemovalReport : public Page {
    Q_OBJECT

public:
    // No more of the tool's lines are shown than this; the rest are counted.
    static constexpr int MaxShownLines = 10000;

    RemovalReport(const PageServices& services, std::unique_ptr<ToolRun> run);
    ~RemovalReport() override;

protected:
    void onLoad() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createLayout();

    void takeOutput();
    void takeLine(const QString& line);
    void showLine(const QString& line);
    void toolEnded();
    QString closingLine();

    std::unique_ptr<ToolRun> run_;
    QByteArray partial_;                // the start of a line still being written
    std::optional<QString> lastLine_;   // held back: it is the closing line if the tool ends after it
    int shownLines_ = 0;
    int hiddenLines_ = 0;

    QLabel* heading_ = nullptr;
    QPlainTextEdit* report_ = nullptr;
    QLabel* outcome_ = nullptr;
    QPushButton* close_ = nullptr;
};

}   // namespace tolvane::uninstall

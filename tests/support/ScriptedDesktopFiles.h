#pragma once
// The desktop of tests: summaries go to a temporary folder (or one the test
// names) and nothing is opened; every file the page asks to open is recorded
// and the answer comes from the test.

#include "DesktopFiles.h"

#include <QStringList>
#include <QTemporaryDir>

namespace tolvane {

class ScriptedDesktopFiles : public DesktopFiles {
public:
    QString summaryFolder() const override { return folder_.isEmpty() ? directory_.path() : folder_; }
    bool openFile(const QString& path) override
    {
        opened_.append(path);
        return opens_;
    }

    void setSummaryFolder(const QString& folder) { folder_ = folder; }
    // Whether the next files open; when not, the page must say where they are.
    void setOpens(bool opens) { opens_ = opens; }
    const QStringList& opened() const { return opened_; }

private:
    QTemporaryDir directory_;
    QString folder_;
    bool opens_ = true;
    QStringList opened_;
};

}   // namespace tolvane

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
    QString chooseFileToSave(QWidget*, const QString& caption, const QString& suggestedPath,
                             const QString& filter) override
    {
        saveQuestions_.append(caption + QLatin1Char('|') + suggestedPath + QLatin1Char('|') + filter);
        return saveAnswer_;
    }

    void setSummaryFolder(const QString& folder) { folder_ = folder; }
    // Whether the next files open; when not, the page must say where they are.
    void setOpens(bool opens) { opens_ = opens; }
    const QStringList& opened() const { return opened_; }
    // The path the next save questions answer; empty: the user cancels.
    void setSaveAnswer(const QString& path) { saveAnswer_ = path; }
    // Each question as "caption|suggested path|filter".
    const QStringList& saveQuestions() const { return saveQuestions_; }

private:
    QTemporaryDir directory_;
    QString folder_;
    bool opens_ = true;
    QStringList opened_;
    QString saveAnswer_;
    QStringList saveQuestions_;
};

}   // namespace tolvane

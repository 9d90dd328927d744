#pragma once
// The desktop of tests: summaries go to a temporary folder (or one the test
// names) and nothing is opened; every file the page asks to open is recorded
// and the answer comes from the test. The files a user would choose in a
// file dialog come from a queue the test fills (empty: the user cancels), and
// every question is recorded.

#include "DesktopFiles.h"

#include <QQueue>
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
    // A save question is answered from the queue when the test filled it,
    // else with the one save answer.
    QString chooseFileToSave(QWidget*, const QString& caption, const QString& start,
                             const QString& filter) override
    {
        saveQuestions_.append(caption + QLatin1Char('|') + start + QLatin1Char('|') + filter);
        return choices_.isEmpty() ? (asked_.append({caption, start}), saveAnswer_) : answer(caption, start);
    }
    QString chooseFileToOpen(QWidget*, const QString& caption, const QString& start, const QString&) override
    {
        return answer(caption, start);
    }

    // The files the next dialogs answer with, in order.
    void chooseFiles(const QStringList& paths)
    {
        for (const QString& path : paths) choices_.enqueue(path);
    }
    // Each dialog asked for: its caption and where it started.
    const QList<QPair<QString, QString>>& asked() const { return asked_; }

    void setSummaryFolder(const QString& folder) { folder_ = folder; }
    // Whether the next files open; when not, the page must say where they are.
    void setOpens(bool opens) { opens_ = opens; }
    const QStringList& opened() const { return opened_; }
    // The path the next save questions answer; empty: the user cancels.
    void setSaveAnswer(const QString& path) { saveAnswer_ = path; }
    // Each question as "caption|suggested path|filter".
    const QStringList& saveQuestions() const { return saveQuestions_; }

private:
    QString answer(const QString& caption, const QString& start)
    {
        asked_.append({caption, start});
        return choices_.isEmpty() ? QString() : choices_.dequeue();
    }

    QTemporaryDir directory_;
    QQueue<QString> choices_;
    QList<QPair<QString, QString>> asked_;
    QString folder_;
    bool opens_ = true;
    QStringList opened_;
    QString saveAnswer_;
    QStringList saveQuestions_;
};

}   // namespace tolvane

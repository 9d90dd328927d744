#pragma once
// Files the program makes for the user and hands to the desktop: where they
// go and how they are opened. Pages ask through this interface; the program
// gives them DesktopServicesFiles, tests give them a stand-in that uses a
// temporary folder and records what would have been opened.

#include <QString>

class QWidget;

namespace tolvane {

class DesktopFiles {
public:
    DesktopFiles() = default;
    virtual ~DesktopFiles();
    DesktopFiles(const DesktopFiles&) = delete;
    DesktopFiles& operator=(const DesktopFiles&) = delete;

    // The folder new spreadsheet summaries go to; made when first used.
    virtual QString summaryFolder() const = 0;
    // Opens the file in the desktop's default application for its kind; false
    // when there is none or it could not be started.
    virtual bool openFile(const QString& path) = 0;

    // Asks the user for a file to open, or a file to save to, starting at
    // start (a folder, or a file name in one); filter as Qt's file dialogs
    // take it ("Saved networks (*.tolnet)"). Empty when the user cancels.
    virtual QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& start,
                                     const QString& filter) = 0;
    virtual QString chooseFileToSave(QWidget* parent, const QString& caption, const QString& start,
                                     const QString& filter) = 0;
};

// "Tolvane summaries" in the user's documents folder (or home folder), opened
// with QDesktopServices.
class DesktopServicesFiles : public DesktopFiles {
public:
    QString summaryFolder() const override;
    bool openFile(const QString& path) override;
    QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& start,
                             const QString& filter) override;
    QString chooseFileToSave(QWidget* parent, const QString& caption, const QString& start,
                             const QString& filter) override;
};

}   // namespace tolvane

#include "DesktopFiles.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace tolvane {

DesktopFiles::~DesktopFiles() = default;

QString DesktopServicesFiles::summaryFolder() const
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("Tolvane summaries"));
}

namespace {

// Whether the desktop names an application for files of this kind. Opening
// goes through xdg-open, which is started whether or not any application
// handles the file; asking first tells "nothing to open it" from "opened".
// Where xdg-mime itself is missing the answer is left to the opening.
bool DesktopHasApplicationFor(const QString& path)
{
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForStarted(2000)) return true;
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    return query.exitCode() != 0 || !query.readAllStandardOutput().trimmed().isEmpty();
}

}   // namespace

bool DesktopServicesFiles::openFile(const QString& path)
{
    if (!DesktopHasApplicationFor(path)) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The dialogs belong to the page that asks, or to the window the user works in.
QString DesktopServicesFiles::chooseFileToOpen(QWidget* parent, const QString& caption, const QString& start,
                                               const QString& filter)
{
    return QFileDialog::getOpenFileName(parent ? parent : QApplication::activeWindow(), caption, start,
                                        filter);
}

QString DesktopServicesFiles::chooseFileToSave(QWidget* parent, const QString& caption, const QString& start,
                                               const QString& filter)
{
    return QFileDialog::getSaveFileName(parent ? parent : QApplication::activeWindow(), caption, start,
                                        filter);
}

}   // namespace tolvane

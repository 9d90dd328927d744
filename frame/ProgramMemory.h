#pragma once
// What the program remembers between sessions: the folder of the last pattern
// file, the pattern files and networks opened or saved last (8 of each, the
// newest first), where each page's window was and the pages' yes-or-no choices. Kept with QSettings; a
// settings file that is missing, unreadable, damaged or read-only only means
// that nothing is remembered (or kept): the program works the same without it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

namespace tolvane {

class ProgramMemory {
public:
    static constexpr int RecentFiles = 8;

    // The user's settings file of the program.
    ProgramMemory();
    // The settings file at path (tests).
    explicit ProgramMemory(const QString& path);
    ~ProgramMemory();
    ProgramMemory(const ProgramMemory&) = delete;
    ProgramMemory& operator=(const ProgramMemory&) = delete;

    // The folder of the last pattern file read, when it still exists.
    std::optional<QString> lastPatternFolder() const;
    // A pattern file read: its folder becomes the last, it heads the recent ones.
    void rememberPatternFile(const QString& path);
    QStringList recentPatternFiles() const;
    // A network opened or saved heads the recent ones.
    void rememberNetwork(const QString& path);
    QStringList recentNetworks() const;

    // Where a page's window was (QWidget::saveGeometry), by the page's name.
    std::optional<QByteArray> geometry(const QString& page) const;
    void rememberGeometry(const QString& page, const QByteArray& geometry);

    // A yes-or-no choice of a page (a panel shown, a scale chosen), by a key of
    // the page's own; none when it was never made or the file holds no flag.
    std::optional<bool> choice(const QString& key) const;
    void rememberChoice(const QString& key, bool value);

    // Forgets every folder, file, window place and choice.
    void forget();

private:
    QStringList list(const QString& key) const;
    void putFirst(const QString& key, const QString& path);
    void write(const QString& key, const QVariant& value);

    std::unique_ptr<QSettings> settings_;
};

}   // namespace tolvane

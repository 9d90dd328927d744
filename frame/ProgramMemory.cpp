/*
 * Stores small values in one QSettings ini file under keys grouped by files/, windows/ and
 * choices/. Each read checks the type of the stored value and treats a missing or unfit one as
 * nothing remembered, so callers need no error handling. Changes go through write(), or forget()
 * for clearing, and both end in sync(), so the file is brought up to date at once. The two recent
 * lists share list() and putFirst().
 */
#include "ProgramMemory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tolvane {

namespace {

// These keys are the file's format: after renaming one, what was saved under the old key is no
// longer found.
const QString LastFolder = QStringLiteral("files/lastPatternFolder");
const QString PatternFiles = QStringLiteral("files/recentPatternFiles");
const QString Networks = QStringLiteral("files/recentNetworks");
// A prefix, completed by the name the page passes, which is its class name; renaming a page class
// therefore loses its saved place.
const QString Geometry = QStringLiteral("windows/");
const QString Choices = QStringLiteral("choices/");

}   // namespace

// Both names help decide where QSettings puts the file, so changing either starts with an empty
// memory.
ProgramMemory::ProgramMemory()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Tolvane"), QStringLiteral("Tolvane")))
{
}

ProgramMemory::ProgramMemory(const QString& path)
    : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

// Defined here because unique_ptr needs the complete QSettings to delete it, and the header only
// declares that class.
ProgramMemory::~ProgramMemory() = default;

std::optional<QString> ProgramMemory::lastPatternFolder() const
{
    const QVariant value = settings_->value(LastFolder);
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString folder = value.toString();
    // The key is kept when the folder is gone, so a folder on a removed drive is offered again
    // once the drive is back.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return std::nullopt;
    return folder;
}

void ProgramMemory::rememberPatternFile(const QString& path)
{
    const QFileInfo file(path);
    // Made absolute, so it still names the same folder when the program next starts elsewhere.
    write(LastFolder, file.absolutePath());
    putFirst(PatternFiles, file.absoluteFilePath());
}

QStringList ProgramMemory::recentPatternFiles() const { return list(PatternFiles); }

void ProgramMemory::rememberNetwork(const QString& path)
{
    putFirst(Networks, QFileInfo(path).absoluteFilePath());
}

QStringList ProgramMemory::recentNetworks() const { return list(Networks); }

std::optional<QByteArray> ProgramMemory::geometry(const QString& page) const
{
    const QVariant value = settings_->value(Geometry + page);
    // QSettings marks byte arrays in an ini file and reads them back as such; plain text under
    // this key is refused.
    if (value.typeId() != QMetaType::QByteArray || value.toByteArray().isEmpty()) return std::nullopt;
    return value.toByteArray();
}

void ProgramMemory::rememberGeometry(const QString& page, const QByteArray& geometry)
{
    write(Geometry + page, geometry);
}

// Only the texts QSettings writes for a flag count: anything else a damaged
// file holds is no choice.
std::optional<bool> ProgramMemory::choice(const QString& key) const
{
    const QVariant value = settings_->value(Choices + key);
    // A flag set in this session is still a bool; one read from the ini file comes back as text.
    // The comparison is exact, so "True" or "1" counts as none.
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = value.toString();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

void ProgramMemory::rememberChoice(const QString& key, bool value) { write(Choices + key, value); }

void ProgramMemory::forget()
{
    // The object stays usable, and a page that hides afterwards has its place remembered again.
    settings_->clear();
    settings_->sync();
}

// Only texts that name files: anything else a damaged file holds is dropped.
QStringList ProgramMemory::list(const QString& key) const
{
    const QVariant value = settings_->value(key);
    QStringList paths;
    // A list of one entry comes back from an ini file as a single string, so both types are
    // accepted. Of duplicates the first, newest one stays.
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QString)
        for (const QString& path : value.toStringList())
            if (!path.isEmpty() && !paths.contains(path) && paths.size() < RecentFiles) paths.append(path);
    return paths;
}

void ProgramMemory::putFirst(const QString& key, const QString& path)
{
    QStringList paths = list(key);
    // Removing before prepending moves a known path to the front: A, B, C with C becomes C, A, B.
    // A new path on a full list makes nine, and the oldest drops out.
    paths.removeAll(path);
    paths.prepend(path);
    while (paths.size() > RecentFiles) paths.removeLast();
    write(key, paths);
}

// A settings file that cannot be written keeps what it had; the program goes on.
void ProgramMemory::write(const QString& key, const QVariant& value)
{
    settings_->setValue(key, value);
    // Writes now instead of at a later turn of the event loop, and also takes in changes another
    // running copy has saved.
    settings_->sync();
}

}   // namespace tolvane

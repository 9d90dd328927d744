#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

namespace {

// The permission bits themselves; WriteUser is not one of them but whether the
// current user may write, which root always may.
constexpr QFileDevice::Permissions AnyWrite =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

bool MarkedReadOnly(const QFileInfo& info) { return !info.isWritable() || !(info.permissions() & AnyWrite); }

std::optional<QString> WhyNotWritable(const QString& path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists()) return QStringLiteral("The folder %1 does not exist.").arg(folder.filePath());
    if (!folder.isDir()) return QStringLiteral("%1 is not a folder.").arg(folder.filePath());
    if (MarkedReadOnly(folder)) return QStringLiteral("The folder %1 is read-only.").arg(folder.filePath());
    if (file.exists() && !file.isFile()) return QStringLiteral("%1 is not a file.").arg(file.filePath());
    if (file.exists() && MarkedReadOnly(file)) return QStringLiteral("The file is read-only.");
    return std::nullopt;
}

QString Reason(const char* what, int error)
{
    return QStringLiteral("%1: %2.").arg(QLatin1String(what), qt_error_string(error));
}

// A symbolic link stays a link: the new file replaces the one it points to.
QString ReplacedFile(const QString& path)
{
    const QFileInfo file(path);
    return file.isSymLink() && file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
}

// An earlier file keeps its permissions; a new one gets the usual rights.
mode_t ModeFor(const QByteArray& path)
{
    struct stat earlier {};
    if (stat(path.constData(), &earlier) == 0) return earlier.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::optional<QString> WriteAll(int descriptor, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    auto left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return Reason("Writing it stopped part-way", errno);
        if (written == 0) return Reason("Writing it stopped part-way", ENOSPC);
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return std::nullopt;
}

// Writes the bytes into the open temporary file and closes it. Every step is
// checked, the flush to disk and the closing too: a disk that fills up may
// only say so there, and a file that did not reach the disk whole must never
// take the file's name.
std::optional<QString> WriteAndClose(int descriptor, const QByteArray& bytes, mode_t mode)
{
    auto reason = WriteAll(descriptor, bytes);
    if (!reason && fchmod(descriptor, mode) != 0) reason = Reason("Its permissions could not be set", errno);
    if (!reason && fsync(descriptor) != 0) reason = Reason("It could not be written to the disk", errno);
    // The descriptor is gone after close() whatever it returns; never closed twice.
    if (close(descriptor) != 0 && !reason) reason = Reason("It could not be written to the disk", errno);
    return reason;
}

// Makes the new name last through a crash. The file is in place and whole
// already, so a folder that cannot be flushed is no reason to call the save failed.
void FlushFolder(const QByteArray& folder)
{
    const int descriptor = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

}   // namespace

std::optional<QString> SaveWholeFile(const QString& path, const QByteArray& bytes)
{
    if (auto reason = WhyNotWritable(path)) return reason;
    // Never written in place: the bytes go to a temporary file beside the
    // target, which takes its name only once all of them are on the disk, so a
    // failure part-way leaves the earlier file whole.
    const QString target = ReplacedFile(path);
    const QByteArray finalName = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    QByteArray temporary = folder + "/.tolvane-XXXXXX";
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return Reason("No temporary file could be made beside it", errno);

    auto reason = WriteAndClose(descriptor, bytes, ModeFor(finalName));
    if (!reason && std::rename(temporary.constData(), finalName.constData()) != 0)
        reason = Reason("It could not take its name", errno);
    if (reason) {
        unlink(temporary.constData());
        return reason;
    }
    FlushFolder(folder);
    return std::nullopt;
}

std::optional<QString> MakeDirectory(const QString& path)
{
    std::error_code error;
    const std::filesystem::path where(QFile::encodeName(path).toStdString());
    if (std::filesystem::create_directory(where, error)) return std::nullopt;
    if (error) return QString::fromLocal8Bit(error.message());
    return QStringLiteral("It exists already.");
}

}   // namespace tolvane

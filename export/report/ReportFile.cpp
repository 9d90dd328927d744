#include "ReportFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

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

}   // namespace

std::optional<QString> SaveReportFile(const QString& path, const QByteArray& bytes)
{
    if (auto reason = WhyNotWritable(path)) return reason;
    // Never falls back to writing the file in place: a failure part-way must
    // leave the earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) return file.errorString();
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

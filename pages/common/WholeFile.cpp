/*
 * Hands Qt's strings and bytes to the atomic file functions and turns their failure reason back
 * into a QString.
 */
#include "WholeFile.h"

#include "AtomicFile.h"

#include <QFile>

#include <string_view>

namespace tolvane {

namespace {

std::optional<QString> InWords(const std::optional<std::string>& reason)
{
    // No reason means success and must stay null, since callers test for its presence.
    if (!reason) return std::nullopt;
    return QString::fromLocal8Bit(reason->data(), static_cast<qsizetype>(reason->size()));
}

}   // namespace

std::optional<QString> SaveWholeFile(const QString& path, const QByteArray& bytes)
{
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return InWords(WriteFileAtomically(QFile::encodeName(path).toStdString(), view));
}

std::optional<QString> MakeDirectory(const QString& path)
{
    return InWords(MakeFolder(QFile::encodeName(path).toStdString()));
}

}   // namespace tolvane

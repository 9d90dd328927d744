#pragma once
// Putting a finished file (a report, a picture, a table) on disk without ever
// losing an earlier one: the bytes go to a temporary file in the same folder,
// which takes the file's name only once every byte is on the disk (written,
// flushed and closed without an error). Any failure leaves the folder as it
// was and says why. The pages' form of files/AtomicFile.h, in Qt's strings.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolvane {

// Writes bytes to path; the reason, in words for the user, when it could not.
// A folder or an existing file that carries no write permission at all is
// refused even where the user could write it anyway (as root does): marking
// it read-only says the user means it to stay as it is.
std::optional<QString> SaveWholeFile(const QString& path, const QByteArray& bytes);

// Makes the directory; the reason when it could not (it exists already, its
// parent cannot be written, ...).
std::optional<QString> MakeDirectory(const QString& path);

}   // namespace tolvane

#pragma once
// Reading a written .xlsx file back before it is given its name. An .xlsx file
// is a zip archive of XML parts; the library that writes it assembles each
// part through working files whose failed writes it never notices, so a disk
// that fills up can leave a well-formed archive of empty or cut-short parts.
// This check walks the archive's central directory, inflates every part and
// sees that it is whole. Standard library and zlib only.

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

// What keeps the zip archive at path from being whole, as a phrase for the
// user ("the part "xl/workbook.xml" is empty"): it cannot be read, it has no
// central directory, a part is empty, damaged (its size or checksum differ
// from the directory's) or cut short (an XML part that does not end with its
// root element's closing tag), or a part named in required is missing. None
// when every part is whole.
std::optional<std::string> IncompleteArchive(const std::string& path,
                                             const std::vector<std::string>& required);

}   // namespace tolvane

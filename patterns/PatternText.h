#pragma once
// Loading a pattern file's text: only a regular file is read, never waited on,
// and a file longer than the memory available is refused before it is read.

#include "PatternFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::patterns {

struct PatternText {
    std::string Name;   // file name without directory, for messages
    std::string Contents;
};

// The file name of path without its folder, or path itself when it has none.
std::string FileNameOf(const std::string& path);

// Says, from the text read so far, whether the rest of the file is needed.
using EnoughRead = std::function<bool(std::string_view)>;

// Reads the text of the pattern file at path into text. The whole file is
// read at once (parsing from memory is much faster than extracting values from
// a stream one by one), unless enough is given: then reading stops as soon as
// it is satisfied, and the length of the file does not matter. A file longer
// than bytesAvailable (measured when not given) is refused as TooLarge.
std::optional<PatternFileError> LoadPatternText(const std::string& path, PatternText& text,
                                                std::optional<std::uint64_t> bytesAvailable,
                                                const EnoughRead& enough = {});

}   // namespace tolvane::patterns

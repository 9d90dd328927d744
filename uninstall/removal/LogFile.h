#pragma once
// The installation log, opened and read as outside input. Opening it never
// waits (a FIFO or a device given as the log would block for ever), a link as
// its last part is not followed, and anything but a regular file is refused.
// It is read a line at a time through one fixed buffer, and no line is kept
// longer than a true log line can be, so memory stays the same however large
// the file is.

#include "Descriptor.h"

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tolvane::removal {

// No true log line is longer: a keyword, a blank and a path of the longest
// length the system takes.
inline constexpr std::size_t MaxLineBytes = 8192;

class LogFile {
public:
    // The log opened for reading, or the reason it cannot be (refusal()).
    static LogFile Open(const std::filesystem::path& path);

    // Why the log cannot be read, as the end of a sentence; empty when it can.
    const std::string& Refusal() const { return refusal_; }
    const std::filesystem::path& Path() const { return path_; }
    // The file as opened.
    const struct stat& Status() const { return status_; }

    enum class Next {
        Line,       // a line, without its line feed
        LongLine,   // longer than MaxLineBytes: only its first MaxLineBytes are given
        End,
        Failed,   // the system would not read on (see ReadError())
    };
    Next NextLine(std::string& line);
    const std::string& ReadError() const { return readError_; }

private:
    LogFile() = default;
    bool Fill();

    std::filesystem::path path_;
    Descriptor file_;
    struct stat status_ {};
    std::string refusal_;
    std::string readError_;
    std::vector<char> buffer_;
    std::size_t start_ = 0;   // the buffer's bytes not yet taken: [start_, end_)
    std::size_t end_ = 0;
    bool atEnd_ = false;
};

}   // namespace tolvane::removal

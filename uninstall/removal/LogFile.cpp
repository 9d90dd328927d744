/*
 * Opens the installation log and hands out its lines. Open checks the path, opens it and checks
 * the opened file again; a failure comes back as a refusal inside the returned LogFile. NextLine
 * then takes bytes from between start_ and end_ and calls Fill when none are left. Refusal must be
 * checked before reading, since the buffer gets its size only at the end of a successful Open.
 */
#include "LogFile.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace tolvane::removal {

namespace {

constexpr std::size_t BufferBytes = 64 * 1024;

std::string SystemMessage(int number) { return std::generic_category().message(number); }

}   // namespace

LogFile LogFile::Open(const std::filesystem::path& path)
{
    LogFile log;
    log.path_ = path;
    const std::string named = "the installation log " + path.string();
    // Looked at first, so that a device is not even opened (opening some has
    // effects of its own); looked at again once open, as it may have been
    // swapped meanwhile.
    struct stat before {};
    if (::lstat(path.c_str(), &before) != 0) {
        log.refusal_ = named + " cannot be read: " + SystemMessage(errno);
        return log;
    }
    if (S_ISLNK(before.st_mode)) {
        log.refusal_ = named + " is a symbolic link, not a file";
        return log;
    }
    if (!S_ISREG(before.st_mode)) {
        log.refusal_ = named + " is not a regular file";
        return log;
    }
    // O_NONBLOCK keeps this call from waiting if a FIFO has taken the name since the lstat above.
    log.file_ = Descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!log.file_.Valid()) {
        log.refusal_ = named + " cannot be read: " + SystemMessage(errno);
        return log;
    }
    if (::fstat(log.file_.Get(), &log.status_) != 0) {
        log.refusal_ = named + " cannot be read: " + SystemMessage(errno);
        return log;
    }
    if (!S_ISREG(log.status_.st_mode)) {
        log.refusal_ = named + " is not a regular file";
        return log;
    }
    // A regular file never blocks; reading it waits as reading a file does.
    const int flags = ::fcntl(log.file_.Get(), F_GETFL);
    if (flags >= 0) ::fcntl(log.file_.Get(), F_SETFL, flags & ~O_NONBLOCK);
    log.buffer_.resize(BufferBytes);
    return log;
}

bool LogFile::Fill()
{
    ssize_t count = 0;
    // A signal can interrupt a read before it delivers anything; that is no failure, so the read
    // is repeated.
    do {
        count = ::read(file_.Get(), buffer_.data(), buffer_.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        readError_ = SystemMessage(errno);
        return false;
    }
    start_ = 0;
    end_ = static_cast<std::size_t>(count);
    // Only a read of zero bytes means the end; a short one does not.
    atEnd_ = count == 0;
    return true;
}

LogFile::Next LogFile::NextLine(std::string& line)
{
    line.clear();
    bool anything = false;
    bool tooLong = false;
    for (;;) {
        if (start_ == end_) {
            if (!atEnd_ && !Fill()) return Next::Failed;
            if (atEnd_) {
                // The last line may lack its line feed.
                if (!anything) return Next::End;
                return tooLong ? Next::LongLine : Next::Line;
            }
        }
        const char* from = buffer_.data() + start_;
        const std::size_t available = end_ - start_;
        const auto* feed = static_cast<const char*>(std::memchr(from, '\n', available));
        const std::size_t count = feed != nullptr ? static_cast<std::size_t>(feed - from) : available;
        // Once the line holds 8192 bytes, room is 0 and further bytes are dropped, yet start_
        // still moves past them, so the next call begins at the next line. A line of exactly 8192
        // bytes is not too long, as count does not exceed room.
        const std::size_t room = MaxLineBytes - line.size();
        line.append(from, std::min(count, room));
        tooLong = tooLong || count > room;
        anything = true;
        start_ += count;
        if (feed != nullptr) {
            ++start_;
            return tooLong ? Next::LongLine : Next::Line;
        }
    }
}

}   // namespace tolvane::removal

/*
 * Checks that a zip archive on disk is whole: it finds the end record, parses the central
 * directory that record points to, then unpacks each listed part and compares it with its entry.
 * IncompleteArchive runs these steps in that order and returns the first problem as a phrase. The
 * steps share one ArchiveFile, whose Read refuses ranges beyond the end of the file. Field makes
 * no such test, so its callers must first know that the bytes are there. Part contents pass
 * through in chunks, and UnpackedPart keeps only running totals and a short piece from either end.
 */
#include "WorkbookZip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <set>

namespace tolvane {

namespace {

// The signatures of the zip records read here.
constexpr std::uint32_t EndOfDirectory = 0x06054b50;
constexpr std::uint32_t Zip64EndLocator = 0x07064b50;
constexpr std::uint32_t Zip64EndOfDirectory = 0x06064b50;
constexpr std::uint32_t DirectoryEntry = 0x02014b50;
constexpr std::uint32_t LocalHeader = 0x04034b50;

// Fixed lengths of the records, without the names, extra data and comments that may follow them.
constexpr std::size_t EndOfDirectorySize = 22;
constexpr std::size_t Zip64EndLocatorSize = 20;
constexpr std::size_t Zip64EndOfDirectorySize = 56;
constexpr std::size_t DirectoryEntrySize = 46;
constexpr std::size_t LocalHeaderSize = 30;
// The comment's length is a 16-bit field, so the end record starts within the last 22 + 65535 =
// 65557 bytes.
constexpr std::size_t LongestComment = 65535;
// A 32-bit field that says "see the 64-bit field in the extra data".
constexpr std::uint64_t Escaped32 = 0xFFFFFFFF;

constexpr std::size_t Chunk = 64 * 1024;

// Little-endian unsigned field of size bytes at at.
std::uint64_t Field(const std::string& bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    // Goes from the last byte to the first, so the first ends up lowest: 50 4b 05 06 gives
    // 0x06054b50. The cast keeps bytes from 0x80 up from being sign-extended over the higher ones.
    for (std::size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

class ArchiveFile {
public:
    explicit ArchiveFile(const std::string& path) : file_(path, std::ios::binary)
    {
        if (file_) file_.seekg(0, std::ios::end);
        if (file_) size_ = static_cast<std::uint64_t>(file_.tellg());
    }

    bool IsOpen() const { return static_cast<bool>(file_); }
    std::uint64_t Size() const { return size_; }

    // The count bytes from at; false when the file ends before.
    bool Read(std::uint64_t at, std::size_t count, std::string& bytes)
    {
        // Compares by subtraction, since at + count could wrap for an offset taken from a damaged
        // archive. In a 100-byte file, 20 bytes from 90 fail because 20 > 10; testing at first
        // keeps size_ - at from wrapping too.
        if (at > size_ || count > size_ - at) return false;
        bytes.resize(count);
        file_.seekg(static_cast<std::streamoff>(at));
        file_.read(bytes.data(), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(file_.gcount()) == count;
    }

private:
    std::ifstream file_;
    std::uint64_t size_ = 0;
};

struct Directory {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t entries = 0;
};

// One directory entry. The sizes and the offset start as the 32-bit values, and ReadZip64Extra
// widens those that are escaped.
struct Part {
    std::string name;
    std::uint64_t method = 0;
    std::uint32_t checksum = 0;
    std::uint64_t packedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;   // of its local header
};

// The zip64 end record, found through the locator just before the plain one.
std::optional<Directory> Zip64Directory(ArchiveFile& archive, std::uint64_t endAt)
{
    std::string bytes;
    // The locator has a fixed length, so it must start exactly 20 bytes before the plain end
    // record at endAt.
    if (endAt < Zip64EndLocatorSize || !archive.Read(endAt - Zip64EndLocatorSize, Zip64EndLocatorSize, bytes)
        || Field(bytes, 0, 4) != Zip64EndLocator)
        return std::nullopt;
    const std::uint64_t recordAt = Field(bytes, 8, 8);
    if (!archive.Read(recordAt, Zip64EndOfDirectorySize, bytes) || Field(bytes, 0, 4) != Zip64EndOfDirectory)
        return std::nullopt;
    // The record stores the entry count, the size and the offset in that order, the reverse of
    // Directory's members.
    return Directory{Field(bytes, 48, 8), Field(bytes, 40, 8), Field(bytes, 32, 8)};
}

// The end record is the last thing in the file, followed only by a comment.
std::optional<Directory> FindDirectory(ArchiveFile& archive)
{
    const std::uint64_t tail = std::min<std::uint64_t>(archive.Size(), EndOfDirectorySize + LongestComment);
    std::string bytes;
    if (tail < EndOfDirectorySize
        || !archive.Read(archive.Size() - tail, static_cast<std::size_t>(tail), bytes))
        return std::nullopt;
    // Searches backwards from the last place a record fits. With a 100-byte tail the first
    // position tried is 78, and the decrement inside the condition lets position 0 be tried as
    // well.
    for (std::size_t at = bytes.size() - EndOfDirectorySize + 1; at-- > 0;) {
        if (Field(bytes, at, 4) != EndOfDirectory) continue;
        // The same four bytes can turn up in other data, so a match counts only when its comment
        // reaches exactly to the end of the file.
        if (at + EndOfDirectorySize + Field(bytes, at + 20, 2) != bytes.size()) continue;
        const Directory plain{Field(bytes, at + 16, 4), Field(bytes, at + 12, 4), Field(bytes, at + 10, 2)};
        // A single escaped field is enough to need the zip64 record; 0xFFFF is the escape of the
        // 16-bit entry count.
        if (plain.offset != Escaped32 && plain.size != Escaped32 && plain.entries != 0xFFFF) return plain;
        return Zip64Directory(archive, archive.Size() - tail + at);
    }
    return std::nullopt;
}

// Replaces the escaped sizes and offset of an entry by those of its zip64
// extra field, which holds only the escaped ones, in this order.
bool ReadZip64Extra(const std::string& extra, Part& part)
{
    // Extra data is a run of blocks, each with a 2-byte tag and a 2-byte length before its
    // content; blocks with other tags are stepped over.
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::size_t length = static_cast<std::size_t>(Field(extra, at + 2, 2));
        if (at + 4 + length > extra.size()) return false;
        if (Field(extra, at, 2) == 0x0001) {
            std::size_t next = at + 4;
            // If only the offset is escaped, it is the block's first 8 bytes; if the unpacked size
            // is escaped too, the size takes those and the offset the next 8.
            for (std::uint64_t* value : {&part.size, &part.packedSize, &part.offset}) {
                if (*value != Escaped32) continue;
                if (next + 8 > at + 4 + length) return false;
                *value = Field(extra, next, 8);
                next += 8;
            }
            return true;
        }
        at += 4 + length;
    }
    return false;
}

// Gives nothing if one entry is wrong, because the start of an entry is known only from the
// lengths in the one before it.
std::optional<std::vector<Part>> ReadDirectory(ArchiveFile& archive, const Directory& directory)
{
    std::string bytes;
    if (directory.size > archive.Size()
        || !archive.Read(directory.offset, static_cast<std::size_t>(directory.size), bytes))
        return std::nullopt;
    std::vector<Part> parts;
    std::size_t at = 0;
    for (std::uint64_t entry = 0; entry < directory.entries; ++entry) {
        if (at + DirectoryEntrySize > bytes.size() || Field(bytes, at, 4) != DirectoryEntry)
            return std::nullopt;
        const auto nameLength = static_cast<std::size_t>(Field(bytes, at + 28, 2));
        const auto extraLength = static_cast<std::size_t>(Field(bytes, at + 30, 2));
        const auto commentLength = static_cast<std::size_t>(Field(bytes, at + 32, 2));
        // A 15-byte name with no extra data or comment puts the next entry at at + 61.
        const std::size_t next = at + DirectoryEntrySize + nameLength + extraLength + commentLength;
        if (next > bytes.size()) return std::nullopt;
        Part part{bytes.substr(at + DirectoryEntrySize, nameLength),
                  Field(bytes, at + 10, 2),
                  static_cast<std::uint32_t>(Field(bytes, at + 16, 4)),
                  Field(bytes, at + 20, 4),
                  Field(bytes, at + 24, 4),
                  Field(bytes, at + 42, 4)};
        const bool escaped =
            part.size == Escaped32 || part.packedSize == Escaped32 || part.offset == Escaped32;
        if (escaped && !ReadZip64Extra(bytes.substr(at + DirectoryEntrySize + nameLength, extraLength), part))
            return std::nullopt;
        parts.push_back(std::move(part));
        at = next;
    }
    return parts;
}

// Takes a part's unpacked bytes as they come, keeping what the checks need:
// the count, the checksum, the start (for the root element's name) and the end.
class UnpackedPart {
public:
    void Take(const char* bytes, std::size_t count)
    {
        checksum_ = crc32_z(checksum_, reinterpret_cast<const Bytef*>(bytes), count);
        size_ += count;
        if (head_.size() < HeadSize) head_.append(bytes, std::min(count, HeadSize - head_.size()));
        tail_.append(bytes, count);
        // Keeping the end across calls means a closing tag split between two chunks is still found
        // whole.
        if (tail_.size() > TailSize) tail_.erase(0, tail_.size() - TailSize);
    }

    std::uint64_t Size() const { return size_; }
    std::uint32_t Checksum() const { return static_cast<std::uint32_t>(checksum_); }

    // Whether the XML ends with the closing tag of the element it opened first.
    bool EndsItsRootElement() const
    {
        const std::string root = RootName();
        if (root.empty()) return false;
        // Whitespace after the last tag is allowed. For the root "Types", with the final ">" at
        // position 99 of the tail, the 8 characters of "</Types>" are compared from position 92.
        const std::size_t end = tail_.find_last_not_of(" \t\r\n");
        const std::string closing = "</" + root + ">";
        return end != std::string::npos && end + 1 >= closing.size()
            && tail_.compare(end + 1 - closing.size(), closing.size(), closing) == 0;
    }

private:
    static constexpr std::size_t HeadSize = 1024;
    static constexpr std::size_t TailSize = 256;

    // The first element's name, after the declaration and any comments.
    std::string RootName() const
    {
        for (std::size_t at = head_.find('<'); at != std::string::npos; at = head_.find('<', at + 1)) {
            if (at + 1 < head_.size() && (head_[at + 1] == '?' || head_[at + 1] == '!')) continue;
            const std::size_t end = head_.find_first_of(" \t\r\n/>", at + 1);
            // A name that does not end within the kept start counts as no name, and the part then
            // fails the check.
            if (end == std::string::npos) return {};
            return head_.substr(at + 1, end - at - 1);
        }
        return {};
    }

    uLong checksum_ = crc32_z(0, nullptr, 0);
    std::uint64_t size_ = 0;
    std::string head_;
    std::string tail_;
};

// Unpacks count packed bytes from at into part; false when they do not
// unpack to one whole deflate stream.
bool Inflate(ArchiveFile& archive, std::uint64_t at, std::uint64_t count, UnpackedPart& part)
{
    z_stream stream{};
    // Negative window bits select raw deflate data, as zip parts carry no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    std::string packed;
    std::array<char, Chunk> unpacked{};
    int result = Z_OK;
    while (result == Z_OK) {
        // Refills only when zlib has used up its input, because next_in points into packed and a
        // new read overwrites that.
        if (stream.avail_in == 0 && count > 0) {
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(count, Chunk));
            if (!archive.Read(at, take, packed)) break;
            at += take;
            count -= take;
            stream.next_in = reinterpret_cast<Bytef*>(packed.data());
            stream.avail_in = static_cast<uInt>(take);
        }
        stream.next_out = reinterpret_cast<Bytef*>(unpacked.data());
        stream.avail_out = static_cast<uInt>(unpacked.size());
        // Runs on without new input while zlib still has output to hand over. When it can make no
        // more progress it returns Z_BUF_ERROR, which ends the loop for a stream that stops early.
        result = inflate(&stream, Z_NO_FLUSH);
        part.Take(unpacked.data(), unpacked.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    // Packed bytes left over after the end of the stream count as damage too.
    return result == Z_STREAM_END && count == 0 && stream.avail_in == 0;
}

// Passes an uncompressed part through in chunks, so it meets the same size, checksum and ending
// tests as a packed one.
bool CopyStored(ArchiveFile& archive, std::uint64_t at, std::uint64_t count, UnpackedPart& part)
{
    std::string bytes;
    while (count > 0) {
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(count, Chunk));
        if (!archive.Read(at, take, bytes)) return false;
        part.Take(bytes.data(), take);
        at += take;
        count -= take;
    }
    return true;
}

std::optional<std::string> PartProblem(ArchiveFile& archive, const Part& part, std::uint64_t directoryOffset)
{
    const std::string named = "the part \"" + part.name + "\"";
    if (part.size == 0) return named + " is empty";
    std::string header;
    if (!archive.Read(part.offset, LocalHeaderSize, header) || Field(header, 0, 4) != LocalHeader
        || Field(header, 26, 2) != part.name.size())
        return named + " is damaged";
    // Uses the lengths in the local header, since its extra data may differ in length from the
    // directory's.
    const std::uint64_t dataAt = part.offset + LocalHeaderSize + Field(header, 26, 2) + Field(header, 28, 2);
    // A part's data must end before the directory starts. Testing dataAt first keeps the
    // subtraction from wrapping.
    if (dataAt > directoryOffset || part.packedSize > directoryOffset - dataAt) return named + " is damaged";

    UnpackedPart unpacked;
    // Stays false for a method other than deflate (8) or stored (0), so such a part is reported as
    // damaged.
    bool read = false;
    if (part.method == 8)
        read = Inflate(archive, dataAt, part.packedSize, unpacked);
    else if (part.method == 0)
        read = CopyStored(archive, dataAt, part.packedSize, unpacked);
    if (!read || unpacked.Size() != part.size || unpacked.Checksum() != part.checksum)
        return named + " is damaged";
    const bool xml = part.name.ends_with(".xml") || part.name.ends_with(".rels");
    if (xml && !unpacked.EndsItsRootElement()) return named + " is cut short";
    return std::nullopt;
}

}   // namespace

// The required names are looked up only after every listed part has passed, so a damaged part is
// reported ahead of a missing one.
std::optional<std::string> IncompleteArchive(const std::string& path,
                                             const std::vector<std::string>& required)
{
    ArchiveFile archive(path);
    if (!archive.IsOpen()) return "the file cannot be read back";
    const auto directory = FindDirectory(archive);
    if (!directory) return "the file ends before its table of contents";
    const auto parts = ReadDirectory(archive, *directory);
    if (!parts) return "its table of contents is damaged";
    std::set<std::string> present;
    for (const Part& part : *parts) {
        if (auto problem = PartProblem(archive, part, directory->offset)) return problem;
        present.insert(part.name);
    }
    for (const std::string& name : required)
        if (!present.contains(name)) return "the part \"" + name + "\" is missing";
    return std::nullopt;
}

}   // namespace tolvane

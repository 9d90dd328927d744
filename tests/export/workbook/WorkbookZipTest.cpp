// Reading a written workbook back before it is named: zip archives built here
// byte by byte (stored parts, with and without the zip64 records) and a real
// summary spoilt in the ways a failing disk spoils one.

#include "WorkbookZip.h"
#include "CreateExcelSummary.h"
#include "SummaryFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// CRC-32 as zip files use it (polynomial 0xEDB88320), bit by bit.
std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

void Put(std::string& out, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

struct StoredPart {
    std::string name;
    std::string content;
    std::int64_t crcChange = 0;   // added to the checksum the directory records
};

// A zip archive of stored (uncompressed) parts. With zip64 every size and
// offset in the directory is escaped to its zip64 extra field and the end
// record points to a zip64 one, as large archives are written.
std::string StoredZip(const std::vector<StoredPart>& parts, bool zip64 = false)
{
    std::string archive;
    std::string directory;
    for (const StoredPart& part : parts) {
        const std::uint64_t offset = archive.size();
        const std::uint32_t crc = Crc32(part.content);
        Put(archive, 0x04034b50, 4);
        Put(archive, 20, 2);
        Put(archive, 0, 2);   // flags
        Put(archive, 0, 2);   // stored
        Put(archive, 0, 4);   // time and date
        Put(archive, crc, 4);
        Put(archive, part.content.size(), 4);
        Put(archive, part.content.size(), 4);
        Put(archive, part.name.size(), 2);
        Put(archive, 0, 2);
        archive += part.name + part.content;

        std::string extra;
        if (zip64) {
            Put(extra, 0x0001, 2);
            Put(extra, 24, 2);
            Put(extra, part.content.size(), 8);
            Put(extra, part.content.size(), 8);
            Put(extra, offset, 8);
        }
        const std::uint64_t escaped = 0xFFFFFFFF;
        Put(directory, 0x02014b50, 4);
        Put(directory, 45, 2);
        Put(directory, 45, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 4);
        Put(directory, static_cast<std::uint32_t>(crc + part.crcChange), 4);
        Put(directory, zip64 ? escaped : part.content.size(), 4);
        Put(directory, zip64 ? escaped : part.content.size(), 4);
        Put(directory, part.name.size(), 2);
        Put(directory, extra.size(), 2);
        Put(directory, 0, 2);   // comment
        Put(directory, 0, 2);   // disk
        Put(directory, 0, 2);   // internal attributes
        Put(directory, 0, 4);   // external attributes
        Put(directory, zip64 ? escaped : offset, 4);
        directory += part.name + extra;
    }
    const std::uint64_t directoryAt = archive.size();
    archive += directory;
    if (zip64) {
        const std::uint64_t recordAt = archive.size();
        Put(archive, 0x06064b50, 4);
        Put(archive, 44, 8);
        Put(archive, 45, 2);
        Put(archive, 45, 2);
        Put(archive, 0, 4);
        Put(archive, 0, 4);
        Put(archive, parts.size(), 8);
        Put(archive, parts.size(), 8);
        Put(archive, directory.size(), 8);
        Put(archive, directoryAt, 8);
        Put(archive, 0x07064b50, 4);
        Put(archive, 0, 4);
        Put(archive, recordAt, 8);
        Put(archive, 1, 4);
    }
    Put(archive, 0x06054b50, 4);
    Put(archive, 0, 4);
    Put(archive, zip64 ? 0xFFFF : parts.size(), 2);
    Put(archive, zip64 ? 0xFFFF : parts.size(), 2);
    Put(archive, zip64 ? 0xFFFFFFFF : directory.size(), 4);
    Put(archive, zip64 ? 0xFFFFFFFF : directoryAt, 4);
    Put(archive, 0, 2);
    return archive;
}

const std::string Whole = "<?xml version=\"1.0\"?>\r\n<!-- made here --><root a=\"1\"><x/></root>\n";

class WorkbookZip : public testing::Test {
protected:
    WorkbookZip()
    {
        std::string pattern = (fs::temp_directory_path() / "tolvane-zip-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
    }
    ~WorkbookZip() override { fs::remove_all(folder_); }

    std::string Write(const std::string& bytes) const
    {
        const fs::path path = folder_ / "archive.zip";
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    fs::path folder_;
};

TEST_F(WorkbookZip, WholeArchivesPass)
{
    const std::vector<StoredPart> parts{{"a.xml", Whole}, {"b/c.rels", "<r/><r></r>"}, {"d.bin", "x"}};
    for (bool zip64 : {false, true}) {
        EXPECT_EQ(IncompleteArchive(Write(StoredZip(parts, zip64)), {"a.xml", "d.bin"}), std::nullopt)
            << zip64;
    }
}

// What a failing disk leaves, and what each is called.
TEST_F(WorkbookZip, SpoiltArchivesAreNamedForWhatIsWrong)
{
    const struct {
        const char* name;
        std::string archive;
        std::vector<std::string> required;
        const char* problem;
    } cases[] = {
        {"an empty part", StoredZip({{"a.xml", Whole}, {"b.xml", ""}}), {}, "the part \"b.xml\" is empty"},
        {"an empty part (zip64)", StoredZip({{"b.xml", ""}}, true), {}, "the part \"b.xml\" is empty"},
        {"an XML part cut short",
         StoredZip({{"a.xml", Whole.substr(0, Whole.size() - 9)}}),
         {},
         "the part \"a.xml\" is cut short"},
        {"cut inside the declaration",
         StoredZip({{"a.rels", "<?xml vers"}}),
         {},
         "the part \"a.rels\" is cut short"},
        {"a checksum that differs", StoredZip({{"a.xml", Whole, 1}}), {}, "the part \"a.xml\" is damaged"},
        {"a part missing",
         StoredZip({{"a.xml", Whole}}),
         {"a.xml", "xl/workbook.xml"},
         "the part \"xl/workbook.xml\" is missing"},
        {"no directory at all",
         "PK\x03\x04 and nothing more",
         {},
         "the file ends before its table of contents"},
        {"an empty file", "", {}, "the file ends before its table of contents"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IncompleteArchive(Write(c.archive), c.required), c.problem) << c.name;
    }
}

TEST_F(WorkbookZip, AnArchiveThatCannotBeReadSaysSo)
{
    EXPECT_EQ(IncompleteArchive((folder_ / "none.zip").string(), {}), "the file cannot be read back");
}

// A real summary, its parts deflated: whole as written; spoilt when its end
// is lost or a byte inside a packed part changes.
TEST_F(WorkbookZip, ARealSummaryPassesAndItsSpoiltCopiesDoNot)
{
    const SummaryOutcome outcome =
        CreateExcelSummary(fixtures::XorSummaryState({"xor"}), fixtures::FixedMoment, folder_.string(), {});
    ASSERT_EQ(outcome.Fault, std::nullopt);
    const std::string whole = Read(outcome.Path);
    EXPECT_EQ(IncompleteArchive(outcome.Path, {"xl/workbook.xml"}), std::nullopt);

    EXPECT_EQ(IncompleteArchive(Write(whole.substr(0, whole.size() - 30)), {}),
              "the file ends before its table of contents");
    // The first part's packed bytes start after its 30-byte header and name.
    std::string flipped = whole;
    const std::size_t nameLength =
        static_cast<unsigned char>(whole[26]) | static_cast<unsigned char>(whole[27]) << 8;
    flipped[30 + nameLength + 5] = static_cast<char>(flipped[30 + nameLength + 5] ^ 0x10);
    const auto problem = IncompleteArchive(Write(flipped), {});
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->ends_with("is damaged")) << *problem;
}

}   // namespace
}   // namespace tolvane

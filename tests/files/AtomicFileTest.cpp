// Files written whole or not at all: the earlier file survives every failure,
// and no temporary file is left behind.

#include "AtomicFile.h"
#include "FileSizeLimit.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

using test::TempFolder;

// The stream is a temporary that is destroyed at the end of the statement, so the bytes are
// flushed and the file closed before the code under test looks at it.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string rather than an error, so a target that
// vanished fails the comparison with its expected text.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(AtomicFile, ReplacesAFileWhole)
{
    TempFolder folder;
    const std::string path = folder.File("n.tolnet");
    WriteText(path, "earlier");
    // The returned optional holds the reason for a failure, so an empty one means success.
    ASSERT_FALSE(WriteFileAtomically(path, "later\n"));
    EXPECT_EQ(ReadText(path), "later\n");
    EXPECT_EQ(folder.Entries(), 1);
}

TEST(AtomicFile, ARefusalKeepsTheEarlierFile)
{
    TempFolder folder;
    const std::string path = folder.File("n.tolnet");
    WriteText(path, "earlier");
    // Mode 0444 protects the file and not its folder, where a rename over it would still be
    // allowed. The refusal therefore has to come from looking at the file itself.
    chmod(path.c_str(), 0444);
    auto reason = WriteFileAtomically(path, "later");
    ASSERT_TRUE(reason);
    EXPECT_EQ(*reason, "The file is read-only.");
    EXPECT_EQ(ReadText(path), "earlier");

    reason = WriteFileAtomically(folder.File("no such folder/n.tolnet"), "later");
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("does not exist"), std::string::npos) << *reason;
}

// A disk that fills part-way: the earlier file stays whole and the
// temporary file goes.
TEST(AtomicFile, AFullDiskKeepsTheEarlierFile)
{
    TempFolder folder;
    const std::string path = folder.File("report.txt");
    WriteText(path, "earlier");
    std::optional<std::string> reason;
    {
        // Four bytes is less than the 32 to be written, and less than the 7 of "earlier", which is
        // why that text is written first. The inner block ends the limit before the results are
        // checked.
        const test::FileSizeLimit limit(4);
        reason = WriteFileAtomically(path, "a good deal more than four bytes");
    }
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("stopped part-way"), std::string::npos) << *reason;
    EXPECT_EQ(ReadText(path), "earlier");
    EXPECT_EQ(folder.Entries(), 1);
}

// A link stays a link: the file it points to takes the new bytes.
TEST(AtomicFile, ALinkKeepsPointingAtTheNewFile)
{
    TempFolder folder;
    const std::string target = folder.File("target.txt");
    const std::string link = folder.File("link.txt");
    WriteText(target, "earlier");
    fs::create_symlink(target, link);
    // Renaming a new file onto the link's own path would leave a plain file there, and the link
    // check below would fail.
    ASSERT_FALSE(WriteFileAtomically(link, "later"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadText(target), "later");
}

TEST(AtomicFile, MakeFolderSaysWhyItCouldNot)
{
    TempFolder folder;
    EXPECT_FALSE(MakeFolder(folder.File("new")));
    EXPECT_TRUE(fs::is_directory(folder.File("new")));
    // A folder that is already there counts as a failure, even though the caller would end up with
    // a folder of that name.
    const auto again = MakeFolder(folder.File("new"));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, "It exists already.");
    // Only the last folder of a path is made; a missing parent is a failure too.
    EXPECT_TRUE(MakeFolder(folder.File("missing/new")));
}

}   // namespace
}   // namespace tolvane

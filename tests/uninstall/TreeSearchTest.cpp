// The search below the installation prefix: exact names only, no links
// followed, and the caller hears from it while it runs.

#include "TreeSearch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace fs = std::filesystem;
using tolvane::uninstall::SearchTreeForFile;

namespace {

class TreeSearchTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tolvane-search-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        fs::create_directories(base_ / "root");
    }
    void TearDown() override { fs::remove_all(base_); }

    void makeFile(const std::string& relative) const
    {
        fs::create_directories((base_ / relative).parent_path());
        std::ofstream(base_ / relative) << "x\n";
    }
    std::optional<fs::path> search(const std::string& name) const
    {
        return SearchTreeForFile(base_ / "root", name);
    }

    fs::path base_;
};

TEST_F(TreeSearchTest, FindsTheFileInAFolderFarBelow)
{
    makeFile("root/a/b/c/other");
    makeFile("root/a/b/c/d/tolvane-remove");
    EXPECT_EQ(search("tolvane-remove"), base_ / "root/a/b/c/d/tolvane-remove");
}

TEST_F(TreeSearchTest, OnlyTheExactNameCounts)
{
    for (const char* near : {"root/Tolvane-Remove", "root/a/tolvane-remove.old", "root/b/tolvane-remov"})
        makeFile(near);
    fs::create_directories(base_ / "root/c/tolvane-remove");   // a folder of that name is no file
    EXPECT_EQ(search("tolvane-remove"), std::nullopt);
}

TEST_F(TreeSearchTest, LinksAreNotFollowed)
{
    makeFile("elsewhere/tolvane-remove");
    fs::create_directory_symlink(base_ / "elsewhere", base_ / "root/into-elsewhere");
    fs::create_symlink(base_ / "elsewhere/tolvane-remove", base_ / "root/tolvane-remove");
    // A link to the root itself would send a search that followed links round for ever.
    fs::create_directory_symlink(base_ / "root", base_ / "root/loop");
    EXPECT_EQ(search("tolvane-remove"), std::nullopt);
}

TEST_F(TreeSearchTest, AMissingRootFindsNothing)
{
    EXPECT_EQ(SearchTreeForFile(base_ / "no such folder", "tolvane-remove"), std::nullopt);
}

TEST_F(TreeSearchTest, TheCallerHearsFromALongSearch)
{
    for (int file = 0; file < 600; ++file) makeFile("root/many/f" + std::to_string(file));
    int calls = 0;
    EXPECT_EQ(SearchTreeForFile(base_ / "root", "tolvane-remove", [&calls] { ++calls; }), std::nullopt);
    EXPECT_GE(calls, 2);
}

}   // namespace

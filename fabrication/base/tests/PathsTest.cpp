/*
 * Checks the path helpers first on plain strings and then on real folders. The name tests compare
 * fixed inputs with fixed results and touch no disk. The others run in a fresh temporary folder
 * that the fixture makes before each test and removes afterwards, so each test builds the tree it
 * needs. The searches are tried with several depths and with a link loop, and the directory
 * cleaning is run on files that should go and files that should stay.
 */
#include "fab/common/paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace quillfab;

namespace {

struct NameCase {
    const char* name;
    const char* base;
    const char* ext;
};

// The base name starts after the last slash, but the extension is cut at the last dot of the whole
// name, so "a.b/c" gives "c" and "b/c". Without a dot the extension is the whole name. A backslash
// does not separate folders.
const NameCase kNames[] = {
    {"dir/sub/part.old.eps", "part.old", "eps"},
    {"dir/part.stl", "part", "stl"},
    {"part", "part", "part"},
    {"dir/.hidden", "", ""},
    {".hidden", "", ""},
    {"a.b/c", "c", "b/c"},
    {"dir\\part.eps", "dir\\part", "eps"},
    {"dir/", "", "dir/"},
    {"", "", ""},
};

class TempDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so the pattern has to be a writable string.
        std::string pattern = (fs::temp_directory_path() / "quillfab-paths-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The temporary stream closes at the end of the statement, so the file exists on return.
    static void touch(const fs::path& p) { std::ofstream(p.string()) << "x"; }
    fs::path root;
};

}  // namespace

TEST(FileNames, BaseNameAndExtensionTable)
{
    for (const NameCase& c : kNames) {
        EXPECT_EQ(base_filename(c.name), c.base) << c.name;
        EXPECT_EQ(extension(c.name), c.ext) << c.name;
    }
}

TEST(FileNames, JoinPutsOneSeparatorBetweenParts)
{
    EXPECT_EQ(join_path("out", "page.eps"), "out/page.eps");
    EXPECT_EQ(join_path("out/", "page.eps"), "out/page.eps");
    EXPECT_EQ(join_path("out", ""), "out");
    EXPECT_EQ(join_path("a", "b", "c", "d", "e", "f.txt"), "a/b/c/d/e/f.txt");
    EXPECT_EQ(ensure_string(fs::path("x/y")), "x/y");
}

TEST(FileNames, JoinKeepsEveryPart)
{
    EXPECT_EQ(join_path("", "page.eps"), "page.eps");
    // Unlike the / operator of std::filesystem::path, a later part with a leading slash does not
    // replace the earlier ones.
    EXPECT_EQ(join_path("out", "/page.eps"), "out/page.eps");
    EXPECT_EQ(join_path("/", "out", "page.eps"), "/out/page.eps");
}

TEST_F(TempDir, FindFileHonoursDepth)
{
    fs::create_directories(root / "one" / "two");
    touch(root / "one" / "two" / "gs.exe");
    touch(root / "one" / "conv.exe");
    fs::create_directories(root / "dir.exe");  // a folder of the wanted name is never found

    fs::path found("unchanged");
    // Depth 0 looks in the given folder alone, each further unit goes one level down, and -1 sets
    // no limit. A failed search leaves the result path as it was.
    EXPECT_FALSE(find_file(root, "conv.exe", found, 0));
    EXPECT_EQ(found, fs::path("unchanged"));
    ASSERT_TRUE(find_file(root, "conv.exe", found, 1));
    EXPECT_EQ(found, root / "one" / "conv.exe");
    EXPECT_FALSE(find_file(root, "gs.exe", found, 1));
    EXPECT_TRUE(find_file(root, "gs.exe", found, 2));
    EXPECT_TRUE(find_file(root, "gs.exe", found, -1));
    EXPECT_FALSE(find_file(root, "dir.exe", found, -1));
    EXPECT_FALSE(find_file(root / "missing", "gs.exe", found, 3));
}

TEST_F(TempDir, FindFileWithoutLimitEndsOnLinkLoop)
{
    fs::create_directories(root / "a" / "b");
    // Makes a/b/back lead to a again, so a walk that follows links without remembering folders
    // would not end.
    fs::create_directory_symlink(root / "a", root / "a" / "b" / "back");
    fs::path found;
    // An absent name forces the search through the whole tree.
    EXPECT_FALSE(find_file(root, "absent.exe", found, -1));
    touch(root / "a" / "b" / "here.exe");
    ASSERT_TRUE(find_file(root, "here.exe", found, -1));
    // Only the name is compared, since the file can also be reached through the link.
    EXPECT_EQ(found.filename().string(), "here.exe");
}

TEST_F(TempDir, PrepareDirectoryRemovesOnlyEarlierOutputs)
{
    const fs::path dir = root / "new" / "out";
    prepare_directory(dir.string(), "part");
    ASSERT_TRUE(fs::is_directory(dir));

    // The kept names each miss one condition: the extension svg is not cleaned, "other" lacks the
    // prefix, and the comparison is case-sensitive. "partx.dxf" goes because the prefix needs no
    // separator after it.
    for (const char* n : {"part-1.eps", "part.txt", "part.pdf", "partx.dxf", "part.ps", "part.svg",
                          "other.eps", "PART-1.EPS", "part.EPS"})
        touch(dir / n);
    fs::create_directories(dir / "part-sub" / "inner");
    touch(dir / "part-sub" / "part-2.eps");

    prepare_directory(dir.string(), "part");
    for (const char* gone : {"part-1.eps", "part.txt", "part.pdf", "partx.dxf", "part.ps"})
        EXPECT_FALSE(fs::exists(dir / gone)) << gone;
    for (const char* kept : {"part.svg", "other.eps", "PART-1.EPS", "part.EPS"})
        EXPECT_TRUE(fs::exists(dir / kept)) << kept;
    EXPECT_TRUE(fs::exists(dir / "part-sub" / "part-2.eps"));

    // An empty base name is a prefix of all names, so only the extension still protects a file.
    prepare_directory(dir.string(), "");
    EXPECT_FALSE(fs::exists(dir / "other.eps"));
    EXPECT_TRUE(fs::exists(dir / "part.svg"));
}

// A small program of the tree that the spaced-folder check
// (spaced_folder_tree_test.py) builds and runs in a tree whose folders' names
// hold spaces and letters outside ASCII: it is compiled against the shared
// GoogleTest header (whose compile cmake/pch-compile.sh wraps), reads a
// folder of the tree through fennic_tree_paths (a header forced in with
// -include), and its ctest entry gives the leak checker a suppressions file
// by its path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Allocates and loses the block: the leak the suppressions file of the
// program's ctest entry (path_probe.lsan.supp) names. On a thread of its own,
// so that no stale copy of the pointer on a live stack keeps it reachable.
__attribute__((noinline)) void fennic_path_probe_lost_block()
{
    void* volatile block = std::malloc(48);
    block = nullptr;
    (void)block;
}

TEST(PathProbe, ReadsItsSourceFolderThroughTheTreePaths)
{
    const std::string folder = PATH_PROBE_SOURCE_DIR;
    std::ifstream source(folder + "/PathProbe.cpp");
    EXPECT_TRUE(source.good()) << folder;
    std::ifstream expected(folder + "/path_probe.lsan.supp");
    EXPECT_TRUE(expected.good()) << folder;
}

// The leak checker, reading its options at the start and the suppressions
// file at the end, lets the lost block pass only when the entry's option
// string named the file as one value.
TEST(PathProbe, TheLeakCheckerReadsTheSuppressionsOfItsEntry)
{
    std::thread(fennic_path_probe_lost_block).join();
}

}  // namespace

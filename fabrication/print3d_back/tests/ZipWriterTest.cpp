// The zip writer of the print jobs, read back through minizip: entries at the
// root under bare names, exact contents at the 1024-byte read boundary,
// unreadable files failing the write, no partial archive or open handle
// after a failure; the scoped temporary folders and the debug switch.

#include "quill/Error.h"
#include "quill/session/Print3dDebug.h"
#include "quill/output/ScopedTemporaryDirectory.h"
#include "quill/output/ZipWriter.h"

#include "JobFiles.h"

#include <gtest/gtest.h>

#include <regex>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace jobtest;

using Zip = JobFolder;

size_t open_descriptors()
{
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST_F(Zip, FilesOfTheTreeLieAtTheRootUnderTheirBareNames)
{
    const fs::path job = dir / "job";
    struct File
    {
        const char* path;
        std::string bytes;
    };
    const std::vector<File> files = {
        {"Models/Connex500 Tray.stl", "tray"},
        {"exact.bin", std::string(1024, 'x')},
        {"longer.bin", std::string(3000, 'y') + "end"},
        {"empty.txt", ""},
    };
    for (const File& f : files) write_file(job / f.path, f.bytes);
    quill::zip_directory(out("job.zip").string(), job.string());

    const auto entries = unzip_map(out("job.zip"));
    ASSERT_EQ(entries.size(), files.size());
    EXPECT_EQ(entries.count("Models"), 0u);
    EXPECT_EQ(entries.count("Models/"), 0u);
    for (const File& f : files) {
        const std::string bare = fs::path(f.path).filename().string();
        ASSERT_EQ(entries.count(bare), 1u) << bare;
        EXPECT_EQ(entries.at(bare), f.bytes) << bare;
    }
    // Nothing of the write stays beside the archive.
    EXPECT_EQ(listing(dir / "out"), std::vector<std::string>{"job.zip"});
}

TEST_F(Zip, AMissingFolderGivesAnEmptyArchive)
{
    quill::zip_directory(out("empty.zip").string(), (dir / "nothing here").string());
    // minizip's reader refuses an archive without entries: it is the end
    // record alone.
    EXPECT_EQ(read_file(out("empty.zip")), std::string("PK\x05\x06") + std::string(18, '\0'));
}

TEST_F(Zip, AFileThatCannotBeReadFailsTheWriteAndKeepsTheOldArchive)
{
    const fs::path job = dir / "job";
    write_file(job / "part.stl", "part");
    // Root reads any file whatever its mode; a link to nothing cannot be read
    // by anyone.
    fs::create_symlink(dir / "gone.stl", job / "gone.stl");
    // A link back up to the folder: not followed for ever.
    const fs::path looped = dir / "looped";
    write_file(looped / "part.stl", "part");
    fs::create_directory_symlink(looped, looped / "loop");
    write_file(out("job.zip"), "old archive");
    EXPECT_THROW(quill::zip_directory(out("job.zip").string(), job.string()), quill::IOError);
    EXPECT_THROW(quill::zip_directory(out("job.zip").string(), looped.string()), quill::IOError);
    EXPECT_THROW(quill::zip_files(out("job.zip").string(), {(job / "part.stl").string(), (dir / "gone").string()}),
                 quill::IOError);
    EXPECT_EQ(read_file(out("job.zip")), "old archive");
    EXPECT_EQ(listing(dir / "out"), std::vector<std::string>{"job.zip"});
}

TEST_F(Zip, AThrowMidWriteLeavesNoPartialArchiveAndNoOpenHandle)
{
    write_file(dir / "part.stl", std::string(5000, 'p'));
    const size_t before = open_descriptors();
    try {
        quill::ZipWriter zip;
        zip.open(out("half.zip").string());
        zip.add_file("part.stl", (dir / "part.stl").string());
        EXPECT_TRUE(fs::exists(out("half.zip")));
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(fs::exists(out("half.zip")));
    EXPECT_EQ(open_descriptors(), before);

    // A writer closed in time keeps its archive.
    {
        quill::ZipWriter zip;
        zip.open(out("whole.zip").string());
        zip.add_file("renamed.stl", (dir / "part.stl").string());
        EXPECT_EQ(zip.close(), 0);
    }
    EXPECT_EQ(unzip_map(out("whole.zip")).at("renamed.stl"), std::string(5000, 'p'));
    EXPECT_EQ(open_descriptors(), before);
}

TEST(ScopedTemporaryDirectoryTest, NamesDifferAndFollowThePattern)
{
    const std::regex pattern("[0-9a-f]{4}(-[0-9a-f]{4}){3}");
    std::string first_path;
    {
        const quill::ScopedTemporaryDirectory a, b;
        const fs::path pa(a.path()), pb(b.path());
        EXPECT_NE(pa, pb);
        for (const fs::path& p : {pa, pb}) {
            EXPECT_TRUE(std::regex_match(p.filename().string(), pattern)) << p;
            EXPECT_TRUE(fs::is_directory(p));
            EXPECT_TRUE(fs::equivalent(p.parent_path(), fs::temp_directory_path())) << p;
        }
        write_file(pa / "sub" / "file.stl", "x");
        first_path = a.path();
    }
    EXPECT_FALSE(fs::exists(first_path));

    // The staging form lies inside the folder given, out of listings.
    std::string pattern_dir = (fs::temp_directory_path() / "stagetest-XXXXXX").string();
    ASSERT_NE(::mkdtemp(&pattern_dir[0]), nullptr);
    {
        const quill::ScopedTemporaryDirectory staging(pattern_dir);
        const fs::path p(staging.path());
        EXPECT_EQ(p.parent_path(), fs::path(pattern_dir));
        EXPECT_EQ(p.filename().string()[0], '.');
        EXPECT_TRUE(std::regex_match(p.filename().string().substr(1), pattern)) << p;
    }
    EXPECT_TRUE(fs::is_empty(pattern_dir));
    fs::remove(pattern_dir);
    EXPECT_THROW(quill::ScopedTemporaryDirectory("/proc/no such folder"), fs::filesystem_error);
}

// Run by the case below in a child process started with a chosen
// environment; it reports the switch through its exit status.
TEST(Print3dDebugTest, DISABLED_ReportSwitch)
{
    std::exit(quill::print3d_debug ? 3 : 4);
}

int run_child(const std::vector<std::string>& environment)
{
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {program, "--gtest_filter=Print3dDebugTest.DISABLED_ReportSwitch",
                                     "--gtest_also_run_disabled_tests"};
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // The child only reports; its leak check at exit would only cost time.
    std::vector<std::string> env = environment;
    env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (entry.rfind("PRINT3D_DEBUG=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0) env.push_back(entry);
    }
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(Print3dDebugTest, TheVariableAtLoadTurnsTheSwitchOnWhateverItsValue)
{
    EXPECT_EQ(run_child({"PRINT3D_DEBUG="}), 3);
    EXPECT_EQ(run_child({"PRINT3D_DEBUG=0"}), 3);
    EXPECT_EQ(run_child({}), 4);
    // Set after loading, it changes nothing.
    const bool at_load = quill::print3d_debug;
    ::setenv("PRINT3D_DEBUG", "", 1);
    EXPECT_EQ(quill::print3d_debug, at_load);
    ::unsetenv("PRINT3D_DEBUG");
}

}  // namespace
